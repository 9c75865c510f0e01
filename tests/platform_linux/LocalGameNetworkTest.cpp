// The local game network and its service: sign-in, screens, scores and
// pages, friends, photos, achievements and challenges over the fixtures of
// data/network/, every result delivered by the service's Update.

#include "platform/linux/LeaderboardsLocal.h"
#include "render/Image.h"

#include "NetworkRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using namespace vost;
using vost::test::SNetworkEvents;

namespace {

// The time given to each service update, a sixtieth of a second. The tests count updates, not
// seconds.
constexpr float kStep = 1.0f / 60.0f;
// The full log line expected when a page of more than 100 scores is asked for.
constexpr const char* kPageWarning =
    "[LeaderboardsGC] WARNING: GetScores:fromLeaderboard:filter:pageStart:pageSize: pageSize is clamped to 100";

// The check is an EXPECT because gtest's ASSERT macros need a function returning void. After a
// failed load the fixture is still returned, so one missing file may bring further failures in the
// test that uses it.
CGameNetworkFixture LoadFixture(const char* name) {
  CGameNetworkFixture fixture;
  String error;
  const std::string path = std::string(VOST_TEST_DATA_DIR) + "/network/" + name;
  EXPECT_TRUE(fixture.Load(path.c_str(), error)) << error.GetCStr();
  return fixture;
}

/// The service, with the two sign-in calls that reach the engine recorded.
class CRecordingService : public CLeaderboardsLocal {
 public:
  explicit CRecordingService(const CGameNetworkFixture& fixture) : CLeaderboardsLocal(fixture) {}

  // The call is recorded first and then passed on, so the service behaves as usual. A null ID is
  // written as "(null)", since a std::string cannot be built from a null pointer.
  void SetLoggedIn(bool signedIn, const char* playerID) override {
    calls.push_back(std::string("SetLoggedIn ") + (signedIn ? "1 " : "0 ") + (playerID ? playerID : "(null)"));
    CLeaderboardsLocal::SetLoggedIn(signedIn, playerID);
  }
  // Unlike SetLoggedIn this takes no null: the ID goes straight into the string.
  void SetPlayerID(const char* playerID) override {
    calls.push_back(std::string("SetPlayerID ") + playerID);
    CLeaderboardsLocal::SetPlayerID(playerID);
  }

  std::vector<std::string> calls;
};

/// A service over one fixture, its events and its log.
struct SNet {
  // The log callback holds this object's address, so an SNet must stay where it was built and not
  // be copied or moved.
  explicit SNet(const char* fixture) : service(LoadFixture(fixture)), events(service) {
    network().SetLog([this](const char* line) { log.push_back(line); });
  }

  CLocalGameNetwork& network() { return service.GetNetwork(); }
  // Requests are answered only in here, so a test can look at the state before and after each
  // step.
  void Update(int steps = 1) {
    for (int i = 0; i < steps; ++i) service.Update(kStep);
  }
  /// The fixture's player signs in (handler, notification) and the friend
  /// load with its scores ends.
  void SignIn() {
    service.Init(SLeaderboardsInit());
    Update(3);
  }
  // Counts lines, not occurrences: a line that holds the part twice counts once.
  size_t CountLog(const std::string& part) const {
    return static_cast<size_t>(
        std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.find(part) != line.npos; }));
  }

  // Declared before the events because members are built in this order and the recorder takes the
  // service in its constructor.
  CRecordingService service;
  SNetworkEvents events;
  std::vector<std::string> log;
};

// The number is carried along and comes back in events, so tests that check it pass one of their
// own; the others leave it at 1.
SLeaderboardDesc Board(const char* name, i32 number = 1) {
  SLeaderboardDesc desc;
  desc.m_iNumber = number;
  desc.m_sName = name;
  return desc;
}

std::string Utf8(const StringW& wide) {
  String text;
  text.AssignUtf8FromWide(wide);
  return text.GetCStr();
}

// Keeps the service's order, which the sorting tests compare. While a load runs the service
// reports no friends, so the result is then empty.
std::vector<std::string> FriendIDs(CLeaderboards& service) {
  std::vector<std::string> ids;
  for (u32 i = 0; i < service.GetNumFriends(); ++i) ids.push_back(service.GetFriend(i)->m_strID.GetCStr());
  return ids;
}

template <typename Users>
std::vector<std::string> IDsOf(const Users& users) {
  std::vector<std::string> ids;
  for (const CLeaderboardUser& user : users) ids.push_back(user.m_strID.GetCStr());
  return ids;
}

}  // namespace

// --- Sign-in and screens -----------------------------------------------------------------

