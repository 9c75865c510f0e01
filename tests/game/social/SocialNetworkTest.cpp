// The social manager end to end over the desktop's local game network and
// its sample fixture (data/linux/network_sample.txt): the friends, a page of
// the first chapter's board with the signed-in player's rank, and a posted
// best that the next page shows.

#include "SocialTestSupport.h"
#include "analytics/SocialNodes.h"
#include "platform/linux/GameNetworkFixture.h"
#include "platform/linux/LeaderboardsLocal.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "social/Social.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost::test {
namespace {

CGameNetworkFixture SampleFixture() {
  CGameNetworkFixture fixture;
  String error;
  EXPECT_TRUE(fixture.Load(VOST_SOURCE_DIR "/data/linux/network_sample.txt", error)) << error.GetCStr();
  return fixture;
}

struct SNetworkWorld {
  SNetworkWorld() {
    network.Init(SLeaderboardsInit());
    Update();
  }
  /// Enough steps for a request's completion to be delivered.
  void Update() {
    for (int i = 0; i < 4; ++i) network.Update(1.0f / 60.0f);
  }
  CSocial& Social() { return world.Social(); }

  CLeaderboardsLocal network{SampleFixture()};
  SSocialWorld world{&network};
};

TEST(SocialNetworkTest, FriendsPagesAndPostedScoresComeThroughTheLocalNetwork) {
  SNetworkWorld net;
  ASSERT_TRUE(net.network.IsOnline());

  net.Social().RefreshFriends();
  net.Update();
  std::vector<i64> best;
  const CDBNodePtr friends = net.Social().GetFriendsNode();
  for (u32 i = 0; i < friends.GetChildCount(); ++i) best.push_back(friends.GetChild(i)->GetI64("bestScore", 0));
  EXPECT_EQ(best, (std::vector<i64>{900, 500, -1, -1}));

  ASSERT_TRUE(net.Social().RequestLeaderboard(String("chapter_1"), 1));
  net.Update();
  const CDBNodePtr board = net.world.Node("/game.social.lb.chapter_1");
  std::vector<std::string> rows;
  for (u32 i = 0; i < board.GetChildCount(); ++i) {
    const auto* row = KindCast<CDBLeaderboardScore>(board.GetChild(i).GetNode());
    ASSERT_NE(row, nullptr);
    rows.push_back(Narrow(row->m_sPlayerId) + " " + std::to_string(row->m_uRank) + " " + std::to_string(row->m_iScore) +
                   (row->m_bLocalPlayer ? " local" : ""));
  }
  // Every score of the board, the player's older one too.
  EXPECT_EQ(rows, (std::vector<std::string>{"friend_ada 1 15200", "local_1 2 12400 local", "local_1 3 9800",
                                            "friend_bram 4 7100"}));
  const TSmartPtr<CDB_chapter_def> chapter = GetChapterDef(String("chapter_1"));
  i32 rank = 0;
  i64 score = 0;
  EXPECT_TRUE(GetChapterLocalRank(chapter.Get(), rank, score));
  EXPECT_EQ(rank, 2);
  EXPECT_EQ(score, 12400);

  EXPECT_TRUE(net.Social().PostScores(300, 20000, *chapter, 2, 99));
  net.Update();
  ASSERT_TRUE(net.Social().RequestLeaderboard(String("chapter_1"), 1));
  net.Update();
  EXPECT_TRUE(GetChapterLocalRank(chapter.Get(), rank, score));
  EXPECT_EQ(rank, 1);
  EXPECT_EQ(score, 20000);
  // The new best leads the page, with the context it was posted with.
  const auto* first = KindCast<CDBLeaderboardScore>(board.GetChild(0).GetNode());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(board.GetChildCount(), 4u);
  EXPECT_EQ(Narrow(first->m_sPlayerId), "local_1");
  EXPECT_EQ(first->m_iScore, 20000);
  EXPECT_EQ(first->m_uUserData, MakeScoreContext(99, 2, String("chapter_1")));
}

}  // namespace
}  // namespace vost::test
