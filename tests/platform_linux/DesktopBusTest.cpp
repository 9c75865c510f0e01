// The desktop's session bus: the connection, the screen reader's status and
// the media players, each on a bus of the test's own with peers of its own.

#include "SessionBus.h"
#include "platform/linux/DesktopBus.h"
#include "platform/linux/MediaPlayers.h"
#include "platform/linux/ScreenReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

using Told = std::vector<bool>;

// Adds nothing to the base; it only gives these tests a suite name of their own.
class DesktopBus : public SessionBusTest {};
class ScreenReader : public SessionBusTest {};

class MediaPlayers : public SessionBusTest {
 protected:
  /// Follows the bus's players, recording what they tell.
  void Start() {
    // The handler is in place before the following starts, so even a change told during the start
    // would be recorded. Tests call this themselves, which lets them put players on the bus
    // beforehand.
    m_Players.SetChangeHandler(this, [this](bool playing) { m_Told.push_back(playing); });
    m_Players.Start(&m_Bus);
  }

  CMediaPlayers m_Players;
  Told m_Told;
};

}  // namespace

/// Connecting `bus` fails once the connection's time is up, and well
/// before three times it.
void ExpectConnectGivenUpInTime(CDesktopBus& bus, String& error) {
  // The steady clock is used because a change of the system's time must not bend the measured
  // wait.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(bus.Connect(error));
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(waited, CDesktopBus::kConnectTimeoutMs);
  EXPECT_LT(waited, 3 * CDesktopBus::kConnectTimeoutMs);
}

TEST(NoDesktopBus, WithoutABusToReachEveryAnswerIsNoAndNoneIsStarted) {
  struct SCase {
    const char* address;
    const char* error;
  };
  // A missing and an empty address both count as not set. "autolaunch:" is refused because
  // following it would start a bus, and the last address is well formed but has no socket behind
  // it.
  for (const SCase& c : {SCase{nullptr, "not set"}, SCase{"", "not set"}, SCase{"autolaunch:", "launch a bus"},
                         SCase{"unix:path=/nonexistent/bus", "cannot be reached"}}) {
    const ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", c.address);
    CDesktopBus bus;
    String error;
    EXPECT_FALSE(bus.Connect(error));
    EXPECT_NE(std::string(error.GetCStr()).find(c.error), std::string::npos) << error.GetCStr();
    // The bus that failed to connect is still handed to its users: each has to answer no by
    // itself. Pausing succeeds with nobody to pause, yet leaves nothing waiting.
    EXPECT_FALSE(Platform::AskScreenReader(bus));
    CMediaPlayers players;
    players.Start(&bus);
    EXPECT_FALSE(players.IsPlaying());
    EXPECT_TRUE(players.Pause());
    EXPECT_FALSE(players.IsPausing());
  }
}

TEST(SilentDesktopBus, ABusThatTakesTheConnectionAndNeverAnswersIsGivenUpAfterASecond) {
  for (const bool daemon : {false, true}) {
    SCOPED_TRACE(daemon ? "a daemon stopped before it is asked" : "a socket that never speaks");
    // Optional, so that each pass makes just the one silent peer it needs.
    std::optional<CSilentBus> silent;
    std::optional<CTestSessionBus> session;
    if (daemon) {
      session.emplace();
      ASSERT_TRUE(session->IsRunning());
      // A stopped process keeps its listening socket, so the connection itself is taken and it is
      // the handshake that goes unanswered.
      session->Pause();
    } else {
      silent.emplace();
    }
    CDesktopBus bus;
    String error;
    ExpectConnectGivenUpInTime(bus, error);
    EXPECT_NE(std::string(error.GetCStr()).find("did not answer within 1000 ms"), std::string::npos) << error.GetCStr();
    if (daemon) {
      // The same bus, running again, takes the connection.
      session->Continue();
      EXPECT_TRUE(bus.Connect(error)) << error.GetCStr();
    }
  }
}

TEST(SilentDesktopBus, ABusWhoseQueueIsFullIsGivenUpAfterASecond) {
  // The connect() waited as long as the listener lived.
  CSilentBus silent;
  // With the queue full the connect() blocks before any handshake, which is why the error expected
  // here says "did not take the connection" and not "did not answer".
  ASSERT_TRUE(silent.Fill());
  CDesktopBus bus;
  String error;
  ExpectConnectGivenUpInTime(bus, error);
  EXPECT_STREQ(error.GetCStr(), "the session bus did not take the connection within 1000 ms");
}