TEST(LocalGameNetwork, SignInLoadsOnceReportsTheIdOnceAndFollowsSwitchesAndSignOuts) {
  SNet net("signin.txt");
  CLocalGameNetwork& network = net.network();
  EXPECT_TRUE(net.service.IsAvailable()) << "a fixture was read";
  // Init only starts the sign-in. Until the first update the player is signed out and nothing has
  // been requested.
  net.service.Init(SLeaderboardsInit());
  EXPECT_FALSE(net.service.IsLoggedIn()) << "the handler answers later";
  EXPECT_EQ(network.GetRequestCount(ENetworkOperation::kAchievements), 0u);

  // One update runs the handler, which itself starts the achievement, board list and friend loads,
  // before login changed is ever called.
  net.Update();  // the handler's sign-in
  EXPECT_TRUE(net.service.IsLoggedIn());
  EXPECT_EQ(network.GetRequestCount(ENetworkOperation::kAchievements), 1u);
  EXPECT_EQ(network.GetLeaderboardListRequests(), 1u);
  EXPECT_EQ(network.GetRequestCount(ENetworkOperation::kFriends), 1u);
  EXPECT_EQ(network.GetFriendsBoard(), "chapter_123");
  EXPECT_TRUE(net.service.calls.empty()) << "the handler leaves login changed alone";

  net.Update(4);  // the notification, then the loads' results
  EXPECT_EQ(net.service.calls, std::vector<std::string>{"SetLoggedIn 1 local_1"});
  EXPECT_EQ(net.service.GetSignedInPlayerID(), "local_1");
  EXPECT_EQ(network.GetRequestCount(ENetworkOperation::kFriends), 1u) << "the notification found the load running";
  EXPECT_EQ(net.events.friendsLoaded.size(), 1u);

  // Signing in over a signed-in player is a switch: SetPlayerID comes first with the new ID, then
  // SetLoggedIn with the same one.
  ASSERT_TRUE(network.SignIn("local_2"));
  net.Update(3);
  EXPECT_EQ(net.service.calls,
            (std::vector<std::string>{"SetLoggedIn 1 local_1", "SetPlayerID local_2", "SetLoggedIn 1 local_2"}));
  EXPECT_EQ(net.service.GetUserName(), "Two");
  EXPECT_EQ(network.GetRequestCount(ENetworkOperation::kAchievements), 1u) << "a second sign-in loads nothing";
  EXPECT_EQ(network.GetLeaderboardListRequests(), 1u);
  EXPECT_EQ(network.GetRequestCount(ENetworkOperation::kFriends), 2u) << "every sign-in loads the friends";
  EXPECT_EQ(network.GetFriendsBoard(), "chapter_123");

  network.SignOut();
  net.Update(3);
  EXPECT_EQ(net.service.calls.size(), 3u) << "a sign-out leaves no ID to log in with";
  EXPECT_FALSE(net.service.IsLoggedIn());
  // The last signed-in ID outlives the sign-out while GetPlayerID turns empty, so the two must not
  // be used for one another.
  EXPECT_EQ(net.service.GetSignedInPlayerID(), "local_2");
  EXPECT_TRUE(net.service.GetPlayerID().IsEmpty());

  ASSERT_TRUE(network.SignIn("local_1"));
  net.Update(3);
  EXPECT_EQ(net.service.calls.back(), "SetLoggedIn 1 local_1") << "after a sign-out the ID is only stored";
  EXPECT_EQ(net.service.calls.size(), 4u);
  // An ID the fixture has no player for is refused at once.
  EXPECT_FALSE(network.SignIn("nobody"));
}

TEST(LocalGameNetwork, ASignInErrorLeavesThePlayerSignedOut) {
  CGameNetworkFixture fixture;
  String error;
  // The fixture format is one record a line with fields split by tabs: here one player, and a
  // sign-in that fails with code 6.
  const char text[] = "player\tlocal_1\tPlayer One\tOne\nfail\tsignin\t6\n";
  // One is taken from the size to leave out the literal's closing null, which is not part of the
  // text.
  ASSERT_TRUE(fixture.Read(text, sizeof text - 1, "inline", error)) << error.GetCStr();
  CLeaderboardsLocal service(fixture);
  service.Init(SLeaderboardsInit());
  // The same three updates as SNet::SignIn, enough for a sign-in that works, so still being signed
  // out here is the error's doing.
  for (int i = 0; i < 3; ++i) service.Update(kStep);
  EXPECT_FALSE(service.IsLoggedIn());
  EXPECT_TRUE(service.GetSignedInPlayerID().IsEmpty());
  EXPECT_FALSE(service.AreAchievementsLoaded());
}

TEST(LocalGameNetwork, ScreensOpenWhileSignedInAndOneAtATime) {
  SNet net("signin.txt");
  EXPECT_FALSE(net.service.ShowLeaderboardUI("chapter_1")) << "signed out";
  net.SignIn();
  const size_t before = net.log.size();
  EXPECT_TRUE(net.service.ShowLeaderboardUI("chapter_1"));
  EXPECT_EQ(net.CountLog("leaderboard screen"), 1u);
  // True means a screen is up, not that this call opened one. The log grows by one line for the
  // two calls.
  EXPECT_TRUE(net.service.ShowAchievementsUI()) << "a screen is up: yes, and nothing shown";
  EXPECT_EQ(net.log.size(), before + 1);

  // An update dismisses the screen; without it the next call would again return true and show
  // nothing.
  net.Update();  // dismissed
  EXPECT_TRUE(net.service.ShowAchievementsUI());
  EXPECT_EQ(net.CountLog("achievements screen"), 1u);
  net.Update();
  // A null board name is accepted and still opens a screen.
  EXPECT_TRUE(net.service.ShowLeaderboardUI(nullptr));
  net.Update();

  // Going to the background counts as signed out at once, and login changed brings the player
  // back, both without an update.
  net.network().enteredBackground();
  EXPECT_FALSE(net.service.ShowLeaderboardUI("chapter_1"));
  EXPECT_FALSE(net.service.IsLoggedIn());
  net.network().authenticationChanged();
  EXPECT_TRUE(net.service.ShowLeaderboardUI("chapter_1"));
}

TEST(LocalGameNetwork, NetworkErrorsConvertByTheOneTable) {
  // No error at all gives 0, while an error whose code is 0 is in the list of unknown ones below
  // and gives 2.
  EXPECT_EQ(CLocalGameNetwork::ConvertGKError(std::nullopt), 0);
  // Pairs of network code and engine code. The mapping cannot be reversed: 3 and 18 both become 3.
  const std::pair<i32, i32> mapped[] = {{3, 3},  {4, 7},  {5, 13}, {6, 12}, {7, 11},  {9, 14},  {10, 10}, {12, 5},
                                        {14, 6}, {16, 9}, {17, 8}, {18, 3}, {19, 15}, {25, 16}, {26, 4}};
  for (const auto& [code, engine] : mapped) EXPECT_EQ(CLocalGameNetwork::ConvertGKError(code), engine) << code;
  // The gaps between the mapped codes, and values beyond both ends. INT32_MIN and INT32_MIN + 2
  // are there for arithmetic on the code: taking the first mapped code, 3, from either leaves the
  // range of an i32.
  for (i32 code : {1, 2, 8, 11, 13, 15, 20, 21, 22, 23, 24, 27, -1, 0, INT32_MIN, INT32_MIN + 2, INT32_MAX}) {
    EXPECT_EQ(CLocalGameNetwork::ConvertGKError(code), 2) << code;
  }
}

// --- Scores --------------------------------------------------------------------------------

