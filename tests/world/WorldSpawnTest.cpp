// Spawning, ids, the lists and their walks, and removal now or deferred.

#include "WorldFixtures.h"

#include "world/WorldEntity.h"

using namespace vost;
using namespace vost::test;

namespace {

using Log = std::vector<std::string>;

class WorldSpawnTest : public SWorldFixture {
 protected:
  // Built from the fixture's db, a base class member, which therefore exists before the world and
  // outlives it.
  CTestWorld world{db};
};

}  // namespace

TEST_F(WorldSpawnTest, ObjectsAndPlayersShareOneCounterWithoutNetwork) {
  CDBNodePtr player = Def("testplayer");
  CDBNodePtr object = Def("testobject");
  EXPECT_EQ(Spawn(world)->GetId(), 1u);
  EXPECT_EQ(world.SpawnPlayer(player, CWorld::kNewId)->GetId(), 2u);
  EXPECT_EQ(world.CreateObject(object, nullptr, CWorld::kNewId, 0)->GetId(), 3u);
  EXPECT_EQ(world.SpawnLocal(object, nullptr, 0)->GetId(), 4u);
  // An id given by the caller is used as it is and takes nothing from the counter.
  EXPECT_EQ(world.CreateObject(object, nullptr, 77, 0)->GetId(), 77u);
  EXPECT_EQ(world.GetIdMap().GetCount(), 5u);
}

TEST_F(WorldSpawnTest, NetworkedIdsCarryThePeerNumber) {
  world.SetNetworked(true, false, 3);
  EXPECT_EQ(Spawn(world)->GetId(), 0x030001u);
  EXPECT_EQ(Spawn(world)->GetId(), 0x030002u);
  // The local scheme has no peer bits and keeps its own counter.
  CDBNodePtr def = Def("testobject");
  EXPECT_EQ(world.SpawnLocal(def, nullptr, 0)->GetId(), 1u);

  // 65536 draws later the low 16 bits come round again.
  for (u32 i = 2; i < 65536; ++i) world.DrawNetworkId();
  // Two spawns and 65534 loop draws make 65536, so this draw is the 65537th and its low bits are 1
  // again. The first object still holds 0x030001: drawing does not look for ids in use.
  EXPECT_EQ(world.DrawNetworkId(), 0x030001u);
  // One local spawn and these 65535 draws also make 65536, so the local counter is back at 1 on
  // the next draw.
  for (u32 i = 1; i < 65536; ++i) world.DrawLocalId();
  EXPECT_EQ(world.DrawLocalId(), 1u);

  // Only eight bits of the peer number are used.
  world.SetNetworked(true, false, 0x1FF);
  // The mask keeps the bits above the peer byte too, so an uncut 0x1FF would show up as 0x1FF0000.
  EXPECT_EQ(world.DrawNetworkId() & 0xFFFF0000u, 0xFF0000u);
}

TEST_F(WorldSpawnTest, FailedCreationLeavesNothingBehind) {
  CDBNodePtr reject = Def("testobject", "rejecting");
  reject->SetBool("reject", true);
  CDBNodePtr unknown = Def("nosuchkind");
  CDBNodePtr wrongClass = Def("notobject");
  CDBNodePtr noType = defs.GetOrAddChild("untyped");
  // Four ways to fail: a definition that asks to be rejected, two types that give no world object,
  // and a node on which no type was set.
  for (CDBNodePtr* def : {&reject, &unknown, &wrongClass, &noType}) {
    SCOPED_TRACE(def->GetName().GetCStr());
    EXPECT_EQ(world.Spawn(*def, nullptr, 0), nullptr);
  }
  EXPECT_EQ(world.GetIdMap().GetCount(), 0u);
  EXPECT_EQ(world.GetInactiveObjects().GetCount(), 0u);
  // Spawn drew an id every time all the same.
  EXPECT_EQ(Spawn(world)->GetId(), 5u);

  // The type is valid for an object but is not a player, so SpawnPlayer must refuse it.
  CDBNodePtr playerDef = Def("testobject", "objectAsPlayer");
  EXPECT_EQ(world.SpawnPlayer(playerDef, CWorld::kNewId), nullptr);
}

