// SDL's video started on an X server whose last client is leaving: the
// server resets then, and closes the connections it took in meanwhile,
// unless the process holds one it has answered on
// (platform/linux/XServerHold.h).

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

/// An Xvfb of the test's own, which resets when its last client leaves (no
/// -noreset), on a display number it picks; ended with the object.
class CPrivateServer {
 public:
  CPrivateServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "64x64x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Its notes on fonts and keymaps are not the test's.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&m_Pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) m_Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The server writes its display number once it takes connections.
    char number[16] = {};
    ssize_t got = 0;
    for (ssize_t n;
         got < ssize_t(sizeof number) - 1 && (n = read(fds[0], number + got, sizeof number - 1 - got)) > 0;) {
      got += n;
      if (number[got - 1] == '\n') break;
    }
    close(fds[0]);
    if (got > 1) m_Display = ":" + std::string(number, size_t(got - 1));
  }
  ~CPrivateServer() {
    if (m_Pid <= 0) return;
    kill(m_Pid, SIGCONT);
    kill(m_Pid, SIGTERM);
    waitpid(m_Pid, nullptr, 0);
  }
  CPrivateServer(const CPrivateServer&) = delete;
  CPrivateServer& operator=(const CPrivateServer&) = delete;

  /// Holds the server still, and lets it go on.
  void Stop() { kill(m_Pid, SIGSTOP); }
  void Continue() { kill(m_Pid, SIGCONT); }

  /// ":N"; empty when the server did not start.
  const std::string& GetDisplay() const { return m_Display; }

 private:
  pid_t m_Pid = -1;
  std::string m_Display;
};

/// Sets $DISPLAY for the object's life.
class CDisplayVariable {
 public:
  explicit CDisplayVariable(const std::string& display) {
    if (const char* old = std::getenv("DISPLAY")) m_Old = old, m_bHadOne = true;
    setenv("DISPLAY", display.c_str(), 1);
  }
  ~CDisplayVariable() {
    if (m_bHadOne) {
      setenv("DISPLAY", m_Old.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  CDisplayVariable(const CDisplayVariable&) = delete;
  CDisplayVariable& operator=(const CDisplayVariable&) = delete;

 private:
  std::string m_Old;
  bool m_bHadOne = false;
};

/// A client of the server's display number `display` (":N") that has
/// finished the connection's setup, as a raw socket; -1 when refused.
int ConnectClient(const std::string& display) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%s", display.c_str() + 1);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  // The setup request: little-endian, protocol 11.0, no authorisation.
  const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  unsigned char reply[8] = {};
  if (write(fd, setup, sizeof setup) != ssize_t(sizeof setup) || recv(fd, reply, sizeof reply, MSG_WAITALL) != 8 ||
      reply[0] != 1) {
    close(fd);
    return -1;
  }
  // The rest of the reply (its length in words at bytes 6 and 7).
  std::vector<unsigned char> rest(size_t(reply[6] | reply[7] << 8) * 4);
  if (recv(fd, rest.data(), rest.size(), MSG_WAITALL) != ssize_t(rest.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(XServerHold, SDLsVideoStartsAsTheServersLastClientLeaves) {
  CPrivateServer server;
  ASSERT_FALSE(server.GetDisplay().empty()) << "Xvfb did not start";
  CDisplayVariable display(server.GetDisplay());
  // The last client (a window closed by another process, or by this one
  // before) leaves while the next one connects: the server, held still,
  // sees both at once.
  const int last = ConnectClient(server.GetDisplay());
  ASSERT_GE(last, 0);
  server.Stop();
  close(last);
  int started = -1;
  std::string error;
  std::atomic<bool> starting{false};
  std::thread next([&] {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    starting = true;
    started = SDL_Init(SDL_INIT_VIDEO);
    if (started != 0) error = SDL_GetError();
    SDL_Quit();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
  });
  // Time for SDL to load its X libraries and connect.
  while (!starting) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  server.Continue();
  next.join();
  EXPECT_EQ(started, 0) << error;
}

}  // namespace
