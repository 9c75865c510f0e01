#pragma once

// CXErrorWatch: the X errors of a windowed run, ended by the game instead
// of by Xlib. Xlib's own handlers end the process on the first protocol
// error (another client destroying the game's window makes the next swap
// one) and on a lost connection, in the middle of whatever request met it:
// the game's shutdown never runs, so nothing is saved and the log says
// nothing of the game's own.
//
// While a watch is installed, an error on its display or the loss of the
// connection says what happened in one line, runs `onFailure` (the game's
// shutdown, with its save) and ends the process with 1, there in the
// handler. The run cannot go on to the end of its frame: Mesa's software
// GLX does not check the window's size requests (XGetGeometry), so after a
// failed one it draws on with sizes it never got, and can crash before the
// save; and after a loss, Xlib ends the process itself once the handler
// returns (an exit handler, libX11 1.7's XSetIOErrorExitHandler, could
// return instead, but every request after it would meet the dead
// connection again). `onFailure` must make no X or GL call: Xlib and Mesa
// may hold their locks around the request that failed.
//
// libX11 is the one SDL's video has loaded (the programs do not link it,
// SDLLibrary.cpp); its functions are looked up in the library already in
// the process. Install after SDL's video is up and Remove before it quits:
// SDL puts a handler of its own in place when it starts and the one it
// found back when it quits, and Remove puts back the ones Install found.
// Errors on other displays go to the handlers found. One watch installed at
// a time; main thread.

#include <SDL2/SDL.h>

namespace vost {

class CXErrorWatch {
 public:
  CXErrorWatch() = default;
  ~CXErrorWatch() { Remove(); }
  CXErrorWatch(const CXErrorWatch&) = delete;
  CXErrorWatch& operator=(const CXErrorWatch&) = delete;

  /// SDL's X display of `window` (an Xlib Display*); null when the window
  /// is not an X11 one.
  static void* GetDisplay(SDL_Window* window);

  /// Takes the X errors of `display` (an Xlib Display*) from here on.
  /// False, with nothing installed, when there is no display, libX11 is
  /// not loaded or another watch is installed.
  bool Install(void* display, void (*onFailure)());
  /// Lets the requests made so far report their errors here, then puts
  /// the handlers Install found back.
  void Remove();
  bool IsInstalled() const { return m_pDisplay != nullptr; }

 private:
  friend struct SXErrorHandlers;

  void* m_pDisplay = nullptr;
  void (*m_OnFailure)() = nullptr;
};

}  // namespace vost
