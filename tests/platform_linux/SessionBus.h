#pragma once

// A session bus of a test's own, and peers on it written with libdbus.
//
// CTestSessionBus starts dbus-daemon on a configuration that names no
// service folders, so nothing can ever be started through it, points
// DBUS_SESSION_BUS_ADDRESS at it for its life, and ends the daemon by its
// process id, stopped or not (the daemon also dies with the test program,
// should that end first). CBusPeer is a connection of the test's own to that bus, served on
// a thread of its own: it owns names and answers the calls that reach it;
// CAccessibilityStatus and CTestPlayer are the two peers the platform asks
// (the accessibility bus's status and a media player).

#include "../foundation/ExternalTool.h"
#include "ScopedEnv.h"
#include "SilentBus.h"
#include "platform/linux/DesktopBus.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace vost::test {

class CTestSessionBus {
 public:
  CTestSessionBus() {
    const std::string daemon = FindProgram("dbus-daemon");
    if (daemon.empty()) {
      ADD_FAILURE() << "dbus-daemon is not installed";
      return;
    }
    const std::string config = (m_Dir.GetPath() / "session.conf").string();
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:path="
                          << (m_Dir.GetPath() / "bus").string()
                          << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    int address[2];
    if (pipe2(address, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    // The daemon's own complaints (an fd limit it may not raise) go to its
    // log, not among the tests' lines.
    const int log = open((m_Dir.GetPath() / "daemon.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string configOption = "--config-file=" + config;
    const std::string printOption = "--print-address=" + std::to_string(address[1]);
    const pid_t parent = getpid();
    m_Pid = fork();
    if (m_Pid == 0) {
      // Only what is safe between fork and exec.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      fcntl(address[1], F_SETFD, 0);
      if (log >= 0) dup2(log, STDERR_FILENO);
      execl(daemon.c_str(), daemon.c_str(), "--nofork", "--nosyslog", configOption.c_str(), printOption.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(address[1]);
    if (log >= 0) close(log);
    if (m_Pid < 0) {
      close(address[0]);
      ADD_FAILURE() << "dbus-daemon cannot be started";
      return;
    }
    m_sAddress = ReadLine(address[0]);
    close(address[0]);
    if (m_sAddress.empty()) {
      ADD_FAILURE() << "dbus-daemon gave no address";
      Stop();
      return;
    }
    m_Env.emplace("DBUS_SESSION_BUS_ADDRESS", m_sAddress.c_str());
  }

  ~CTestSessionBus() { Stop(); }
  CTestSessionBus(const CTestSessionBus&) = delete;
  CTestSessionBus& operator=(const CTestSessionBus&) = delete;

  bool IsRunning() const { return m_Pid > 0; }
  const std::string& GetAddress() const { return m_sAddress; }

  /// Stops the daemon where it is (SIGSTOP): it keeps its socket and
  /// answers nothing until Continue.
  void Pause() {
    if (m_Pid > 0) kill(m_Pid, SIGSTOP);
  }
  void Continue() {
    if (m_Pid > 0) kill(m_Pid, SIGCONT);
  }

  /// Ends the daemon now: the bus goes away.
  void Stop() {
    if (m_Pid <= 0) return;
    kill(m_Pid, SIGTERM);
    // A stopped daemon takes the signal once it runs again.
    kill(m_Pid, SIGCONT);
    int status = 0;
    waitpid(m_Pid, &status, 0);
    m_Pid = -1;
  }

 private:
  static std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
      const std::filesystem::path candidate = std::filesystem::path(folder) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::string();
  }

  /// The first line `fd` gives within five seconds, without its end.
  static std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, 5000) == 1 && read(fd, &c, 1) == 1 && c != '\n') line += c;
    return c == '\n' ? line : std::string();
  }

  ScratchDir m_Dir;
  pid_t m_Pid = -1;
  std::string m_sAddress;
  std::optional<ScopedEnv> m_Env;
};

/// A connection of its own to the session bus, served on a thread of its
/// own until Leave: the calls that reach it go to OnCall, on that thread.
/// A derived peer calls Leave in its destructor, before its own parts go.
class CBusPeer {
 public:
  CBusPeer() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    DBusError error;
    dbus_error_init(&error);
    m_pConnection = address ? dbus_connection_open_private(address, &error) : nullptr;
    if (m_pConnection && !dbus_bus_register(m_pConnection, &error)) {
      dbus_connection_close(m_pConnection);
      dbus_connection_unref(m_pConnection);
      m_pConnection = nullptr;
    }
    if (!m_pConnection) {
      ADD_FAILURE() << "a peer cannot reach the bus: " << (error.message ? error.message : "no address");
      dbus_error_free(&error);
      return;
    }
    dbus_connection_set_exit_on_disconnect(m_pConnection, FALSE);
    dbus_connection_add_filter(m_pConnection, &CBusPeer::Filter, this, nullptr);
  }
  virtual ~CBusPeer() { Leave(); }
  CBusPeer(const CBusPeer&) = delete;
  CBusPeer& operator=(const CBusPeer&) = delete;

  /// Owns `name` and starts answering.
  bool Own(const char* name) {
    if (!m_pConnection) return false;
    DBusError error;
    dbus_error_init(&error);
    const int result = dbus_bus_request_name(m_pConnection, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    dbus_error_free(&error);
    if (!m_Thread.joinable()) m_Thread = std::thread([this] { Serve(); });
    return result == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
  }

  /// Gives up `name`, staying on the bus.
  bool GiveUp(const char* name) {
    if (!m_pConnection) return false;
    DBusError error;
    dbus_error_init(&error);
    const int result = dbus_bus_release_name(m_pConnection, name, &error);
    dbus_error_free(&error);
    return result == DBUS_RELEASE_NAME_REPLY_RELEASED;
  }

  /// Closes the connection: its names go with it.
  void Leave() {
    m_bStop = true;
    if (m_Thread.joinable()) m_Thread.join();
    if (!m_pConnection) return;
    dbus_connection_close(m_pConnection);
    dbus_connection_unref(m_pConnection);
    m_pConnection = nullptr;
  }

  /// Sends `message` (a reply or a signal) and lets it go.
  void Send(DBusMessage* message) {
    if (m_pConnection && message) {
      dbus_connection_send(m_pConnection, message, nullptr);
      dbus_connection_flush(m_pConnection);
    }
    if (message) dbus_message_unref(message);
  }

  /// A reply to a properties Get: a variant of `type` holding `value`.
  static DBusMessage* NewVariantReply(DBusMessage* call, int type, const void* value) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    const char signature[2] = {static_cast<char>(type), '\0'};
    DBusMessageIter arguments;
    DBusMessageIter variant;
    dbus_message_iter_init_append(reply, &arguments);
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, signature, &variant);
    dbus_message_iter_append_basic(&variant, type, value);
    dbus_message_iter_close_container(&arguments, &variant);
    return reply;
  }

