#include "platform/linux/XErrorWatch.h"

#include "platform/linux/PlatformSystem.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <type_traits>

namespace vost {

namespace {

struct SXlib {
  decltype(&XSetErrorHandler) m_SetErrorHandler = nullptr;
  decltype(&XSetIOErrorHandler) m_SetIOErrorHandler = nullptr;
  decltype(&XGetErrorText) m_GetErrorText = nullptr;
  decltype(&XSync) m_Sync = nullptr;

  bool IsComplete() const { return m_SetErrorHandler && m_SetIOErrorHandler && m_GetErrorText && m_Sync; }
};

/// libX11's functions once SDL's video has loaded it; looked for again
/// until then.
const SXlib* Xlib() {
  static std::mutex lock;
  static SXlib functions;
  static bool found = false;
  std::lock_guard<std::mutex> guard(lock);
  if (found) return &functions;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return nullptr;
  const auto find = [x11](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(x11, name));
  };
  find(functions.m_SetErrorHandler, "XSetErrorHandler");
  find(functions.m_SetIOErrorHandler, "XSetIOErrorHandler");
  find(functions.m_GetErrorText, "XGetErrorText");
  find(functions.m_Sync, "XSync");
  found = functions.IsComplete();
  return found ? &functions : nullptr;
}

/// The installed watch, and the handlers it replaced.
std::atomic<CXErrorWatch*> g_pWatch{nullptr};
XErrorHandler g_PreviousError = nullptr;
XIOErrorHandler g_PreviousIOError = nullptr;
/// Set once a failure has begun to end the process.
std::atomic<bool> g_bEnding{false};

}  // namespace

/// Xlib's handlers, with Xlib's signatures.
struct SXErrorHandlers {
  static int OnError(Display* display, XErrorEvent* event) {
    CXErrorWatch* watch = g_pWatch.load();
    if (!watch || display != watch->m_pDisplay) return g_PreviousError ? g_PreviousError(display, event) : 0;
    // Only the error database is read: no request is made from here.
    char name[128] = {};
    Xlib()->m_GetErrorText(display, event->error_code, name, sizeof name);
    char line[256];
    std::snprintf(line, sizeof line, "shell: X error %s on request %u.%u for 0x%lx: the game shuts down and saves",
                  name, event->request_code, event->minor_code, event->resourceid);
    End(*watch, line);
    return 0;
  }

  static int OnIOError(Display* display) {
    CXErrorWatch* watch = g_pWatch.load();
    if (!watch || display != watch->m_pDisplay) return g_PreviousIOError ? g_PreviousIOError(display) : 0;
    End(*watch, "shell: the connection to the X server was lost: the game shuts down and saves");
    // Met again during the shutdown: Xlib ends the process.
    return 0;
  }

  /// Says why, runs the watch's `onFailure` and ends the process. Nothing
  /// after a failure met during `onFailure` itself.
  static void End(CXErrorWatch& watch, const char* line) {
    if (g_bEnding.exchange(true)) return;
    Platform::Log(line);
    if (watch.m_OnFailure) watch.m_OnFailure();
    // No static destructor or exit handler runs: those of the GL libraries
    // would wait for the locks the failed request may hold.
    std::fflush(nullptr);
    _exit(1);
  }
};

void* CXErrorWatch::GetDisplay(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

bool CXErrorWatch::Install(void* display, void (*onFailure)()) {
  const SXlib* xlib = Xlib();
  if (!display || !xlib || IsInstalled() || g_pWatch.load()) return false;
  m_pDisplay = display;
  m_OnFailure = onFailure;
  g_pWatch.store(this);
  g_PreviousError = xlib->m_SetErrorHandler(&SXErrorHandlers::OnError);
  g_PreviousIOError = xlib->m_SetIOErrorHandler(&SXErrorHandlers::OnIOError);
  return true;
}

void CXErrorWatch::Remove() {
  if (!IsInstalled()) return;
  const SXlib* xlib = Xlib();
  // The errors of the requests made so far are this watch's, not the
  // handlers' it puts back.
  xlib->m_Sync(static_cast<Display*>(m_pDisplay), False);
  xlib->m_SetErrorHandler(g_PreviousError);
  xlib->m_SetIOErrorHandler(g_PreviousIOError);
  g_PreviousError = nullptr;
  g_PreviousIOError = nullptr;
  g_pWatch.store(nullptr);
  m_pDisplay = nullptr;
}

}  // namespace vost
