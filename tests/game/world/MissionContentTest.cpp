// The shipped missions of the generated floors, compiled with dbtool and
// loaded by stage name as the loading state does: the world loads over
// sgbuild's environment scene, takes the lighting and the relations, shows
// the way out at once on a floor without objectives, and the exit trigger
// completes "reach_exit" only once every objective is done.

#include "../characters/CharacterFixtures.h"
#include "GeneratorTestSupport.h"
#include "gameapp/App.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "world/CollisionWorld.h"

#include <filesystem>
#include <string>

namespace vost::test {
namespace {

class MissionContentTest : public ::testing::TestWithParam<const char*> {
 protected:
  MissionContentTest() {
    CRenderDevice::Set(&m_Device);
    const std::filesystem::path folder = m_Scratch.GetPath();
    std::filesystem::create_directories(folder / "data/missions");
    std::filesystem::copy_file(std::filesystem::path(SgbuildFolder()) / "slabs_environment.sg",
                               folder / "slabs_environment.sg");
    // Both stage names ship from the one source, as gamedata.sh builds them.
    const std::string name = GetParam();
    RunTool("'" VOST_DBTOOL "' compile '" VOST_SOURCE_DIR "/data/missions/slabs_empty.hxx' -o '" +
            (folder / "data/missions" / (name + ".qvc")).string() + "'");
  }
  ~MissionContentTest() override { CRenderDevice::Set(nullptr); }

  CRenderDevice m_Device;
  ScratchDir m_Scratch;
};

/// The game's application over the scratch folder, with a generator
/// without a layout, the lighting of data/db and the mission loaded.
class CMissionApp : public CApp {
 public:
  explicit CMissionApp(CPlatform* platform) : CApp(platform) {
    RegisterEngineFactoryHolders();
    SetFactoryContext(new CFactoryContext());
    GetContext().m_spLevelGenerator = TestGenerator::Make().Get();
    CDBManager& database = *GetDBManager();
    IFileSystem* files = database.GetFileSystem();
    CFileDevice device(VOST_SOURCE_DIR "/data/db", nullptr);
    database.SetFileSystem(&device);
    EXPECT_TRUE(database.LoadFile("timeofday.hxx", database.GetRoot()));
    database.SetFileSystem(files);
  }
};

TEST_P(MissionContentTest, TheFloorLoadsAndEndsThroughTheExitTrigger) {
  const std::string stage = std::string("data/missions/") + GetParam();
  CCharacterPlatform platform(m_Scratch.GetPath().string());
  CMissionApp app(&platform);
  ASSERT_TRUE(app.GetDBManager()->LoadDatabase(stage.c_str())) << stage;
  const CDBNodePtr mission = app.GetDBManager()->GetRoot().ResolveString(String("/game.mission"));
  ASSERT_TRUE(mission.IsValid());

  TSmartPtr<CGameWorld> world(new CGameWorld());
  ASSERT_TRUE(world->Load(mission));
  EXPECT_NE(world->GetCollisionWorld(), nullptr);
  EXPECT_EQ(world->m_aKeyframes.GetCount(), 2u);
  EXPECT_EQ(world->m_aLightning.GetCount(), 3u);
  EXPECT_GT(world->m_fBaseAmbientNoise, 0.0f);
  EXPECT_EQ(world->GetFactionRelation(kFactionAlien, kFactionArtemis), kRelationHostile);
  EXPECT_EQ(world->GetFactionRelation(kFactionArtemis, kFactionRanger), kRelationNotHostile);

  // No objectives on this floor: the way out shows with the first update.
  CObjective* exit = world->m_ObjectiveList.Find(CObjective::kReachExit);
  ASSERT_EQ(exit->GetName(), CObjective::kReachExit);
  EXPECT_TRUE(exit->m_bHidden);
  world->m_ScriptManager.Update(0.0f);
  EXPECT_FALSE(exit->m_bHidden);

  // The player's trigger script, as his own script set runs it.
  CScriptManager player;
  player.Start(world.Get(), mission.ResolveString(String("script.local_actor")), nullptr);
  CDBNode* variables = world->m_ScriptManager.GetVariables().Get();
  variables->SetI32("all_objective", 1);
  EXPECT_EQ(player.RunByName("OnEnter_trigger_exit"), kScriptStarted);
  player.Update(0.0f);
  EXPECT_FALSE(exit->m_bCompleted);
  variables->SetI32("all_objective", 0);
  EXPECT_EQ(player.RunByName("OnEnter_trigger_exit"), kScriptStarted);
  player.Update(0.0f);
  EXPECT_TRUE(exit->m_bCompleted);
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionContentTest, ::testing::Values("slabs_empty", "slabs_random"));

}  // namespace
}  // namespace vost::test
