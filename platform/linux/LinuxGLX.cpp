/*
 * Reaches GLX through function pointers looked up at run time, so the calls work, as refusals, in
 * a process that never loaded GLX. Each public call first asks Functions for the table and answers
 * null, 0 or false, or does nothing, without it. The table is shared by all threads and filled
 * under a lock. The calls keep no record of contexts: displays and contexts come from the caller,
 * who pairs CreateSharedContext with DestroyContext.
 */
#include "platform/linux/LinuxGLX.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <dlfcn.h>

#include <mutex>
#include <type_traits>

namespace vost::LinuxGLX {

namespace {

struct SFunctions {
  decltype(&glXGetCurrentContext) m_GetCurrentContext = nullptr;
  decltype(&glXGetCurrentDisplay) m_GetCurrentDisplay = nullptr;
  decltype(&glXGetCurrentDrawable) m_GetCurrentDrawable = nullptr;
  decltype(&glXMakeContextCurrent) m_MakeContextCurrent = nullptr;
  decltype(&glXDestroyContext) m_DestroyContext = nullptr;
  decltype(&glXQueryContext) m_QueryContext = nullptr;
  decltype(&glXChooseFBConfig) m_ChooseFBConfig = nullptr;
  PFNGLXCREATECONTEXTATTRIBSARBPROC m_CreateContextAttribs = nullptr;
  int (*m_Free)(void*) = nullptr;

  // m_CreateContextAttribs is left out: without it contexts can still be queried and switched, and
  // CreateSharedContext checks for it itself.
  bool IsComplete() const {
    return m_GetCurrentContext && m_GetCurrentDisplay && m_GetCurrentDrawable && m_MakeContextCurrent &&
           m_DestroyContext && m_QueryContext && m_ChooseFBConfig && m_Free;
  }
};

/// GLX's functions once the window system has loaded GLX (glvnd's
/// libGLX, or a libGL that holds GLX); looked for again until then.
const SFunctions* Functions() {
  // Once found is set the table is not written again, so callers may use the returned pointer
  // after the lock is released.
  static std::mutex lock;
  static SFunctions functions;
  static bool found = false;
  std::lock_guard<std::mutex> guard(lock);
  if (found) return &functions;
  // RTLD_NOLOAD yields a handle only for a library already loaded. The handles are not closed,
  // which keeps the found pointers valid.
  void* glx = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (!glx) glx = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!glx || !x11) return nullptr;
  const auto find = [glx](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(glx, name));
  };
  find(functions.m_GetCurrentContext, "glXGetCurrentContext");
  find(functions.m_GetCurrentDisplay, "glXGetCurrentDisplay");
  find(functions.m_GetCurrentDrawable, "glXGetCurrentDrawable");
  find(functions.m_MakeContextCurrent, "glXMakeContextCurrent");
  find(functions.m_DestroyContext, "glXDestroyContext");
  find(functions.m_QueryContext, "glXQueryContext");
  find(functions.m_ChooseFBConfig, "glXChooseFBConfig");
  // An extension's function need not be an exported symbol, so it is asked for through GLX's own
  // lookup.
  if (const auto getProc = reinterpret_cast<decltype(&glXGetProcAddressARB)>(dlsym(glx, "glXGetProcAddressARB"))) {
    functions.m_CreateContextAttribs = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        getProc(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
  }
  functions.m_Free = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFree"));
  found = functions.IsComplete();
  return found ? &functions : nullptr;
}

}  // namespace

void* GetCurrentContext() {
  const SFunctions* glx = Functions();
  return glx ? static_cast<void*>(glx->m_GetCurrentContext()) : nullptr;
}

void* GetCurrentDisplay() {
  const SFunctions* glx = Functions();
  return glx ? static_cast<void*>(glx->m_GetCurrentDisplay()) : nullptr;
}

unsigned long GetCurrentDrawable() {
  const SFunctions* glx = Functions();
  return glx ? glx->m_GetCurrentDrawable() : 0;
}

bool MakeCurrent(void* display, unsigned long drawable, void* context) {
  const SFunctions* glx = Functions();
  if (!glx || !display) return false;
  // The one drawable serves for both drawing and reading. GLX wants drawable 0 when the context is
  // null.
  return glx->m_MakeContextCurrent(static_cast<Display*>(display), drawable, drawable,
                                   static_cast<GLXContext>(context)) == True;
}

void* CreateSharedContext(void* display, void* share, int major) {
  const SFunctions* glx = Functions();
  if (!glx || !glx->m_CreateContextAttribs || !display || !share) return nullptr;
  Display* x = static_cast<Display*>(display);
  int id = 0;
  // The id ties the new context to the configuration of `share`: an id of 21 makes the list
  // {GLX_FBCONFIG_ID, 21, None}, which matches that configuration alone.
  if (glx->m_QueryContext(x, static_cast<GLXContext>(share), GLX_FBCONFIG_ID, &id) != Success) return nullptr;
  const int configAttributes[] = {GLX_FBCONFIG_ID, id, None};
  int count = 0;
  GLXFBConfig* configs = glx->m_ChooseFBConfig(x, DefaultScreen(x), configAttributes, &count);
  if (!configs) return nullptr;
  // The minor version is fixed at 0, so a `major` of 2 asks for OpenGL ES 2.0.
  const int contextAttributes[] = {
      GLX_CONTEXT_MAJOR_VERSION_ARB,   major, GLX_CONTEXT_MINOR_VERSION_ARB, 0, GLX_CONTEXT_PROFILE_MASK_ARB,
      GLX_CONTEXT_ES2_PROFILE_BIT_EXT, None};
  GLXContext context =
      count > 0 ? glx->m_CreateContextAttribs(x, configs[0], static_cast<GLXContext>(share), True, contextAttributes)
                : nullptr;
  // The array is Xlib's to free, whether or not a context was made.
  glx->m_Free(configs);
  return context;
}

void DestroyContext(void* display, void* context) {
  const SFunctions* glx = Functions();
  if (glx && display && context)
    glx->m_DestroyContext(static_cast<Display*>(display), static_cast<GLXContext>(context));
}

}  // namespace vost::LinuxGLX
