// The world's level objects: a locator's object leaves with the locator or
// when the level's objects are removed, and one scene walk collects the
// animations.

#include "LevelTestSupport.h"
#include "gameworld/GameLocator.h"
#include "gameworld/LocatorContainer.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGUtil.h"

namespace vost::test {
namespace {

// Spawns objects in a test world through locators and checks that they go when their locator, or
// the whole level's objects, are removed. The constructor puts the crate definition in the
// database first, because Add looks it up by path and the spawn needs it. Add returns the locator,
// whose m_SpawnedObject leads to the object. The last test needs no locators and walks a small
// scene graph instead.
class WorldLevelTest : public ::testing::Test {
 protected:
  WorldLevelTest() {
    world->m_spLocators->SetSourceNode(app.Path("world.locators"));
    CDBNodePtr def = app.Path("game.props").FindOrCreateChild("game_obj_def", "crate");
    def->SetString("type", "game_obj");
  }
  /// A locator added to the world's locators, which spawns its crate.
  CDBGameLocator* Add(const char* name, i32 x) {
    // The node starts under "loose"; AddInstance is what brings it under "world.locators".
    CDBNodePtr node = app.Path("loose").FindOrCreateChild("gloc", name);
    CDBGameLocator* locator = KindCast<CDBGameLocator>(node.Get());
    locator->SetPosition(Vec3{x + 0.5f, 0, 0.5f});
    // Position and definition must be set before AddInstance, which spawns the object during the
    // call.
    locator->SetDef(app.Path("game.props.crate"));
    EXPECT_TRUE(world->m_spLocators->AddInstance(node));
    return locator;
  }
  bool Exists(u32 id) const { return world->FindObjectById(id) != nullptr; }

  // The order matters: app takes the platform's address and world takes app's services, so world
  // is destroyed first.
  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
  TSmartPtr<CLevelTestWorld> world{new CLevelTestWorld(*app.GetDBManager(), app.m_Services)};
};

TEST_F(WorldLevelTest, ALocatorsObjectLeavesWithItOrByItself) {
  CDBGameLocator* first = Add("first", 1);
  CDBGameLocator* second = Add("second", 2);
  ASSERT_NE(first->m_SpawnedObject.Get(), nullptr);
  ASSERT_NE(second->m_SpawnedObject.Get(), nullptr);
  // Ids are read now because the locators' pointers are null after the removal.
  const u32 firstId = first->m_SpawnedObject->GetId();
  const u32 secondId = second->m_SpawnedObject->GetId();

  world->RemoveLocatorObject(first);
  EXPECT_EQ(first->m_SpawnedObject.Get(), nullptr);
  EXPECT_FALSE(Exists(firstId));
  // A null locator must be accepted without a crash.
  world->RemoveLocatorObject(nullptr);

  const CDBNodePtr node(second);
  EXPECT_TRUE(world->m_spLocators->RemoveInstance(node));
  EXPECT_EQ(second->m_SpawnedObject.Get(), nullptr);
  EXPECT_FALSE(Exists(secondId));
}

TEST_F(WorldLevelTest, RemovingTheLevelObjectsTakesEverySpawnAndTheCandidates) {
  CDBGameLocator* first = Add("first", 1);
  CDBGameLocator* second = Add("second", 2);
  const u32 ids[] = {first->m_SpawnedObject->GetId(), second->m_SpawnedObject->GetId()};
  // Without a candidate here, the check for an empty list would prove nothing.
  world->AddInteractCandidate(second->m_SpawnedObject.Get());
  world->RemoveLevelObjects();
  for (u32 id : ids) EXPECT_FALSE(Exists(id)) << id;
  EXPECT_TRUE(world->GetInteractCandidates().IsEmpty());
  // The locators stay; only what they brought went.
  EXPECT_EQ(app.Path("world.locators").GetChildCount(), 2u);
}

TEST_F(WorldLevelTest, OneWalkCollectsEveryAnimationOfTheScene) {
  TSmartPtr<CSGGroup> root(new CSGGroup());
  TSmartPtr<CSGGroup> inner(new CSGGroup());
  TSmartPtr<CSGAnimation> top(new CSGAnimation());
  TSmartPtr<CSGAnimation> deep(new CSGAnimation());
  root->AddChild(top.Get());
  root->AddChild(inner.Get());
  inner->AddChild(deep.Get());
  TArray<TWeakPtr<CSGAnimation>> list;
  // Four nodes are walked but only the two animations are collected, in child order: top, then
  // deep inside inner.
  SG::ForEach(root.Get(), CGameWorld::CollectAnimation, &list);
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list[0].Get(), top.Get());
  EXPECT_EQ(list[1].Get(), deep.Get());
}

}  // namespace
}  // namespace vost::test
