// The social manager over a test service: the tree it keeps under
// "/game.social", what the service's events change there, and the requests
// and usage events its operations make.

#include "SocialTestSupport.h"
#include "analytics/SocialNodes.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "social/Social.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost::test {
namespace {

// Names come out in child order, so comparing the result with a list pins the order of the
// children as well as their presence. A childless node gives an empty vector.
std::vector<std::string> ChildNames(const CDBNodePtr& node) {
  std::vector<std::string> names;
  for (u32 i = 0; i < node.GetChildCount(); ++i) names.push_back(node.GetChild(i).GetName().GetCStr());
  return names;
}

CLeaderboardUser User(const char16_t* name, const char16_t* id) {
  CLeaderboardUser user;
  user.m_wstrDisplayName = name;
  user.m_wstrID = id;
  return user;
}

class SocialTest : public ::testing::Test {
 protected:
  CTestService& Service() { return m_World.testService; }
  CSocial& Social() { return m_World.Social(); }
  CDBNodePtr Node(const char* path) { return m_World.Node(path); }
  // Fires the service's event directly, with no request before it. Error and reader are set
  // independently, so a test can send a failed page that has a reader, or an error of 0 with a
  // null reader.
  void FirePage(const TSmartPtr<CLeaderboardReader>& reader, i32 error = 0) {
    Event_LeaderboardPageRead event;
    event.m_iError = error;
    event.m_spReader = reader;
    Service().GetPageReadEvent().Fire(event);
  }
  // An empty list with error 0 is a successful load of no friends; the same empty list with
  // another error is a failed load. The tests rely on that difference.
  void FireFriends(std::vector<CLeaderboardUser> users, i32 error) {
    Event_FriendsListLoaded event;
    event.m_iError = error;
    for (const CLeaderboardUser& user : users) event.m_aFriends.Append(user);
    Service().RaiseFriendsListLoaded(event);
  }
  // The friend is made under "/game.scratch", outside "/game.social", so the lists the manager
  // keeps are not touched. Its id "G:2" is the player named in the journal's challenge entries.
  TSmartPtr<CDBFriend> Friend() {
    CLeaderboardUser user = User(u"Bea", u"G:2");
    return AddFriendNode(Node("/game").GetOrAddChild("scratch"), user);
  }
  // The result is dereferenced unchecked and the smart pointer is a temporary, so the name must be
  // that of a chapter which the database tree holds.
  const CDB_chapter_def& Chapter(const char* name) { return *GetChapterDef(String(name)); }