TEST_F(WorldSpawnTest, NothingIsCreatedWhileRenderingOrWithoutAScene) {
  CTestObject* object = Spawn(world);
  world.AttachObject(object);
  // Both results start as a non-null dummy that is never dereferenced. Finding null afterwards
  // proves that the hook ran and that creation was refused.
  CWorldObject* madeInPreRender = reinterpret_cast<CWorldObject*>(1);
  CWorldPlayer* playerInPreRender = reinterpret_cast<CWorldPlayer*>(1);
  object->m_OnPreRender = [&](CTestObject*) {
    CDBNodePtr def = Def("testobject");
    CDBNodePtr player = Def("testplayer");
    madeInPreRender = world.Spawn(def, nullptr, 0);
    playerInPreRender = world.SpawnPlayer(player, CWorld::kNewId);
  };
  world.SetFlags(CWorld::kFlagRendering);
  world.WalkObjects([](CWorldObject* o) { o->PreRender(); });
  // Cleared before the next part, so that the failure there is due to the missing scene root and
  // not to the rendering flag.
  world.SetFlags(0);
  EXPECT_EQ(madeInPreRender, nullptr);
  EXPECT_EQ(playerInPreRender, nullptr);

  world.m_spSceneRoot.Reset();
  EXPECT_EQ(Spawn(world), nullptr);
  // Players need no scene.
  CDBNodePtr player = Def("testplayer");
  EXPECT_NE(world.SpawnPlayer(player, CWorld::kNewId), nullptr);
}

TEST_F(WorldSpawnTest, SpatialObjectsHangUnderTheSceneGroupUntilRemoved) {
  CTestObject* plain = Spawn(world);
  CTestObject* spatial = Spawn(world, "testspatial");
  CSGGroup* group = world.GetSceneGroup();
  ASSERT_EQ(group->GetChildCount(), 1u);
  EXPECT_EQ(group->GetChild(0), spatial);
  EXPECT_EQ(plain->GetParentGroup(), nullptr);

  // Removal also takes the object out of its parent group; the pointer is not used after this.
  world.RemoveById(spatial->GetId(), 0);
  EXPECT_EQ(group->GetChildCount(), 0u);
  EXPECT_EQ(world.FindObjectById(2), nullptr);
  EXPECT_EQ(HookLog(), (Log{"destroy:2"}));
}

TEST_F(WorldSpawnTest, WalksSurviveRemovalAndAttachFromHooks) {
  CTestObject* a = Spawn(world);
  CTestObject* b = Spawn(world);
  CTestObject* c = Spawn(world);
  // Attaching puts the objects on the active list in the order 1, 2, 3, which is the order of the
  // walk.
  for (CWorldObject* o : {a, b, c}) world.AttachObject(o);
  CDBNodePtr attaching = Def("testobject", "attaching");
  attaching->SetBool("attach", true);

  // a removes its successor; c spawns an object that attaches itself (the
  // walk is at its last object then) and removes itself.
  a->m_OnUpdate = [&](CTestObject*) { world.RemoveById(2, 0); };
  // The new object gets id 4 and joins the active list behind 3 before 3 removes itself, so the
  // same walk still reaches it.
  c->m_OnUpdate = [&](CTestObject* self) {
    world.Spawn(attaching, nullptr, 0);
    world.RemoveById(self->GetId(), 0);
  };
  world.UpdateObjects();
  EXPECT_EQ(HookLog(), (Log{"update:1", "destroy:2", "update:3", "destroy:3", "update:4"}));
  EXPECT_EQ(world.GetActiveObjects().GetCount(), 2u);

  // Detaching the next object skips it; the detached one stays registered.
  HookLog().clear();
  // Objects 2 and 3 are gone, so 4 is now the one right after a.
  a->m_OnUpdate = [&](CTestObject*) { world.DetachObject(world.FindWorldObjectById(4)); };
  world.UpdateObjects();
  EXPECT_EQ(HookLog(), (Log{"update:1"}));
  EXPECT_FALSE(world.FindWorldObjectById(4)->IsActive());
  EXPECT_EQ(world.GetInactiveObjects().GetCount(), 1u);
}

