#pragma once

// CSilentBus: a session bus address (or another bus's) whose socket takes
// connections and never says a word, as a bus daemon that hangs would; or,
// asked to, answers a connection's authentication and then says nothing
// more, as a daemon that stopped between the two would; or, filled, takes
// no more connections at all, as a daemon whose queue is full.

#include "../foundation/ExternalTool.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vost::test {

/// `variable` (the session bus's by default) names, for its life, a socket
/// of its own that takes connections (the kernel queues them; Accept takes
/// one) and never speaks: `prefix` and the socket's path (a sound server's
/// address is "unix:" and the path).
class CSilentBus {
 public:
  explicit CSilentBus(const char* variable = "DBUS_SESSION_BUS_ADDRESS", const char* prefix = "unix:path=") {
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
    m_sAddress = prefix + path;
    m_Env.emplace(variable, m_sAddress.c_str());
  }
  ~CSilentBus() {
    for (const int queued : m_Queued) close(queued);
    if (m_iAccepted >= 0) close(m_iAccepted);
    if (m_iSocket >= 0) close(m_iSocket);
  }

  const std::string& GetAddress() const { return m_sAddress; }

  /// Ends the bus: a connect() still waiting on its full queue fails.
  void Close() {
    if (m_iSocket >= 0) close(m_iSocket);
    m_iSocket = -1;
  }

  /// Fills the socket's queue of connections: a connect() to it then waits
  /// until the bus goes.
  bool Fill() {
    if (listen(m_iSocket, 0) != 0) return false;
    sockaddr_un address{};
    socklen_t length = sizeof(address);
    getsockname(m_iSocket, reinterpret_cast<sockaddr*>(&address), &length);
    for (;;) {
      const int queued = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (queued < 0) return false;
      if (connect(queued, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(queued);
        return errno == EAGAIN && !m_Queued.empty();
      }
      m_Queued.push_back(queued);
    }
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

  /// Answers the authentication of the connection Accept took, as a bus
  /// daemon does (the EXTERNAL mechanism, descriptors passed), until the
  /// client begins; then says nothing more. False when the client has not
  /// begun within `timeoutMs`.
  bool Authenticate(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string received;
    while (m_iAccepted >= 0) {
      const size_t end = received.find("\r\n");
      if (end == std::string::npos) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{m_iAccepted, POLLIN, 0};
        char buffer[256];
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1) return false;
        const ssize_t got = read(m_iAccepted, buffer, sizeof(buffer));
        if (got <= 0) return false;
        received.append(buffer, static_cast<size_t>(got));
        continue;
      }
      std::string line = received.substr(0, end);
      received.erase(0, end + 2);
      // The client sends a nul byte before its first line.
      line.erase(0, line.find_first_not_of('\0'));
      if (line == "BEGIN") return true;
      const char* answer = line == "NEGOTIATE_UNIX_FD"            ? "AGREE_UNIX_FD\r\n"
                           : line.rfind("AUTH EXTERNAL ", 0) == 0 ? "OK 0123456789abcdef0123456789abcdef\r\n"
                                                                  : "REJECTED EXTERNAL\r\n";
      if (write(m_iAccepted, answer, std::strlen(answer)) < 0) return false;
    }
    return false;
  }

 private:
  ScratchDir m_Dir;
  std::string m_sAddress;
  int m_iSocket = -1;
  int m_iAccepted = -1;
  std::vector<int> m_Queued;
  std::optional<ScopedEnv> m_Env;
};

}  // namespace vost::test
