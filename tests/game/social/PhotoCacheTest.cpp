// The photo and best-score cache over a test service: when photos are asked
// for, which request an eviction takes, how best scores (the board's top and
// the player's own) are keyed, dropped and bounded, and that the cache goes
// with its application.

#include "SocialTestSupport.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "render/Image.h"
#include "social/PhotoCache.h"
#include "social/Social.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost::test {
namespace {

constexpr u32 kRGBA = 0x05082001;

StringW Id(int n) {
  const std::string text = "G:" + std::to_string(n);
  return StringW(text.c_str(), -1);
}

u32 Count(const std::string& line) {
  u32 n = 0;
  for (const std::string& noted : Journal()) n += noted == line ? 1 : 0;
  return n;
}

class PhotoCacheTest : public ::testing::Test {
 protected:
  CTestService& Service() { return m_World.testService; }
  CPhotoCache& Cache() { return *CPhotoCache::Get(); }
  void FirePhoto(const StringW& id, bool withImage) {
    Event_LeaderboardUserPhoto event;
    event.m_sPlayerID = id;
    if (withImage) event.m_spImage = new CImage(4, 4, kRGBA, String("photo"));
    Service().RaiseUserPhoto(event);
  }
  /// The board's top score `value` and the local player's own `own`.
  void FireBest(const char* board, i32 scope, i64 value, i32 error, i64 own = -1) {
    Event_BestScoreLoaded event;
    event.m_sLeaderboard = board;
    event.m_iTimeScope = scope;
    event.m_iValue = value;
    event.m_iError = error;
    event.m_iLocalValue = own;
    Service().RaiseBestScoreLoaded(event);
  }

  SSocialWorld m_World;
};

TEST_F(PhotoCacheTest, TheEleventhAskForANewPlayerLoadsItsPhoto) {
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Cache().GetPhoto(Id(1)), nullptr);
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(Cache().GetPhoto(Id(1)), nullptr);
  EXPECT_EQ(Journal(), std::vector<std::string>{"load photo G:1"});
  // Pending: no further load until the event.
  for (int i = 0; i < 30; ++i) Cache().GetPhoto(Id(1));
  EXPECT_EQ(Journal().size(), 1u);

  Cache().GetPhoto(Id(2));
  FirePhoto(Id(1), true);
  CTexture* photo = Cache().GetPhoto(Id(1));
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(Cache().GetMostRecent()->m_sPlayerId, Id(1));
  EXPECT_EQ(PhotoBackEnd().m_aFlags.back(), CPhotoCache::kTextureFlags);
  EXPECT_EQ(Cache().GetPhoto(Id(1)), photo);
}

TEST_F(PhotoCacheTest, AFailedLoadIsRetriedElevenAsksLater) {
  Service().m_bLoadsPhotos = false;
  for (int i = 0; i < 22; ++i) Cache().GetPhoto(Id(1));
  EXPECT_EQ(Count("load photo G:1"), 2u);
  // A photo event without an image leaves the counting going on.
  Service().m_bLoadsPhotos = true;
  for (int i = 0; i < 11; ++i) Cache().GetPhoto(Id(1));
  FirePhoto(Id(1), false);
  EXPECT_EQ(Cache().GetPhoto(Id(1)), nullptr);
  for (int i = 0; i < 10; ++i) Cache().GetPhoto(Id(1));
  EXPECT_EQ(Count("load photo G:1"), 4u);
}

TEST_F(PhotoCacheTest, ANewPlayerPastTheCapacityEvictsTheLeastRecentlyAnswered) {
  for (int i = 0; i < 100; ++i) Cache().GetPhoto(Id(i));
  // Player 0, the oldest, is answered with a photo; player 1 is only asked
  // for, which does not count as use.
  FirePhoto(Id(0), true);
  ASSERT_NE(Cache().GetPhoto(Id(0)), nullptr);
  for (int i = 0; i < 5; ++i) Cache().GetPhoto(Id(1));
  EXPECT_EQ(Cache().GetLeastRecent()->m_sPlayerId, Id(1));
  Cache().GetPhoto(Id(100));
  EXPECT_EQ(Cache().GetPhotoCount(), 100u);
  EXPECT_EQ(Cache().GetLeastRecent()->m_sPlayerId, Id(2));
  EXPECT_NE(Cache().GetPhoto(Id(0)), nullptr);
  // A late event for the evicted player changes nothing.
  FirePhoto(Id(1), true);
  EXPECT_EQ(Cache().GetPhotoCount(), 100u);
  EXPECT_EQ(Cache().GetLeastRecent()->m_sPlayerId, Id(2));
}

