// The program's X connections keep to requests of the core size, so a
// window's picture reaches the X server in pieces it takes in quickly
// (platform/linux/WindowPresenter.cpp).

#include <gtest/gtest.h>
// After gtest, whose names Xlib's macros (None) would take.
#include <X11/Xlib.h>

TEST(XRequestSize, XlibFindsNoBigRequestsOnItsConnection) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) GTEST_SKIP() << "no X display";
  // Xlib asks libxcb at the opening: a nonzero size means the program's
  // own answer was not the one the X libraries found.
  EXPECT_EQ(XExtendedMaxRequestSize(display), 0);
  XCloseDisplay(display);
}