TEST(LocalGameNetwork, RealScoresReportTheirSinglePrecisionHundredfold) {
  // The value is multiplied by 100 in single precision and must then fit 32 bits. 21474834 gives
  // 2147483400, which rounds to 2147483392 and passes; 21474836 gives 2147483600, which rounds up
  // to 2^31 and is refused. The negative twin is refused as well, although -2^31 itself would fit
  // an i32.
  struct Case {
    float value;
    bool reported;
    i64 expected;
  } cases[] = {
      {5.99f, true, 599},               // 599.0
      {1.235f, true, 123},              // 123.5, cut toward zero
      {21474834.0f, true, 2147483392},  // rounds to a multiple of 128
      {21474836.0f, false, 0},          // 2^31
      {-21474836.0f, false, 0},         // -2^31
  };
  for (const Case& c : cases) {
    // A new service for each case, so the best score read back can only come from this case's
    // report.
    SNet net("signin.txt");
    net.SignIn();
    SLeaderboardScore score;
    // The flag makes the service read m_fRealValue; the integer value is not set here.
    score.m_uiFlags = SLeaderboardScore::kFlagReal;
    score.m_fRealValue = c.value;
    EXPECT_EQ(net.service.ReportScore(Board("real"), score), c.reported) << c.value;
    net.Update();
    EXPECT_EQ(net.events.scorePosted.size(), c.reported ? 1u : 0u) << c.value;
    EXPECT_EQ(net.network().GetRequestCount(ENetworkOperation::kReport), c.reported ? 1u : 0u) << c.value;
    net.service.GetBestScore(Board("real"), 2);
    net.Update();
    ASSERT_EQ(net.events.bestScore.size(), 1u);
    // A refused score leaves the board empty, and an empty board answers -1.
    EXPECT_EQ(net.events.bestScore[0].m_iValue, c.reported ? c.expected : -1) << c.value;
  }
}

TEST(LocalGameNetwork, PostScoreReportsEveryScoreWithinLimitsAndAnswersAtTheNextUpdate) {
  SNet net("signin.txt");
  const SLeaderboardDesc board = Board("chapter_1", 4);
  ASSERT_TRUE(net.service.AddLeaderboard(board, 4, 0));
  net.service.SetScoreLimits(0, 1000);
  SLeaderboardScore high, low, over;
  high.m_iValue = 100;
  low.m_iValue = 50;
  over.m_iValue = 2000;
  // Refused while signed out and not kept for later: the update that follows posts nothing, and
  // only two results arrive after the sign-in.
  EXPECT_FALSE(net.service.PostScore(board, high)) << "signed out";
  net.Update();
  EXPECT_EQ(net.events.scorePosted.size(), 0u);

  net.SignIn();
  EXPECT_TRUE(net.service.PostScore(board, high));
  EXPECT_TRUE(net.service.PostScore(board, low)) << "no queue: a lower score is reported too";
  // 2000 lies above the limit of 1000 set earlier, so the score is turned away before a request is
  // made and brings no event.
  EXPECT_FALSE(net.service.PostScore(board, over)) << "beyond the limits";
  EXPECT_TRUE(net.service.GetLeaderboardInfo("chapter_1")->GetQueue().IsEmpty());
  EXPECT_EQ(net.events.scorePosted.size(), 0u) << "never inside PostScore";
  net.Update();
  ASSERT_EQ(net.events.scorePosted.size(), 2u);
  const Event_LeaderboardScorePosted& posted = net.events.scorePosted[0];
  EXPECT_EQ(posted.m_iError, 0);
  EXPECT_EQ(posted.m_uiRank, 0xFFFFFFFFu);
  EXPECT_EQ(posted.m_Desc.m_iNumber, 4);
  EXPECT_EQ(posted.m_Desc.m_sName, "chapter_1");
  EXPECT_EQ(posted.m_Desc.m_sText, "null");

  net.service.GetBestScore(board, 2);
  net.Update();
  // The 50 was posted after the 100 and does not replace it: the board holds the best value, not
  // the latest.
  EXPECT_EQ(net.events.bestScore.back().m_iValue, 100) << "the network keeps the player's best of today";
  EXPECT_EQ(Utf8(net.events.bestScore.back().m_sPlayerID), "local_1");
}

TEST(LocalGameNetwork, AFailedReportCarriesItsConvertedCode) {
  SNet net("failures.txt");
  net.SignIn();
  SLeaderboardScore score;
  score.m_iValue = 10;
  // True says only that the report was sent. The failure arrives with the update, in the event's
  // error.
  EXPECT_TRUE(net.service.PostScore(Board("chapter_1"), score));
  net.Update();
  ASSERT_EQ(net.events.scorePosted.size(), 1u);
  // In the conversion table 7 is the engine's code for the network's 4 and for no other.
  EXPECT_EQ(net.events.scorePosted[0].m_iError, 7);
}

// --- Pages ----------------------------------------------------------------------------------

namespace {

/// Signed in on pages.txt with its boards registered: "decimal" in format 1,
/// the others in format 4.
struct SPages : SNet {
  // The boards are registered before the sign-in, so their formats are known before any page is
  // read.
  SPages() : SNet("pages.txt") {
    for (const char* name : {"ages", "twice", "whole", "crowd", "empty"}) service.AddLeaderboard(Board(name), 4, 0);
    service.AddLeaderboard(Board("decimal", 2), 1, 0);
    SignIn();
  }

  /// The page read, after the Update that delivers it.
  const SLeaderboardPage& Read(const char* board, i32 scope, i32 filter, i32 first, i32 size) {
    // The count before the read proves that this read delivered exactly one page.
    const size_t before = events.pageRead.size();
    EXPECT_TRUE(service.GetScores(Board(board), scope, filter, first, size));
    Update();
    EXPECT_EQ(events.pageRead.size(), before + 1);
    // The page belongs to the reader held by the recorded event, not to the caller; the tests
    // finish with one page before they read the next. It needs a read that succeeds, as a failed
    // one delivers no event to take the page from.
    return *events.pageRead.back().m_spReader->GetPage();
  }
};

}  // namespace