TEST_F(DesktopBus, ACallNotAnsweredInTimeFailsOnceAndItsLateAnswerIsDropped) {
  CTestPlayer player("Playing");
  player.HoldPauses();
  ASSERT_TRUE(player.Appear("held"));
  const BusMessage pause = CDesktopBus::NewCall("org.mpris.MediaPlayer2.held", "/org/mpris/MediaPlayer2",
                                                "org.mpris.MediaPlayer2.Player", "Pause");
  int failed = 0;
  int answered = 0;
  // The handler gets null when the call fails and the reply otherwise, so one lambda counts both
  // outcomes. The limit of 50 ms passes while the player still holds the pause.
  ASSERT_TRUE(m_Bus.CallLater(
      pause.get(), this, [&](DBusMessage* reply) { ++(reply ? answered : failed); }, 50));
  EXPECT_TRUE(PollFor([&] { return failed == 1; }));
  EXPECT_EQ(m_Bus.GetWaitingCount(), 0u);
  player.ReleasePause();
  // The released answer comes from the same player as this round trip's, so it has arrived by the
  // time the counts are read: an unchanged count means dropped, not still under way.
  RoundTrip(m_Bus, "held");
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(answered, 0);
}

TEST_F(ScreenReader, TheAccessibilityStatusIsAskedWithoutStartingAService) {
  // Nobody owns the accessibility bus's name.
  EXPECT_FALSE(Platform::AskScreenReader(m_Bus));
  for (const bool enabled : {true, false}) {
    CAccessibilityStatus status(enabled);
    EXPECT_EQ(Platform::AskScreenReader(m_Bus), enabled);
    // One question for each call, and none that would let the bus start a service to answer it.
    EXPECT_EQ(status.m_iAsked, 1);
    EXPECT_EQ(status.m_iAskedToStart, 0);
  }
}

TEST_F(MediaPlayers, APlayerIsFollowedAsItAppearsChangesAndGoes) {
  Start();
  EXPECT_FALSE(m_Players.IsPlaying());
  EXPECT_EQ(m_Players.GetPlayerCount(), 0u);

  CTestPlayer player("Playing");
  ASSERT_TRUE(player.Appear("one"));
  // Signals arrive only while the bus is polled, so each step waits for the number of told changes
  // to grow before it looks at the state.
  ASSERT_TRUE(PollFor([&] { return m_Told.size() == 1; }));
  EXPECT_TRUE(m_Players.IsPlaying());
  EXPECT_EQ(m_Players.GetPlayerCount(), 1u);

  player.SetStatus("Paused");
  ASSERT_TRUE(PollFor([&] { return m_Told.size() == 2; }));
  // Paused to stopped is no change of whether a player plays.
  player.SetStatus("Stopped");
  // No telling is expected, so there is nothing to poll for; the round trip makes sure the
  // "Stopped" has been handled before the count is compared.
  RoundTrip(m_Bus, "one");
  EXPECT_EQ(m_Told.size(), 2u);
  player.SetStatus("Playing");
  ASSERT_TRUE(PollFor([&] { return m_Told.size() == 3; }));

  player.Leave();
  ASSERT_TRUE(PollFor([&] { return m_Told.size() == 4; }));
  EXPECT_EQ(m_Players.GetPlayerCount(), 0u);
  EXPECT_EQ(m_Told, (Told{true, false, true, false}));
}

TEST_F(MediaPlayers, TheFirstAnswersAreTheStartAndAConnectionIsOnePlayer) {
  CTestPlayer first("Playing");
  ASSERT_TRUE(first.Appear("first"));
  // A second name on the same connection: three names on the bus, but two connections, so two
  // players are counted.
  ASSERT_TRUE(first.Appear("first.instance2"));
  CTestPlayer second("Paused");
  ASSERT_TRUE(second.Appear("second"));
  Start();
  EXPECT_TRUE(m_Players.IsPlaying());
  EXPECT_EQ(m_Players.GetPlayerCount(), 2u);
  EXPECT_TRUE(m_Told.empty());

  // Either playing is enough: the answer changes only when neither plays.
  second.SetStatus("Playing");
  // The second player must be known to play before the first one pauses. Otherwise there would be
  // a moment with neither playing, and a change would be told.
  RoundTrip(m_Bus, "second");
  first.SetStatus("Paused");
  RoundTrip(m_Bus, "first");
  EXPECT_TRUE(m_Told.empty());
  second.SetStatus("Stopped");
  ASSERT_TRUE(PollFor([&] { return !m_Told.empty(); }));
  EXPECT_EQ(m_Told, Told{false});
}