TEST_F(WorldSpawnTest, RemovalInsideAPhysicsCallbackIsDeferred) {
  CTestObject* object = Spawn(world);
  world.AttachObject(object);
  // Keeps the object alive through its removal, so that the checks below can still read its
  // fields.
  TSmartPtr<CWorldObject> held(object);
  world.InPhysicsCallback([&] {
    world.Remove(held);
    world.Remove(held);  // a second removal does nothing
  });
  // Inside the callback the object leaves the id map and its list at once; only the destroy step
  // waits for RunDeferredRemovals.
  EXPECT_TRUE(object->IsRemoved());
  EXPECT_EQ(world.FindObjectById(1), nullptr);
  EXPECT_EQ(object->GetList(), nullptr);
  EXPECT_EQ(object->m_iDestroyed, 0);
  EXPECT_EQ(world.GetDeferredRemovals().GetCount(), 1u);

  // The id is no longer registered, so this finds nothing and must not lead to a second destroy.
  world.RemoveById(1, 0);
  world.RunDeferredRemovals();
  EXPECT_EQ(object->m_iDestroyed, 1);
  EXPECT_EQ(world.GetDeferredRemovals().GetCount(), 0u);
}

TEST_F(WorldSpawnTest, APlayerDestroyedTwiceInACallbackIsDestroyedOnce) {
  CDBNodePtr def = Def("testplayer");
  TSmartPtr<CWorldPlayer> player(world.SpawnPlayer(def, CWorld::kNewId));
  world.InPhysicsCallback([&] {
    world.DestroyPlayer(player);
    world.DestroyPlayer(player);
  });
  EXPECT_EQ(world.GetDeferredRemovals().GetCount(), 1u);
  EXPECT_EQ(world.FindPlayerById(1), nullptr);
  world.RunDeferredRemovals();
  // A further call after the deferred run, now outside a callback, must not destroy the player
  // again either.
  world.DestroyPlayer(player);
  EXPECT_EQ(static_cast<CTestPlayer*>(player.Get())->m_iDestroyed, 1);
}

TEST_F(WorldSpawnTest, PlayerWalkSkipsAPlayerDestroyedBeforeItsTurn) {
  // Null asks for the first player, and with no players the answer is null as well.
  EXPECT_EQ(world.NextPlayer(nullptr), nullptr);
  CDBNodePtr def = Def("testplayer");
  for (int i = 0; i < 3; ++i) world.SpawnPlayer(def, CWorld::kNewId);
  world.WalkPlayers([&](CWorldPlayer* p) {
    p->Update(0);
    // Player 2 goes while the walk stands at 1, so the walk must go on to 3 without updating 2.
    if (p->GetId() == 1) world.DestroyPlayerById(2);
  });
  EXPECT_EQ(HookLog(), (Log{"pupdate:1", "pdestroy:2", "pupdate:3"}));
  EXPECT_EQ(world.NextPlayer(world.NextPlayer(nullptr))->GetId(), 3u);
  EXPECT_EQ(world.NextPlayer(world.FindPlayerById(3)), nullptr);
}

TEST_F(WorldSpawnTest, TheIdMapReusesFreedEntriesAndGrowsBySixtyFour) {
  CDBNodePtr def = Def("testobject");
  for (u32 id = 1; id <= 256; ++id) world.CreateObject(def, nullptr, id, 0);
  EXPECT_EQ(world.GetIdMap().GetAllocated(), 256u);
  world.RemoveById(100, 0);
  // Takes the entry freed by id 100, so the used count stays at 256. The id is far above the entry
  // count, so ids are not positions in the table.
  world.CreateObject(def, nullptr, 1000, 0);
  EXPECT_EQ(world.GetIdMap().GetUsed(), 256u);
  EXPECT_EQ(world.GetIdMap().GetAllocated(), 256u);
  // 257 live ids and no free entry left: the table grows from 256 to 256 + 64 = 320.
  world.CreateObject(def, nullptr, 1001, 0);
  EXPECT_EQ(world.GetIdMap().GetAllocated(), 320u);
  EXPECT_EQ(world.GetIdMap().GetCount(), 257u);
  EXPECT_NE(world.FindObjectById(1000), nullptr);
}

