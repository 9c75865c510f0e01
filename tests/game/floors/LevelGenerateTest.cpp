// A whole generation inside the application: the seed from the floor
// request, the catalogue from slab definitions added to its database, the
// assignment, and the failure without objective slabs.

#include "../gameapp/AppTestSupport.h"
#include "app/DBLookup.h"
#include "floors/DBGameSlabDef.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "floors/StageStats.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameWorld.h"
#include "progress/CurrentGame.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

class LevelGenerateTest : public ::testing::Test {
 protected:
  LevelGenerateTest() : m_World("x86_64", VOST_SOURCE_DIR "/tests/game/gameworld/data/app") {}
  void SetUp() override {
    SAppWorld::UseServices();
    UseRecordingStates();
    m_World.Start();
    Difficulty().Recompute(Request(0));
  }
  CFloorDifficulty& Difficulty() { return *m_World.app->GetFloorDifficulty(); }
  /// Floor 3 of "chapter_1" from `seed`.
  static SFloorRequest Request(u32 seed) { return SFloorRequest{String("chapter_1"), 3, seed}; }
  CLevelGenerator& Generator() { return *m_World.app->GetLevelGenerator(); }
  void AddSlab(const char* name, const char* type, const char* special) {
    CDBNodePtr slabs = GetDBNode(m_World.app, "/game").FindOrCreateChild("node", "slabs");
    CDBGameSlabDef* def = KindCast<CDBGameSlabDef>(slabs.FindOrCreateChild("game_slab_def", name).GetNode());
    ASSERT_NE(def, nullptr);
    def->SetString("slab_type", type);
    def->SetString("slab_special", special);
  }

  SAppWorld m_World;
};

TEST_F(LevelGenerateTest, WithoutObjectiveSlabsItFailsAndLeavesNoLayout) {
  m_World.platform->m_Log.clear();
  EXPECT_FALSE(Generator().Generate(Difficulty(), Request(0)));
  EXPECT_FALSE(Generator().HasLayout());
  EXPECT_EQ(Generator().GetAttemptCount(), 0);
  // One line, which the log ends: no carriage return, no empty line after.
  EXPECT_EQ(m_World.platform->m_Log,
            std::vector<std::string>{"Level generation failed (no objective slab): seed 0, 1 objectives needed."});
}

TEST_F(LevelGenerateTest, TheSeedAndCatalogueMakeARepeatableFloor) {
  const char* const types[] = {"dead_end", "turn", "straight", "split", "cross"};
  for (const char* type : types) {
    AddSlab((std::string("plain_") + type).c_str(), type, "");
    AddSlab((std::string("goal_") + type).c_str(), type, "objective");
  }
  AddSlab("entry", "dead_end", "entry");
  AddSlab("exit", "dead_end", "exit");
  const SFloorRequest request = Request(1234);

  ASSERT_TRUE(Generator().Generate(Difficulty(), request));
  ASSERT_TRUE(Generator().HasLayout());
  std::string first;
  for (i32 x = 0; x < Generator().GetWidth(); ++x) {
    for (i32 y = 0; y < Generator().GetHeight(); ++y) {
      const u32 cell = Generator().GetSlabCell(x, y);
      const std::string path = Generator().GetPlacement(x, y).m_sPath.GetCStr();
      EXPECT_EQ(path.empty(), (cell & 0xF) == 0);
      if ((cell & 0xF00) == CLevelGenerator::SpecialEntry) {
        EXPECT_EQ(path, "/game.slabs.entry");
      }
      first += path + ";";
    }
  }
  ASSERT_TRUE(Generator().Generate(Difficulty(), request));
  std::string again;
  for (i32 x = 0; x < Generator().GetWidth(); ++x) {
    for (i32 y = 0; y < Generator().GetHeight(); ++y)
      again += std::string(Generator().GetPlacement(x, y).m_sPath.GetCStr()) + ";";
  }
  EXPECT_EQ(again, first);
}

