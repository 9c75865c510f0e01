// The world's construction and destruction: its objects' last hooks, weak
// references, the mailbox, the animation-event listener and the statistics.

#include "WorldFixtures.h"

#include "../net/NetTestSupport.h"
#include "foundation/WeakPtr.h"
#include "scenegraph/SGAnimation.h"
#include "world/WorldAnimation.h"

#include <memory>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

class WorldLifetimeTest : public SWorldFixture {};

/// Counts the messages a mailbox hands on.
struct SReceived {
  void OnMessage(const SNetMessage&, CContext*) { ++m_iCount; }
  int m_iCount = 0;
  TEventListener<SNetMessage> m_Listener;
};

}  // namespace

TEST_F(WorldLifetimeTest, DestroyingTheWorldDestroysEveryObjectOnceAndClearsWeakReferences) {
  std::vector<TSmartPtr<CTestObject>> objects;
  TWeakPtr<CWorld> weak;
  {
    TSmartPtr<CTestWorld> world(new CTestWorld(db));
    weak = world.Get();
    for (int i = 0; i < 4; ++i) objects.emplace_back(Spawn(*world, i % 2 ? "testspatial" : "testobject"));
    world->AttachObject(objects[0].Get());
    world->AttachObject(objects[1].Get());
    // One removal waits for an update that never comes.
    TSmartPtr<CWorldObject> deferred(objects[3].Get());
    world->InPhysicsCallback([&] { world->Remove(deferred); });
    ASSERT_NE(weak.Get(), nullptr);
  }
  EXPECT_EQ(weak.Get(), nullptr);
  for (const TSmartPtr<CTestObject>& o : objects) {
    EXPECT_EQ(o->m_iDestroyed, 1);
    EXPECT_EQ(o->GetList(), nullptr);
  }
}

TEST_F(WorldLifetimeTest, ASecondWorldTakesTheMailboxOver) {
  CFakeClock clock;
  CRecordingLog log;
  CNetManager manager(&db, &clock, &log);
  const SNetMessage message{CWorld::kMailboxTag, CWorld::kMailboxId, 2, 0, nullptr};

  SReceived first, second;
  auto world1 = std::make_unique<CTestWorld>(db, &manager);
  first.m_Listener.Bind(&first, &SReceived::OnMessage);
  world1->GetMailbox().GetReceiveEvent().Connect(first.m_Listener);
  manager.Dispatch(message);
  EXPECT_EQ(first.m_iCount, 1);

  CTestWorld world2(db, &manager);
  second.m_Listener.Bind(&second, &SReceived::OnMessage);
  world2.GetMailbox().GetReceiveEvent().Connect(second.m_Listener);
  manager.Dispatch(message);
  EXPECT_EQ(first.m_iCount, 1);
  EXPECT_EQ(second.m_iCount, 1);

  // The first world going leaves the second one's registration alone.
  world1.reset();
  manager.Dispatch(message);
  EXPECT_EQ(second.m_iCount, 2);
  EXPECT_EQ(world2.GetMailbox().GetManager(), &manager);
}

TEST_F(WorldLifetimeTest, EachWorldListensToClipEventsWhileItLives) {
  const u32 before = CSGAnimation::ms_aEventListeners.GetCount();
  {
    CTestWorld a(db), b(db);
    EXPECT_EQ(CSGAnimation::ms_aEventListeners.GetCount(), before + 2);
  }
  EXPECT_EQ(CSGAnimation::ms_aEventListeners.GetCount(), before);
}

TEST_F(WorldLifetimeTest, AFreshWorldStartsEmpty) {
  CWorld world;
  EXPECT_EQ(world.GetSceneRoot(), nullptr);
  EXPECT_NE(world.GetPhysicsWorld(), nullptr);
  EXPECT_EQ(world.GetMailbox().GetManager(), nullptr);  // no application here
  EXPECT_EQ(world.GetIdMap().GetAllocated(), 256u);
  const SRenderStats& stats = world.GetRenderStats();
  EXPECT_EQ(stats.m_uDrawWindowMin, 0u);
  EXPECT_EQ(stats.m_uDrawWindowMax, 0xFFFFFFFFu);
  EXPECT_EQ(stats.m_QueuedDraws.m_uiValue, 0u);
  // Nothing can be made without a scene.
  CDBNodePtr def = Def("testobject");
  EXPECT_EQ(world.Spawn(def, nullptr, 0), nullptr);
  EXPECT_TRUE(CWorld::InitHook());
}

