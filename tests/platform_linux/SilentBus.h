#pragma once

// CSilentBus: a session bus address whose socket takes connections and
// never says a word, as a bus daemon that hangs would.

#include "../foundation/ExternalTool.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

namespace vost::test {

/// DBUS_SESSION_BUS_ADDRESS names, for its life, a socket of its own that
/// takes connections (the kernel queues them; Accept takes one) and never
/// speaks.
class CSilentBus {
 public:
  CSilentBus() {
    const std::string path = (m_Dir.GetPath() / "bus").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    m_iSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_iSocket < 0 || bind(m_iSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_iSocket, 8) != 0) {
      ADD_FAILURE() << "no socket for the silent bus";
      return;
    }
    m_Env.emplace("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str());
  }
  ~CSilentBus() {
    if (m_iAccepted >= 0) close(m_iAccepted);
    if (m_iSocket >= 0) close(m_iSocket);
  }
  CSilentBus(const CSilentBus&) = delete;
  CSilentBus& operator=(const CSilentBus&) = delete;

  /// Takes the first connection that comes within `timeoutMs` and keeps it
  /// open, silent; false when none comes.
  bool Accept(int timeoutMs) {
    pollfd ready{m_iSocket, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) != 1) return false;
    m_iAccepted = accept4(m_iSocket, nullptr, nullptr, SOCK_CLOEXEC);
    return m_iAccepted >= 0;
  }

 private:
  ScratchDir m_Dir;
  int m_iSocket = -1;
  int m_iAccepted = -1;
  std::optional<ScopedEnv> m_Env;
};

}  // namespace vost::test