TEST_F(PhotoCacheTest, BestScoresAreKeyedByScopeAndRequestedOnce) {
  EXPECT_EQ(CPhotoCache::MakeScoreKey(0, String("chapter_1")), String("Achapter_1"));
  EXPECT_EQ(CPhotoCache::MakeScoreKey(1, String("chapter_1")), String("Wchapter_1"));
  EXPECT_EQ(CPhotoCache::MakeScoreKey(7, String("chapter_1")), String("Dchapter_1"));

  const CDB_chapter_def& chapter = *GetChapterDef(String("chapter_1"));
  i64 score = -5;
  EXPECT_FALSE(m_World.Social().GetWeeklyBestScore(chapter, score));
  EXPECT_FALSE(m_World.Social().GetWeeklyBestScore(chapter, score));
  EXPECT_FALSE(m_World.Social().GetAllTimeBestScore(chapter, score));
  EXPECT_EQ(Journal(), (std::vector<std::string>{"best score chapter_1 board.one scope 1",
                                                 "best score chapter_1 board.one scope 0"}));
  FireBest("chapter_1", 1, 300, 0, 120);
  EXPECT_TRUE(m_World.Social().GetWeeklyBestScore(chapter, score));
  EXPECT_EQ(score, 120) << "the player's own, not the board's top";
  EXPECT_TRUE(Cache().GetBestScore(String("chapter_1"), String(), 1, score));
  EXPECT_EQ(score, 300);

  // No score: the key goes and the next ask requests again.
  FireBest("chapter_1", 0, -1, 0);
  Journal().clear();
  EXPECT_FALSE(m_World.Social().GetAllTimeBestScore(chapter, score));
  EXPECT_EQ(Journal(), std::vector<std::string>{"best score chapter_1 board.one scope 0"});
  // An event for a key never asked for is ignored.
  FireBest("chapter_2", 0, 10, 0);
  EXPECT_EQ(Cache().GetScoreCount(), 2u);
}

TEST_F(PhotoCacheTest, APlayerWithoutAScoreHasNoBestAndAPostAsksForNothingAgain) {
  const CDB_chapter_def& chapter = *GetChapterDef(String("chapter_1"));
  i64 score = -5;
  EXPECT_FALSE(m_World.Social().GetAllTimeBestScore(chapter, score));
  FireBest("chapter_1", 0, 15200, 0);
  Journal().clear();
  EXPECT_FALSE(m_World.Social().GetAllTimeBestScore(chapter, score));
  EXPECT_EQ(score, -5);
  EXPECT_TRUE(Journal().empty()) << "known: the board's top is there, the player has none";

  // Nothing clears the cached bests: after a posted score they stand.
  Service().GetScorePostedEvent().Fire(Event_LeaderboardScorePosted());
  EXPECT_EQ(Cache().GetScoreCount(), 1u);
  EXPECT_FALSE(m_World.Social().GetAllTimeBestScore(chapter, score));
  EXPECT_TRUE(Cache().GetBestScore(String("chapter_1"), String(), 0, score));
  EXPECT_EQ(score, 15200);
  EXPECT_TRUE(Journal().empty());
}

TEST_F(PhotoCacheTest, The31stScoreKeyIsRefusedWithoutARequest) {
  i64 score = 0;
  for (int i = 0; i < 30; ++i)
    EXPECT_FALSE(Cache().GetBestScore(String(std::to_string(i).c_str()), String(), 0, score));
  EXPECT_EQ(Journal().size(), 30u);
  EXPECT_FALSE(Cache().GetBestScore(String("one_more"), String(), 0, score));
  EXPECT_EQ(Journal().size(), 30u);
  // Cleared, the keys are free again.
  Cache().ClearBestScores();
  EXPECT_EQ(Cache().GetScoreCount(), 0u);
  EXPECT_FALSE(Cache().GetBestScore(String("one_more"), String(), 0, score));
  EXPECT_EQ(Journal().size(), 31u);
}

TEST(PhotoCacheLifeTest, TheCacheGoesWithItsApplication) {
  {
    SSocialWorld world;
    CPhotoCache* cache = CPhotoCache::Get();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(CPhotoCache::Get(), cache);
    for (int i = 0; i < 3; ++i) cache->GetPhoto(Id(i));
    for (int i = 0; i < 3; ++i) {
      Event_LeaderboardUserPhoto event;
      event.m_sPlayerID = Id(i);
      event.m_spImage = new CImage(4, 4, kRGBA, String("photo"));
      world.testService.RaiseUserPhoto(event);
      EXPECT_NE(cache->GetPhoto(Id(i)), nullptr);
    }
    // The application goes with its textures: the photos give their data back
    // to the texture manager before it goes.
  }
  SSocialWorld second;
  EXPECT_EQ(CPhotoCache::Get()->GetPhotoCount(), 0u);
  EXPECT_EQ(second.testService.GetUserPhotoEvent().GetListenerCount(), 1u);
}

}  // namespace
}  // namespace vost::test