// A table remembers the counters of the types it counted last; its store
// moves when it grows past 256 counters, and no count may go astray then.
TEST_F(WorldLifetimeTest, ClassStatisticsKeepCountingAsTheTableGrows) {
  struct CTyped : public IObject {
    const CRTTI* m_pType = nullptr;
    const CRTTI* GetRTTI() const override { return m_pType; }
  };
  constexpr u32 kTypes = 300;
  std::vector<std::string> names(kTypes);
  std::vector<CRTTI> types(kTypes);
  std::vector<CTyped> objects(kTypes);
  for (u32 i = 0; i < kTypes; ++i) {
    names[i] = "T" + std::to_string(i);
    types[i] = CRTTI{names[i].c_str(), &IObject::ms_RTTI};
    objects[i].m_pType = &types[i];
  }
  // A second record of one name counts with the first.
  CRTTI alias{names[3].c_str(), &IObject::ms_RTTI};
  CTyped aliased;
  aliased.m_pType = &alias;
  CWorldStats stats;
  for (u32 round = 0; round < 3; ++round) {
    for (u32 i = 0; i < kTypes; ++i) {
      // Each new type comes between counts of the ones before it.
      for (u32 again = 0; again <= i % 3; ++again) stats.CountCharacter(&objects[i]);
      stats.CountCharacter(&objects[i / 2]);
    }
    stats.CountCharacter(&aliased);
  }
  ASSERT_EQ(stats.GetCharacters().GetCount(), kTypes);
  for (u32 i = 0; i < kTypes; ++i) {
    CStatCounter counter;
    ASSERT_TRUE(stats.GetCharacters().Find(String(names[i].c_str()), counter));
    const u32 wanted = 3 * (i % 3 + 1) + 3 * ((2 * i < kTypes) ? 1 + (2 * i + 1 < kTypes) : 0) + (i == 3 ? 3 : 0);
    EXPECT_EQ(counter.m_uiValue, wanted) << names[i];
  }
}

TEST_F(WorldLifetimeTest, ClassStatisticsCountByExactTypeName) {
  CWorldStats stats;
  TSmartPtr<CTestObject> object(new CTestObject());
  TSmartPtr<CTestPlayer> player(new CTestPlayer());
  stats.CountObject(object.Get());
  stats.CountObject(object.Get());
  stats.CountPlayer(player.Get());
  CStatCounter counter;
  ASSERT_TRUE(stats.GetObjects().Find(String("CTestObject"), counter));
  EXPECT_EQ(counter.m_uiValue, 2u);
  EXPECT_EQ(stats.GetPlayers().GetCount(), 1u);
  EXPECT_EQ(stats.GetCharacters().GetCount(), 0u);
  stats.NextFrame();
  ASSERT_TRUE(stats.GetObjects().Find(String("CTestObject"), counter));
  EXPECT_EQ(counter.m_uiValue, 0u);
  EXPECT_EQ(counter.m_uiMax, 2u);

  // Letter case makes two counters; the empty name has one of its own.
  CWorldStats::CounterMap map;
  CWorldStats::FindOrAdd(map, String("Crate"), CStatCounter())->Increment();
  CWorldStats::FindOrAdd(map, String("crate"), CStatCounter());
  CWorldStats::FindOrAdd(map, String(""), CStatCounter());
  EXPECT_EQ(map.GetCount(), 3u);
  EXPECT_EQ(CWorldStats::CounterMap::GetBucket(String("")), 0u);
  EXPECT_EQ(CWorldStats::FindOrAdd(map, String("Crate"), CStatCounter())->m_uiValue, 1u);
}

TEST_F(WorldLifetimeTest, RegistrationEntersTheAnimationKind) {
  const CClassRecord* record = CDBFactory::GetRegistry(db, "worldobject")->FindByName("animation");
  ASSERT_EQ(record, &CWorldAnimation::ms_ClassRecord);
  EXPECT_EQ(record->m_uTag, FourCC("WOAN"));
  // The bases are never registered.
  EXPECT_EQ(CDBFactory::GetRegistry(db, "worldobject")->FindByName("_objectbase"), nullptr);
}