TEST(LocalGameNetwork, PagesFollowScopeFilterAndLimits) {
  SPages net;
  // Ages 0, 3 and 10: all time, this week, today, and any other scope today.
  const std::pair<i32, u32> scopes[] = {{0, 3}, {1, 2}, {2, 1}, {7, 1}};
  for (const auto& [scope, count] : scopes) {
    // Filter 1 takes in all players, while the read further down passes 0 for friends only.
    EXPECT_EQ(net.Read("ages", scope, 1, 1, 10).m_aScores.GetCount(), count) << scope;
  }
  const SLeaderboardPage& friends = net.Read("ages", 0, 0, 1, 10);
  ASSERT_EQ(friends.m_aScores.GetCount(), 2u) << "the stranger is no friend";
  EXPECT_EQ(friends.m_aScores[0].m_sPlayer, "local_1");
  EXPECT_EQ(friends.m_aScores[1].m_sPlayer, "friend_1");

  const SLeaderboardPage& crowd = net.Read("crowd", 0, 1, 1, 150);
  EXPECT_EQ(crowd.m_aScores.GetCount(), 100u);
  // The page reports the size used, 100, and not the 150 asked for.
  EXPECT_EQ(crowd.m_uiPageSize, 100u);
  EXPECT_EQ(net.CountLog(kPageWarning), 1u);

  // A first rank below 1 reads from rank 1; the page holds the rank asked
  // for, so a page asked from 0 is a first page to its reader.
  EXPECT_EQ(net.Read("crowd", 0, 1, 0, 3).m_uiStart, 0u);
  const SLeaderboardPage& fromFirst = net.Read("crowd", 0, 1, -5, 3);
  // The start is kept as asked, not as used: -5 becomes 4294967291 in the unsigned field, although
  // the entries begin at rank 1.
  EXPECT_EQ(fromFirst.m_uiStart, static_cast<u32>(-5));
  ASSERT_EQ(fromFirst.m_aScores.GetCount(), 3u);
  EXPECT_EQ(fromFirst.m_aScores[0].m_uiRank, 1u);
  EXPECT_EQ(fromFirst.m_aScores[0].m_sPlayer, "c000");
  // The board ends at rank 105, so a page of ten from 104 comes back short instead of failing.
  EXPECT_EQ(net.Read("crowd", 0, 1, 104, 10).m_aScores.GetCount(), 2u) << "ranks 104 and 105";
}

TEST(LocalGameNetwork, PagesFlagTheSignedInPlayerOnceAndShowTheBoardsFormat) {
  SPages net;
  const SLeaderboardPage& twice = net.Read("twice", 0, 1, 1, 10);
  ASSERT_EQ(twice.m_aScores.GetCount(), 3u);
  // Two bits are looked at: 0x20 is set on all three entries, 0x01 only on the signed-in player's
  // first. The mask keeps other flags out of the comparison.
  constexpr u32 kFlags = 0x21;
  EXPECT_EQ(twice.m_aScores[0].m_uiFlags & kFlags, 0x21u);
  EXPECT_EQ(twice.m_aScores[1].m_uiFlags & kFlags, 0x20u);
  EXPECT_EQ(twice.m_aScores[2].m_uiFlags & kFlags, 0x20u) << "the player's second entry";
  EXPECT_EQ(twice.m_aScores[2].m_sPlayer, "local_1");
  // The page's local score is the player's first entry, the one with both bits, and not the second
  // one further down.
  EXPECT_EQ(twice.m_LocalScore.m_uiFlags & kFlags, 0x21u);
  EXPECT_EQ(twice.m_LocalScore.m_iValue, 500);
  StringW name;
  EXPECT_TRUE(net.service.GetWideString("friend_1", name)) << "the page's players are named";
  EXPECT_EQ(Utf8(name), "Friend One");

  const SLeaderboardScore& decimal = net.Read("decimal", 0, 1, 1, 10).m_aScores[0];
  EXPECT_TRUE(decimal.IsReal());
  // Compared exactly: 123.449997 is the single-precision number nearest to 123.45.
  EXPECT_EQ(decimal.m_fRealValue, 123.449997f);
  EXPECT_EQ(decimal.m_uiFormat, 1u);
  const SLeaderboardScore& whole = net.Read("whole", 0, 1, 1, 10).m_aScores[0];
  EXPECT_FALSE(whole.IsReal());
  EXPECT_EQ(whole.m_iValue, 12345);
}

TEST(LocalGameNetwork, ABestScoreOfAnEmptyBoardIsMinusOneWithoutAPlayer) {
  SPages net;
  // A board without a name is refused at once and brings no event, so just two events are counted
  // below.
  EXPECT_FALSE(net.service.GetBestScore(Board(""), 0));
  EXPECT_TRUE(net.service.GetBestScore(Board("empty"), 0));
  EXPECT_TRUE(net.service.GetBestScore(Board("ages"), 1));
  EXPECT_EQ(net.events.bestScore.size(), 0u);
  net.Update();
  ASSERT_EQ(net.events.bestScore.size(), 2u);
  const Event_BestScoreLoaded& empty = net.events.bestScore[0];
  // An empty board is an answer, not a failure: the error stays 0, and only the -1 and the missing
  // player ID tell it apart.
  EXPECT_EQ(empty.m_iError, 0);
  EXPECT_EQ(empty.m_iValue, -1);
  EXPECT_TRUE(empty.m_sPlayerID.IsEmpty());
  EXPECT_EQ(empty.m_sLeaderboard, "empty");
  EXPECT_EQ(net.events.bestScore[1].m_iValue, 300);
  EXPECT_EQ(net.events.bestScore[1].m_iTimeScope, 1);
}

