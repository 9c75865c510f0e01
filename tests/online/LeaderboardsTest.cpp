/*
 * Checks the leaderboard service through its public calls, using the plain base class for its
 * default answers and a recording subclass to capture what the shared logic hands to a back end.
 * Scores follow one path: a board is registered, PostScore filters by limits and by the board's
 * queue, the back end is asked to report, and OnScorePosted later confirms the score and raises an
 * event. Achievements run a similar course from award to confirmation. With the queue in use, a
 * board has to be registered before it takes a score. Tests that check an event's context install
 * a scoped host first.
 */
#include "OnlineTestSupport.h"
#include "online/Leaderboards.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace vost;
using namespace vost::test;

namespace {

/// Counters on the sources a request of the base could have raised.
struct SRequestEvents {
  // The counters are connected before any request is made, so an event raised by the very first
  // call is counted too. The test declares this object after the service, so the listeners are
  // destroyed before the service they are connected to.
  explicit SRequestEvents(CLeaderboards& lb) {
    lb.GetScorePostedEvent().Connect(m_Posted.m_Listener);
    lb.GetPageReadEvent().Connect(m_Page.m_Listener);
    lb.GetBestScoreLoadedEvent().Connect(m_Best.m_Listener);
    lb.GetFriendsListLoadedEvent().Connect(m_Friends.m_Listener);
    lb.GetFriendsFilterEvent().Connect(m_Filter.m_Listener);
    lb.GetChallengeListLoadedEvent().Connect(m_Challenges.m_Listener);
    lb.GetAchievementAwardedEvent().Connect(m_Awarded.m_Listener);
    lb.GetAchievementsReadEvent().Connect(m_Read.m_Listener);
  }
  // Sums all eight counters, so a single comparison with zero covers each connected source.
  int Total() const {
    return m_Posted.m_iCalls + m_Page.m_iCalls + m_Best.m_iCalls + m_Friends.m_iCalls + m_Filter.m_iCalls +
           m_Challenges.m_iCalls + m_Awarded.m_iCalls + m_Read.m_iCalls;
  }
  TCounter<Event_LeaderboardScorePosted> m_Posted;
  TCounter<Event_LeaderboardPageRead> m_Page;
  TCounter<Event_BestScoreLoaded> m_Best;
  TCounter<Event_FriendsListLoaded> m_Friends;
  TCounter<Event_LeaderboardFriendsFilter> m_Filter;
  TCounter<Event_ChallengeListLoaded> m_Challenges;
  TCounter<Event_AchievementAwarded> m_Awarded;
  TCounter<Event_AchievementsRead> m_Read;
};

// A marker address that the tests only compare and never dereference. It shows that the pointer
// handed out by the host is the one that reaches the listener.
CContext* const kContext = reinterpret_cast<CContext*>(0x1234);

}  // namespace

