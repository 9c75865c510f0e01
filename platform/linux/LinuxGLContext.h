#pragma once

// CLinuxGLContext: the process's OpenGL ES contexts on Linux, through EGL on
// Mesa's surfaceless platform, so that drawing needs no window, no display
// server and no GPU (llvmpipe renders in software). It stands in for the
// phone's shared context holder: one context for the main thread and, made
// on first use, a second one in the first one's share group for any other
// thread (textures, buffers and programs made in one are seen by the other).
//
// Drawing goes to framebuffer objects (CLinuxGLSurface): contexts are made
// current without a surface. A window's context may stand in for the main
// one (UseWindow, the windowed shell's): the game then draws in the window's
// own context, made current with the window's surface, so its frames reach
// the window without a trip through memory, and other threads get a context
// on the window's display in its share group. The window's context is an
// EGL one or, where the window system makes it so, a GLX one (UseGLXWindow,
// LinuxGLX.h); contexts are therefore handed out as GLContextHandle, and
// GetCurrent says which is current whatever made it.
//
// The GL state layer (GLState) shadows the main thread's context: whenever
// the main thread is handed a context other than the one shadowed, the
// shadow and that context are put back to GL's start values, so nothing the
// state layer knew of one context is taken for true in another.
//
// The shared holder (GetShared) is made once, thread-safely, and lives for
// the whole process; other holders may be made, and each destroys only its
// own contexts. The EGL display is initialised once and left to the process.
// Contexts are made under a lock, so both threads may ask at once.

#include "foundation/Mutex.h"
#include "foundation/Types.h"

#include <EGL/egl.h>

namespace vost {

/// An OpenGL ES context: an EGLContext, or the window's GLXContext.
using GLContextHandle = void*;

class CLinuxGLContext {
 public:
  /// Interface level 2 (OpenGL ES 2.0; Mesa answers with a 3.2 context,
  /// which runs ES 2.0 programs unchanged).
  CLinuxGLContext() = default;
  /// Clears the calling thread's current context when it is this holder's
  /// GetContext, then destroys both contexts.
  ~CLinuxGLContext();
  CLinuxGLContext(const CLinuxGLContext&) = delete;
  CLinuxGLContext& operator=(const CLinuxGLContext&) = delete;

  /// The process's holder.
  static CLinuxGLContext& GetShared();

  /// The OpenGL ES level contexts are asked for: 1, 2 or 3. A context made
  /// already keeps its level.
  void SetAPI(i64 level) { m_iAPI = level; }
  i64 GetAPI() const { return m_iAPI; }

  /// The main thread's context, made on first use; EGL_NO_CONTEXT when the
  /// level cannot be had (tried again on the next call; GetFailure says why).
  GLContextHandle GetMainContext();
  /// The other threads' context, sharing the main one's objects.
  GLContextHandle GetSecondaryContext();
  /// The main context on the main thread, the secondary one elsewhere.
  GLContextHandle GetContext();
  /// Makes GetContext current on the calling thread unless it already is;
  /// returns it, or EGL_NO_CONTEXT when it could not be made or made current.
  GLContextHandle SetCurrentContext();
  /// The calling thread's current context, EGL's or GLX's, whoever made it
  /// current; EGL_NO_CONTEXT when none is.
  static GLContextHandle GetCurrent();

  /// The EGL display the contexts are on: the window's while an EGL one is
  /// used, else Mesa's surfaceless display, initialised; EGL_NO_DISPLAY
  /// without one.
  EGLDisplay GetDisplay();

  /// Until ReleaseWindow, `context` (on `display`, the window's EGL display)
  /// is the main thread's context, made current with `surface`, and other
  /// threads get a context of `display` sharing its objects. The holder's
  /// own contexts stay, unused, for after, and its own display is
  /// initialised (if it was not), which keeps the driver loaded when the
  /// window's display ends. Main thread; `context` stays the caller's,
  /// which destroys it after ReleaseWindow.
  void UseWindow(EGLDisplay display, EGLSurface surface, EGLContext context);
  /// UseWindow for a window whose context GLX made: `display` is its X
  /// Display*, `drawable` the window's GLXDrawable and `context` the
  /// GLXContext, an OpenGL ES one at the holder's level (LinuxGLX.h).
  void UseGLXWindow(void* display, unsigned long drawable, GLContextHandle context);
  /// Back to the holder's own contexts when `context` is the window's in
  /// use: the main thread lets go of it when it is current, and the other
  /// threads' context made for the window is destroyed (no thread may still
  /// have it current).
  void ReleaseWindow(GLContextHandle context);
  bool HasWindow() const { return m_WindowContext != EGL_NO_CONTEXT; }
  /// Why the last context could not be had ("" when nothing failed).
  const char* GetFailure() const { return m_acFailure; }

  /// Whether the caller runs on the process's main thread.
  static bool IsMainThread();

 private:
  EGLContext MakeContext(EGLDisplay display, EGLContext shareWith);
  /// Makes the window's GLX `context` current (with the window on the main
  /// thread, without a drawable elsewhere).
  bool MakeGLXCurrent(GLContextHandle context, bool main);
  /// The surfaceless display (GetDisplay without a window).
  EGLDisplay GetSurfacelessDisplay();
  void Fail(const char* what, EGLint error);

  i64 m_iAPI = 2;
  EGLContext m_MainContext = EGL_NO_CONTEXT;
  EGLContext m_SecondaryContext = EGL_NO_CONTEXT;
  EGLDisplay m_WindowDisplay = EGL_NO_DISPLAY;
  EGLSurface m_WindowSurface = EGL_NO_SURFACE;
  GLContextHandle m_WindowContext = EGL_NO_CONTEXT;
  GLContextHandle m_WindowSecondary = EGL_NO_CONTEXT;
  /// The window's X display and drawable when its context is GLX's.
  void* m_pGLXDisplay = nullptr;
  unsigned long m_uGLXDrawable = 0;
  CMutex m_Lock;
  char m_acFailure[256] = {};
};

}  // namespace vost