TEST(LocalGameNetwork, ABestScoreCarriesTheSignedInPlayersOwnInItsScope) {
  SPages net;
  // The top score may be another player's; the own one is -1 when the player has none in that
  // scope. On "beaten" the own 200 counts for all time but not for this week, while the top 900
  // counts in both.
  const struct {
    const char* board;
    i32 scope;
    i64 top, own;
  } cases[] = {{"beaten", 0, 900, 200}, {"beaten", 1, 900, -1}, {"twice", 0, 500, 500}, {"whole", 0, 12345, -1}};
  for (const auto& c : cases) EXPECT_TRUE(net.service.GetBestScore(Board(c.board), c.scope));
  net.Update();
  // The answers come in the order of the requests, which lets the loop pair them by index.
  ASSERT_EQ(net.events.bestScore.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Event_BestScoreLoaded& event = net.events.bestScore[i];
    SCOPED_TRACE(testing::Message() << cases[i].board << " scope " << cases[i].scope);
    EXPECT_EQ(event.m_iValue, cases[i].top);
    EXPECT_EQ(event.m_iLocalValue, cases[i].own);
  }
}

TEST(LocalGameNetwork, APageRequestIsBusyUntilItsCompletionEnds) {
  SPages net;
  bool busyInListener = false;
  // Looks at the busy state from inside the delivery: the request is closed only after its
  // listeners have run, so a listener still sees it as busy.
  net.events.pageRead.m_OnEvent = [&](const Event_LeaderboardPageRead&) { busyInListener = net.service.IsBusy(2); };
  EXPECT_FALSE(net.service.IsBusy(2));
  ASSERT_TRUE(net.service.GetScores(Board("ages"), 0, 1, 1, 10));
  EXPECT_TRUE(net.service.IsBusy(2));
  EXPECT_FALSE(net.service.IsBusy(1));
  net.Update();
  EXPECT_TRUE(busyInListener);
  EXPECT_FALSE(net.service.IsBusy(2));
  // One end too many must not push the count of requests below zero, or the next request would
  // look finished while it runs.
  net.service.EndRequest(2);
  EXPECT_EQ(net.service.GetRequestCount(), 0);

  SNet failing("failures.txt");
  failing.SignIn();
  ASSERT_TRUE(failing.service.GetScores(Board("chapter_123"), 0, 1, 1, 10));
  EXPECT_TRUE(failing.service.IsBusy(2));
  failing.Update();
  // A failure has to close the request too; otherwise the service would stay busy with no event to
  // wait for.
  EXPECT_FALSE(failing.service.IsBusy(2));
  EXPECT_EQ(failing.events.pageRead.size(), 0u) << "a failed read delivers no page";
}

// --- Friends ---------------------------------------------------------------------------------

TEST(LocalGameNetwork, FriendsComeSortedByScoreWithThePlayerApart) {
  SNet net("friends.txt");
  net.SignIn();
  ASSERT_EQ(net.events.friendsLoaded.size(), 1u);
  // Highest score first, and the friend without a score last. The player's own 700 would fall
  // between the two but is not in the list.
  EXPECT_EQ(FriendIDs(net.service), (std::vector<std::string>{"f_900", "f_500", "f_none"}));
  const CLeaderboardUser* none = net.service.GetFriend(2);
  EXPECT_EQ(none->GetScoreValue(), 0);
  // A missing score reads as 0, so only the flag tells it from a real score of zero.
  EXPECT_FALSE(none->HasFlag(CLeaderboardUser::kFlagScoreSet));
  EXPECT_TRUE(none->HasFlag(CLeaderboardUser::kFlagFriend));
  EXPECT_EQ(net.service.GetFriend(3), nullptr);
  EXPECT_TRUE(net.network().isFriend("f_500"));
  EXPECT_FALSE(net.network().isFriend("stranger"));

  const CLeaderboardUser local = net.network().getLocalUser();
  EXPECT_EQ(local.m_strID, "local_1");
  EXPECT_EQ(local.GetScoreValue(), 700);
  CLeaderboardUser user;
  ASSERT_TRUE(net.service.UpdateLocalUser(user));
  EXPECT_EQ(user.m_strAlias, "One");
  EXPECT_EQ(user.GetScoreValue(), 700);
  EXPECT_EQ(user.m_score.userData, 7u);

  // A reload: nothing to read until it ends; a second load changes nothing,
  // whichever board it names.
  EXPECT_TRUE(net.network().loadFriends("chapter_123"));
  // Starting a load empties the list at once, so callers must be ready for no friends until it
  // ends.
  EXPECT_EQ(net.service.GetNumFriends(), 0u);
  EXPECT_EQ(net.service.GetFriend(0), nullptr);
  // True while a load runs, but this call starts nothing: the requests stay at two, the sign-in's
  // and the reload's, and the board stays the first one named.
  EXPECT_TRUE(net.network().loadFriends("chapter_2"));
  net.service.LoadFriends(Board("chapter_2"));
  EXPECT_EQ(net.network().GetRequestCount(ENetworkOperation::kFriends), 2u);
  EXPECT_EQ(net.network().GetFriendsBoard(), "chapter_123");
  // One update for the list and one for its scores.
  net.Update(2);
  EXPECT_EQ(net.service.GetNumFriends(), 3u);
}

TEST(LocalGameNetwork, AScorePostedToACombinedBoardsMemberReachesThePlayersFriendsRow) {
  SNet net("friends.txt");
  net.SignIn();
  CLeaderboardUser user;
  ASSERT_TRUE(net.service.UpdateLocalUser(user));
  EXPECT_EQ(user.GetScoreValue(), 700);
  SLeaderboardScore score;
  score.m_iValue = 1200;
  score.m_uiContext = 12;
  // 1200 would beat the 700 on the friends board, so an unchanged 700 shows that this board does
  // not feed it.
  ASSERT_TRUE(net.service.PostScore(Board("chapter_2"), score));
  net.Update();
  net.service.LoadFriends(Board("chapter_123"));
  net.Update(2);
  ASSERT_TRUE(net.service.UpdateLocalUser(user));
  EXPECT_EQ(user.GetScoreValue(), 700) << "chapter 2's board is no member";

  ASSERT_TRUE(net.service.PostScore(Board("chapter_1"), score));
  // The post is delivered before the friends are loaded again, so that the load can find the new
  // score.
  net.Update();
  net.service.LoadFriends(Board("chapter_123"));
  net.Update(2);
  ASSERT_TRUE(net.service.UpdateLocalUser(user));
  // The row changes only through a new load of the friends; the score's context comes with it as
  // the user data, 12.
  EXPECT_EQ(user.GetScoreValue(), 1200) << "kept on the friends board too";
  EXPECT_EQ(user.m_score.userData, 12u);
  EXPECT_EQ(user.m_score.rank, 1u) << "above Nine Hundred";
}