  // Starting the world ends with clearing the journal, and googletest builds a new fixture for
  // each test, so a test's journal holds just what its own calls caused.
  SSocialWorld m_World;
};

TEST_F(SocialTest, CreationRenewsTheOldTreeAndRegistersEveryChapterBoard) {
  EXPECT_EQ(ChildNames(Node("/game.social")), (std::vector<std::string>{"lb", "friends", "friends_lb", "challenges"}));
  // The database starts with an old friend, an old challenge and an old chapter_1 row, so these
  // zeros show that creation removed them, not that they were missing from the start.
  EXPECT_EQ(Node("/game.social.friends").GetChildCount(), 0u);
  EXPECT_EQ(Node("/game.social.challenges").GetChildCount(), 0u);
  EXPECT_EQ(Node("/game.social.lb.chapter_1").GetChildCount(), 0u);
  // Only the first chapter's rows go.
  EXPECT_EQ(ChildNames(Node("/game.social.lb.chapter_2")), std::vector<std::string>{"kept_row"});
  EXPECT_EQ(Social().GetFriendsNode(), Node("/game.social.friends"));
  EXPECT_EQ(Social().GetFriendsLeaderboardNode(), Node("/game.social.friends_lb"));
  EXPECT_EQ(Social().GetChallengesNode(), Node("/game.social.challenges"));

  // The plain child among the chapters is skipped.
  ASSERT_EQ(Service().GetLeaderboardCount(), 3u);
  // The database puts "notes" between chapter_1 and chapter_2. Board numbers must still run
  // without a gap: chapter_2 is the third child but gets number 1. The ids are the chapters'
  // android_leaderboard_id values.
  const char* ids[] = {"board.one", "board.two", "board.three"};
  for (i32 i = 0; i < 3; ++i) {
    const std::string name = "chapter_" + std::to_string(i + 1);
    const CLeaderboardInfo* board = Service().GetLeaderboardInfo(name.c_str());
    ASSERT_NE(board, nullptr) << name;
    EXPECT_EQ(board->GetDesc().m_iNumber, i);
    EXPECT_EQ(board->GetDesc().m_sText, String(ids[i]));
    EXPECT_EQ(board->GetFormat(), CSocial::kChapterBoardFormat);
  }
}

TEST_F(SocialTest, DestroyingAManagerLeavesNoListenerOnTheService) {
  // One count per event the manager listens to. The application's own manager accounts for the 1
  // in each, and a second manager raises each to 2.
  auto counts = [this] {
    return std::vector<u32>{Service().GetPageReadEvent().GetListenerCount(),
                            Service().GetFriendsListLoadedEvent().GetListenerCount(),
                            Service().GetChallengeListLoadedEvent().GetListenerCount(),
                            Service().GetChallengeNotificationEvent().GetListenerCount(),
                            Service().GetScorePostedEvent().GetListenerCount()};
  };
  const std::vector<u32> before = counts();
  EXPECT_EQ(before, std::vector<u32>(5, 1u));
  {
    // The smart pointer is the owner here: the end of this block destroys the second manager, and
    // the counts must then drop back to 1.
    TSmartPtr<CSocial> second = CSocial::Create(Node("/game"));
    ASSERT_TRUE(second);
    EXPECT_EQ(counts(), std::vector<u32>(5, 2u));
  }
  EXPECT_EQ(counts(), before);
}

TEST_F(SocialTest, ListEventsReplaceTheListsAndFailedOnesKeepThem) {
  FireFriends({User(u"Ann", u"G:1"), User(u"Bea", u"G:2")}, 0);
  EXPECT_EQ(ChildNames(Node("/game.social.friends")).size(), 2u);
  // The list is as empty as in the successful call below, so it must be the error that keeps the
  // two friends.
  FireFriends({}, 5);
  EXPECT_EQ(ChildNames(Node("/game.social.friends")).size(), 2u);
  FireFriends({}, 0);
  EXPECT_EQ(Node("/game.social.friends").GetChildCount(), 0u);

  Event_ChallengeListLoaded challenges;
  // A default-built challenge is enough to make a row. Creation emptied the list, so the count of
  // 1 comes from this event alone.
  challenges.m_aChallenges.Append(VOSTChallenge());
  Service().RaiseChallengeListLoaded(challenges);
  EXPECT_EQ(Node("/game.social.challenges").GetChildCount(), 1u);
  Event_ChallengeListLoaded failed;
  failed.m_iError = 3;
  Service().RaiseChallengeListLoaded(failed);
  EXPECT_EQ(Node("/game.social.challenges").GetChildCount(), 1u);
}

TEST_F(SocialTest, PagesAddRowsAndAFirstPageReplacesThem) {
  FirePage(MakePage("chapter_1", 0, {900, 800}, 0, 0));
  // MakePage ranks its rows from start + 1, so start 31 gives rank 32 and player "p32". The row
  // lands behind the two of the first page, at index 2.
  FirePage(MakePage("chapter_1", 31, {100}, 0, 0));
  const CDBNodePtr board = Node("/game.social.lb.chapter_1");
  ASSERT_EQ(board.GetChildCount(), 3u);
  const auto* last = KindCast<CDBLeaderboardScore>(board.GetChild(2).GetNode());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->m_uRank, 32u);
  EXPECT_EQ(last->m_sPlayerId, StringW(u"p32"));
  FirePage(MakePage("chapter_1", 0, {950}, 0, 0));
  EXPECT_EQ(board.GetChildCount(), 1u);
  // Only a page from rank 0 is a first page: one from rank 1 adds.
  FirePage(MakePage("chapter_1", 1, {970, 960}, 0, 0));
  // The one row left by the replacing page plus these two makes 3; a replacement would have left
  // 2.
  EXPECT_EQ(board.GetChildCount(), 3u);
  // A failed page and an event without a reader change nothing.
  FirePage(MakePage("chapter_1", 0, {}, 0, 0), 2);
  FirePage(TSmartPtr<CLeaderboardReader>());
  EXPECT_EQ(board.GetChildCount(), 3u);
}

