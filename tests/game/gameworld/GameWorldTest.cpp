// The game world object: what a new world holds, the default faction
// relations, its update without the physics step, the order of its
// destruction, and the listener of one render.

#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/ObjectRegistry.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGGroup.h"
#include "world/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vost {
namespace {

/// "gwtestobject": runs the test's action from its destroy hook.
class CHookObject : public CWorldObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  void OnDestroy() override {
    // The action runs ahead of the base hook, so it sees the object before CWorldObject does its
    // own teardown. An object with no action set goes straight to the base.
    if (m_OnDestroy) m_OnDestroy(this);
    CWorldObject::OnDestroy();
  }
  std::function<void(CHookObject*)> m_OnDestroy;
};

VOST_DEFINE_RTTI(CHookObject, "CHookObject", CWorldObject);
// The type name here must match the "type" string the fixture writes on its definition node, since
// that is what ties the node to this class.
VOST_DEFINE_CLASS_RECORD(CHookObject, "GWTO", "gwtestobject");

/// A game world with a scene and the database's object registry, as a level
/// read leaves them; it records the listener each render sees.
class CTestGameWorld : public CGameWorld {
 public:
  // The group has one owner, m_spSceneRoot; m_pSceneGroup is a plain pointer to the same group.
  // The registry is the one the fixture puts the hook object's record in, so both must use the
  // same database and the name "worldobject".
  explicit CTestGameWorld(CDBManager& db) {
    m_spSceneRoot = new CSGGroup();
    m_pSceneGroup = m_spSceneRoot.Get();
    m_pObjectRegistry = CDBFactory::GetRegistry(db, "worldobject");
  }
  // The listener has to be noted during the render, because RenderWithListener has reset
  // m_pRenderListener to null by the time it returns. Both the raw pointer and the listener
  // actually in force are kept, as they differ when none was given.
  void Render(CSGCamera* camera, u32 flag) override {
    m_pSeenListener = m_pRenderListener;
    m_pSeenActive = &GetRenderListener();
    m_uSeenFlag = flag;
    CGameWorld::Render(camera, flag);
  }
  IWorldRenderListener* m_pSeenListener = nullptr;
  IWorldRenderListener* m_pSeenActive = nullptr;
  u32 m_uSeenFlag = 0;
};

class GameWorldTest : public ::testing::Test {
 protected:
  GameWorldTest() {
    CWorld::RegisterFactories(&db);
    CDBFactory::GetRegistry(db, "worldobject")->Insert(&CHookObject::ms_ClassRecord);
    def = db.GetRoot().GetOrAddChild("hook");
    def->SetString("type", "gwtestobject");
  }
  // The unchecked cast relies on def naming gwtestobject. A failed spawn stays null through the
  // cast, so callers assert on the result. The object is not attached here; a test that wants it
  // active calls AttachObject itself.
  CHookObject* Spawn(CWorld& world) { return static_cast<CHookObject*>(world.Spawn(def, nullptr, 0)); }

  // Declared before def so that it is destroyed after it: the node handle is released while its
  // database still exists.
  CDBManager db;
  CDBNodePtr def;
};

TEST_F(GameWorldTest, TheDefaultRelationsAreTheFactionTable) {
  // Rows: Artemis, Neutral, Bandit, Graywater, Ranger, Alien, Insane.
  const i32 expected[7][7] = {
      {0, 0, 2, 2, 0, 2, 2}, {0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 2, 2, 2, 2}, {2, 0, 2, 0, 2, 2, 2},
      {0, 0, 2, 2, 0, 2, 2}, {2, 0, 2, 2, 2, 0, 2}, {2, 0, 2, 2, 2, 2, 2},
  };
  // The table is symmetric. Its second row and column are all 0, and the diagonal is 0 except for
  // the last entry, [6][6], which is 2.
  CGameWorld world;
  for (i32 a = 0; a < 7; ++a) {
    for (i32 b = 0; b < 7; ++b) EXPECT_EQ(world.m_aaiRelations[a][b], expected[a][b]) << a << ", " << b;
  }
}

