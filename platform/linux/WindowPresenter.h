#pragma once

// CWindowPresenter: the shell's window as the game's screen. Create makes
// the window's OpenGL ES context (through SDL, by GLX or EGL as SDL was told:
// the shell asks for GLX on X11, see Shell.cpp) and hands it to the
// process's context holder as the main thread's (CLinuxGLContext::UseWindow
// or UseGLXWindow): the game
// then draws in the window's own context. While the window has the
// display's size the game draws straight into the window's framebuffer
// (CLinuxGLSurface::DrawIntoWindow: the window has the display's formats,
// SetWindowAttributes) and Present paints the views and swaps. When the
// sizes differ (a window made or resized to another size) it draws into
// the display's framebuffer as it does headless, and Present copies that
// into the window's first (glBlitFramebuffer), scaled evenly and centred,
// with black bars where the window's shape differs (WindowFit.h: the game
// view maps pointers through the same block). Each present picks the next frame's way from the window's
// size then. Both ways keep GL's bottom-up rows (the window's buffers are
// stored top row first, which the copy took care of and GL itself does for
// a draw), so captures read the same picture from either. No frame is read
// back. GL does not promise that the window's back buffer keeps its picture
// across a swap, and nothing needs it to: every frame draws the whole view
// (each state clears it, the world pass its target) before anything reads
// the view (a screen blur's copy), so no read crosses a swap (the windowed
// tour, tests/main/TourTest.cpp, loses the picture at each swap). On Mesa's software GLX the swap hands
// the X server the picture in shared memory; on its software EGL it sends
// the picture through the X socket, in requests of the core size: the
// presenter keeps the process's X connections to it (WindowPresenter.cpp).
//
// The shell's views (PlatformViews.h) are painted over the picture after
// the copy, only while there are any, and the bars with them, from a second
// context of the window that shares nothing with the game's: their program, texture and GL state stay
// out of the game's context, so its GL state layer's shadow and its render
// device's caches stay true. The copy is made in the game's context, with
// the state layer, and puts its framebuffer binding back.
//
// The display must be made after Create (its framebuffer is an object of
// the window's context; Draw refuses a surface of another context), and the
// game must end before Destroy, which deletes the window's contexts and all
// that was made in them and hands the holder its own contexts back (nothing
// is current afterwards). One presenter's window at a time. Owns both
// contexts; the window is the caller's and must outlive the presenter. Main
// thread only.

#include "foundation/Types.h"
#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/PlatformViews.h"
#include "platform/linux/WindowFit.h"

#include <EGL/egl.h>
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

  /// The attributes of SDL's windows that the presenter draws into (OpenGL
  /// ES, 8 bits a colour, 24 of depth and 8 of stencil, as the display has).
  /// Before the window is made; lets go of the thread's current context
  /// (a thread has one API's context current at a time, and SDL's GLX makes
  /// one current while it makes the window).
  static void SetWindowAttributes();

  /// Makes the window's contexts at the holder's OpenGL ES level, hands the
  /// game's to the holder and leaves it current. False, with the reason in
  /// `error`, when they cannot be made or the game's cannot copy
  /// framebuffers (OpenGL ES 3); nothing is left made then.
  bool Create(SDL_Window* window, const char*& error);
  void Destroy();
  bool IsCreated() const { return m_GameContext != EGL_NO_CONTEXT; }
  /// Whether the window's contexts are GLX's (else EGL's).
  bool IsGLX() const { return m_pXDisplay != nullptr; }

  /// Copies `surface`'s picture over the window (unless it was drawn
  /// there), paints the views and swaps; false when nothing could be drawn
  /// (a surface of another context, a minimised window). The game's context
  /// is current afterwards, and `surface` set to draw the next frame into
  /// the window or not, as the window's size then allows.
  bool Present(CLinuxGLSurface& surface);
  /// Whether Present would take `surface` (one of the game's context), the
  /// window's size aside.
  bool Takes(const CLinuxGLSurface& surface) const;
  /// Present in two halves: Draw leaves the picture in the window's back
  /// buffer, where ReadDrawn reads it (x, y from the bottom left, RGBA);
  /// Finish swaps.
  bool Draw(CLinuxGLSurface& surface);
  bool ReadDrawn(i32 x, i32 y, u8 rgba[4]);
  void Finish();
  /// Frames presented.
  u32 GetPresentCount() const { return m_uiPresented; }
  /// Frames copied over the window (those not drawn into it).
  u32 GetCopyCount() const { return m_uiCopies; }
  /// The wall time Present took over all of them, in seconds: the copy,
  /// the views and the swap (which waits on the window system).
  double GetPresentSeconds() const { return m_dPresentSeconds; }
  SDL_Window* GetWindow() const { return m_pWindow; }

 private:
  /// Takes the context SDL has just made (and made current), with the
  /// window's display and surface, from whichever of EGL and GLX made it.
  bool TakeCurrent(GLContextHandle& context);
  /// Makes one of the window's contexts current with the window.
  bool MakeCurrent(GLContextHandle context);
  bool MakeViewsProgram();
  /// Copies the surface's framebuffer into the `picture` block of the
  /// window's, `height` pixels high.
  void CopyFrame(CLinuxGLSurface& surface, i32 height, const Platform::SPixelRect& picture);
  /// Paints the bars round `picture` and the views over it, from the views'
  /// context; true when there is nothing to paint.
  bool PaintOver(CLinuxGLSurface& surface, i32 width, i32 height, const Platform::SPixelRect& picture);
  /// Black where the picture leaves the window uncovered (views' context).
  void ClearBars(i32 width, i32 height, const Platform::SPixelRect& picture);
  /// The views' pixels over `picture` (views' context).
  void PaintViews(const Platform::SViewsBounds& bounds, u32 displayWidth, u32 displayHeight, i32 height,
                  const Platform::SPixelRect& picture);

  SDL_Window* m_pWindow = nullptr;
  SDL_GLContext m_SDLGame = nullptr;
  SDL_GLContext m_SDLViews = nullptr;
  EGLDisplay m_Display = EGL_NO_DISPLAY;
  EGLSurface m_Surface = EGL_NO_SURFACE;
  /// The X display and the window's drawable when the contexts are GLX's.
  void* m_pXDisplay = nullptr;
  unsigned long m_uDrawable = 0;
  GLContextHandle m_GameContext = EGL_NO_CONTEXT;
  GLContextHandle m_ViewsContext = EGL_NO_CONTEXT;
  u32 m_uiProgram = 0;
  i32 m_iRect = -1;
  u32 m_uiTexture = 0;
  u32 m_uiBuffer = 0;
  u32 m_uiFramebuffer = 0;
  u32 m_uiPresented = 0;
  u32 m_uiCopies = 0;
  /// The surface Draw drew, until Finish, and whether the window had its
  /// size.
  CLinuxGLSurface* m_pDrawn = nullptr;
  bool m_bWindowFits = false;
  double m_dPresentSeconds = 0.0;
  bool m_bDrawn = false;
  std::vector<u8> m_aPixels;
};

}  // namespace vost
