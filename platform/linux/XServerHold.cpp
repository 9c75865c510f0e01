#include "platform/linux/XServerHold.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace vost::Platform {

namespace {

/// libxcb's functions: the programs do not link it (SDLLibrary.cpp), and
/// SDL's X libraries load it anyway.
struct SXcb {
  decltype(&xcb_connect) m_Connect = nullptr;
  decltype(&xcb_connection_has_error) m_HasError = nullptr;
  decltype(&xcb_disconnect) m_Disconnect = nullptr;
  decltype(&xcb_get_input_focus) m_GetInputFocus = nullptr;
  decltype(&xcb_get_input_focus_reply) m_GetInputFocusReply = nullptr;

  bool IsComplete() const { return m_Connect && m_HasError && m_Disconnect && m_GetInputFocus && m_GetInputFocusReply; }
};

const SXcb* Xcb() {
  static const SXcb xcb = [] {
    SXcb found;
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return found;
    const auto find = [library](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    };
    find(found.m_Connect, "xcb_connect");
    find(found.m_HasError, "xcb_connection_has_error");
    find(found.m_Disconnect, "xcb_disconnect");
    find(found.m_GetInputFocus, "xcb_get_input_focus");
    find(found.m_GetInputFocusReply, "xcb_get_input_focus_reply");
    return found;
  }();
  return xcb.IsComplete() ? &xcb : nullptr;
}

/// Whether the server answers a request on `connection`: one that does
/// has this client counted, and does not reset under it.
bool Answers(const SXcb& xcb, xcb_connection_t* connection) {
  if (xcb.m_HasError(connection)) return false;
  void* reply = xcb.m_GetInputFocusReply(connection, xcb.m_GetInputFocus(connection), nullptr);
  std::free(reply);
  return reply != nullptr;
}

/// A connection to `display` that the server has answered on; null when
/// none could be had.
xcb_connection_t* Connect(const SXcb& xcb, const char* display) {
  // A reset takes the server a few milliseconds; a display with no server
  // refuses every try at once, and costs the tries' pauses.
  constexpr int kTries = 10;
  constexpr std::chrono::milliseconds kPause{20};
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPause);
    xcb_connection_t* connection = xcb.m_Connect(display, nullptr);
    if (Answers(xcb, connection)) return connection;
    xcb.m_Disconnect(connection);
  }
  return nullptr;
}

}  // namespace

bool HoldXServer() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  const SXcb* xcb = Xcb();
  if (!xcb) return false;
  static std::mutex lock;
  // One connection for each display the process has used; never closed,
  // and the list never destroyed, so the connections stay reachable.
  static auto& held = *new std::vector<std::pair<std::string, xcb_connection_t*>>();
  std::lock_guard<std::mutex> guard(lock);
  for (auto& [name, connection] : held) {
    if (name != display) continue;
    if (connection && Answers(*xcb, connection)) return true;
    // The server went: hold the one there now.
    if (connection) xcb->m_Disconnect(connection);
    connection = Connect(*xcb, display);
    return connection != nullptr;
  }
  xcb_connection_t* connection = Connect(*xcb, display);
  if (!connection) return false;
  held.emplace_back(display, connection);
  return true;
}

}  // namespace vost::Platform
