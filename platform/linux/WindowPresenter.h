#pragma once

// CWindowPresenter: puts each finished frame into the shell's window. The
// game draws into the display's framebuffer in the process's own OpenGL ES
// context (CLinuxGLContext, Mesa's surfaceless EGL), which cannot share
// objects with a context on the window's EGL display; so the frame is read
// back from that framebuffer, uploaded into a texture of a second context
// that SDL makes for the window through its EGL, with the shell's views
// painted over that copy (PlatformViews.h), and drawn over the whole window
// (stretched, as the touch scales assume), then swapped.
//
// Both contexts stay with the main thread: Present leaves the game's
// context current again, so the GL state layer's cached bindings, which
// belong to it, stay true. Owns the window's context and its GL objects;
// the window is the caller's and must outlive it. Main thread only.

#include "foundation/Types.h"

#include <SDL2/SDL.h>

#include <vector>

namespace vost {

class CLinuxGLSurface;

class CWindowPresenter {
 public:
  CWindowPresenter() = default;
  ~CWindowPresenter() { Destroy(); }
  CWindowPresenter(const CWindowPresenter&) = delete;
  CWindowPresenter& operator=(const CWindowPresenter&) = delete;

  /// Makes the window's OpenGL ES 2 context (SDL's EGL) and the objects
  /// that draw the frame. False, with SDL's reason in `error`, when it
  /// cannot; nothing is left made then.
  bool Create(SDL_Window* window, const char*& error);
  void Destroy();

  /// Draws `surface`'s picture over the window and swaps; false when the
  /// picture could not be read or drawn. The game's context is current
  /// afterwards.
  bool Present(CLinuxGLSurface& surface);
  /// Present in two halves: Draw leaves the picture in the window's back
  /// buffer with the window's context current, where ReadDrawn reads it
  /// (x, y from the bottom left, RGBA); Finish swaps and makes the game's
  /// context current again.
  bool Draw(CLinuxGLSurface& surface);
  bool ReadDrawn(i32 x, i32 y, u8 rgba[4]);
  void Finish();
  /// Frames presented.
  u32 GetPresentCount() const { return m_uiPresented; }
  SDL_Window* GetWindow() const { return m_pWindow; }

 private:
  bool MakeWindowCurrent();
  bool MakeProgram();

  SDL_Window* m_pWindow = nullptr;
  SDL_GLContext m_Context = nullptr;
  u32 m_uiProgram = 0;
  u32 m_uiTexture = 0;
  u32 m_uiBuffer = 0;
  u32 m_uiTextureWidth = 0;
  u32 m_uiTextureHeight = 0;
  u32 m_uiPresented = 0;
  bool m_bDrawn = false;
  std::vector<u8> m_aPixels;
};

}  // namespace vost