TEST(LocalGameNetwork, FriendsOnABoardSplitByWhetherTheyHaveAScore) {
  SNet net("friends.txt");
  net.SignIn();
  ASSERT_TRUE(net.service.GetScores(Board("chapter_123"), 0, 0, 1, 10));
  net.Update();
  const SLeaderboardPage& page = *net.events.pageRead.back().m_spReader->GetPage();
  // The split is worked out from the page passed in: friends with an entry on it against friends
  // without. The second argument chooses the half.
  const TArray<CLeaderboardUser> without = net.service.GetFriendsInBoard(page, false);
  EXPECT_EQ(IDsOf(without), std::vector<std::string>{"f_none"});
  EXPECT_FALSE(without[0].HasFlag(CLeaderboardUser::kFlagScoreSet));
  const TArray<CLeaderboardUser> with = net.service.GetFriendsInBoard(page, true);
  EXPECT_EQ(IDsOf(with), (std::vector<std::string>{"f_900", "f_500"}));
  EXPECT_EQ(with[0].GetScoreValue(), 900);

  // Both halves are asked for before an update. The board number 9 and the filter come back in
  // each event, which is how a listener tells the answers apart.
  net.service.LoadFriendsInBoard(Board("chapter_123", 9), 0, false);
  net.service.LoadFriendsInBoard(Board("chapter_123", 9), 0, true);
  EXPECT_EQ(net.events.friendsFilter.size(), 0u);
  net.Update();
  ASSERT_EQ(net.events.friendsFilter.size(), 2u);
  const Event_LeaderboardFriendsFilter& no = net.events.friendsFilter[0];
  EXPECT_EQ(IDsOf(no.m_aRecords), std::vector<std::string>{"f_none"});
  EXPECT_FALSE(no.m_bFilter);
  EXPECT_EQ(no.m_iBoard, 9);
  const Event_LeaderboardFriendsFilter& yes = net.events.friendsFilter[1];
  EXPECT_EQ(IDsOf(yes.m_aRecords), (std::vector<std::string>{"f_900", "f_500"}));
  EXPECT_EQ(yes.m_aRecords[1].GetScoreValue(), 500);
  // The score is also copied to the gamer score, so both fields hold 500.
  EXPECT_EQ(yes.m_aRecords[1].m_uiGamerScore, 500u);
  EXPECT_EQ(yes.m_aRecords[1].m_score.userData, 5u);
}

TEST(LocalGameNetwork, AFailedFriendScoreLoadStillDeliversTheList) {
  SNet net("failures.txt");
  net.SignIn();
  ASSERT_EQ(net.events.friendsLoaded.size(), 1u);
  // The error is in the event, yet the list is filled: a listener must not take an error here to
  // mean that there are no friends.
  EXPECT_EQ(net.events.friendsLoaded[0].m_iError, 13);
  // With no scores there is nothing to sort by, so f_500 stays ahead of f_900, the reverse of the
  // sorted list.
  EXPECT_EQ(FriendIDs(net.service), (std::vector<std::string>{"f_500", "f_900"})) << "in delivery order";
  for (u32 i = 0; i < 2; ++i) EXPECT_FALSE(net.service.GetFriend(i)->HasFlag(CLeaderboardUser::kFlagScoreSet));
}

// --- Photos ------------------------------------------------------------------------------------

TEST(LocalGameNetwork, PhotosLoadOncePerPlayerAtATime) {
  SNet net("photos.txt");
  net.SignIn();
  // An empty ID is refused and leaves no request behind.
  EXPECT_FALSE(net.service.LoadPhoto(StringW()));
  EXPECT_TRUE(net.service.LoadPhoto(StringW(u"p1")));
  // Also true: a photo already on its way counts as a success for the caller, who gets the one
  // event.
  EXPECT_TRUE(net.service.LoadPhoto(StringW(u"p1")));
  net.service.LoadPhoto(StringW(u"ghost"));
  net.service.LoadPhoto(StringW(u"p3"));
  // Three requests for p1, ghost and p3.
  EXPECT_EQ(net.network().GetRequestCount(ENetworkOperation::kPhoto), 3u) << "the second p1 starts nothing";
  EXPECT_TRUE(net.network().isLoadingPhotoForPlayer("p1", false));
  net.Update();
  ASSERT_EQ(net.events.photo.size(), 3u);
  const Event_LeaderboardUserPhoto& p1 = net.events.photo[0];
  EXPECT_EQ(p1.m_iError, 0);
  ASSERT_NE(p1.m_spImage.Get(), nullptr);
  EXPECT_EQ(p1.m_spImage->GetWidth(), 64u);
  EXPECT_EQ(p1.m_spImage->GetHeight(), 64u);
  const Event_LeaderboardUserPhoto& ghost = net.events.photo[1];
  EXPECT_EQ(ghost.m_iError, 0) << "a player not found is no error";
  EXPECT_EQ(Utf8(ghost.m_sPlayerID), "ghost");
  // No image without an error is a normal answer, so listeners have to test the image and not just
  // the error.
  EXPECT_EQ(ghost.m_spImage.Get(), nullptr);
  EXPECT_EQ(net.events.photo[2].m_spImage.Get(), nullptr) << "p3 has no photo";

  EXPECT_FALSE(net.network().isLoadingPhotoForPlayer("p1", false));
  net.service.LoadPhoto(StringW(u"p1"));
  // Delivered photos are not kept by the network: asking again after the first has ended makes a
  // fourth request.
  EXPECT_EQ(net.network().GetRequestCount(ENetworkOperation::kPhoto), 4u);
}

