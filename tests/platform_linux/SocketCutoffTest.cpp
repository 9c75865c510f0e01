// The time limit on a call blocked on sockets of its own: such a socket
// wakes once the time is up, the process's older sockets are left alone, a
// call that ends in time has nothing cut, and libdbus's registration on a bus
// that never answers (what SDL's start does) returns.

#include "SilentBus.h"
#include "platform/linux/SocketCutoff.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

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
