// The floor difficulty over the chapters of data/app (difficulty 0 with 20
// floors, difficulty 4 with 5 floors): made by the application's start-up,
// its values at the difficulty indices where they change, the objectives of
// a shaft's last floor, the reward and the shaft bonus, and every value
// from d = 0 to 200 against an independent single-precision evaluation
// (data/floor_difficulty.py).

#include "../../foundation/ExternalTool.h"
#include "../gameapp/AppTestSupport.h"
#include "files/FactoryContext.h"
#include "floors/FloorDifficulty.h"
#include "floors/StageStats.h"
#include "foundation/FourCC.h"
#include "gameworld/AppTriangleArray.h"
#include "progress/CurrentGame.h"

#include <bit>
#include <sstream>

namespace vost::test {
namespace {

class FloorDifficultyTest : public ::testing::Test {
 protected:
  FloorDifficultyTest() : m_World("x86_64", VOST_SOURCE_DIR "/tests/game/gameworld/data/app") {}
  void SetUp() override {
    SAppWorld::UseServices();
    UseRecordingStates();
    m_World.Start();
    m_fRating = CStageStats::ms_fRating;
  }
  void TearDown() override { CStageStats::ms_fRating = m_fRating; }

  CFloorDifficulty& Difficulty() { return *m_World.app->GetFloorDifficulty(); }
  /// Recomputes for `floor` of the chapter.
  CFloorDifficulty& At(const char* chapter, i32 floor) {
    Difficulty().Recompute(SFloorRequest{String(chapter), floor, 0});
    return Difficulty();
  }

