#include "platform/linux/LinuxGLContext.h"

#include "gles/GLState.h"
#include "platform/linux/LinuxGLX.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif
#ifndef EGL_OPENGL_ES3_BIT
#define EGL_OPENGL_ES3_BIT 0x00000040
#endif
#ifndef EGL_NO_CONFIG_KHR
#define EGL_NO_CONFIG_KHR ((EGLConfig)0)
#endif

namespace vost {

namespace {

// The one display of the process, initialised on first use (EGL displays are
// process-wide, so every holder shares it).
EGLDisplay s_Display = EGL_NO_DISPLAY;
bool s_bDisplayTried = false;
CMutex s_DisplayLock;
// The main thread's context the GL state layer shadows.
GLContextHandle s_Shadowed = EGL_NO_CONTEXT;
// Whether a window's GLX context was ever used: until then no thread can
// have one current, and GLX is not asked.
std::atomic<bool> s_bGLXUsed{false};

class CLocked {
 public:
  explicit CLocked(CMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
  ~CLocked() { m_Mutex.Unlock(); }
  CLocked(const CLocked&) = delete;
  CLocked& operator=(const CLocked&) = delete;

 private:
  CMutex& m_Mutex;
};

/// Keeps every GL driver module loaded for good: ending the display would
/// unload it, and with it the only references to some of the driver's own
/// allocations, which the leak checker then reports.
int PinDriverModule(dl_phdr_info* info, size_t, void*) {
  const char* name = info->dlpi_name;
  if (!name || (!std::strstr(name, "_dri.so") && !std::strstr(name, "libgallium"))) return 0;
  // Only takes a reference to a module already loaded, marked never to go.
  if (void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
  return 0;
}

/// Ends the display at the process's exit, which joins the GL driver's
/// worker threads (llvmpipe's rasterisers and compute pool). Registered
/// once the display is up, after the libraries' own exit handlers and the
/// leak checker's, so it runs before them: the checker then stops a
/// process of one thread, where idle driver threads now and then crashed
/// its stopping thread. The contexts are never used again; no EGL call
/// runs later.
void EndDisplayAtExit() {
  CLocked lock(s_DisplayLock);
  if (s_Display == EGL_NO_DISPLAY) return;
  dl_iterate_phdr(&PinDriverModule, nullptr);
  eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglTerminate(s_Display);
  eglReleaseThread();
  s_Display = EGL_NO_DISPLAY;
  s_Shadowed = EGL_NO_CONTEXT;
}

EGLint RenderableBit(i64 level) {
  switch (level) {
    case 1:
      return EGL_OPENGL_ES_BIT;
    case 2:
      return EGL_OPENGL_ES2_BIT;
    case 3:
      return EGL_OPENGL_ES3_BIT;
    default:
      return 0;
  }
}

}  // namespace

CLinuxGLContext& CLinuxGLContext::GetShared() {
  // Built in static storage and never destroyed: the contexts stay valid
  // until the display ends at exit (EndDisplayAtExit), and no EGL call runs
  // while the libraries shut down. Nothing is allocated, so nothing can
  // fail.
  alignas(CLinuxGLContext) static unsigned char storage[sizeof(CLinuxGLContext)];
  static CLinuxGLContext* shared = new (storage) CLinuxGLContext();
  return *shared;
}

GLContextHandle CLinuxGLContext::GetCurrent() {
  const EGLContext context = eglGetCurrentContext();
  return context != EGL_NO_CONTEXT ? context : LinuxGLX::GetCurrentContext();
}

CLinuxGLContext::~CLinuxGLContext() {
  ReleaseWindow(m_WindowContext);
  // EGL may hand a later context this one's handle.
  if (s_Shadowed == m_MainContext) s_Shadowed = EGL_NO_CONTEXT;
  if (s_Display == EGL_NO_DISPLAY) return;
  const EGLContext current = eglGetCurrentContext();
  if (current != EGL_NO_CONTEXT && current == (IsMainThread() ? m_MainContext : m_SecondaryContext)) {
    eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (m_SecondaryContext != EGL_NO_CONTEXT) eglDestroyContext(s_Display, m_SecondaryContext);
  if (m_MainContext != EGL_NO_CONTEXT) eglDestroyContext(s_Display, m_MainContext);
}

bool CLinuxGLContext::IsMainThread() { return gettid() == getpid(); }

void CLinuxGLContext::Fail(const char* what, EGLint error) {
  std::snprintf(m_acFailure, sizeof m_acFailure, "%s (EGL error 0x%04X)", what, static_cast<unsigned>(error));
}

EGLDisplay CLinuxGLContext::GetDisplay() {
  {
    CLocked lock(m_Lock);
    if (m_WindowContext != EGL_NO_CONTEXT && !m_pGLXDisplay) return m_WindowDisplay;
  }
  return GetSurfacelessDisplay();
}

EGLDisplay CLinuxGLContext::GetSurfacelessDisplay() {
  CLocked lock(s_DisplayLock);
  if (s_bDisplayTried) return s_Display;
  s_bDisplayTried = true;
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return EGL_NO_DISPLAY;
  s_Display = display;
  std::atexit(&EndDisplayAtExit);
  return s_Display;
}

EGLContext CLinuxGLContext::MakeContext(EGLDisplay display, EGLContext shareWith) {
  if (display == EGL_NO_DISPLAY) {
    Fail("no EGL display on Mesa's surfaceless platform", eglGetError());
    return EGL_NO_CONTEXT;
  }
  const EGLint renderable = RenderableBit(m_iAPI);
  if (renderable == 0) {
    Fail("no such OpenGL ES level", EGL_BAD_ATTRIBUTE);
    return EGL_NO_CONTEXT;
  }
  // The API is chosen per thread.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    Fail("no OpenGL ES in this EGL", eglGetError());
    return EGL_NO_CONTEXT;
  }
  // Any configuration that renders the level will do: nothing draws to an
  // EGL surface (a window's is its own context's).
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE, 0, EGL_NONE};
  EGLConfig config = EGL_NO_CONFIG_KHR;
  EGLint configs = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
    Fail("no EGL configuration renders this OpenGL ES level", eglGetError());
    return EGL_NO_CONTEXT;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, static_cast<EGLint>(m_iAPI), EGL_NONE};
  const EGLContext context = eglCreateContext(display, config, shareWith, contextAttributes);
  if (context == EGL_NO_CONTEXT) Fail("the OpenGL ES context could not be made", eglGetError());
  return context;
}

GLContextHandle CLinuxGLContext::GetMainContext() {
  {
    CLocked lock(m_Lock);
    if (m_WindowContext != EGL_NO_CONTEXT) return m_WindowContext;
  }
  const EGLDisplay display = GetSurfacelessDisplay();
  CLocked lock(m_Lock);
  if (m_MainContext == EGL_NO_CONTEXT) m_MainContext = MakeContext(display, EGL_NO_CONTEXT);
  return m_MainContext;
}

GLContextHandle CLinuxGLContext::GetSecondaryContext() {
  const GLContextHandle main = GetMainContext();
  if (main == EGL_NO_CONTEXT) return EGL_NO_CONTEXT;
  CLocked lock(m_Lock);
  if (m_WindowContext != EGL_NO_CONTEXT && m_WindowSecondary == EGL_NO_CONTEXT) {
    if (!m_pGLXDisplay) {
      m_WindowSecondary = MakeContext(m_WindowDisplay, m_WindowContext);
    } else if (!(m_WindowSecondary =
                     LinuxGLX::CreateSharedContext(m_pGLXDisplay, m_WindowContext, static_cast<int>(m_iAPI)))) {
      std::snprintf(m_acFailure, sizeof m_acFailure, "GLX could not make a context sharing the window's");
    }
  }
  if (m_WindowContext != EGL_NO_CONTEXT) return m_WindowSecondary;
  if (m_SecondaryContext == EGL_NO_CONTEXT) m_SecondaryContext = MakeContext(s_Display, main);
  return m_SecondaryContext;
}

GLContextHandle CLinuxGLContext::GetContext() { return IsMainThread() ? GetMainContext() : GetSecondaryContext(); }

GLContextHandle CLinuxGLContext::SetCurrentContext() {
  const bool main = IsMainThread();
  const GLContextHandle context = main ? GetMainContext() : GetSecondaryContext();
  if (context == EGL_NO_CONTEXT) return EGL_NO_CONTEXT;
  bool glx = false;
  {
    CLocked lock(m_Lock);
    glx = m_pGLXDisplay && (context == m_WindowContext || context == m_WindowSecondary);
  }
  if (glx) {
    if (!MakeGLXCurrent(context, main)) return EGL_NO_CONTEXT;
  } else {
    // A thread has one API's context current at a time: a window's GLX
    // context is let go of first.
    if (s_bGLXUsed && LinuxGLX::GetCurrentContext()) LinuxGLX::MakeCurrent(LinuxGLX::GetCurrentDisplay(), 0, nullptr);
    EGLDisplay display = GetDisplay();
    EGLSurface surface = EGL_NO_SURFACE;
    if (main && context == m_WindowContext) surface = m_WindowSurface;
    if (eglGetCurrentContext() != context || eglGetCurrentSurface(EGL_DRAW) != surface) {
      if (!eglMakeCurrent(display, surface, surface, context)) {
        Fail("the OpenGL ES context could not be made current", eglGetError());
        return EGL_NO_CONTEXT;
      }
    }
  }
  if (main && context != s_Shadowed) {
    s_Shadowed = context;
    GLState::Init();
  }
  return context;
}

void CLinuxGLContext::UseWindow(EGLDisplay display, EGLSurface surface, EGLContext context) {
  ReleaseWindow(m_WindowContext);
  // The process's own display keeps the GL driver loaded: the window's
  // display ends with its last window, and a driver unloaded then takes
  // the only references to some of its allocations with it.
  GetSurfacelessDisplay();
  CLocked lock(m_Lock);
  m_WindowDisplay = display;
  m_WindowSurface = surface;
  m_WindowContext = context;
}

void CLinuxGLContext::UseGLXWindow(void* display, unsigned long drawable, GLContextHandle context) {
  ReleaseWindow(m_WindowContext);
  GetSurfacelessDisplay();
  s_bGLXUsed = true;
  CLocked lock(m_Lock);
  m_pGLXDisplay = display;
  m_uGLXDrawable = drawable;
  m_WindowContext = context;
}

bool CLinuxGLContext::MakeGLXCurrent(GLContextHandle context, bool main) {
  void* display = nullptr;
  unsigned long drawable = 0;
  {
    CLocked lock(m_Lock);
    display = m_pGLXDisplay;
    if (main) drawable = m_uGLXDrawable;
  }
  if (LinuxGLX::GetCurrentContext() == context && LinuxGLX::GetCurrentDrawable() == drawable) return true;
  if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (LinuxGLX::MakeCurrent(display, drawable, context)) return true;
  std::snprintf(m_acFailure, sizeof m_acFailure, "the window's GLX context could not be made current");
  return false;
}

void CLinuxGLContext::ReleaseWindow(GLContextHandle context) {
  CLocked lock(m_Lock);
  if (m_WindowContext == EGL_NO_CONTEXT || m_WindowContext != context) return;
  if (m_pGLXDisplay) {
    if (IsMainThread() && LinuxGLX::GetCurrentContext() == m_WindowContext) {
      LinuxGLX::MakeCurrent(m_pGLXDisplay, 0, nullptr);
    }
    LinuxGLX::DestroyContext(m_pGLXDisplay, m_WindowSecondary);
  } else {
    if (IsMainThread() && eglGetCurrentContext() == m_WindowContext) {
      eglMakeCurrent(m_WindowDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (m_WindowSecondary != EGL_NO_CONTEXT) eglDestroyContext(m_WindowDisplay, m_WindowSecondary);
  }
  if (s_Shadowed == m_WindowContext) s_Shadowed = EGL_NO_CONTEXT;
  m_pGLXDisplay = nullptr;
  m_uGLXDrawable = 0;
  m_WindowDisplay = EGL_NO_DISPLAY;
  m_WindowSurface = EGL_NO_SURFACE;
  m_WindowContext = EGL_NO_CONTEXT;
  m_WindowSecondary = EGL_NO_CONTEXT;
}

}  // namespace vost
