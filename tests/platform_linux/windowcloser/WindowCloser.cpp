// window_closer: waits for a top-level window with the given title on the X
// server of $DISPLAY and closes it as a window manager would
// (WM_DELETE_WINDOW), for the windowed tests of boxes that wait for their
// user, such as SDL's message box. A program of its own rather than a thread
// of the test: SDL shows its box from a forked child, which an Xlib thread
// in the same process keeps from working. With --destroy it destroys the
// window instead, as a client that does not keep to the protocol may: its
// owner learns of it only from the errors of its next requests.
//
//   window_closer [--destroy] TITLE [SECONDS]
//
// Exit status: 0 the window was found and asked to close (or destroyed), 1
// it did not come up within SECONDS (30 by default) or there is no X server,
// 2 usage.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

void Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
}

bool CloseNamed(Display* display, const char* title, bool destroy) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    // SDL stores the title as UTF-8 text, which XFetchName does not read:
    // an ASCII title has the same bytes in every encoding.
    XTextProperty name{};
    if (!XGetWMName(display, children[i], &name) || !name.value) continue;
    if (name.format == 8 && name.nitems == std::strlen(title) && std::memcmp(name.value, title, name.nitems) == 0) {
      if (destroy) {
        XDestroyWindow(display, children[i]);
      } else {
        Close(display, children[i]);
      }
      XFlush(display);
      found = true;
    }
    XFree(name.value);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const bool destroy = argc > 1 && std::strcmp(argv[1], "--destroy") == 0;
  if (destroy) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) return 2;
  const int seconds = argc == 3 ? std::atoi(argv[2]) : 30;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool found = false;
  while (!found && std::chrono::steady_clock::now() < deadline) {
    found = CloseNamed(display, argv[1], destroy);
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(display);
  return found ? 0 : 1;
}