// The cases run in order on one board, each starting from what the last one left. The score reads
// 0 at first because the old tree has a local_rank but no local score. In the last case, zeros for
// both must leave 4 and 500 standing.
TEST_F(SocialTest, TheLocalRankChangesOnlyWithARankAndAScore) {
  const CDBNodePtr board = Node("/game.social.lb.chapter_1");
  struct Case {
    u32 rank;
    i64 value;
    u32 rankAfter;
    i64 scoreAfter;
  };
  // The old tree's rank of 9 stands until a page brings both.
  const Case cases[] = {{0, 500, 9, 0}, {4, 0, 9, 0}, {4, 500, 4, 500}, {0, 0, 4, 500}};
  for (const Case& c : cases) {
    FirePage(MakePage("chapter_1", 0, {}, c.rank, c.value));
    EXPECT_EQ(board->GetUI32(kLocalRankParam, 0), c.rankAfter) << c.rank << " " << c.value;
    EXPECT_EQ(board->GetI64(kLocalScoreParam, 0), c.scoreAfter) << c.rank << " " << c.value;
  }
  // The same stored pair is read in two ways, through the manager with an unsigned rank and
  // through GetChapterLocalRank with a signed one, and both must agree.
  u32 rank = 0;
  i64 score = 0;
  EXPECT_TRUE(Social().GetLocalRankAndScore(Chapter("chapter_1"), rank, score));
  EXPECT_EQ(rank, 4u);
  EXPECT_EQ(score, 500);
  i32 chapterRank = 0;
  EXPECT_TRUE(GetChapterLocalRank(&Chapter("chapter_1"), chapterRank, score));
  EXPECT_EQ(chapterRank, 4);
}

TEST_F(SocialTest, AskingForTheRankOfABoardNeverReadMakesItsNode) {
  // Starting from 7 shows that a failed query still writes both outputs, setting them to 0 instead
  // of leaving the caller's values.
  u32 rank = 7;
  i64 score = 7;
  EXPECT_FALSE(Social().GetLocalRankAndScore(String("chapter_9"), rank, score));
  EXPECT_EQ(rank, 0u);
  EXPECT_EQ(score, 0);
  const CDBNodePtr board = Node("/game.social.lb.chapter_9");
  ASSERT_TRUE(board.IsValid());
  EXPECT_EQ(board.GetChildCount(), 0u);
}

// Offline, the request stops before the service is told anything. Online, BeforeScoreRequest comes
// first and the board is looked up after it, which is why the unknown board still leaves a "before
// scores" entry but no "scores" entry.
TEST_F(SocialTest, APageIsRequestedOnlyOnline) {
  Service().m_bOnline = false;
  EXPECT_FALSE(Social().RequestLeaderboard(String("chapter_1"), 1));
  EXPECT_TRUE(Journal().empty());
  Service().m_bOnline = true;
  EXPECT_TRUE(Social().RequestLeaderboard(String("chapter_1"), 1));
  EXPECT_FALSE(Social().RequestLeaderboard(String("no_such_board"), 1));
  EXPECT_EQ(Journal(), (std::vector<std::string>{"before scores", "scores chapter_1 scope 0 filter 1 from 0 count 30",
                                                 "before scores"}));
}