  SAppWorld m_World;
  float m_fRating = 0;
};

TEST_F(FloorDifficultyTest, TheApplicationMakesItWithTheGamesResourceClasses) {
  ASSERT_NE(m_World.app->GetFloorDifficulty(), nullptr);
  // The level generator is made alongside it, without a layout.
  ASSERT_NE(m_World.app->GetLevelGenerator(), nullptr);
  EXPECT_FALSE(m_World.app->GetLevelGenerator()->HasLayout());
  EXPECT_EQ(Difficulty().GetDifficultyIndex(), 0);
  EXPECT_EQ(Difficulty().GetLayoutWidth(), 0);
  EXPECT_EQ(Difficulty().GetHealthScale(), 0);
  EXPECT_EQ(Difficulty().GetObjectScale(), 1.0f);
  EXPECT_EQ(Difficulty().GetCreditUnit(), 20);
  const CObjectRegistry& registry = m_World.app->GetFactoryContext()->m_Registry;
  EXPECT_EQ(registry.FindByTag(FourCC("_sta")), &CAppTriangleArray::ms_ClassRecord);
  EXPECT_NE(registry.FindByTag(FourCC("GaRM")), nullptr);
}

TEST_F(FloorDifficultyTest, TheLayoutAndObjectivesGrowWithTheIndex) {
  struct SCase {
    i32 d, width, height, objectives;
  };
  const SCase cases[] = {{0, 3, 3, 1},  {6, 3, 3, 1},  {7, 3, 4, 1},   {13, 3, 4, 1},  {14, 4, 4, 1},
                         {18, 4, 4, 1}, {19, 4, 5, 1}, {33, 4, 5, 1},  {34, 4, 5, 2},  {41, 4, 5, 2},
                         {42, 5, 5, 2}, {99, 5, 5, 2}, {100, 5, 5, 3}, {166, 5, 5, 3}, {167, 5, 5, 4}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.d);
    const CFloorDifficulty& values = At("chapter_1", c.d);
    EXPECT_EQ(values.GetDifficultyIndex(), c.d);
    EXPECT_EQ(values.GetLayoutWidth(), c.width);
    EXPECT_EQ(values.GetLayoutHeight(), c.height);
    // The first chapter's floor 19 is its last: one objective more.
    EXPECT_EQ(values.GetObjectiveCount(), c.objectives + (c.d == 19 ? 1 : 0));
  }
}

TEST_F(FloorDifficultyTest, ScalesAndNestsOfAFloor) {
  const CFloorDifficulty& first = At("chapter_1", 0);
  EXPECT_EQ(first.GetHealthScale(), 100);
  EXPECT_EQ(first.GetDamageScale(), 100);
  EXPECT_FLOAT_EQ(first.GetSpeedScale(), 0.9f);
  EXPECT_FLOAT_EQ(first.GetSpawnFraction(), 0.2f);
  EXPECT_EQ(first.GetObjectScale(), 1.0f);
  EXPECT_EQ(first.GetNestMaxAlive(), 1);
  EXPECT_EQ(first.GetNestSpawnTotal(), 5);
  EXPECT_EQ(first.GetNestSpawnInterval(), 6.0f);

  const CFloorDifficulty& tenth = At("chapter_1", 10);
  EXPECT_EQ(tenth.GetHealthScale(), 250);
  EXPECT_EQ(tenth.GetDamageScale(), 300);
  EXPECT_FLOAT_EQ(tenth.GetSpeedScale(), 0.97f);
  EXPECT_EQ(At("chapter_1", 30).GetSpawnFraction(), 1.0f);
  const CFloorDifficulty& deep = At("chapter_1", 90);
  EXPECT_EQ(deep.GetNestMaxAlive(), 9);
  EXPECT_EQ(deep.GetNestSpawnTotal(), 23);
  EXPECT_EQ(deep.GetNestSpawnInterval(), 0.0f);
  const CFloorDifficulty& deeper = At("chapter_1", 105);
  EXPECT_EQ(deeper.GetNestMaxAlive(), 10);
  EXPECT_EQ(deeper.GetNestSpawnTotal(), 26);
  EXPECT_EQ(deeper.GetNestSpawnInterval(), -1.0f);
}

TEST_F(FloorDifficultyTest, TheSecondShaftNeedsMoreObjectivesAndPaysABonus) {
  // Difficulty 4: d = 7 on floor 3, 8 on the last floor, 4.
  EXPECT_EQ(At("chapter_2", 3).GetObjectiveCount(), 2);
  EXPECT_EQ(Difficulty().GetDifficultyIndex(), 7);
  EXPECT_EQ(At("chapter_2", 4).GetObjectiveCount(), 3);
  EXPECT_FLOAT_EQ(Difficulty().GetObjectScale(), 1.6f);
  EXPECT_EQ(Difficulty().GetShaftBonus(), 1000);
  EXPECT_EQ(At("chapter_1", 4).GetShaftBonus(), 0);
  EXPECT_EQ(Difficulty().GetObjectScale(), 1.0f);
  // The bonus follows the current chapter without a recompute, as a
  // mission's stage plays.
  ASSERT_TRUE(SetCurrentChapter(String("chapter_2")));
  EXPECT_EQ(Difficulty().GetShaftBonus(), 1000);
  EXPECT_EQ(Difficulty().GetObjectScale(), 1.0f) << "the rest is the last recompute's";
  ASSERT_TRUE(SetCurrentChapter(String("chapter_1")));
  EXPECT_EQ(Difficulty().GetShaftBonus(), 0);
  // The floor and chapter are written back: a current game without them
  // gets them.
  GetCurrentGameNode()->Remove("floor");
  GetCurrentGameNode()->Remove("chapter");
  At("chapter_2", 2);
  EXPECT_EQ(GetCurrentGameNode()->GetInt("floor", -1), 2);
  EXPECT_EQ(GetCurrentGameNode()->GetString("chapter", String()), String("chapter_2"));
}

TEST_F(FloorDifficultyTest, AChapterOutsideTheListIsShaftMinusOne) {
  // The default chapter stands in for a name that is none: no place in
  // "/game.chapters", so one objective and a thousand credits fewer than
  // the first shaft.
  EXPECT_EQ(At("nowhere", 0).GetObjectiveCount(), 0);
  EXPECT_EQ(At("chapter_1", 0).GetObjectiveCount(), 1);
  GetCurrentGameNode()->SetString("chapter", "nowhere");
  EXPECT_EQ(Difficulty().GetShaftBonus(), -1000);
}

TEST_F(FloorDifficultyTest, TheRewardFollowsTheRatingsWholeStars) {
  At("chapter_1", 0);
  const std::pair<float, i32> cases[] = {{1.2f, 150}, {3.7f, 225}, {-1.0f, 75}, {0.99f, 75}, {2.0f, 225}};
  for (const auto& [rating, reward] : cases) {
    CStageStats::ms_fRating = rating;
    EXPECT_EQ(Difficulty().GetFloorReward(), reward) << rating;
  }
  At("chapter_1", 10);
  CStageStats::ms_fRating = 2.0f;
  EXPECT_EQ(Difficulty().GetFloorReward(), 825);
}

std::string Bits(float value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08x", std::bit_cast<u32>(value));
  return text;
}

TEST_F(FloorDifficultyTest, EveryValueIsTheIndependentSinglePrecisionOne) {
  struct SChapter {
    const char* name;
    const char* arguments;
    i32 floors;
  };
  const SChapter chapters[] = {{"chapter_1", "0 0 20 0 200", 201}, {"chapter_2", "4 1 5 0 196", 197}};
  for (const SChapter& chapter : chapters) {
    SCOPED_TRACE(chapter.name);
    std::istringstream expected(RunTool(std::string("'") + VOST_REFERENCE_PYTHON + "' '" + VOST_SOURCE_DIR +
                                        "/tests/game/floors/data/floor_difficulty.py' " + chapter.arguments));
    for (i32 floor = 0; floor < chapter.floors; ++floor) {
      CFloorDifficulty& v = At(chapter.name, floor);
      std::ostringstream line;
      line << floor << ' ' << v.GetDifficultyIndex() << ' ' << v.GetLayoutWidth() << ' ' << v.GetLayoutHeight() << ' '
           << v.GetObjectiveCount() << ' ' << v.GetHealthScale() << ' ' << v.GetDamageScale() << ' '
           << Bits(v.GetSpeedScale()) << ' ' << Bits(v.GetSpawnFraction()) << ' ' << Bits(v.GetObjectScale()) << ' '
           << v.GetNestMaxAlive() << ' ' << v.GetNestSpawnTotal() << ' ' << Bits(v.GetNestSpawnInterval());
      for (float rating : {0.5f, 1.5f, 2.5f}) {
        CStageStats::ms_fRating = rating;
        line << ' ' << v.GetFloorReward();
      }
      std::string want;
      ASSERT_TRUE(std::getline(expected, want));
      ASSERT_EQ(line.str(), want);
    }
  }
}

}  // namespace
}  // namespace vost::test