TEST_F(WorldSpawnTest, TheLaterOfTwoEqualIdsIsFoundUntilRemoved) {
  CDBNodePtr def = Def("testobject");
  CWorldObject* first = world.CreateObject(def, nullptr, 7, 0);
  CWorldObject* second = world.CreateObject(def, nullptr, 7, 0);
  EXPECT_EQ(world.FindObjectById(7), second);
  // Takes out the object that the lookup finds, the second one, which uncovers the first under the
  // same id.
  world.RemoveById(7, 0);
  EXPECT_EQ(world.FindObjectById(7), first);
}

TEST_F(WorldSpawnTest, RemoveAllOfTypeSurvivesHooksThatRemoveTheNextObject) {
  // Ids follow the spawn order: 1 is spatial and 2 and 3 are plain, all inactive; 4 is plain and 5
  // spatial, both attached.
  CTestObject* b = Spawn(world, "testspatial");
  Spawn(world);
  Spawn(world);
  world.AttachObject(Spawn(world));
  world.AttachObject(Spawn(world, "testspatial"));
  // b's hook removes object 2, the successor the walk has taken.
  b->m_OnDestroy = [&](CTestObject*) { world.RemoveById(2, 0); };

  // The active list is walked first, hence 5 before 1. The hook of 1 then removes 2 although its
  // type does not match, which leaves 4 active and 3 inactive.
  world.RemoveAllOfType(&CTestSpatialObject::ms_RTTI, 0);
  EXPECT_EQ(HookLog(), (Log{"destroy:5", "destroy:1", "destroy:2"}));
  EXPECT_EQ(world.GetActiveObjects().GetCount(), 1u);
  EXPECT_EQ(world.GetInactiveObjects().GetCount(), 1u);

  HookLog().clear();
  // The base type matches derived objects too, so this empties both lists.
  world.RemoveAllOfType(&CWorldObject::ms_RTTI, 0);
  EXPECT_EQ(HookLog(), (Log{"destroy:4", "destroy:3"}));
  EXPECT_EQ(world.GetIdMap().GetCount(), 0u);
}

TEST_F(WorldSpawnTest, EntitiesBelongToOneWorldAtATime) {
  class CEntity : public CWorldEntity {
   public:
    explicit CEntity(u32 id) : m_uiId(id) {}
    u32 GetId() const override { return m_uiId; }
    u32 m_uiId;
  };
  // Id 0 is not registered: adding such an entity leaves the map empty.
  TSmartPtr<CEntity> none(new CEntity(0));
  world.AddEntity(none.Get());
  EXPECT_EQ(world.GetIdMap().GetCount(), 0u);

  TSmartPtr<CEntity> entity(new CEntity(40));
  CTestWorld other(db);
  world.AddEntity(entity.Get());
  // Adding to a second world takes the entity out of the first, so its world pointer and the two
  // id maps stay in step.
  other.AddEntity(entity.Get());
  EXPECT_EQ(world.FindObjectById(40), nullptr);
  EXPECT_EQ(other.FindObjectById(40), entity.Get());
  EXPECT_EQ(entity->GetWorld(), &other);

  // An entity of the same id but another object is not taken out.
  TSmartPtr<CEntity> twin(new CEntity(40));
  other.RemoveEntity(twin.Get());
  EXPECT_EQ(other.FindObjectById(40), entity.Get());
  other.RemoveEntity(entity.Get());
  EXPECT_EQ(other.GetIdMap().GetCount(), 0u);
  EXPECT_EQ(entity->GetWorld(), nullptr);

  // An entity that outlives its world no longer points at it.
  {
    CTestWorld shortLived(db);
    shortLived.AddEntity(entity.Get());
  }
  EXPECT_EQ(entity->GetWorld(), nullptr);
  // With the pointer cleared by the dead world, the entity can join another one as if new.
  world.AddEntity(entity.Get());
  EXPECT_EQ(world.FindObjectById(40), entity.Get());
}