TEST_F(GameWorldTest, ANewWorldIsEmptyWithItsDefaults) {
  CGameWorld world;
  EXPECT_TRUE(IsKindOf<CWorld>(&world));
  EXPECT_STREQ(world.GetRTTI()->m_pszName, "CGameWorld");
  EXPECT_TRUE(world.GetSkipPhysics());
  EXPECT_TRUE(world.GetWorldNode().IsNull());
  // With no listener set, the world serves as its own. The cast compares the address of the
  // interface part, which need not equal the address of the whole object.
  EXPECT_EQ(&world.GetRenderListener(), static_cast<IWorldRenderListener*>(&world));

  ASSERT_NE(world.m_spRenderEnv.Get(), nullptr);
  const CWorldRenderEnv& env = *world.m_spRenderEnv;
  EXPECT_EQ(env.m_iQualityTier, -1);
  EXPECT_EQ(env.m_iShadowMapSize, 1024);
  EXPECT_EQ(env.m_iLightMapSize, 128);
  for (bool feature : env.m_abFeatures) EXPECT_TRUE(feature);
  EXPECT_EQ(env.m_iParticleBudget, 500);
  EXPECT_EQ(env.m_fParticleRateScale, 1.0f);
  // A new environment carries settings only. The camera, targets and projector stay null, so code
  // reading them on a fresh world must allow for that.
  EXPECT_EQ(env.m_spShadowCamera.Get(), nullptr);
  EXPECT_EQ(env.m_spShadowTarget.Get(), nullptr);
  EXPECT_EQ(env.m_spLightMapTarget.Get(), nullptr);
  EXPECT_EQ(env.m_spLightProjector.Get(), nullptr);
  EXPECT_EQ(env.m_LightMapTextureMatrix, kMat44Identity);
  EXPECT_EQ(env.m_ShadowMatrix, kMat44Identity);
  ASSERT_NE(world.m_pShaderEnv.Get(), nullptr);
  EXPECT_EQ(world.m_pShaderEnv->m_wpRenderEnv.Get(), world.m_spRenderEnv.Get());

  ASSERT_NE(world.m_spChaseCamera.Get(), nullptr);
  EXPECT_EQ(world.m_spChaseCamera->m_fFov, 80.0f);
  EXPECT_NE(world.m_spFreeCamera.Get(), nullptr);
  EXPECT_NE(world.m_spSGCamera.Get(), nullptr);
  EXPECT_EQ(world.m_Renderer.m_spLightMapCamera.Get(), nullptr);
  EXPECT_EQ(world.m_WorldLighting.m_uPreviousZone, u32(kZoneIndoors));
  EXPECT_EQ(world.m_WorldLighting.m_uCurrentZone, u32(kZoneOutdoors));
  EXPECT_EQ(world.m_WorldLighting.m_fShadowMin, -15.0f);
  EXPECT_EQ(world.m_WorldLighting.m_fShadowMax, 28.0f);
  EXPECT_TRUE(world.m_WorldLighting.m_bLoopTimeOfDay);
  EXPECT_TRUE(world.m_bHighlightCharacters);
  // Lights, locators, paths, triggers, effects.
  ASSERT_EQ(world.m_aContainers.GetCount(), 5u);
  // The positions in this array are fixed, and each entry is the same object as the named member,
  // not a second container.
  EXPECT_EQ(world.m_aContainers[0], world.m_spLights.Get());
  EXPECT_EQ(world.m_aContainers[1], world.m_spLocators.Get());
  EXPECT_EQ(world.m_aContainers[2], world.m_spPaths.Get());
  EXPECT_EQ(world.m_aContainers[3], world.m_spTriggers.Get());
  EXPECT_EQ(world.m_aContainers[4], world.m_spEffects.Get());
  EXPECT_EQ(world.m_spLights->GetWorld(), &world);
  EXPECT_EQ(world.m_spEffects->GetWorld(), &world);
  EXPECT_TRUE(world.m_spEffects->GetInstanceRoot().IsNull());
  // Unlike the containers, the projectiles and the script manager do not know their world yet.
  EXPECT_EQ(world.m_Projectiles.GetWorld(), nullptr);
  EXPECT_EQ(world.m_Projectiles.GetCount(), 0u);
  EXPECT_EQ(world.m_spLocators->GetWorld(), &world);
  EXPECT_EQ(world.m_spTriggers->GetWorld(), &world);
  EXPECT_TRUE(world.m_spPaths->GetInstanceRoot().IsNull());
  EXPECT_TRUE(world.m_ScriptManager.GetRoot().IsNull());
  EXPECT_EQ(world.m_ScriptManager.GetWorld(), nullptr);
  EXPECT_TRUE(world.m_aInteractionCandidates.IsEmpty());
  EXPECT_TRUE(world.m_Grid.GetChunkKeys().IsEmpty());
  for (float channel : world.m_afChannels) EXPECT_EQ(channel, 0.0f);
  for (u32 count : world.m_auKilledByFaction) EXPECT_EQ(count, 0u);
}