 protected:
  /// A call reached the peer: true when it was answered (or is kept to be
  /// answered later).
  virtual bool OnCall(DBusMessage* call) = 0;

 private:
  static DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void* data) {
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    return static_cast<CBusPeer*>(data)->OnCall(message) ? DBUS_HANDLER_RESULT_HANDLED
                                                         : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }

  void Serve() {
    while (!m_bStop && dbus_connection_read_write_dispatch(m_pConnection, 5)) {
    }
  }

  DBusConnection* m_pConnection = nullptr;
  std::thread m_Thread;
  std::atomic<bool> m_bStop{false};
};

/// Stands for the accessibility bus: owns "org.a11y.Bus" and answers its
/// status's ScreenReaderEnabled with `enabled`, counting the questions and
/// those that would have started a service.
class CAccessibilityStatus : public CBusPeer {
 public:
  explicit CAccessibilityStatus(bool enabled) : m_bEnabled(enabled) { Own("org.a11y.Bus"); }
  ~CAccessibilityStatus() override { Leave(); }

  std::atomic<int> m_iAsked{0};
  std::atomic<int> m_iAskedToStart{0};

 protected:
  bool OnCall(DBusMessage* call) override {
    const char* interface = nullptr;
    const char* property = nullptr;
    if (!dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get") ||
        !dbus_message_has_path(call, "/org/a11y/bus") ||
        !dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                               DBUS_TYPE_INVALID) ||
        std::strcmp(interface, "org.a11y.Status") != 0 || std::strcmp(property, "ScreenReaderEnabled") != 0) {
      return false;
    }
    ++m_iAsked;
    if (dbus_message_get_auto_start(call)) ++m_iAskedToStart;
    const dbus_bool_t enabled = m_bEnabled ? TRUE : FALSE;
    Send(NewVariantReply(call, DBUS_TYPE_BOOLEAN, &enabled));
    return true;
  }

 private:
  bool m_bEnabled;
};

