#pragma once

// A virtual X server of a test's own: a windowed run that holds its window
// for minutes (the tour) would keep the other windowed tests waiting for
// their turn on the shared display (tests/platform_linux/DisplayLock.h),
// and a test that ends the server or acts on the game's window must not
// reach the other tests' windows.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vost::test {

/// A virtual X server of the test's own for as long as it lives, named by
/// DISPLAY meanwhile (the programs the test starts take it too), with a
/// screen of `screen` (Xvfb's "WxHxD").
class CPrivateDisplay {
 public:
  explicit CPrivateDisplay(const char* screen = "1600x900x24") {
    int ready[2];
    if (pipe(ready) != 0) return;
    m_Server = fork();
    if (m_Server == 0) {
      close(ready[0]);
      // Gone with the test, however it ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    // The server writes its display number once it takes connections, then
    // the newline in a write of its own: the pipe stays open until that
    // newline, or the server's second write fails and the server exits.
    char number[16] = {};
    size_t got = 0;
    while (m_Server > 0 && got < sizeof(number) - 1 && !std::memchr(number, '\n', got)) {
      const ssize_t n = read(ready[0], number + got, sizeof(number) - 1 - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    close(ready[0]);
    if (!std::memchr(number, '\n', got)) return;
    if (const char* old = std::getenv("DISPLAY")) m_sOldDisplay = old;
    m_bHadDisplay = std::getenv("DISPLAY") != nullptr;
    setenv("DISPLAY", (":" + std::string(number, std::strcspn(number, "\n"))).c_str(), 1);
    m_bReady = true;
  }
  ~CPrivateDisplay() {
    if (m_bReady) {
      if (m_bHadDisplay) {
        setenv("DISPLAY", m_sOldDisplay.c_str(), 1);
      } else {
        unsetenv("DISPLAY");
      }
    }
    if (m_Server > 0) {
      kill(m_Server, SIGTERM);
      // A stopped server takes the signal once it runs again.
      kill(m_Server, SIGCONT);
      waitpid(m_Server, nullptr, 0);
    }
  }
  CPrivateDisplay(const CPrivateDisplay&) = delete;
  CPrivateDisplay& operator=(const CPrivateDisplay&) = delete;
  bool IsReady() const { return m_bReady; }
  /// Stops the server where it is (SIGSTOP): it keeps its socket and
  /// answers nothing, as a server that hangs would, until Continue.
  void Pause() {
    if (m_Server > 0) kill(m_Server, SIGSTOP);
  }
  void Continue() {
    if (m_Server > 0) kill(m_Server, SIGCONT);
  }
  /// Ends the server at once, as a crash would, before the object goes.
  void Kill() {
    if (m_Server <= 0) return;
    kill(m_Server, SIGKILL);
    waitpid(m_Server, nullptr, 0);
    m_Server = -1;
  }

 private:
  pid_t m_Server = -1;
  bool m_bReady = false;
  bool m_bHadDisplay = false;
  std::string m_sOldDisplay;
};

}  // namespace vost::test
