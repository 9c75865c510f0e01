// Loading a floor: the environment's world file first (nothing else without
// it), the slab culler as the scene (nothing else without it either), the
// device's quality tier, the light object and the backdrop; then the world
// node read into the containers, the scripts, the faction relations and the
// lighting.

#include "../floors/GeneratorTestSupport.h"
#include "DBPath.h"
#include "LevelTestSupport.h"
#include "characters/GameCharacter.h"
#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "files/DBResource.h"
#include "files/FileDevice.h"
#include "floors/SlabCuller.h"
#include "gameworld/BareServices.h"
#include "gameworld/GameLights.h"
#include "gameworld/GameWorld.h"
#include "particles/ParticleManager.h"
#include "platform/Platform.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>

/// The size of the one allocation of the plain `new (std::nothrow)` form
/// that fails while it is set; any other goes through the throwing form, so
/// the sanitiser still pairs it with its delete.
static std::atomic<std::size_t> g_FailNothrowNewOfSize{0};

// Replaces the global nothrow form for the whole test program. The armed size is swapped for 0 as
// it matches, so exactly one allocation fails and the hook disarms itself. As 0 also means "not
// armed", a request of size 0 is kept out of the comparison. A failed exchange writes the found
// value into its first argument, hence the local copy of `size`.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  std::size_t expected = size;
  if (size != 0 && g_FailNothrowNewOfSize.compare_exchange_strong(expected, 0)) return nullptr;
  try {
    // The function is noexcept, so a bad_alloc from the throwing form must be caught here and
    // turned into null; letting it out would end the program.
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace vost::test {
namespace {

// Registers itself as the platform instance and keeps the log quiet. The device id can be changed
// between loads; 8 is the one that gets the higher quality tier.
class CLoadTestPlatform : public CPlatform {
 public:
  CLoadTestPlatform() { SetInstance(this); }
  u32 GetDeviceId() override { return m_uDeviceId; }
  void Log(const char*) override {}
  u32 m_uDeviceId = 8;
};

/// A player that skips its puppet: the definition carries none.
class CLoadTestCharacter : public CGameCharacter {
  VOST_DECLARE_CLASS_RECORD()

 public:
  // Calls the world object's version directly and so passes over the one of CGameCharacter.
  bool InitFromDef() override { return CWorldObject::InitFromDef(); }
};
// The name given here is what a definition's "type" refers to. The fixture inserts the class
// record in the registry and sets that type on the player's definition.
VOST_DEFINE_CLASS_RECORD(CLoadTestCharacter, "tlCH", "load_test_char");

/// A generator without a layout whose slabs bring one animation.
class CAnimatingGenerator : public TestGenerator {
 public:
  // The world receives only a weak pointer, so the member below has to keep the animation alive
  // for as long as a test looks at it.
  void SpawnSlabs(CGameWorld* world) override {
    TestGenerator::SpawnSlabs(world);
    world->m_aSceneAnimations.Append(TWeakPtr<CSGAnimation>(m_spAnimation.Get()));
  }
  TSmartPtr<CSGAnimation> m_spAnimation{new CSGAnimation()};
};

class WorldLoadTest : public ::testing::Test {
 protected:
  // The members, the world among them, are already built when this body runs. The generator is
  // thus put into the services after the world has taken them, which is early enough because the
  // slabs are spawned only during Load.
  WorldLoadTest() {
    CRenderDevice::Set(&m_Device);
    m_App.SetParticleManager(&m_Particles);
    m_Services.m_pLevelGenerator = m_spGenerator.Get();
    CDBManager& database = *m_App.GetDBManager();
    CDBFactory::GetRegistry(database, "worldobject")->Insert(&CLoadTestCharacter::ms_ClassRecord);
    FindOrMakePath(database.GetRoot(), "game.player.no_armor")->SetString("type", "load_test_char");
    // This device is local, so the database may use it for one load only. The previous file system
    // is put back before the constructor returns; otherwise the database would keep a pointer to a
    // dead object.
    CFileDevice device(VOST_SOURCE_DIR "/tests/game/gameworld/data/worldload", nullptr);
    IFileSystem* files = database.GetFileSystem();
    database.SetFileSystem(&device);
    EXPECT_TRUE(database.LoadFile("world.hxx", database.GetRoot()));
    database.SetFileSystem(files);
    m_Node = database.GetRoot().ResolveChild("load_world");
    // The scene is an empty group made in code and placed in the environment read from the data
    // file. Without an environment Load gives up at once.
    SetResource(m_Node.ResolveChild("environment"), "scene", new CSGGroup());
  }
  // The world is released while the particle manager and the render device are still in place.
  // After that both global pointers are cleared, because the objects they name are members that
  // die when this body ends.
  ~WorldLoadTest() override {
    m_spWorld.Reset();
    m_App.SetParticleManager(nullptr);
    CRenderDevice::Set(nullptr);
  }

  static void SetResource(const CDBNodePtr& parent, const char* name, CRefObject* object) {
    // Finds the child before creating one, so a second call under the same name replaces the
    // object. The backdrop test relies on this.
    KindCast<CDBResource>(parent.FindOrCreateChild("res", name).GetNode())->SetObject(object);
  }
  /// A world node with an environment of an empty scene and nothing else.
  CDBNodePtr BareNode(const char* name) {
    const CDBNodePtr node = FindOrMakePath(m_App.GetDBManager()->GetRoot(), name);
    SetResource(node.GetOrAddChild("environment"), "scene", new CSGGroup());
    return node;
  }
  // The script manager's variables as a node, to read what the mission script has set.
  CDBNodePtr Variables() const { return CDBNodePtr(m_spWorld->m_ScriptManager.GetVariables().Get()); }

  // The order matters: the app needs the platform, the services need the app, and the world, last
  // to be made, needs the services.
  CRenderDevice m_Device;
  CLoadTestPlatform m_Platform;
  CLevelTestApp m_App{&m_Platform};
  CBareServices m_Services{&m_App};
  CParticleManager m_Particles;
  TSmartPtr<CAnimatingGenerator> m_spGenerator{new CAnimatingGenerator()};
  CDBNodePtr m_Node;
  TSmartPtr<CGameWorld> m_spWorld{new CGameWorld(m_Services)};
};

TEST_F(WorldLoadTest, WithoutAnEnvironmentNothingIsRead) {
  const CDBNodePtr node = FindOrMakePath(m_App.GetDBManager()->GetRoot(), "no_environment");
  // A relation that would show if the faction tree were read; the check below finds it still not
  // hostile.
  FindOrMakePath(node, "faction.Artemis.Ranger")->SetBool("aggro", true);
  EXPECT_FALSE(m_spWorld->Load(node));
  // The node is remembered even though the load fails.
  EXPECT_EQ(m_spWorld->GetWorldNode(), node);
  EXPECT_EQ(m_spWorld->GetSceneRoot(), nullptr);
  EXPECT_EQ(m_spWorld->m_spLightObject.Get(), nullptr);
  // A load that gets past the environment creates missing children such as "lights", so its
  // absence shows how early this one stopped.
  EXPECT_TRUE(node.ResolveChild("lights").IsNull());
  EXPECT_EQ(m_spWorld->GetFactionRelation(kFactionArtemis, kFactionRanger), kRelationNotHostile);
  // -1 means that no tier has been chosen yet.
  EXPECT_EQ(m_spWorld->m_spRenderEnv->m_iQualityTier, -1);
  // The play state hands a null node when its "world" link names none.
  EXPECT_FALSE(m_spWorld->Load(CDBNodePtr()));
  EXPECT_EQ(m_spWorld->GetSceneRoot(), nullptr);
}

TEST_F(WorldLoadTest, TheSlabCullerBecomesTheSceneOverTheAppsGenerator) {
  ASSERT_TRUE(m_spWorld->Load(m_Node));
  CSlabCuller* culler = KindCast<CSlabCuller>(m_spWorld->GetSceneRoot());
  ASSERT_NE(culler, nullptr);
  EXPECT_EQ(m_spWorld->GetSceneGroup(), culler);
  EXPECT_NE(m_spWorld->GetCollisionWorld(), nullptr);
  ASSERT_NE(m_spWorld->m_spLightObject.Get(), nullptr);
  // One reference: the world is the light object's only owner once the load is done.
  EXPECT_EQ(m_spWorld->m_spLightObject->m_uiRefCnt, 1u);
  // The generator has no layout: the floor counts no objectives, and the
  // mission's "OnStart" runs in the next update.
  EXPECT_EQ(Variables()->GetInt("all_objective", -1), 0);
  EXPECT_EQ(Variables()->GetInt("my_started", 0), 0);
  // A step of no time at all is enough to run the waiting "OnStart".
  m_spWorld->m_ScriptManager.Update(0.0f);
  EXPECT_EQ(Variables()->GetInt("my_started", 0), 1);
  // The slabs' animations outlive the load's own walk of the scene.
  ASSERT_EQ(m_spWorld->m_aSceneAnimations.GetCount(), 1u);
  EXPECT_EQ(m_spWorld->m_aSceneAnimations[0].Get(), m_spGenerator->m_spAnimation.Get());
}

TEST_F(WorldLoadTest, ACullerThatCannotBeMadeFailsTheLoad) {
  // Armed right before the load. The hook matches by size alone, so the first nothrow allocation
  // as large as a culler is the one that fails.
  g_FailNothrowNewOfSize = sizeof(CSlabCuller);
  const bool loaded = m_spWorld->Load(m_Node);
  // The hook sets the size to 0 when it strikes. Without this check a load that failed for some
  // other reason would pass the test too.
  ASSERT_EQ(g_FailNothrowNewOfSize, 0u) << "the culler was asked for";
  EXPECT_FALSE(loaded);
  EXPECT_EQ(KindCast<CSlabCuller>(m_spWorld->GetSceneRoot()), nullptr);
  EXPECT_EQ(m_spWorld->m_spLightObject.Get(), nullptr) << "nothing after the culler";
}

TEST_F(WorldLoadTest, TheDeviceChoosesTheQualityTier) {
  const struct {
    u32 device;
    i32 tier, shadow, lightMap;
    bool features;
    i32 particles;
    float rate;
  } cases[] = {{8, 1, 1024, 256, true, 1000, 1.0f}, {3, 0, 512, 128, false, 500, 0.5f}};
  // Each device gets a new world, but the particle manager is shared, so the second case must
  // overwrite what the first one set. Device 3 gets half the sizes, half the particles and half
  // the rate of device 8, with the features off.
  for (const auto& c : cases) {
    m_Platform.m_uDeviceId = c.device;
    TSmartPtr<CGameWorld> world(new CGameWorld(m_Services));
    ASSERT_TRUE(world->Load(m_Node)) << c.device;
    const CWorldRenderEnv& env = *world->m_spRenderEnv;
    EXPECT_EQ(env.m_iQualityTier, c.tier) << c.device;
    EXPECT_EQ(env.m_iShadowMapSize, c.shadow) << c.device;
    EXPECT_EQ(env.m_iLightMapSize, c.lightMap) << c.device;
    for (bool feature : env.m_abFeatures) EXPECT_EQ(feature, c.features) << c.device;
    EXPECT_EQ(env.m_iParticleBudget, c.particles) << c.device;
    EXPECT_EQ(m_Particles.GetParticleLimit(), c.particles) << c.device;
    EXPECT_EQ(m_Particles.m_fRateScale, c.rate) << c.device;
  }
}

TEST_F(WorldLoadTest, TheFactionTreeOverwritesOnlyWhatItNames) {
  ASSERT_TRUE(m_spWorld->Load(m_Node));
  // A world that is never loaded, to supply the default table for comparison.
  TSmartPtr<CGameWorld> defaults(new CGameWorld());
  for (i32 a = 0; a < kFactionCount; ++a) {
    for (i32 b = 0; b < kFactionCount; ++b) {
      i32 expected = defaults->GetFactionRelation(a, b);
      if (a == kFactionArtemis && b == kFactionRanger) expected = kRelationHostile;
      // A child without "aggro" clears a default hostility.
      if (a == kFactionBandit && b == kFactionAlien) expected = kRelationNotHostile;
      // "Pirates" is no faction: its entries land in Neutral's row.
      if (a == kFactionNeutral && b == kFactionBandit) expected = kRelationHostile;
      EXPECT_EQ(m_spWorld->GetFactionRelation(a, b), expected) << a << " " << b;
    }
  }
  EXPECT_EQ(defaults->GetFactionRelation(kFactionBandit, kFactionAlien), kRelationHostile);

  // Without a tree the default table stays, also over one read before.
  m_spWorld->SetFactionRelation(kFactionAlien, kFactionAlien, kRelationHostile);
  // Calls Read without Load, so only the world node is read again. The hostile Alien pair set
  // above must be gone afterwards, although this node has no faction tree.
  m_spWorld->Read(BareNode("bare_world"));
  for (i32 a = 0; a < kFactionCount; ++a) {
    for (i32 b = 0; b < kFactionCount; ++b) {
      EXPECT_EQ(m_spWorld->GetFactionRelation(a, b), defaults->GetFactionRelation(a, b)) << a << " " << b;
    }
  }
}

TEST_F(WorldLoadTest, MissingChildrenAreMadeEmptyAndTheLevelStartsAfresh) {
  const CDBNodePtr node = BareNode("bare_world");
  // Leaves something behind from "before" the load, so that the 0 found later proves a reset.
  m_spWorld->SetChannelValue(4, 1.0f);
  ASSERT_TRUE(m_spWorld->Load(node));
  const CDBNodePtr lights = node.ResolveChild("lights");
  ASSERT_TRUE(lights.IsValid());
  EXPECT_EQ(lights.GetChildCount(), 0u);
  EXPECT_EQ(m_spWorld->m_spLights->GetInstanceRoot(), lights);
  // The "lights" node was just created without children, so there is no light at index 0.
  EXPECT_EQ(m_spWorld->m_spLights->GetLight(0), nullptr);
  EXPECT_EQ(m_spWorld->m_spLocators->GetInstanceRoot(), node.ResolveChild("locators"));
  for (const char* child : {"locators", "paths", "triggers", "effects", "script"}) {
    EXPECT_TRUE(node.ResolveChild(child).IsValid()) << child;
  }
  const CDBNodePtr script = node.ResolveChild("script");
  EXPECT_TRUE(script.ResolveChild("mission").IsValid());
  EXPECT_TRUE(script.ResolveChild("objectives").IsValid());
  // Scripts run from the "mission" child, not from "script" itself.
  EXPECT_EQ(m_spWorld->m_ScriptManager.GetRoot(), script.ResolveChild("mission"));
  EXPECT_EQ(m_spWorld->GetChannelValue(4), 0.0f);
  EXPECT_EQ(m_spWorld->m_fAmbientNoise, 0.0f);
  EXPECT_NE(m_spWorld->m_spObjectiveTracker.Get(), nullptr);
}

TEST_F(WorldLoadTest, TheAmbientNoiseStartsAtTheEnvironmentsLevel) {
  ASSERT_TRUE(m_spWorld->Load(m_Node));
  // The level goes to the base value as well as to the current noise, which thunder can raise.
  EXPECT_EQ(m_spWorld->m_fBaseAmbientNoise, 0.5f);
  EXPECT_EQ(m_spWorld->m_fAmbientNoise, 0.5f);
}

TEST_F(WorldLoadTest, LoadingAgainRemovesTheLivingPlayerFirst) {
  ASSERT_TRUE(m_spWorld->Load(m_Node));
  m_spWorld->m_Spawner.SpawnLocalPlayer(nullptr);
  CGameCharacter* player = m_spWorld->m_LocalPlayer.Get();
  ASSERT_NE(player, nullptr);
  // The id is saved because the player may be destroyed by the second load. From there on it is
  // looked up by id and the old pointer is left alone.
  const u32 id = player->GetId();
  // Being a candidate gives the world one more place that refers to the player, which the load
  // must clear as well.
  m_spWorld->AddInteractCandidate(player);
  ASSERT_TRUE(m_spWorld->Load(m_Node));
  EXPECT_EQ(m_spWorld->FindObjectById(id), nullptr);
  EXPECT_EQ(m_spWorld->m_LocalPlayer.Get(), nullptr);
  EXPECT_TRUE(m_spWorld->GetInteractCandidates().IsEmpty());
}

TEST_F(WorldLoadTest, TheBackdropIsACopyOfASceneObjectOrNothing) {
  const CDBNodePtr environment = m_Node.ResolveChild("environment");
  TSmartPtr<CSGGroup> scenery(new CSGGroup());
  SetResource(environment, "backdrop", scenery.Get());
  ASSERT_TRUE(m_spWorld->Load(m_Node));
  ASSERT_NE(m_spWorld->m_spBackdrop.Get(), nullptr);
  // A different object of the same class: the world has made a copy and does not share the
  // resource's own.
  EXPECT_NE(m_spWorld->m_spBackdrop.Get(), scenery.Get());
  EXPECT_NE(KindCast<CSGGroup>(m_spWorld->m_spBackdrop.Get()), nullptr);

  // A world given a backdrop before loses it.
  TSmartPtr<CDBNode> notAScene(new CDBNode());
  // A plain database node is no scene object. The load still succeeds with it; only the backdrop
  // stays empty.
  SetResource(environment, "backdrop", notAScene.Get());
  TSmartPtr<CGameWorld> world(new CGameWorld(m_Services));
  // Set beforehand, so the null after the load means that it was removed and not merely never
  // filled.
  world->m_spBackdrop = scenery.Get();
  ASSERT_TRUE(world->Load(m_Node));
  EXPECT_EQ(world->m_spBackdrop.Get(), nullptr);
}

}  // namespace
}  // namespace vost::test