TEST_F(MediaPlayers, TheBusGoingAwayEndsThePlayersAndTheWaitingPause) {
  CTestPlayer player("Playing");
  player.HoldPauses();
  ASSERT_TRUE(player.Appear("one"));
  Start();
  ASSERT_TRUE(m_Players.IsPlaying());
  ASSERT_TRUE(m_Players.Pause());
  EXPECT_TRUE(PollFor([&] { return player.GetPauses() == 1; }));
  EXPECT_TRUE(m_Players.IsPausing());

  // The pause is still held by the player at this point, so only the loss of the bus can end the
  // waiting, and the one change told is that nothing plays.
  m_Session.Stop();
  EXPECT_TRUE(PollFor([&] { return !m_Bus.IsConnected(); }));
  EXPECT_FALSE(m_Players.IsPausing());
  EXPECT_FALSE(m_Players.IsPlaying());
  EXPECT_EQ(m_Told, Told{false});
}

TEST_F(MediaPlayers, AnAnswerThatArrivesAfterItsPlayerGaveUpTheNameIsDropped) {
  Start();
  for (const bool takenOver : {false, true}) {
    SCOPED_TRACE(takenOver ? "another player takes the name" : "the name is given up");
    CTestPlayer player("Playing");
    player.HoldStatus();
    ASSERT_TRUE(player.Appear("fickle"));
    // The question has to reach the player before the name is given up; otherwise there would be
    // no late answer to drop.
    ASSERT_TRUE(PollFor([&] { return player.IsStatusHeld(); }));
    ASSERT_TRUE(player.GiveUp("org.mpris.MediaPlayer2.fickle"));
    std::optional<CTestPlayer> heir;
    if (takenOver) {
      heir.emplace("Paused");
      ASSERT_TRUE(heir->Appear("fickle"));
    }
    // "Playing", from a connection that owns the name no more.
    player.AnswerStatus();
    const u32 players = takenOver ? 1 : 0;
    // Waits until no answer is outstanding and the count fits: 0 players when the name is gone, 1
    // when the paused heir holds it. A "Playing" taken from the old owner would show in both
    // checks below.
    ASSERT_TRUE(PollFor([&] { return m_Bus.GetWaitingCount() == 0 && m_Players.GetPlayerCount() == players; }));
    EXPECT_FALSE(m_Players.IsPlaying());
    EXPECT_TRUE(m_Told.empty());
  }
}

TEST_F(MediaPlayers, ALargeChangeHoldsBackWhatFollowsItForAFewFramesAtMost) {
  CTestPlayer player("Playing");
  ASSERT_TRUE(player.Appear("big"));
  Start();
  ASSERT_TRUE(m_Players.IsPlaying());
  bool playing = true;
  // libdbus reads 2 KiB at a time: a read a frame took 512 frames for a
  // MiB. Now each frame reads what is waiting, 16 KiB at the very least.
  for (const size_t bytes : {size_t{1} << 20, size_t{8} << 20}) {
    SCOPED_TRACE(bytes);
    player.SendLargeChange(bytes);
    // Flips on each pass: paused after the first large change, playing after the second, which
    // gives the two changes compared at the end. The status is sent after the large change and has
    // to wait behind it.
    playing = !playing;
    player.SetStatus(playing ? "Playing" : "Paused");
    size_t frames = 0;
    ASSERT_TRUE(PollFor([&] {
      ++frames;
      return m_Players.IsPlaying() == playing;
    }));
    // The shift divides by 16 KiB: 64 frames at most for 1 MiB, 512 for 8 MiB. The predicate runs
    // once a poll, so its counter stands for frames.
    EXPECT_LE(frames, bytes >> 14);
  }
  EXPECT_EQ(m_Told, (Told{false, true}));
}