TEST(LocalGameNetwork, PhotosAreColouredByTheFnv1aHashOfTheId) {
  const auto pixel = [](const TSmartPtr<CImage>& image, u32 x, u32 y) {
    // Four bytes a pixel, rows without padding: pixel (63, 63) of a 64-pixel row starts at byte
    // (63 * 64 + 63) * 4 = 16380.
    const u8* p = image->GetPixels() + (y * image->GetWidth() + x) * 4;
    return std::vector<u32>{p[0], p[1], p[2], p[3]};
  };
  // FNV-1a's published values: "a" 0xE40C292C, "foobar" 0xBF9CF968; the three
  // low bytes are red, green and blue.
  EXPECT_EQ(pixel(CLocalGameNetwork::MakePhoto("a"), 0, 0), (std::vector<u32>{0x2C, 0x29, 0x0C, 255}));
  // The hash's low bytes give red 0x68, green 0xF9 and blue 0x9C, seen in the corner outside the
  // disc. In the middle each channel goes half the way to 255, rounded down: 104 + 75 = 179, 249 +
  // 3 = 252 and 156 + 49 = 205.
  const TSmartPtr<CImage> foobar = CLocalGameNetwork::MakePhoto("foobar");
  EXPECT_EQ(pixel(foobar, 63, 63), (std::vector<u32>{0x68, 0xF9, 0x9C, 255}));
  // The disc in the middle is halfway to white.
  EXPECT_EQ(pixel(foobar, 32, 32),
            (std::vector<u32>{0x68 + (255 - 0x68) / 2, 0xF9 + (255 - 0xF9) / 2, 0x9C + (255 - 0x9C) / 2, 255}));

  const TSmartPtr<CImage> p1 = CLocalGameNetwork::MakePhoto("p1");
  const TSmartPtr<CImage> again = CLocalGameNetwork::MakePhoto("p1");
  const TSmartPtr<CImage> p2 = CLocalGameNetwork::MakePhoto("p2");
  const auto bytes = [](const TSmartPtr<CImage>& image) {
    return std::vector<u8>(image->GetPixels(), image->GetPixels() + image->GetDataSize());
  };
  // The whole image is compared: the same ID must draw the same photo each time, as nothing is
  // stored between the calls.
  EXPECT_EQ(bytes(p1), bytes(again));
  EXPECT_NE(bytes(p1), bytes(p2));
}

// --- Achievements ---------------------------------------------------------------------------------

namespace {

// The old texts differ from the fixture's, so a test can see whether a read replaced them. It has
// to run before the sign-in, which starts the achievement read.
void DefineAchievements(CLeaderboards& service) {
  SAchievementDef def;
  def.m_sTitle = u"Old title";
  def.m_sDescription = u"Old text";
  def.m_sHowTo = u"Old how-to";
  service.AddAchievementDef("full", def);
  service.AddAchievementDef("almost", def);
}

}  // namespace

TEST(LocalGameNetwork, AchievementsAreEarnedAtAHundredAndTakeTheirDescriptions) {
  SNet net("achievements.txt");
  DefineAchievements(net.service);
  net.SignIn();
  ASSERT_EQ(net.events.achievementsRead.size(), 1u);
  EXPECT_EQ(net.events.achievementsRead[0].m_iError, 0);
  EXPECT_TRUE(net.service.AreAchievementsLoaded());
  CAchievementCollection& achievements = *net.service.GetAchievements();
  EXPECT_TRUE(achievements.IsAwarded("full"));
  // Progress is not rounded: 99.9 stays short of the hundred that earns the achievement.
  EXPECT_FALSE(achievements.IsAwarded("almost")) << "99.9 per cent";
  const SAchievementInfo& full = *achievements.Find("full");
  EXPECT_EQ(Utf8(full.m_sTitle), "Full");
  EXPECT_EQ(Utf8(full.m_sDescription), "You did it all.");
  EXPECT_EQ(Utf8(full.m_sHowTo), "Do it all.");
  EXPECT_TRUE(full.m_bSecret);
  EXPECT_EQ(full.m_uiPoints, 25u);
  const SAchievementInfo& almost = *achievements.Find("almost");
  // Empty texts from the network replace the old ones too; the definition's own texts are not kept
  // as a fallback.
  EXPECT_TRUE(almost.m_sTitle.IsEmpty() && almost.m_sDescription.IsEmpty() && almost.m_sHowTo.IsEmpty());
  EXPECT_EQ(almost.m_uiPoints, 5u);

  // True says that the award was sent; the event that confirms it waits for the update.
  EXPECT_TRUE(net.service.AwardAchievement("almost"));
  EXPECT_EQ(net.events.achievementAwarded.size(), 0u);
  net.Update();
  ASSERT_EQ(net.events.achievementAwarded.size(), 1u);
  EXPECT_EQ(net.events.achievementAwarded[0].m_iError, 0);
  EXPECT_EQ(net.events.achievementAwarded[0].m_sName, "almost");
  EXPECT_TRUE(achievements.IsAwarded("almost"));
}

TEST(LocalGameNetwork, AnAchievementAwardedWhileSignedOutIsNeitherReportedNorAnswered) {
  SNet net("achievements.txt");
  DefineAchievements(net.service);
  // While signed out the award makes no request, and as nothing was asked of the network no answer
  // follows.
  net.service.AwardAchievement("almost");
  net.Update();
  EXPECT_EQ(net.network().GetRequestCount(ENetworkOperation::kReport), 0u);
  EXPECT_EQ(net.events.achievementAwarded.size(), 0u);
}

TEST(LocalGameNetwork, AFailedAchievementReadStillReadsTheDescriptions) {
  SNet net("failures.txt");
  DefineAchievements(net.service);
  net.SignIn();
  ASSERT_EQ(net.events.achievementsRead.size(), 1u);
  EXPECT_EQ(net.events.achievementsRead[0].m_iError, 12);
  EXPECT_FALSE(net.service.GetAchievements()->IsAwarded("full"));
  // The descriptions are a read of their own: "Old title" gives way to "Full" although the
  // progress read failed and nothing is awarded.
  EXPECT_EQ(Utf8(net.service.GetAchievements()->Find("full")->m_sTitle), "Full");
}

// --- Challenges and invitations ------------------------------------------------------------------