TEST(Leaderboards, TheBaseIsOfflineAndEveryRequestAnswersItsDefault) {
  CLeaderboards lb;
  SRequestEvents events(lb);
  const SLeaderboardDesc board = Board("chapter_1");
  TArray<String> ids;
  ids.Append(String("G:1"));
  CLeaderboardUser user;

  EXPECT_STREQ(lb.GetRTTI()->m_pszName, "CLeaderboards");
  // Logged in and online are separate answers: the base gives true for the first and false for the
  // second, and IsAuthenticated in the table below is false as well.
  EXPECT_TRUE(lb.IsLoggedIn());
  EXPECT_FALSE(lb.IsOnline());
  EXPECT_EQ(lb.GetUserName(), "Player");
  EXPECT_EQ(lb.GetUserNameW(), StringW(u"Player"));

  // Each row holds a label for the failure message, the call and its expected answer. The lambdas
  // capture by reference, so board, ids and user have to outlive the loop. Only ChallengeWithScore
  // and UsesScoreQueue answer true.
  const std::tuple<const char*, std::function<bool()>, bool> requests[] = {
      {"ShowLeaderboardUI", [&] { return lb.ShowLeaderboardUI(nullptr); }, false},
      {"ShowAchievementsUI", [&] { return lb.ShowAchievementsUI(); }, false},
      {"SignIn", [&] { return lb.SignIn(String(), String()); }, false},
      {"SignOut", [&] { return lb.SignOut(); }, false},
      {"UpdateLocalUser", [&] { return lb.UpdateLocalUser(user); }, false},
      {"GetBestScore", [&] { return lb.GetBestScore(board, 0); }, false},
      {"GetScores", [&] { return lb.GetScores(board, 0, 1, 1, 25); }, false},
      {"LoadPhoto", [&] { return lb.LoadPhoto(StringW(u"G:1")); }, false},
      {"LoadPhoto(user)", [&] { return lb.LoadPhoto(user); }, false},
      {"IsBusy", [&] { return lb.IsBusy(CLeaderboards::kBusyListRequests); }, false},
      {"IsAvailable", [&] { return lb.IsAvailable(); }, false},
      {"IsAuthenticated", [&] { return lb.IsAuthenticated(); }, false},
      {"IsFriendsListLoaded", [&] { return lb.IsFriendsListLoaded(); }, false},
      {"InviteFriends", [&] { return lb.InviteFriends(ids, String("hi"), false); }, false},
      {"ReportScore", [&] { return lb.ReportScore(board, IntScore(5)); }, false},
      {"ChallengeWithScore", [&] { return lb.ChallengeWithScore(u"G:1", String("chapter_1"), 5, 0, u"beat"); }, true},
      {"UsesScoreQueue", [&] { return lb.UsesScoreQueue(); }, true},
  };
  for (const auto& [name, call, expected] : requests) EXPECT_EQ(call(), expected) << name;

  // Beginning a list request does not make the base busy. The calls that follow return nothing, so
  // they are judged by what they leave behind: no friends and no events.
  lb.BeginRequest(CLeaderboards::kRequestList);
  EXPECT_FALSE(lb.IsBusy(CLeaderboards::kBusyListRequests));
  lb.LoadChallenges();
  lb.LoadFriends(board);
  lb.LoadFriendsInBoard(board, 0, true);
  lb.ChallengePlayersWithScore(ids, String("hi"), String("chapter_1"), 5, 0);
  lb.ChallengePlayersWithAchievement(ids, String("hi"), String("a1"));
  lb.Update(1.0f / 30);
  EXPECT_EQ(lb.GetNumFriends(), 0u);
  EXPECT_EQ(lb.GetFriend(0), nullptr);
  EXPECT_EQ(lb.GetFriendsInBoard(SLeaderboardPage(), true).GetCount(), 0u);
  EXPECT_TRUE(lb.GetPlayerID().IsEmpty());
  EXPECT_TRUE(lb.GetTextKeySuffix().IsEmpty());
  // Stands last so that it covers the calls of the table as well as those without a return value.
  EXPECT_EQ(events.Total(), 0);
}

