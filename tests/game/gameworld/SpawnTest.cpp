// A floor populated from its locators: the spawn transform, what each
// locator type spawns, the local player's definition and start, and its
// wiring to the chase camera, the light object and the shadow pass.

#include "LevelTestSupport.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "effects/LaserSightRenderer.h"
#include "foundation/Random.h"
#include "gameworld/GameLocator.h"
#include "gameworld/LocatorContainer.h"
#include "items/DBGameLoadout.h"
#include "progress/Profile.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGNode.h"

namespace vost::test {
namespace {

/// A character that skips its own set-up: these tests are about what the
/// locators spawn, and their definitions carry no puppet.
class CSpawnTestCharacter : public CGameCharacter {
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool InitFromDef() override { return CWorldObject::InitFromDef(); }
};
VOST_DEFINE_CLASS_RECORD(CSpawnTestCharacter, "tsCH", "spawn_test_char");

constexpr u32 kNoCell = 0xFFFFFFFFu;

/// The key of the cell (x, z).
u32 Cell(i32 x, i32 z) { return u32(x + 32767) | (u32(z + 32767) << 16); }

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class SpawnTest : public ::testing::Test {
 protected:
  SpawnTest() {
    CDBFactory::GetRegistry(*app.GetDBManager(), "worldobject")->Insert(&CSpawnTestCharacter::ms_ClassRecord);
    app.Def("game.player.no_armor", "spawn_test_char");
    app.Def("game.spawns.start", "startpoint");
    app.Def("game.spawns.crate", "spawn_test_char");
    world->m_spLocators->SetSourceNode(app.Path("world.locators"));
  }

  /// A locator at cell (x, z) whose definition is at `def`.
  TSmartPtr<CDBGameLocator> Locator(const char* name, const char* def, i32 x = 2, i32 z = 3) {
    TSmartPtr<CDBGameLocator> locator(new CDBGameLocator());
    locator->SetName(name);
    locator->SetString("d", def);
    locator->m_uPositionKey = Cell(x, z);
    return locator;
  }
  bool Add(CDBGameLocator* locator) { return world->m_spLocators->AddInstance(CDBNodePtr(locator)); }
  CGameCharacter* Player() { return world->m_LocalPlayer.Get(); }

  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
  TSmartPtr<CLevelTestWorld> world{new CLevelTestWorld(app.Services())};
};

TEST(SpawnTransformTest, LocatorsFaceTheirLookAtCellFromTheCentreOfTheirCell) {
  struct SCase {
    u32 lookAt;
    Vec3 forward, right;
  } const cases[] = {
      {kNoCell, {1, 0, 0}, {0, 0, -1}},
      {Cell(4, -2), {1, 0, 0}, {0, 0, -1}},  // its own cell
      {Cell(4, -1), {0, 0, 1}, {1, 0, 0}},
      {Cell(3, -2), {-1, 0, 0}, {0, 0, 1}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.lookAt);
    CDBGameLocator locator;
    locator.m_uPositionKey = Cell(4, -2);
    locator.m_uLookAtKey = c.lookAt;
    const Matrix43 m = CWorldSpawner::GetLocatorTransform(locator);
    ExpectNear(m[0], c.right);
    ExpectNear(m[1], Vec3{0, 1, 0});
    ExpectNear(m[2], c.forward);
    EXPECT_EQ(m[3], (Vec3{4.5f, 0.0f, -1.5f}));
  }
}

TEST_F(SpawnTest, TheFirstStartPointHoldsThePlayerAndTheSecondOnlyTakesTheName) {
  TSmartPtr<CDBGameLocator> first = Locator("start_a", "/game.spawns.start");
  TSmartPtr<CDBGameLocator> second = Locator("start_b", "/game.spawns.start", 9, 9);
  ASSERT_TRUE(Add(first.Get()));
  ASSERT_TRUE(Add(second.Get()));

  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(first->GetName(), String("local_actor"));
  EXPECT_EQ(second->GetName(), String("local_actor"));
  EXPECT_EQ(first->m_SpawnedObject.Get(), Player());
  EXPECT_EQ(Player()->m_pCheckpoint.Get(), first.Get());
  EXPECT_EQ(second->m_SpawnedObject.Get(), nullptr);

  ASSERT_EQ(world->m_aCalls.size(), 1u);
  const SCreateCall& call = world->m_aCalls[0];
  EXPECT_EQ(call.m_Def, app.Path("game.player.no_armor"));
  EXPECT_EQ(call.m_Name, "local_actor");
  EXPECT_EQ(call.m_Instance.Get(), first.Get());
  EXPECT_EQ(call.m_uFlags, 1u);
  EXPECT_EQ(call.m_uId, CWorld::kNewId);
  EXPECT_EQ(call.m_Transform[3], (Vec3{2.5f, 0.0f, 3.5f}));
}

TEST_F(SpawnTest, NoAutoWaitsForADirectSpawnAndMarkersNeverMakeAnObject) {
  TSmartPtr<CDBGameLocator> crate = Locator("crate", "/game.spawns.crate");
  crate->SetBool("noauto", true);
  ASSERT_TRUE(Add(crate.Get()));
  EXPECT_EQ(crate->m_SpawnedObject.Get(), nullptr);
  EXPECT_TRUE(world->m_aCalls.empty());

  world->m_Spawner.SpawnAtLocator(crate.Get(), false);
  ASSERT_NE(crate->m_SpawnedObject.Get(), nullptr);
  ASSERT_EQ(world->m_aCalls.size(), 1u);
  EXPECT_EQ(world->m_aCalls[0].m_Name, "crate");
  EXPECT_EQ(world->m_aCalls[0].m_uFlags, 1u);
  // Spawned once while its object lives.
  world->m_Spawner.SpawnAtLocator(crate.Get(), false);
  EXPECT_EQ(world->m_aCalls.size(), 1u);

  for (const char* type : {"checkpoint", "NullPoint"}) {
    SCOPED_TRACE(type);
    app.Def((std::string("game.spawns.") + type).c_str(), type);
    TSmartPtr<CDBGameLocator> marker = Locator(type, (std::string("/game.spawns.") + type).c_str());
    Add(marker.Get());
    world->m_Spawner.SpawnAtLocator(marker.Get(), false);
    EXPECT_EQ(marker->m_SpawnedObject.Get(), nullptr);
  }
  EXPECT_EQ(world->m_aCalls.size(), 1u);
}

TEST_F(SpawnTest, ARandomLocatorSpawnsTheSiblingItsDrawnChildNames) {
  const CDBNodePtr random = app.Def("game.spawns.random", "obj_random");
  TSmartPtr<CDBGameLocator> empty = Locator("empty", "/game.spawns.random");
  Add(empty.Get());
  EXPECT_TRUE(world->m_aCalls.empty());

  const char* const names[] = {"red", "green", "blue"};
  for (const char* name : names) {
    app.Def((std::string("game.spawns.") + name).c_str(), "spawn_test_char");
    random.GetOrAddChild(name)->SetString("name", name);
  }
  IRandom* source = platform.GetRandom();
  source->Seed(7);
  std::vector<u32> expected;
  for (int i = 0; i < 6; ++i) expected.push_back(source->Rand(3));
  source->Seed(7);

  // The empty one can still be spawned, then five more.
  world->m_Spawner.SpawnAtLocator(empty.Get(), false);
  std::vector<TSmartPtr<CDBGameLocator>> more;
  for (int i = 0; i < 5; ++i) {
    more.push_back(Locator("more", "/game.spawns.random", i, 0));
    Add(more.back().Get());
  }
  ASSERT_EQ(world->m_aCalls.size(), 6u);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(world->m_aCalls[i].m_Def, app.Path((std::string("game.spawns.") + names[expected[i]]).c_str())) << i;
  }
  EXPECT_NE(empty->m_SpawnedObject.Get(), nullptr);
}

TEST_F(SpawnTest, ADefinitionTheFactoryCannotMakeClearsTheLocatorsReference) {
  TSmartPtr<CDBGameLocator> crate = Locator("crate", "/game.spawns.crate");
  Add(crate.Get());
  ASSERT_NE(crate->m_SpawnedObject.Get(), nullptr);
  world->m_Spawner.SpawnLocatorObject(crate.Get(), app.Def("game.spawns.odd", "no_such_kind"));
  EXPECT_EQ(crate->m_SpawnedObject.Get(), nullptr);
  world->m_Spawner.SpawnLocatorObject(crate.Get(), CDBNodePtr());
  EXPECT_EQ(crate->m_SpawnedObject.Get(), nullptr);
}

TEST_F(SpawnTest, TheLoadoutsOutfitNamesThePlayerUnlessTheLevelForcesAnEmptyOne) {
  app.Def("game.player.armored", "spawn_test_char");
  app.Path("game.outfit.heavy")->SetString("def", "/game.player.armored");
  app.Path("savegame")->SetString("active_profile", "p1");
  const CDBNodePtr profile = app.Path("savegame").FindOrCreateChild("sg_ProfileDef", "p1");
  CDBGameLoadout* own =
      KindCast<CDBGameLoadout>(profile.GetOrAddChild("loadouts").FindOrCreateChild("game_loadout", "default").Get());
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(GetActiveProfile().Get(), profile.Get());
  own->m_sOutfit = "heavy";

  // The profile's loadout.
  world->m_Spawner.SpawnLocalPlayer(nullptr);
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(world->m_aCalls.back().m_Def, app.Path("game.player.armored"));

  // A level's empty forced loadout gives the plain player.
  TSmartPtr<CLevelTestWorld> level(new CLevelTestWorld(app.Services()));
  level->m_WorldNode = app.Path("level");
  level->m_WorldNode.GetOrAddChild("script").FindOrCreateChild("game_loadout", "forced_loadout");
  level->m_Spawner.SpawnLocalPlayer(nullptr);
  ASSERT_NE(level->m_LocalPlayer.Get(), nullptr);
  ASSERT_EQ(level->m_aCalls.size(), 1u);
  EXPECT_EQ(level->m_aCalls[0].m_Def, app.Path("game.player.no_armor"));
}

TEST_F(SpawnTest, ThePlayersDefinitionFillsTheComboSlots) {
  app.Path("game.combo.specials").FindOrCreateChild("combo_special_def", "haste")->SetString("name", "haste");
  app.Path("game.player.no_armor.combo_specials")->SetString("slot1", "/game.combo.specials.haste");
  world->m_Spawner.SpawnLocalPlayer(nullptr);
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(world->m_spComboState->CountAssignedSlots(), 1);
  EXPECT_EQ(world->m_spComboState->GetSlot(1)->GetName(), "haste");
}

TEST_F(SpawnTest, WithoutALocatorThePlayerStartsAtStartposElseAtTheOrigin) {
  world->m_Spawner.SpawnLocalPlayer(nullptr);
  ASSERT_EQ(world->m_aCalls.size(), 1u);
  EXPECT_EQ(world->m_aCalls[0].m_Name, "local_actor");
  EXPECT_TRUE(world->m_aCalls[0].m_Instance.IsNull());
  EXPECT_EQ(world->m_aCalls[0].m_uFlags, 1u);
  EXPECT_EQ(world->m_aCalls[0].m_Transform[2], (Vec3{0, 0, 1}));
  EXPECT_EQ(world->m_aCalls[0].m_Transform[3], (Vec3{0, 0, 0}));
  // While the player lives nothing more happens.
  world->m_Spawner.SpawnLocalPlayer(nullptr);
  EXPECT_EQ(world->m_aCalls.size(), 1u);

  TSmartPtr<CLevelTestWorld> level(new CLevelTestWorld(app.Services()));
  TSmartPtr<CSGNode> start(new CSGNode());
  start->SetNameFromCString("Startpos");
  Matrix43 at = kMatrix43Identity;
  at.Translation() = Vec3{3, 0, 4};
  start->m_Spatial.SetLocalTransform(at);
  level->GetSceneRoot()->AddChild(start.Get());
  level->GetSceneRoot()->UpdateTransform(nullptr, CSGObject::kUpdateForce);
  level->m_Spawner.SpawnLocalPlayer(nullptr);
  ASSERT_EQ(level->m_aCalls.size(), 1u);
  EXPECT_EQ(level->m_aCalls[0].m_Transform[3], (Vec3{3, 0, 4}));
}

TEST_F(SpawnTest, ADefinitionThatMakesNoCharacterLeavesNoPlayer) {
  app.Def("game.player.no_armor", "no_such_kind");
  TSmartPtr<CDBGameLocator> start = Locator("start", "/game.spawns.start");
  Add(start.Get());
  EXPECT_EQ(Player(), nullptr);
  EXPECT_EQ(start->m_SpawnedObject.Get(), nullptr);
  EXPECT_EQ(world->m_aCalls.size(), 1u);
}

TEST(ChaseCameraTest, ANewTargetIsSeenFromBehindAtOnce) {
  TSmartPtr<CUICameraChase> camera(new CUICameraChase());
  TSmartPtr<CGameCharacter> character(new CGameCharacter());
  TSmartPtr<CSGNode> body(new CSGNode());
  character->SetSceneNode(body.Get());
  body->UpdateTransform(nullptr, CSGObject::kUpdateForce);
  camera->SetTarget(character.Get());
  ExpectNear(camera->m_vEye, Vec3{0, 7.5f, -5}, 0.01f);
  ExpectNear(camera->m_vFocus, Vec3{0, 0.6f, 0});
  ExpectNear(camera->m_vView, Vec3{0, -6.9f, 5}, 0.01f);
  EXPECT_FALSE(camera->m_bSnap);

  // At the exit the camera stays where it is.
  Matrix43 at = kMatrix43Identity;
  at.Translation() = Vec3{10, 0, 0};
  body->m_Spatial.SetLocalTransform(at);
  character->SetExitReached(true);
  camera->Apply();
  ExpectNear(camera->m_vFocus, Vec3{0, 0.6f, 0});
  character->SetExitReached(false);
  camera->Apply();
  ExpectNear(camera->m_vFocus, Vec3{10, 0.6f, 0});
}

/// A light object that answers only for "head" and records the names asked.
class CRecordingLamp : public CLaserSightRenderer {
 public:
  bool SetTarget(CGameCharacter*, const char* name) override {
    m_aAsked.push_back(name);
    return std::string(name) == "head";
  }
  TSmartPtr<CSGCamera> GetCamera() override { return m_spCamera; }

  std::vector<std::string> m_aAsked;
  TSmartPtr<CSGCamera> m_spCamera{new CSGCamera()};
};

TEST_F(SpawnTest, ThePlayerTakesTheChaseCameraAndTheLightObject) {
  TSmartPtr<CRecordingLamp> lamp(new CRecordingLamp());
  world->m_spLightObject = lamp.Get();
  TSmartPtr<CDBGameLocator> start = Locator("start", "/game.spawns.start");
  Add(start.Get());
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(world->m_spChaseCamera->m_Target.Get(), Player());
  EXPECT_EQ(lamp->m_aAsked, (std::vector<std::string>{"Lamp", "head"}));
  EXPECT_EQ(world->m_spRenderEnv->m_spShadowCamera.Get(), lamp->m_spCamera.Get());
}

}  // namespace
}  // namespace vost::test