/// A media player: answers its PlaybackStatus and Pause, and tells of every
/// status it takes with PropertiesChanged. HoldPauses keeps the next Pause
/// unanswered until ReleasePause; HoldStatus the next question for its
/// status until AnswerStatus.
class CTestPlayer : public CBusPeer {
 public:
  explicit CTestPlayer(const char* status) : m_sStatus(status) {}
  ~CTestPlayer() override {
    Leave();
    if (m_pHeld) dbus_message_unref(m_pHeld);
    if (m_pHeldStatus) dbus_message_unref(m_pHeldStatus);
  }

  /// Owns "org.mpris.MediaPlayer2.`id`".
  bool Appear(const char* id) { return Own((std::string("org.mpris.MediaPlayer2.") + id).c_str()); }

  void SetStatus(const char* status) {
    {
      const std::lock_guard<std::mutex> lock(m_Mutex);
      m_sStatus = status;
    }
    SendChanged("PlaybackStatus", status);
  }

  /// Tells of a change of another property of `bytes` characters, as a
  /// player does with a large cover picture in its metadata.
  void SendLargeChange(size_t bytes) { SendChanged("Metadata", std::string(bytes, 'x').c_str()); }

  void HoldPauses() { m_bHold = true; }
  /// Answers the Pause held, then pauses.
  void ReleasePause() {
    DBusMessage* held = nullptr;
    {
      const std::lock_guard<std::mutex> lock(m_Mutex);
      std::swap(held, m_pHeld);
    }
    if (!held) return;
    Send(dbus_message_new_method_return(held));
    dbus_message_unref(held);
    SetStatus("Paused");
  }
  int GetPauses() const { return m_iPauses; }

  void HoldStatus() { m_bHoldStatus = true; }
  bool IsStatusHeld() {
    const std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pHeldStatus != nullptr;
  }
  /// Answers the question held with the status the player has now.
  void AnswerStatus() {
    DBusMessage* held = nullptr;
    std::string status;
    {
      const std::lock_guard<std::mutex> lock(m_Mutex);
      std::swap(held, m_pHeldStatus);
      status = m_sStatus;
    }
    if (!held) return;
    const char* text = status.c_str();
    Send(NewVariantReply(held, DBUS_TYPE_STRING, &text));
    dbus_message_unref(held);
  }

 protected:
  /// A PropertiesChanged of the player's interface whose changed map holds
  /// `key` with the text `text`.
  void SendChanged(const char* key, const char* text) {
    DBusMessage* signal =
        dbus_message_new_signal("/org/mpris/MediaPlayer2", DBUS_INTERFACE_PROPERTIES, "PropertiesChanged");
    const char* interface = "org.mpris.MediaPlayer2.Player";
    DBusMessageIter arguments, changed, entry, value, invalidated;
    dbus_message_iter_init_append(signal, &arguments);
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &interface);
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &changed);
    dbus_message_iter_open_container(&changed, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &value);
    dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &text);
    dbus_message_iter_close_container(&entry, &value);
    dbus_message_iter_close_container(&changed, &entry);
    dbus_message_iter_close_container(&arguments, &changed);
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "s", &invalidated);
    dbus_message_iter_close_container(&arguments, &invalidated);
    Send(signal);
  }

  bool OnCall(DBusMessage* call) override {
    if (!dbus_message_has_path(call, "/org/mpris/MediaPlayer2")) return false;
    if (dbus_message_is_method_call(call, "org.mpris.MediaPlayer2.Player", "Pause")) {
      ++m_iPauses;
      if (m_bHold) {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_pHeld = dbus_message_ref(call);
        return true;
      }
      Send(dbus_message_new_method_return(call));
      SetStatus("Paused");
      return true;
    }
    const char* interface = nullptr;
    const char* property = nullptr;
    if (!dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get") ||
        !dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                               DBUS_TYPE_INVALID) ||
        std::strcmp(interface, "org.mpris.MediaPlayer2.Player") != 0 || std::strcmp(property, "PlaybackStatus") != 0) {
      return false;
    }
    std::string status;
    {
      const std::lock_guard<std::mutex> lock(m_Mutex);
      if (m_bHoldStatus.exchange(false)) {
        m_pHeldStatus = dbus_message_ref(call);
        return true;
      }
      status = m_sStatus;
    }
    const char* text = status.c_str();
    Send(NewVariantReply(call, DBUS_TYPE_STRING, &text));
    return true;
  }

 private:
  std::mutex m_Mutex;
  std::string m_sStatus;
  DBusMessage* m_pHeld = nullptr;
  DBusMessage* m_pHeldStatus = nullptr;
  std::atomic<bool> m_bHold{false};
  std::atomic<bool> m_bHoldStatus{false};
  std::atomic<int> m_iPauses{0};
};

