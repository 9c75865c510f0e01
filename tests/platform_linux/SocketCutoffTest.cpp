// The time limit on a call blocked on sockets of its own: such a socket
// wakes once the time is up, the process's older sockets are left alone, a
// call that ends in time has nothing cut, the sockets of the stages a call
// went past stay, a connect() to a full queue gives up, and libdbus's
// registration on a bus that never answers (what SDL's start does) returns.

#include "SilentBus.h"
#include "platform/linux/BusAddress.h"
#include "platform/linux/SocketCutoff.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/un.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

using namespace vost;

namespace {

using Clock = std::chrono::steady_clock;

/// A pair of connected sockets, closed when it goes.
struct SSocketPair {
  SSocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_aEnds), 0); }
  ~SSocketPair() { Close(); }
  SSocketPair(const SSocketPair&) = delete;
  SSocketPair& operator=(const SSocketPair&) = delete;
  void Close() {
    for (int& end : m_aEnds) {
      if (end >= 0) close(end);
      end = -1;
    }
  }
  /// Whether a byte goes from one end to the other.
  bool Carries() const {
    char byte = 'x';
    return write(m_aEnds[0], &byte, 1) == 1 && read(m_aEnds[1], &byte, 1) == 1;
  }
  /// Whether a read of the first end, waiting at most a minute, finds the
  /// connection closed.
  bool WakesClosed() const {
    pollfd ready{m_aEnds[0], POLLIN, 0};
    char byte = 0;
    return poll(&ready, 1, 60000) == 1 && read(m_aEnds[0], &byte, 1) == 0;
  }
  int m_aEnds[2] = {-1, -1};
};

i64 MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

/// A socket connected to the listener of `address` ("unix:path=..."),
/// closed when it goes; `error` is connect()'s errno, 0 when it connected.
struct SClient {
  explicit SClient(const std::string& address) {
    sockaddr_un peer{};
    peer.sun_family = AF_UNIX;
    std::strncpy(peer.sun_path, address.c_str() + std::strlen("unix:path="), sizeof(peer.sun_path) - 1);
    m_iFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_iError = connect(m_iFd, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) == 0 ? 0 : errno;
  }
  ~SClient() { close(m_iFd); }
  SClient(const SClient&) = delete;
  SClient& operator=(const SClient&) = delete;
  /// Whether it was shut down: a byte sent finds it closed.
  bool IsCut() const {
    const char byte = 'x';
    return send(m_iFd, &byte, 1, MSG_NOSIGNAL) < 0 && errno == EPIPE;
  }
  int m_iFd = -1;
  int m_iError = 0;
};

}  // namespace

TEST(SocketCutoff, ANewSocketIsCutOnceTheTimeIsUpAndOlderOnesAreLeft) {
  SSocketPair older;
  std::optional<SSocketPair> gone(std::in_place);
  const auto start = Clock::now();
  Platform::CSocketCutoff cutoff(200);
  // The new pair takes the numbers the gone one had: it is new all the same.
  gone.reset();
  const SSocketPair newer;
  EXPECT_TRUE(newer.WakesClosed());
  EXPECT_GE(MillisecondsSince(start), 200);
  // Once the time is up, a socket opened later is cut too.
  const SSocketPair later;
  EXPECT_TRUE(later.WakesClosed());
  EXPECT_EQ(cutoff.Disarm(), 4u);
  EXPECT_TRUE(older.Carries());
}

TEST(SocketCutoff, ACallThatEndsInTimeHasNothingCutAndDisarmDoesNotWait) {
  const auto start = Clock::now();
  Platform::CSocketCutoff cutoff(60000);
  const SSocketPair pair;
  EXPECT_EQ(cutoff.Disarm(), 0u);
  EXPECT_LT(MillisecondsSince(start), 30000);
  EXPECT_TRUE(pair.Carries());
}

TEST(SocketCutoff, LibdbusRegistrationOnABusThatNeverAnswersReturnsOnceTheTimeIsUp) {
  // Without the cutoff it waits without end on the silent socket, and 25
  // seconds (libdbus's default) for the answer to its Hello.
  for (const bool authenticated : {false, true}) {
    SCOPED_TRACE(authenticated ? "the authentication answered, then silence" : "a socket that never speaks");
    test::CSilentBus bus;
    // Answered long before the cut, unless the machine is slow enough to
    // make the case the silent one.
    std::thread daemon([&] {
      if (bus.Accept(60000) && authenticated) bus.Authenticate(60000);
    });
    const auto start = Clock::now();
    Platform::CSocketCutoff cutoff(1000);
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(std::getenv("DBUS_SESSION_BUS_ADDRESS"), &error);
    ASSERT_NE(connection, nullptr) << error.message;
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    EXPECT_FALSE(dbus_bus_register(connection, &error));
    EXPECT_LT(MillisecondsSince(start), 20000);
    EXPECT_GE(cutoff.Disarm(), 1u);
    dbus_error_free(&error);
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    daemon.join();
  }
}

