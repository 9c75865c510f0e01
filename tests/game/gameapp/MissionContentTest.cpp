// The shipped missions of the generated floors, compiled with dbtool and
// loaded by stage name as the loading state does: the world loads over
// sgbuild's environment scene with its sky dome as the backdrop, takes the
// lighting and the relations, shows the way out at once on a floor without
// objectives, and the exit trigger completes "reach_exit" only once every
// objective is done.
//
// The whole application loads it, since the shipped content needs its
// resource kinds and factory holders.

#include "../characters/CharacterFixtures.h"
#include "../floors/GeneratorTestSupport.h"
#include "gameapp/App.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "render/IndexStream.h"
#include "render/VertexStream.h"
#include "scenegraph/SGPolyShape.h"
#include "world/CollisionWorld.h"

#include <algorithm>
#include <cstring>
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
    for (const char* scene : {"slabs_environment.sg", "sky_dome.sg"}) {
      std::filesystem::copy_file(std::filesystem::path(SgbuildFolder()) / scene, folder / scene);
    }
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
    GetContext().m_spLevelGenerator = TestGenerator::Make(GetDBManager()).Get();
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

  TSmartPtr<CGameWorld> world(new CGameWorld(app));
  ASSERT_TRUE(world->Load(mission));
  EXPECT_NE(world->GetCollisionWorld(), nullptr);
  EXPECT_EQ(world->m_WorldLighting.m_aKeyframes.GetCount(), 2u);
  EXPECT_EQ(world->m_WorldLighting.m_aLightning.GetCount(), 3u);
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

TEST_P(MissionContentTest, TheBackdropIsASkyAroundTheEye) {
  const std::string stage = std::string("data/missions/") + GetParam();
  CCharacterPlatform platform(m_Scratch.GetPath().string());
  CMissionApp app(&platform);
  ASSERT_TRUE(app.GetDBManager()->LoadDatabase(stage.c_str())) << stage;
  TSmartPtr<CGameWorld> world(new CGameWorld(app));
  ASSERT_TRUE(world->Load(app.GetDBManager()->GetRoot().ResolveString(String("/game.mission"))));

  // Drawn in the main pass's colour layer, inside the chase camera's far
  // plane of 100.
  auto* sky = KindCast<CSGPolyShape>(world->m_spBackdrop.Get());
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->m_strName, String("sky_dome"));
  EXPECT_NE(sky->m_uiLayerMask & 0x7cfffff9u, 0u);
  ASSERT_TRUE(sky->m_spMesh);
  CVertexStream& corners = *sky->m_spMesh->GetVertexStream(0);
  CIndexStream& indices = *sky->m_spMesh->GetIndexStream(0);
  ASSERT_NE(corners.GetAttributeType(2), 0u) << "vertex colours";
  const u8* v = static_cast<const u8*>(corners.Lock(0, corners.m_uCount));
  const u16* i = static_cast<const u16*>(indices.Lock(0, indices.m_uCount));
  ASSERT_TRUE(v && i);
  const auto position = [&](u16 index) {
    Vec3 p;
    std::memcpy(&p, v + size_t(index) * corners.m_uStride, sizeof p);
    return p;
  };
  const u32 colour = corners.GetAttributeOffset(2);
  float highest = -1;
  for (u32 corner = 0; corner < corners.m_uCount; ++corner) {
    const Vec3 p = position(u16(corner));
    EXPECT_LT(p.Length(), 100.0f);
    EXPECT_GT(p.Length(), 50.0f) << "beyond the floor the camera sees";
    highest = std::max(highest, p.y / p.Length());
    // Readable without light: no channel near black, opaque.
    const u8* c = v + size_t(corner) * corners.m_uStride + colour;
    EXPECT_GE(std::min({c[0], c[1], c[2]}), 40) << corner;
    EXPECT_EQ(c[3], 255) << corner;
  }
  EXPECT_FLOAT_EQ(highest, 1.0f) << "closed at the zenith";
  // Every triangle faces the eye at the centre (counter-clockwise from it).
  ASSERT_EQ(indices.m_uCount % 3, 0u);
  for (u32 t = 0; t < indices.m_uCount; t += 3) {
    const Vec3 a = position(i[t]);
    EXPECT_LT(Dot(Cross(position(i[t + 1]) - a, position(i[t + 2]) - a), a), 0.0f) << t / 3;
  }
  indices.Unlock();
  corners.Unlock();
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionContentTest, ::testing::Values("slabs_empty", "slabs_random"));

}  // namespace
}  // namespace vost::test