/// A body that only counts the physics world's steps.
class CCountingBody : public CRigidbody {
 public:
  // The body enters the active list directly, with no shape or setup. It keeps a pointer to the
  // physics world, so it must be declared after the world and go first.
  explicit CCountingBody(CPhysicsWorld& world) {
    m_pPhysicsWorld = &world;
    m_uFlags |= kFlagNeverDeactivate;
    world.GetActiveBodies().Append(this);
  }
  // The base integration is not called, so the body never moves; one call counts as one step
  // whatever the time passed.
  void Integrate(float) override { ++m_iSteps; }
  int m_iSteps = 0;
};

TEST_F(GameWorldTest, TheUpdateStepsNoPhysics) {
  CTestGameWorld world(db);
  ASSERT_NE(world.GetPhysicsWorld(), nullptr);
  CCountingBody body(*world.GetPhysicsWorld());
  CHookObject* object = Spawn(world);
  ASSERT_NE(object, nullptr);
  world.AttachObject(object);
  world.Update(1.0f / 30);
  world.Update(1.0f / 30);
  EXPECT_EQ(body.m_iSteps, 0);
  // The base world steps the same body.
  world.SetSkipPhysics(false);
  // The count goes from 0 to 1: the two earlier updates left nothing to catch up on, and one
  // update of 1/30 makes exactly one step.
  world.Update(1.0f / 30);
  EXPECT_EQ(body.m_iSteps, 1);
}

TEST_F(GameWorldTest, ObjectsLeaveBeforeTheCamerasGo) {
  int alive = 0;
  int destroyed = 0;
  TWeakPtr<CUICameraChase> chase;
  {
    CTestGameWorld world(db);
    chase = world.m_spChaseCamera.Get();
    // The objects keep copies of this lambda that run after the local one is gone, so it captures
    // only variables declared outside the block. The cast also checks timing: once the base
    // destructor runs, virtual calls resolve to CWorld, so the owner counts as a CGameWorld only
    // while that part still lives.
    auto check = [&](CHookObject* object) {
      ++destroyed;
      CGameWorld* owner = KindCast<CGameWorld>(object->GetWorld());
      if (chase.Get() && owner && owner->m_spChaseCamera.Get() == chase.Get()) ++alive;
    };
    CHookObject* active = Spawn(world);
    CHookObject* inactive = Spawn(world);
    ASSERT_NE(active, nullptr);
    ASSERT_NE(inactive, nullptr);
    // Only one of the two is attached, so the destruction has to go through both the active and
    // the inactive list.
    world.AttachObject(active);
    active->m_OnDestroy = check;
    inactive->m_OnDestroy = check;
    EXPECT_FALSE(world.GetActiveObjects().IsEmpty());
    EXPECT_FALSE(world.GetInactiveObjects().IsEmpty());
  }
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(alive, 2);
  // The weak pointer is empty now, so the world held the last strong reference to the camera.
  EXPECT_EQ(chase.Get(), nullptr);
}