TEST(SocketCutoff, TheStagesACallWentPastKeepTheirSocketsAndTheRestAreCut) {
  // SDL's start: a session bus, then a system bus. A session bus that
  // answered stayed connected only to be cut with a system bus that did not.
  test::CSilentBus session("VOST_TEST_FIRST_BUS");
  test::CSilentBus system("VOST_TEST_SECOND_BUS");
  const struct {
    const char* what;
    bool first;
    bool second;
    bool other;
    i32 stage;
  } kCases[] = {
      {"both reached: the second holds the call", true, true, false, 1},
      {"only the first reached: it holds the call", true, false, false, 0},
      {"only the second reached", false, true, false, 1},
      {"a socket of neither stage beside the first", true, false, true, 0},
      {"no stage's socket", false, false, true, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string first = session.GetAddress();
    const std::string second = system.GetAddress();
    Platform::CSocketCutoff cutoff(100, {[&](int fd) { return Platform::SocketReachesBus(fd, first.c_str()); },
                                         [&](int fd) { return Platform::SocketReachesBus(fd, second.c_str()); }});
    std::optional<SClient> toFirst, toSecond;
    std::optional<SSocketPair> other;
    if (c.first) toFirst.emplace(first);
    if (c.second) toSecond.emplace(second);
    if (c.other) other.emplace();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The later stage's socket goes once cut, as SDL's does: the call is
    // still past the first stage.
    if (c.second && c.first) {
      toSecond.reset();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const u32 cut = cutoff.Disarm();
    if (toFirst) {
      EXPECT_EQ(toFirst->IsCut(), !c.second) << "the first stage's socket";
    }
    if (toSecond) {
      EXPECT_TRUE(toSecond->IsCut()) << "the second stage's socket";
    }
    if (other) {
      EXPECT_TRUE(other->WakesClosed()) << "a socket of no stage";
    }
    EXPECT_EQ(cut, (c.first && !c.second ? 1u : 0u) + (c.second ? 1u : 0u) + (c.other ? 2u : 0u));
    EXPECT_EQ(cutoff.GetCutStage(), c.stage);
  }
}

TEST(SocketCutoff, AConnectToAFullQueueGivesUpOnceTheTimeIsUp) {
  // Shutting the socket down does not wake a connect() on a unix socket:
  // without the interrupt it waited as long as the listener lived.
  test::CSilentBus bus;
  ASSERT_TRUE(bus.Fill());
  const std::string address = bus.GetAddress();
  const auto start = Clock::now();
  Platform::CSocketCutoff cutoff(200, {[&](int fd) { return Platform::SocketReachesBus(fd, address.c_str()); }});
  // Should the connect wait on, the bus goes after 20 s and it fails then.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done) bus.Close();
  });
  const SClient client(address);
  done = true;
  watchdog.join();
  EXPECT_EQ(client.m_iError, EINTR) << std::strerror(client.m_iError);
  EXPECT_GE(MillisecondsSince(start), 200);
  EXPECT_LT(MillisecondsSince(start), 20000);
  EXPECT_GE(cutoff.Disarm(), 1u);
  EXPECT_EQ(cutoff.GetCutStage(), 0) << "a socket still connecting is the call's newest step";
}

TEST(BusAddress, ASocketReachesTheBusWhoseFileOrNameItsPeerHas) {
  test::CSilentBus bus;
  const SClient client(bus.GetAddress());
  ASSERT_EQ(client.m_iError, 0);
  const std::string path = bus.GetAddress().substr(std::strlen("unix:path="));
  const std::string folder = path.substr(0, path.rfind('/'));
  ASSERT_EQ(symlink(folder.c_str(), (folder + "/link").c_str()), 0);
  // A bus in the abstract namespace, as dbus-daemon's own default makes.
  const std::string name = "vost-test-bus-" + std::to_string(getpid());
  sockaddr_un abstract{};
  abstract.sun_family = AF_UNIX;
  std::memcpy(abstract.sun_path + 1, name.data(), name.size());
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&abstract), length), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  const int toAbstract = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(toAbstract, reinterpret_cast<const sockaddr*>(&abstract), length), 0);
  const SSocketPair pair;
  const struct {
    std::string address;
    int fd;
    bool reaches;
  } kCases[] = {
      {bus.GetAddress(), client.m_iFd, true},
      {"tcp:host=localhost,port=1;" + bus.GetAddress(), client.m_iFd, true},
      {"unix:path=" + folder + "/link/bus", client.m_iFd, true},
      {"unix:abstract=" + path, client.m_iFd, false},
      {"unix:path=/var/run/dbus/system_bus_socket", client.m_iFd, false},
      {"not an address", client.m_iFd, false},
      {"unix:abstract=" + name, toAbstract, true},
      {"unix:abstract=" + name + "x", toAbstract, false},
      {"unix:path=" + name, toAbstract, false},
      {bus.GetAddress(), pair.m_aEnds[0], false},
  };
  for (const auto& c : kCases) EXPECT_EQ(Platform::SocketReachesBus(c.fd, c.address.c_str()), c.reaches) << c.address;
  close(toAbstract);
  close(listener);
}
