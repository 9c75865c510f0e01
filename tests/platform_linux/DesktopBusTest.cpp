// The desktop's session bus: the connection, the screen reader's status and
// the media players, each on a bus of the test's own with peers of its own.

#include "SessionBus.h"
#include "platform/linux/DesktopBus.h"
#include "platform/linux/MediaPlayers.h"
#include "platform/linux/ScreenReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

/// The bus of the test's session, connected.
void ConnectOrFail(CDesktopBus& bus) {
  String error;
  ASSERT_TRUE(bus.Connect(error)) << error.GetCStr();
}

/// What a change handler was told, in order.
struct SToldSink {
  void Follow(CMediaPlayers& players) {
    players.SetChangeHandler(this, [this](bool playing) { told.push_back(playing); });
  }
  std::vector<bool> told;
};

using Told = std::vector<bool>;

}  // namespace

TEST(DesktopBus, WithoutABusToReachEveryAnswerIsNoAndNoneIsStarted) {
  struct SCase {
    const char* address;
    const char* error;
  };
  for (const SCase& c : {SCase{nullptr, "not set"}, SCase{"", "not set"}, SCase{"autolaunch:", "launch a bus"},
                         SCase{"unix:path=/nonexistent/bus", "cannot be reached"}}) {
    const ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", c.address);
    CDesktopBus bus;
    String error;
    EXPECT_FALSE(bus.Connect(error));
    EXPECT_NE(std::string(error.GetCStr()).find(c.error), std::string::npos) << error.GetCStr();
    EXPECT_FALSE(Platform::AskScreenReader(bus));
    CMediaPlayers players;
    players.Start(&bus);
    EXPECT_FALSE(players.IsPlaying());
    EXPECT_TRUE(players.Pause());
    EXPECT_FALSE(players.IsPausing());
  }
}

TEST(DesktopBus, ACallNotAnsweredInTimeFailsOnceAndItsLateAnswerIsDropped) {
  CTestSessionBus session;
  ASSERT_TRUE(session.IsRunning());
  CTestPlayer player("Playing");
  player.HoldPauses();
  ASSERT_TRUE(player.Appear("held"));
  CDesktopBus bus;
  ConnectOrFail(bus);

  const BusMessage pause = CDesktopBus::NewCall("org.mpris.MediaPlayer2.held", "/org/mpris/MediaPlayer2",
                                                "org.mpris.MediaPlayer2.Player", "Pause");
  int failed = 0;
  int answered = 0;
  ASSERT_TRUE(bus.CallLater(
      pause.get(), this, [&](DBusMessage* reply) { ++(reply ? answered : failed); }, 50));
  EXPECT_TRUE(PollUntil([&] { bus.Poll(); }, [&] { return failed == 1; }));
  EXPECT_EQ(bus.GetWaitingCount(), 0u);
  player.ReleasePause();
  RoundTrip(bus, "held");
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(answered, 0);
}

TEST(ScreenReader, TheAccessibilityStatusIsAskedWithoutStartingAService) {
  CTestSessionBus session;
  ASSERT_TRUE(session.IsRunning());
  CDesktopBus bus;
  ConnectOrFail(bus);
  // Nobody owns the accessibility bus's name.
  EXPECT_FALSE(Platform::AskScreenReader(bus));
  for (const bool enabled : {true, false}) {
    CAccessibilityStatus status(enabled);
    EXPECT_EQ(Platform::AskScreenReader(bus), enabled);
    EXPECT_EQ(status.m_iAsked, 1);
    EXPECT_EQ(status.m_iAskedToStart, 0);
  }
}

TEST(MediaPlayers, APlayerIsFollowedAsItAppearsChangesAndGoes) {
  CTestSessionBus session;
  ASSERT_TRUE(session.IsRunning());
  CDesktopBus bus;
  ConnectOrFail(bus);
  CMediaPlayers players;
  SToldSink sink;
  sink.Follow(players);
  players.Start(&bus);
  EXPECT_FALSE(players.IsPlaying());
  EXPECT_EQ(players.GetPlayerCount(), 0u);
  const auto poll = [&] { bus.Poll(); };

  CTestPlayer player("Playing");
  ASSERT_TRUE(player.Appear("one"));
  ASSERT_TRUE(PollUntil(poll, [&] { return sink.told.size() == 1; }));
  EXPECT_TRUE(players.IsPlaying());
  EXPECT_EQ(players.GetPlayerCount(), 1u);

  player.SetStatus("Paused");
  ASSERT_TRUE(PollUntil(poll, [&] { return sink.told.size() == 2; }));
  // Paused to stopped is no change of whether a player plays.
  player.SetStatus("Stopped");
  RoundTrip(bus, "one");
  EXPECT_EQ(sink.told.size(), 2u);
  player.SetStatus("Playing");
  ASSERT_TRUE(PollUntil(poll, [&] { return sink.told.size() == 3; }));

  player.Leave();
  ASSERT_TRUE(PollUntil(poll, [&] { return sink.told.size() == 4; }));
  EXPECT_EQ(players.GetPlayerCount(), 0u);
  EXPECT_EQ(sink.told, (Told{true, false, true, false}));
}

TEST(MediaPlayers, TheFirstAnswersAreTheStartAndAConnectionIsOnePlayer) {
  CTestSessionBus session;
  ASSERT_TRUE(session.IsRunning());
  CTestPlayer first("Playing");
  ASSERT_TRUE(first.Appear("first"));
  ASSERT_TRUE(first.Appear("first.instance2"));
  CTestPlayer second("Paused");
  ASSERT_TRUE(second.Appear("second"));
  CDesktopBus bus;
  ConnectOrFail(bus);
  CMediaPlayers players;
  SToldSink sink;
  sink.Follow(players);
  players.Start(&bus);
  EXPECT_TRUE(players.IsPlaying());
  EXPECT_EQ(players.GetPlayerCount(), 2u);
  EXPECT_TRUE(sink.told.empty());

  // Either playing is enough: the answer changes only when neither plays.
  const auto poll = [&] { bus.Poll(); };
  second.SetStatus("Playing");
  RoundTrip(bus, "second");
  first.SetStatus("Paused");
  RoundTrip(bus, "first");
  EXPECT_TRUE(sink.told.empty());
  second.SetStatus("Stopped");
  ASSERT_TRUE(PollUntil(poll, [&] { return !sink.told.empty(); }));
  EXPECT_EQ(sink.told, Told{false});
}

TEST(MediaPlayers, TheBusGoingAwayEndsThePlayersAndTheWaitingPause) {
  CTestSessionBus session;
  ASSERT_TRUE(session.IsRunning());
  CTestPlayer player("Playing");
  player.HoldPauses();
  ASSERT_TRUE(player.Appear("one"));
  CDesktopBus bus;
  ConnectOrFail(bus);
  CMediaPlayers players;
  SToldSink sink;
  sink.Follow(players);
  players.Start(&bus);
  ASSERT_TRUE(players.IsPlaying());
  ASSERT_TRUE(players.Pause());
  EXPECT_TRUE(PollUntil([&] { bus.Poll(); }, [&] { return player.GetPauses() == 1; }));
  EXPECT_TRUE(players.IsPausing());

  session.Stop();
  EXPECT_TRUE(PollUntil([&] { bus.Poll(); }, [&] { return !bus.IsConnected(); }));
  EXPECT_FALSE(players.IsPausing());
  EXPECT_FALSE(players.IsPlaying());
  EXPECT_EQ(sink.told, Told{false});
}