/// A node that notes, as it goes, what of its world is still there.
class CNotingNode : public CDBNode {
 public:
  CNotingNode(std::vector<std::string>& notes, const char* name, CGameWorld& world)
      : m_Notes(notes), m_Name(name), m_World(world) {}
  ~CNotingNode() override {
    // The note grows by one suffix for each thing still present. "scripts +grid" therefore means
    // that the cameras were released, the manager had already let go of its root, and the grid
    // still had chunks.
    std::string note = m_Name;
    if (m_World.m_spChaseCamera.Get()) note += " +cameras";
    if (m_World.m_ScriptManager.GetRoot().IsValid()) note += " +scripts";
    if (!m_World.m_Grid.GetChunkKeys().IsEmpty()) note += " +grid";
    m_Notes.push_back(note);
  }
  std::vector<std::string>& m_Notes;
  std::string m_Name;
  CGameWorld& m_World;
};

TEST_F(GameWorldTest, ScriptsThenContainersGoAfterTheCamerasAndBeforeTheGrid) {
  std::vector<std::string> notes;
  {
    CTestGameWorld world(db);
    auto held = [&](const char* name) {
      // The helper keeps no reference of its own, so a node dies, and writes its note, when the
      // world lets go of it.
      CNotingNode* node = new CNotingNode(notes, name, world);
      node->SetDatabase(&db);
      return CDBNodePtr(node);
    };
    world.m_ScriptManager.Start(&world, held("scripts"), &world);
    world.m_spLocators->SetSourceNode(held("locators"));
    world.m_spPaths->SetSourceNode(held("paths"));
    world.m_spTriggers->SetSourceNode(held("triggers"));
    world.m_spEffects->SetInstanceRoot(held("effects"));
    TSmartPtr<CDBGameTrigger> trigger(new CDBGameTrigger());
    world.m_spTriggers->AddInstance(CDBNodePtr(trigger.Get()));
    // The cell gives the grid a chunk. A new grid has none, and without one "+grid" could not
    // appear in any note.
    ASSERT_TRUE(trigger->AddCell(0x7FFF7FFFu));
    EXPECT_EQ(world.m_ScriptManager.GetOwner(), &world);
  }
  // This is not the order of the container array, where locators come before paths and effects are
  // last. The lights hold no noting node and so leave no entry.
  const std::vector<std::string> expected = {"scripts +grid", "effects +grid", "paths +grid", "locators +grid",
                                             "triggers +grid"};
  EXPECT_EQ(notes, expected);
}

class CCountingListener : public IWorldRenderListener {
 public:
  void OnWorldRendered() override {}
  void OnObjectRendered(CWorldObject*) override {}
};

TEST_F(GameWorldTest, TheListenerIsKeptForOneRenderOnly) {
  CTestGameWorld world(db);
  CCountingListener listener;
  world.RenderWithListener(nullptr, &listener, 1);
  EXPECT_EQ(world.m_pSeenListener, &listener);
  EXPECT_EQ(world.m_pSeenActive, &listener);
  EXPECT_EQ(world.m_uSeenFlag, 1u);
  EXPECT_EQ(world.m_pRenderListener, nullptr);
  // A null listener is allowed: the world itself is then the active one, and nothing of the
  // previous render's listener remains.
  world.RenderWithListener(nullptr, nullptr, 0);
  EXPECT_EQ(world.m_pSeenActive, static_cast<IWorldRenderListener*>(&world));
}

}  // namespace
}  // namespace vost
