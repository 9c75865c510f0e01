// The X error watch's handlers come and go with it: a process opens one
// window after another, each with a watch of its own, and its other X
// connections keep the handlers they had. A protocol error or the lost
// connection on the watched display says so, runs the failure's function
// and ends the process with 1 (in a process of its own here; the game's
// shutdown and save through it are tested by running the game,
// tests/main/GameRunTest.cpp).

#include "platform/linux/XErrorWatch.h"

#include <gtest/gtest.h>
// After gtest, whose names Xlib's macros (None) would take.
#include <X11/Xlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using namespace vost;

namespace {

int g_iErrorsFound = 0;

int CountFoundError(Display*, XErrorEvent*) {
  ++g_iErrorsFound;
  return 0;
}

int IgnoreFoundIOError(Display*) { return 0; }

TEST(XErrorWatch, ErrorsOnAnotherDisplayReachTheHandlerFoundAndRemovePutsTheHandlersBack) {
  Display* watched = XOpenDisplay(nullptr);
  if (!watched) GTEST_SKIP() << "no X display (run under xvfb-run)";
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const XErrorHandler before = XSetErrorHandler(&CountFoundError);
  const XIOErrorHandler ioBefore = XSetIOErrorHandler(&IgnoreFoundIOError);
  g_iErrorsFound = 0;
  for (int round = 0; round < 2; ++round) {
    CXErrorWatch watch;
    ASSERT_TRUE(watch.Install(watched, nullptr)) << "round " << round;
    CXErrorWatch second;
    EXPECT_FALSE(second.Install(other, nullptr)) << "one watch at a time";
    // No window has this id: BadWindow, on the connection not watched.
    XMapWindow(other, 1);
    XSync(other, False);
    EXPECT_EQ(g_iErrorsFound, round + 1);
    watch.Remove();
    EXPECT_FALSE(watch.IsInstalled());
    EXPECT_EQ(XSetErrorHandler(&CountFoundError), &CountFoundError) << "round " << round;
    EXPECT_EQ(XSetIOErrorHandler(&IgnoreFoundIOError), &IgnoreFoundIOError) << "round " << round;
  }
  EXPECT_FALSE(CXErrorWatch().Install(nullptr, nullptr)) << "no display";
  XSetErrorHandler(before);
  XSetIOErrorHandler(ioBefore);
  XCloseDisplay(other);
  XCloseDisplay(watched);
}

void SayShutDown() { std::fprintf(stderr, "the failure's function ran\n"); }

TEST(XErrorWatch, AnErrorOrTheLostConnectionOnTheWatchedDisplayRunsTheFailureAndEndsWith1) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  const struct {
    const char* name;
    void (*fail)(Display*);
    const char* line;
  } kCases[] = {
      // No window has this id.
      {"protocol error", [](Display* display) { XMapWindow(display, 1); },
       "shell: X error BadWindow .*on request 8\\.0 for 0x1: the game shuts down and saves"},
      // As when the server goes: the socket reads its end.
      {"connection lost", [](Display* display) { shutdown(ConnectionNumber(display), SHUT_RDWR); },
       "shell: the connection to the X server was lost: the game shuts down and saves"},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          Display* display = XOpenDisplay(nullptr);
          CXErrorWatch watch;
          if (!display || !watch.Install(display, &SayShutDown)) _exit(2);
          c.fail(display);
          XSync(display, False);
          _exit(0);
        },
        testing::ExitedWithCode(1), std::string(c.line) + "\nthe failure's function ran\n");
  }
}

}  // namespace