/// The connections the process `pid` has on the session bus, as the bus
/// tells them now; -1 when the bus cannot be asked.
inline int CountConnectionsOf(pid_t pid) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = address ? dbus_connection_open_private(address, &error) : nullptr;
  if (!connection) {
    dbus_error_free(&error);
    return -1;
  }
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  // Asks the bus a question with one string argument (none when null).
  const auto ask = [&](const char* method, const char* argument) {
    DBusMessage* call = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, method);
    if (argument) dbus_message_append_args(call, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, 5000, nullptr);
    dbus_message_unref(call);
    return reply;
  };
  int count = -1;
  char** names = nullptr;
  int named = 0;
  DBusMessage* list = dbus_bus_register(connection, &error) ? ask("ListNames", nullptr) : nullptr;
  if (list &&
      dbus_message_get_args(list, nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &names, &named, DBUS_TYPE_INVALID)) {
    count = 0;
    for (int i = 0; i < named; ++i) {
      if (names[i][0] != ':') continue;
      DBusMessage* owner = ask("GetConnectionUnixProcessID", names[i]);
      dbus_uint32_t process = 0;
      if (owner && dbus_message_get_args(owner, nullptr, DBUS_TYPE_UINT32, &process, DBUS_TYPE_INVALID) &&
          process == static_cast<dbus_uint32_t>(pid)) {
        ++count;
      }
      if (owner) dbus_message_unref(owner);
    }
    dbus_free_string_array(names);
  }
  if (list) dbus_message_unref(list);
  dbus_error_free(&error);
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
  return count;
}

/// Calls `poll` until `done` holds; false when it does not within two
/// seconds.
inline bool PollUntil(const std::function<void()>& poll, const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

/// Asks the player named "org.mpris.MediaPlayer2.`id`" for its status on
/// `bus` and waits for the answer, then polls: whatever the bus sent it
/// before has been handled by the player, and whatever the player sent
/// before has been handled here.
inline void RoundTrip(CDesktopBus& bus, const char* id) {
  const std::string name = std::string("org.mpris.MediaPlayer2.") + id;
  const BusMessage call = CDesktopBus::NewGetProperty(name.c_str(), "/org/mpris/MediaPlayer2",
                                                      "org.mpris.MediaPlayer2.Player", "PlaybackStatus");
  String error;
  EXPECT_TRUE(bus.CallAndWait(call.get(), 2000, error)) << error.GetCStr();
  bus.Poll();
}

/// A test on a session bus of its own, with a connection to it.
class SessionBusTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Session.IsRunning());
    String error;
    ASSERT_TRUE(m_Bus.Connect(error)) << error.GetCStr();
  }

  /// Polls the connection until `done` holds (PollUntil).
  bool PollFor(const std::function<bool()>& done) {
    return PollUntil([this] { m_Bus.Poll(); }, done);
  }

  CTestSessionBus m_Session;
  CDesktopBus m_Bus;
};

}  // namespace vost::test