TEST(Leaderboards, AddLeaderboardKeepsTheFirstRecordOfAName) {
  CLeaderboards lb;
  EXPECT_TRUE(lb.AddLeaderboard(Board("chapter_1", 0), 4, 0));
  CLeaderboardInfo* first = lb.GetLeaderboardInfo("chapter_1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetFormat(), 4);
  EXPECT_EQ(first->GetLastRank(), CLeaderboardInfo::kNoRank);

  // Number 7 and format 6 are both new here, so only the name can cause the refusal. The pointer
  // taken earlier must still be the registered record afterwards.
  EXPECT_FALSE(lb.AddLeaderboard(Board("chapter_1", 7), 6, 0)) << "a second record of a name is refused";
  EXPECT_EQ(lb.GetLeaderboardInfo("chapter_1"), first);
  EXPECT_EQ(lb.GetLeaderboardCount(), 1u);

  // The return value does not say whether the board was added. Number 0 is already taken by
  // chapter_1, so the call answers false, yet chapter_2 can be found by name afterwards.
  EXPECT_FALSE(lb.AddLeaderboard(Board("chapter_2", 0), 4, 0)) << "the number was registered already";
  EXPECT_NE(lb.GetLeaderboardInfo("chapter_2"), nullptr);
  // Names are compared with case, and a null name finds nothing.
  EXPECT_EQ(lb.GetLeaderboardInfo("CHAPTER_1"), nullptr);
  EXPECT_EQ(lb.GetLeaderboardInfo(nullptr), nullptr);
}

TEST(Leaderboards, GetScoresByNameAsksOnlyForRegisteredBoards) {
  CRecordingLeaderboards lb;
  lb.AddLeaderboard(Board("chapter_1", 3), 4, 0);
  // An unknown name is turned down before GetScores is reached, which is why only one page is
  // recorded after both calls.
  EXPECT_FALSE(lb.GetScoresByName("chapter_9", 0, 1, 1, 25));
  EXPECT_TRUE(lb.GetScoresByName("chapter_1", 1, 2, 26, 25));
  ASSERT_EQ(lb.m_aPages.size(), 1u);
  EXPECT_EQ(lb.m_aPages[0].m_sBoard, "chapter_1");
  EXPECT_EQ(lb.m_aPages[0].m_iStart, 26);
}

TEST(Leaderboards, PostScoreKeepsToTheLimitsInclusively) {
  struct SCase {
    bool m_bReal;
    double m_dValue;
    bool m_bPasses;
  };
  const SCase cases[] = {
      {false, 9, false},   {false, 10, true}, {false, 20, true}, {false, 21, false},
      {true, 0.49, false}, {true, 0.5, true}, {true, 1.5, true}, {true, 1.51, false},
  };
  for (const SCase& c : cases) {
    CRecordingLeaderboards lb;
    // With the queue switched off, a board needs no registration and no earlier score can get in
    // the way, so the limits alone decide each case.
    lb.m_bQueue = false;
    // Whole scores and real scores have separate limits: 10 to 20 for the first, 0.5 to 1.5 for
    // the second. The cases try each bound and a value just outside it. 0.5 and 1.5 are exact as
    // floats, so the checks at the bounds do not hang on rounding.
    lb.SetScoreLimits(10, 20);
    lb.SetRealScoreLimits(0.5f, 1.5f);
    const SLeaderboardScore score =
        c.m_bReal ? RealScore(static_cast<float>(c.m_dValue)) : IntScore(static_cast<i64>(c.m_dValue));
    EXPECT_EQ(lb.PostScore(Board("chapter_1"), score), c.m_bPasses) << c.m_dValue;
    // A score outside the limits must not reach the back end at all, so the report list is checked
    // along with the return value.
    EXPECT_EQ(lb.m_aReported.size(), c.m_bPasses ? 1u : 0u);
  }

  // Until limits are set, negative scores pass. -5000000000 lies outside the 32-bit range, so no
  // default range of that width may apply either.
  CRecordingLeaderboards unlimited;
  unlimited.m_bQueue = false;
  EXPECT_TRUE(unlimited.PostScore(Board("chapter_1"), IntScore(-5000000000)));
  EXPECT_TRUE(unlimited.PostScore(Board("chapter_1"), RealScore(-1.0f)));
}

TEST(Leaderboards, PostScoreQueuesOnlyScoresThatBeatTheQueue) {
  CRecordingLeaderboards lb;
  const SLeaderboardDesc board = Board("chapter_1");
  EXPECT_FALSE(lb.PostScore(board, IntScore(5))) << "an unregistered board takes no score";
  lb.AddLeaderboard(board, 4, 0);

  // The 5 enters an empty queue, the 9 beats it and takes its place, and the second 9 is refused
  // because an equal score does not beat the queued one. The back end therefore sees 5 and 9, and
  // just the 9 remains queued.
  EXPECT_TRUE(lb.PostScore(board, IntScore(5)));
  EXPECT_TRUE(lb.PostScore(board, IntScore(9)));
  EXPECT_FALSE(lb.PostScore(board, IntScore(9)));
  EXPECT_EQ(lb.m_aReported, (std::vector<i64>{5, 9}));
  const CLeaderboardInfo* info = lb.GetLeaderboardInfo("chapter_1");
  ASSERT_EQ(info->GetQueue().GetCount(), 1u) << "9 pushed 5 out";
  EXPECT_EQ(info->GetQueue()[0].m_iValue, 9);

  // A board of the unqueued format reports everything and keeps nothing.
  lb.AddLeaderboard(Board("floor", 1), CLeaderboardInfo::kFormatUnqueued, 0);
  // The same 3 is accepted twice because nothing was kept that the second one would have to beat.
  EXPECT_TRUE(lb.PostScore(Board("floor"), IntScore(3)));
  EXPECT_TRUE(lb.PostScore(Board("floor"), IntScore(3)));
  EXPECT_EQ(lb.GetLeaderboardInfo("floor")->GetQueue().GetCount(), 0u);
}

TEST(Leaderboards, OnScorePostedConfirmsTheScoreAndKeepsTheRank) {
  CRecordingLeaderboards lb;
  CScopedHost host(&lb, kContext);
  TCounter<Event_LeaderboardScorePosted> posted;
  lb.GetScorePostedEvent().Connect(posted.m_Listener);
  lb.AddLeaderboard(Board("chapter_1", 2), 4, 0);
  // Posted with number 0 although the board was registered as 2: the record is found by its name.
  lb.PostScore(Board("chapter_1"), IntScore(40));
  CLeaderboardInfo* info = lb.GetLeaderboardInfo("chapter_1");

  // Error 5 leaves the 40 in the queue, but the rank 12 that came with it is stored all the same.
  // Keeping the rank does not depend on the report having succeeded.
  lb.OnScorePosted(Board("chapter_1", 2), 40, 5, 12);
  EXPECT_EQ(info->GetQueue().GetCount(), 1u) << "a failed report stays queued";
  EXPECT_EQ(info->GetLastRank(), 12u);
  // The already-posted error counts as a confirmation and empties the queue, unlike error 5 above.
  lb.OnScorePosted(Board("chapter_1", 2), 40, CLeaderboards::kErrorAlreadyPosted, CLeaderboardInfo::kNoRank);
  EXPECT_EQ(info->GetQueue().GetCount(), 0u);
  EXPECT_EQ(info->GetLastRank(), 12u) << "no rank keeps the last one";

  // Both calls raised an event, the failed one included, so listeners have to look at the error.
  ASSERT_EQ(posted.m_iCalls, 2);
  EXPECT_EQ(posted.m_Last.m_iError, CLeaderboards::kErrorAlreadyPosted);
  EXPECT_EQ(posted.m_Last.m_Desc.m_iNumber, 2);
  EXPECT_EQ(posted.m_Last.m_Desc.m_sName, "chapter_1");
  // The event carries the rank as it was passed in, not the 12 that the board still remembers.
  EXPECT_EQ(posted.m_Last.m_uiRank, CLeaderboardInfo::kNoRank);
  EXPECT_EQ(posted.m_pContext, kContext);

  // An unregistered board still gets its event; an unqueued one none.
  lb.OnScorePosted(Board("elsewhere"), 1, 0, 3);
  EXPECT_EQ(posted.m_iCalls, 3);
  lb.AddLeaderboard(Board("floor", 5), CLeaderboardInfo::kFormatUnqueued, 0);
  // For an unqueued board the call has no effect that shows: no event is raised, and the rank 3 is
  // not stored.
  lb.OnScorePosted(Board("floor", 5), 1, 0, 3);
  EXPECT_EQ(posted.m_iCalls, 3);
  EXPECT_EQ(lb.GetLeaderboardInfo("floor")->GetLastRank(), CLeaderboardInfo::kNoRank);
}

TEST(Leaderboards, SignInSetsThePlayerAndBothRepostFlags) {
  CLeaderboards lb;
  // An ID that comes with a false login is ignored, and no repost is requested.
  lb.SetLoggedIn(false, "G:1");
  EXPECT_TRUE(lb.GetSignedInPlayerID().IsEmpty());
  EXPECT_FALSE(lb.IsAchievementRepostPending());
  lb.SetLoggedIn(true, "G:1");
  EXPECT_EQ(lb.GetSignedInPlayerID(), "G:1");
  // Signing in marks both achievements and scores for a repost, even though nothing has been
  // awarded or posted yet.
  EXPECT_TRUE(lb.IsAchievementRepostPending());
  EXPECT_TRUE(lb.IsScoreRepostPending());
  lb.SetLoggedIn(false, nullptr);
  EXPECT_TRUE(lb.GetSignedInPlayerID().IsEmpty());
  EXPECT_TRUE(lb.IsScoreRepostPending()) << "signing out keeps the flags";

  SLeaderboardsInit init;
  init.m_bKeepPending = true;
  lb.Init(init);
  EXPECT_TRUE(lb.KeepsPending());
}

TEST(Leaderboards, PlayerNamesKeepTheFirstDisplayName) {
  CLeaderboards lb;
  // The bytes C3 AB are the UTF-8 form of U+00EB, so the name is converted to wide characters on
  // its way in. The later "Other" for the same ID is ignored.
  lb.SetPlayerName("G:1", "Zo\xC3\xAB");
  lb.SetPlayerName("G:1", "Other");
  // A null name stores nothing. The lookup of G:2 then fails and must leave the caller's string as
  // it was.
  lb.SetPlayerName("G:2", nullptr);
  StringW name(u"untouched");
  EXPECT_FALSE(lb.GetWideString(String("G:2"), name));
  EXPECT_EQ(name, StringW(u"untouched"));
  EXPECT_TRUE(lb.GetWideString(String("G:1"), name));
  EXPECT_EQ(name, StringW(u"Zo\u00EB"));
}

TEST(Leaderboards, AnAwardIsConfirmedOnlyBySuccess) {
  CRecordingLeaderboards lb;
  CScopedHost host(&lb, kContext);
  TCounter<Event_AchievementAwarded> awarded;
  lb.GetAchievementAwardedEvent().Connect(awarded.m_Listener);
  SAchievementDef def;
  def.m_sPlatformID = "grp.first_blood";
  ASSERT_TRUE(lb.AddAchievementDef("first_blood", def));
  ASSERT_TRUE(lb.AddAchievementDef("survivor", SAchievementDef()));
  // The refused second definition must not replace the first. "survivor" keeps its definition
  // without a platform ID, which the check of the reported name further down relies on.
  EXPECT_FALSE(lb.AddAchievementDef("survivor", def));

  EXPECT_FALSE(lb.AwardAchievement("never_defined"));
  EXPECT_TRUE(lb.AwardAchievement("first_blood"));
  EXPECT_TRUE(lb.AwardAchievement("first_blood")) << "awardable until a report succeeds";
  // Awarding twice asks the back end for two reports but keeps a single unconfirmed entry.
  EXPECT_EQ(lb.GetUnconfirmedAwards()->GetCount(), 1u);
  EXPECT_EQ(lb.m_aAwards, (std::vector<std::string>{"grp.first_blood", "grp.first_blood"}));

  // A failed report raises its event yet leaves the award unconfirmed and not awarded, so it can
  // be tried again.
  lb.OnAchievementAwarded(3, "first_blood");
  EXPECT_EQ(awarded.m_Last.m_iError, 3);
  EXPECT_FALSE(lb.GetAchievements()->IsAwarded("first_blood"));
  EXPECT_EQ(lb.GetUnconfirmedAwards()->GetCount(), 1u);

  // Error 0 marks the achievement as awarded and removes the unconfirmed entry. From here on a
  // further award is refused.
  lb.OnAchievementAwarded(0, "first_blood");
  EXPECT_TRUE(lb.GetAchievements()->IsAwarded("first_blood"));
  EXPECT_EQ(lb.GetUnconfirmedAwards()->GetCount(), 0u);
  EXPECT_EQ(awarded.m_iCalls, 2);
  EXPECT_EQ(awarded.m_Last.m_sName, "first_blood");
  EXPECT_EQ(awarded.m_pContext, kContext);
  EXPECT_FALSE(lb.AwardAchievement("first_blood"));

  // A definition without a platform ID is reported under its name.
  EXPECT_TRUE(lb.AwardAchievement("survivor"));
  EXPECT_EQ(lb.m_aAwards.back(), "survivor");
  // Earned on the network, then made awardable again.
  EXPECT_TRUE(lb.SetAchievementState("survivor", true));
  EXPECT_FALSE(lb.AwardAchievement("survivor"));
  EXPECT_TRUE(lb.SetAchievementState("survivor", false));
  EXPECT_TRUE(lb.AwardAchievement("survivor"));
  EXPECT_FALSE(lb.SetAchievementState("never_defined", true));
}

TEST(Leaderboards, RaiseOperationsFireWithoutAContext) {
  CLeaderboards lb;
  // A host with a context is installed on purpose. Without it, the null context checked below
  // could simply come from there being no host.
  CScopedHost host(&lb, kContext);
  TCounter<Event_AchievementsRead> read;
  TCounter<Event_BestScoreLoaded> best;
  TCounter<Event_XUID> xuid;
  lb.GetAchievementsReadEvent().Connect(read.m_Listener);
  lb.GetBestScoreLoadedEvent().Connect(best.m_Listener);
  lb.GetXUIDEvent().Connect(xuid.m_Listener);

  lb.RaiseAchievementsRead(7);
  // Only the board name is filled in, so the -1 checked below is the value the event starts with.
  Event_BestScoreLoaded loaded;
  loaded.m_sLeaderboard = "chapter_1";
  lb.RaiseBestScoreLoaded(loaded);
  Event_XUID id;
  id.m_iError = 2;
  lb.RaiseXUID(id);

  EXPECT_EQ(read.m_Last.m_iError, 7);
  EXPECT_EQ(read.m_pContext, nullptr);
  EXPECT_EQ(best.m_Last.m_iValue, -1);
  EXPECT_EQ(best.m_Last.m_sLeaderboard, "chapter_1");
  EXPECT_EQ(xuid.m_Last.m_iError, 2);
}