TEST_F(SocialTest, PostingScoresSendsBothBoardsAndABetterScoreReloadsTheFriendsOnce) {
  // This is the known score that a post is measured against: 5000 beats it and prepares a friends
  // reload, while 3000 does not.
  Service().m_iLocalScore = 4000;
  // The chapter's 5000 goes to "chapter_1" and the floor's 120 to "chapter_1_3". Both carry one
  // context: 77 is 4D in the upper half, followed by 03 for the floor and 01 for the chapter.
  EXPECT_TRUE(Social().PostScores(120, 5000, Chapter("chapter_1"), 3, 77));
  // Integer scores (no real flag) with "a score was set".
  EXPECT_EQ(Journal(), (std::vector<std::string>{"report chapter_1 board.one 5000 0000004D03010000 flags 64",
                                                 "report chapter_1_3 null 120 0000004D03010000 flags 64"}));
  Journal().clear();
  // The reload waits for the posted event, and the first event uses it up, so the second loads
  // nothing.
  Service().GetScorePostedEvent().Fire(Event_LeaderboardScorePosted());
  Service().GetScorePostedEvent().Fire(Event_LeaderboardScorePosted());
  EXPECT_EQ(Journal(), std::vector<std::string>{"load friends chapter_123 null"});

  // Not better than the known score: no reload.
  Journal().clear();
  EXPECT_TRUE(Social().PostScores(10, 3000, Chapter("chapter_1"), 4, 77));
  Service().GetScorePostedEvent().Fire(Event_LeaderboardScorePosted());
  // The two entries are the two score reports; a friends reload would have been a third.
  EXPECT_EQ(Journal().size(), 2u);

  Journal().clear();
  Service().m_bOnline = false;
  // 9000 would beat the known 4000, but a post refused offline must not prepare a reload, so the
  // event after it leaves the journal empty.
  EXPECT_FALSE(Social().PostScores(120, 9000, Chapter("chapter_1"), 3, 77));
  Service().GetScorePostedEvent().Fire(Event_LeaderboardScorePosted());
  EXPECT_TRUE(Journal().empty());
}

TEST_F(SocialTest, ChallengesAndInvitationsAreReportedWhenTheServiceTakesThem) {
  const TSmartPtr<CDBFriend> bea = Friend();
  ASSERT_TRUE(bea);
  EXPECT_TRUE(Social().ChallengeFriend(*bea, String("chapter_1")));
  EXPECT_TRUE(Social().ChallengeFriendWithScore(*bea, String("chapter_2"), 1500, 6, 1234));
  EXPECT_TRUE(Social().InviteFriend(*bea));
  // The test service notes a challenge before it answers, so the two refused calls still appear in
  // the journal, but without an analytics entry after them.
  Service().m_bTakesChallenges = false;
  EXPECT_FALSE(Social().InviteFriend(*bea));
  EXPECT_FALSE(Social().ChallengeFriend(*bea, String("chapter_1")));
  // A plain challenge sends the profile's best_score of 4200, and an invitation is a chapter_1
  // challenge with score and context 0. In the context of the challenge with a score, 4D2 is 1234,
  // 06 the floor and 02 the chapter.
  EXPECT_EQ(Journal(), (std::vector<std::string>{
                           "challenge G:2 chapter_1 4200 00000001FF010000",
                           "analytics CHALLENGE_SENT source=friend_list",
                           "challenge G:2 chapter_2 1500 000004D206020000",
                           "analytics CHALLENGE_SENT source=floor_end",
                           "challenge G:2 chapter_1 0 0000000000000000",
                           "analytics INVITE_SENT",
                           "challenge G:2 chapter_1 0 0000000000000000",
                           "challenge G:2 chapter_1 4200 00000001FF010000",
                       }));
}

TEST_F(SocialTest, BusyNamesNoRequestKindWhileLoadingNamesTheLists) {
  EXPECT_FALSE(Social().IsLoading());
  // The service now answers busy just for a mask that holds kBusyListRequests. IsLoading must
  // therefore pass that bit, and IsBusy must pass a mask without it.
  Service().BeginRequest(CLeaderboards::kRequestList);
  EXPECT_TRUE(Social().IsLoading());
  EXPECT_FALSE(Social().IsBusy());
}

TEST_F(SocialTest, TheListsAreAskedForWithTheFriendsBoard) {
  // Neither call waits for an answer: both return 0 with the request merely noted. The friends
  // request names a board, the challenges request none.
  EXPECT_EQ(Social().RefreshFriends(), 0);
  EXPECT_EQ(Social().RefreshChallenges(), 0);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"load friends chapter_123 null", "load challenges"}));
}

}  // namespace
}  // namespace vost::test