TEST_F(LevelGenerateTest, TheFloorAndItsRewardAreTheRequestsWhateverTheCurrentGameSays) {
  // The layout's size, the difficulty and the final-floor slabs came from
  // the current game and only the seed from the request.
  const char* const types[] = {"dead_end", "turn", "straight", "split", "cross"};
  for (const char* type : types) {
    AddSlab((std::string("plain_") + type).c_str(), type, "");
    AddSlab((std::string("goal_") + type).c_str(), type, "objective");
    AddSlab((std::string("final_") + type).c_str(), type, "objective");
    GetDBNode(m_World.app, (std::string("/game.slabs.final_") + type).c_str())->SetBool("final_floor_only", true);
  }
  AddSlab("entry", "dead_end", "entry");
  AddSlab("exit", "dead_end", "exit");
  // The current game, whenever it is read: d = 0, a 3 x 3 floor with one
  // objective, no bonus.
  const auto otherwise = [] {
    ASSERT_TRUE(SetCurrentChapter(String("chapter_1")));
    SetCurrentFloor(0);
  };
  // The request: the last of chapter_2's five floors at difficulty 4.
  const SFloorRequest request{String("chapter_2"), 4, 77};
  otherwise();
  Difficulty().Recompute(request);
  EXPECT_EQ(Difficulty().GetDifficultyIndex(), 8);
  otherwise();
  ASSERT_TRUE(Generator().Generate(Difficulty(), request));
  EXPECT_EQ(Generator().GetWidth() * Generator().GetHeight(), 12) << "3 x 4 at d = 8";
  i32 objectives = 0;
  for (i32 x = 0; x < Generator().GetWidth(); ++x) {
    for (i32 y = 0; y < Generator().GetHeight(); ++y) {
      if ((Generator().GetSlabCell(x, y) & 0xF00) != CLevelGenerator::SpecialObjective) continue;
      ++objectives;
      const std::string path = Generator().GetPlacement(x, y).m_sPath.GetCStr();
      EXPECT_EQ(path.rfind("/game.slabs.final_", 0), 0u) << path << ": the chapter's last floor";
    }
  }
  EXPECT_EQ(objectives, 3) << "one, one for the second shaft, one for the last floor";
  // The pay, whatever the current game says by the floor's end.
  otherwise();
  const float rating = CStageStats::ms_fRating;
  CStageStats::ms_fRating = 1.0f;
  EXPECT_EQ(Difficulty().GetFloorReward(), 470) << "150 + 40 x 8";
  // The shaft bonus is the current chapter's, asked anew.
  EXPECT_EQ(Difficulty().GetShaftBonus(), 0);
  ASSERT_TRUE(SetCurrentChapter(String("chapter_2")));
  EXPECT_EQ(Difficulty().GetShaftBonus(), 1000);
  CStageStats::ms_fRating = rating;
}

TEST_F(LevelGenerateTest, OnAGeneratedFloorChannelsAreTheSlabsUnderThePosition) {
  TSmartPtr<CGameWorld> world(new CGameWorld(*m_World.app));
  world->SetChannelValue(3, 0.25f);
  EXPECT_EQ(world->GetChannelValueAt(3, Vec3{35, 0, 35}), 0.25f);  // no layout: the world's

  Generator().SetSeed(9);
  ASSERT_TRUE(Generator().BuildLayout(3, 3, 0));
  TSmartPtr<CGameSlab> slab(new CGameSlab());
  slab->SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
  Matrix43 at = kMatrix43Identity;
  at[3] = Vec3{30.5f, 0, 30.5f};
  slab->GetSpatial()->SetLocalTransform(at);
  slab->SetChannel(3, 0.75f);
  Generator().RegisterSlab(slab.Get());
  EXPECT_EQ(world->GetChannelValueAt(3, Vec3{35, 0, 35}), 0.75f);
  EXPECT_EQ(world->GetChannelValueAt(4, Vec3{35, 0, 35}), 0.0f);
  EXPECT_EQ(world->GetChannelValueAt(300, Vec3{35, 0, 35}), 0.0f);
  EXPECT_EQ(world->GetChannelValueAt(3, Vec3{5, 0, 5}), 0.0f);  // no slab there

  Generator().Reset();
  EXPECT_EQ(world->GetChannelValueAt(3, Vec3{35, 0, 35}), 0.25f);
}

}  // namespace
}  // namespace vost::test