TEST(LocalGameNetwork, ReceivedChallengesLoadOnceAndTakeTheirIssuersNamesFromTheFriends) {
  SNet net("challenges.txt");
  net.SignIn();
  net.service.LoadChallenges();
  // The second call joins the running load, so there is one request and one event for both.
  net.service.LoadChallenges();
  EXPECT_TRUE(net.service.IsBusy(2));
  EXPECT_EQ(net.network().GetRequestCount(ENetworkOperation::kChallenges), 1u);
  net.Update(2);
  ASSERT_EQ(net.events.challengesLoaded.size(), 1u);
  EXPECT_FALSE(net.service.IsBusy(2));
  const Event_ChallengeListLoaded& list = net.events.challengesLoaded[0];
  EXPECT_EQ(list.m_iError, 0);
  ASSERT_EQ(list.m_aChallenges.GetCount(), 2u);
  const VOSTChallenge& byFriend = list.m_aChallenges[0];
  EXPECT_EQ(Utf8(byFriend.m_sIssuerAlias), "f1");
  // The challenge brings only the issuer's ID. Alias and name are looked up among the friends,
  // which is why the stranger's below are empty.
  EXPECT_EQ(Utf8(byFriend.m_sIssuerDisplayName), "Friend One");
  EXPECT_EQ(Utf8(byFriend.m_sReceiverID), "local_1");
  EXPECT_EQ(Utf8(byFriend.m_sIssueDate), "2026-12-01 18:30:00");
  EXPECT_EQ(byFriend.m_iType, VOSTChallenge::kTypeScore);
  EXPECT_EQ(byFriend.m_iValue, 1500);
  EXPECT_EQ(byFriend.m_uiContext, 42u);
  EXPECT_EQ(byFriend.m_iState, 1);
  const VOSTChallenge& byStranger = list.m_aChallenges[1];
  EXPECT_EQ(Utf8(byStranger.m_sIssuerID), "stranger");
  EXPECT_TRUE(byStranger.m_sIssuerAlias.IsEmpty() && byStranger.m_sIssuerDisplayName.IsEmpty());
  EXPECT_EQ(byStranger.m_iState, VOSTChallenge::kStateCompleted);
}

TEST(LocalGameNetwork, ChallengeNotificationsNameTheFriendOnlyForCompletions) {
  SNet net("challenges.txt");
  // Copied by value, since the fixture it comes from is a temporary that ends with this statement.
  const SNetworkChallenge challenge = LoadFixture("challenges.txt").GetChallenges()[0];
  EXPECT_FALSE(net.network().NotifyChallenge(2, challenge, "friend_1")) << "no listener before sign-in";
  net.SignIn();
  // A kind outside the known ones is refused even with a listener in place, and queues no event.
  EXPECT_FALSE(net.network().NotifyChallenge(5, challenge, "friend_1"));
  EXPECT_TRUE(net.network().NotifyChallenge(2, challenge, "friend_1"));
  EXPECT_TRUE(net.network().NotifyChallenge(4, challenge, "friend_1"));
  EXPECT_EQ(net.events.challengeNotification.size(), 0u);
  net.Update();
  ASSERT_EQ(net.events.challengeNotification.size(), 2u);
  const Event_ChallengeNotification& received = net.events.challengeNotification[0];
  EXPECT_EQ(received.m_iKind, 2);
  // The friend's ID was passed in for kind 2 as well but is left out of the event; kind 4, a
  // completion, carries it.
  EXPECT_TRUE(received.m_sFriendID.IsEmpty());
  EXPECT_EQ(Utf8(received.m_sPlayerID), "local_1");
  EXPECT_EQ(Utf8(received.m_Challenge.m_sIssuerID), "friend_1");
  const Event_ChallengeNotification& completed = net.events.challengeNotification[1];
  EXPECT_EQ(completed.m_iKind, 4);
  EXPECT_EQ(Utf8(completed.m_sFriendID), "friend_1");
}

TEST(LocalGameNetwork, InvitationsAndChallengesGoToAtMostEightKnownPlayers) {
  SNet net("challenges.txt");
  TArray<String> ten;
  for (int i = 0; i < 10; ++i) ten.Append(String(("id" + std::to_string(i)).c_str()));
  EXPECT_FALSE(net.service.InviteFriends(ten, "Join", false)) << "signed out";
  net.SignIn();
  // Lines from the sign-in are dropped, so that the counts and indexes below refer to the
  // invitations alone.
  net.log.clear();
  // An empty list is accepted and logs a line too, which is why the line for the ten is at index
  // 1.
  EXPECT_TRUE(net.service.InviteFriends(TArray<String>(), "Join", false));
  EXPECT_TRUE(net.service.InviteFriends(ten, "Join", false));
  ASSERT_EQ(net.log.size(), 2u);
  // The list is cut after the eighth player without an error: id0 to id7 are invited, id8 and id9
  // dropped, and the call still returns true.
  EXPECT_NE(net.log[1].find("id0, id1, id2, id3, id4, id5, id6, id7: Join"), std::string::npos) << net.log[1];
  EXPECT_EQ(net.log[1].find("id8"), std::string::npos);

  net.log.clear();
  // A missing player ID or board name is caught at once. An ID nobody has passes, because it shows
  // only in the lookup, and then no screen opens and no error is reported here.
  EXPECT_FALSE(net.service.ChallengeWithScore(StringW(), "chapter_1", 10, 0, StringW(u"Beat me")));
  EXPECT_FALSE(net.service.ChallengeWithScore(StringW(u"friend_1"), "", 10, 0, StringW(u"Beat me")));
  EXPECT_TRUE(net.service.ChallengeWithScore(StringW(u"nobody"), "chapter_1", 10, 0, StringW(u"Beat me")));
  EXPECT_TRUE(net.service.ChallengeWithScore(StringW(u"friend_1"), "chapter_1", 10, 0, StringW(u"Beat me")));
  EXPECT_TRUE(net.log.empty()) << "the screen opens after the player lookup";
  net.Update();
  ASSERT_EQ(net.log.size(), 1u) << "an unknown player is not found: no screen";
  EXPECT_NE(net.log[0].find("a score of 10 (context 0) on chapter_1 to friend_1: Beat me"), std::string::npos)
      << net.log[0];
}
