// Gorran nests and the creature spawner, over the character set-up tests'
// world: the limits by difficulty, waking in the camera's view, releasing
// real characters next to the nest one at a time, hiding and showing them,
// the dead freeing their places, and the spawner of a breeding character.

#include "../characters/SetupFixtures.h"
#include "gameworld/LevelGenerator.h"
#include "objects/DBSetPieceDefs.h"
#include "objects/GorranNest.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGCamera.h"

namespace vost::test {
namespace {

/// The set-up tests' floor at the difficulty the test gives.
class CNestFloor : public CFloor4 {
 public:
  i32 GetDifficultyIndex() const override { return m_iLevel; }
  i32 m_iLevel = 0;
};

/// Answers every pick of kind 0 with the creature the test gives.
class CNestGenerator : public CLevelGenerator {
 public:
  CDBNodePtr PickActorOfKind(i32 kind) override {
    m_aKinds.push_back(kind);
    return m_Pick;
  }
  CDBNodePtr m_Pick;
  std::vector<i32> m_aKinds;
};

class NestTest : public SetupTest {
 protected:
  NestTest() {
    m_App.GetContext().m_spFloorDifficulty = m_spFloor;
    m_App.GetContext().m_spLevelGenerator = m_spGenerator;
    m_spGenerator->m_Pick = Copy("gorran_A1");
  }
  ~NestTest() override {
    for (const TSmartPtr<CGorranNest>& nest : m_aNests) nest->OnDestroy();
    m_aNests.clear();
    // The creatures leave while the collision world they stand in exists.
    m_World->RemoveAllOfType(&CWorldObject::ms_RTTI, 0);
  }
  /// A nest of "/game.actor.gorran_nest" at `at`, facing +z.
  CGorranNest& Nest(const Vec3& at = {10, 0, 10}) {
    TSmartPtr<CGorranNest> nest(new CGorranNest());
    EXPECT_TRUE(
        nest->Setup(m_App.Node("/game.actor.gorran_nest"), 500 + static_cast<u32>(m_aNests.size()), m_World.Get()));
    TSmartPtr<CWorldLocator> instance(new CWorldLocator());
    instance->m_Transform[3] = at;
    instance->m_strName = "nest1";
    nest->ApplyInstance(instance.Get());
    nest->UpdateTransformRoot(nullptr, 0);
    m_aNests.push_back(nest);
    return *nest;
  }
  /// A camera at `eye` looking at `target`.
  static CSGCamera& Camera(CSGCamera& camera, const Vec3& eye, const Vec3& target) {
    camera.LookAt(eye, target);
    camera.UpdateTransform(nullptr, 0);
    return camera;
  }
  /// The nest drawn by a camera that sees it.
  void See(CGorranNest& nest) {
    CSGCamera camera;
    nest.Cull(&Camera(camera, nest.GetPosition() + Vec3{0, 5, -10}, nest.GetPosition()), nullptr);
  }
  static CGameCharacter* Creature(const CGorranNest& nest, u32 index) {
    return index < nest.m_Spawner.m_aSpawned.GetCount() ? nest.m_Spawner.m_aSpawned[index].m_Creature.Get() : nullptr;
  }
  /// Updates the nest `count` times by `dt`.
  static void Run(CGorranNest& nest, int count, float dt) {
    for (int i = 0; i < count; ++i) nest.Update(dt);
  }
  size_t Spawns() const { return m_World->m_aCalls.size(); }

  TSmartPtr<CNestFloor> m_spFloor{new CNestFloor()};
  TSmartPtr<CNestGenerator> m_spGenerator{new CNestGenerator()};
  std::vector<TSmartPtr<CGorranNest>> m_aNests;
};

TEST_F(NestTest, TheFloorsDifficultySetsTheLimits) {
  const struct {
    i32 d;
    i32 alive, count;
    float delay;
  } table[] = {{0, 1, 5, 6.0f}, {15, 2, 8, 5.0f}, {30, 3, 11, 4.0f}, {60, 6, 17, 2.0f}, {100, 10, 25, -0.6666667f}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.d);
    m_spFloor->m_iLevel = row.d;
    CGorranNest& nest = Nest();
    const CCreatureSpawner& spawner = nest.m_Spawner;
    EXPECT_EQ(spawner.m_iAliveLimit, row.alive);
    EXPECT_EQ(spawner.m_iRemaining, row.count);
    EXPECT_FLOAT_EQ(spawner.m_fSpawnDelay, row.delay);
    EXPECT_FALSE(spawner.m_bActive);
    EXPECT_EQ(spawner.m_Owner.Get(), &nest);
    EXPECT_EQ(spawner.m_SpawnType, m_spGenerator->m_Pick);
  }
  EXPECT_EQ(m_spGenerator->m_aKinds, std::vector<i32>(5, 0));
}

TEST_F(NestTest, ANestNeverSeenNeverSpawns) {
  CGorranNest& nest = Nest();
  CSGCamera away;
  nest.Cull(&Camera(away, nest.GetPosition() + Vec3{0, 5, -10}, nest.GetPosition() + Vec3{0, 5, -20}), nullptr);
  Run(nest, 200, 0.5f);
  EXPECT_EQ(Spawns(), 0u);
  EXPECT_FALSE(nest.m_Spawner.m_bActive);
  See(nest);
  EXPECT_TRUE(nest.m_Spawner.m_bActive);
}

TEST_F(NestTest, AtDifficultyZeroOneCreatureAtATimeSixSecondsApartFiveInAll) {
  CGorranNest& nest = Nest();
  See(nest);
  nest.Update(0.02f);
  ASSERT_EQ(Spawns(), 1u);
  const SCreateCall& call = m_World->m_aCalls[0];
  EXPECT_EQ(call.m_Name, "gorran_A1_spawn");
  EXPECT_EQ(call.m_Def, m_spGenerator->m_Pick);
  EXPECT_EQ(call.m_uFlags & 1u, 1u);
  EXPECT_EQ(call.m_Transform.Translation(), (Vec3{10, 0, 11.5f}));
  CGameCharacter* first = Creature(nest, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsHidden());
  CGamePuppet& puppet = *first->m_pPuppet;
  EXPECT_TRUE(puppet.GetBlendTree()->IsInputActive(puppet.m_iInputSpawnedFromNest));
  nest.Update(0.03f);
  EXPECT_TRUE(first->IsHidden());
  nest.Update(0.03f);
  EXPECT_FALSE(first->IsHidden());

  // No second while the first lives; its time counts only once a place
  // is free.
  Run(nest, 40, 0.5f);
  EXPECT_EQ(Spawns(), 1u);
  for (size_t made = 1; made < 5; ++made) {
    SCOPED_TRACE(made);
    Creature(nest, 0)->m_pPuppet->Die();
    Run(nest, 11, 0.5f);
    EXPECT_EQ(Spawns(), made);
    nest.Update(0.5f);
    EXPECT_EQ(Spawns(), made + 1);
  }
  Creature(nest, 0)->m_pPuppet->Die();
  Run(nest, 40, 0.5f);
  EXPECT_EQ(Spawns(), 5u);
  EXPECT_EQ(nest.m_Spawner.m_iRemaining, 0);
  EXPECT_FALSE(nest.m_Spawner.m_bActive);
}

TEST_F(NestTest, OneKilledWhileHiddenFreesItsPlaceAtTheNextUpdate) {
  m_spFloor->m_iLevel = 100;
  CGorranNest& nest = Nest();
  See(nest);
  nest.Update(0.01f);
  ASSERT_EQ(nest.m_Spawner.m_aSpawned.GetCount(), 1u);
  // Every update with a free place spawns at this difficulty.
  nest.Update(0.01f);
  EXPECT_EQ(nest.m_Spawner.m_aSpawned.GetCount(), 2u);
  CGameCharacter* hidden = Creature(nest, 1);
  ASSERT_TRUE(hidden->IsHidden());
  hidden->m_pPuppet->Die();
  nest.Update(0.01f);
  ASSERT_EQ(nest.m_Spawner.m_aSpawned.GetCount(), 2u);
  EXPECT_NE(Creature(nest, 1), hidden);
  EXPECT_EQ(Spawns(), 3u);
  Run(nest, 20, 0.01f);
  EXPECT_EQ(nest.m_Spawner.m_aSpawned.GetCount(), 10u);
  EXPECT_EQ(Spawns(), 11u);
}

TEST_F(NestTest, WithoutACreatureToReleaseNothingSpawns) {
  m_spGenerator->m_Pick = CDBNodePtr();
  CGorranNest& nest = Nest();
  See(nest);
  Run(nest, 40, 0.5f);
  EXPECT_EQ(Spawns(), 0u);
  EXPECT_FALSE(nest.m_Spawner.CanSpawn());
}

TEST_F(NestTest, AnObjectThatIsNoCharacterUsesTheCountButNoPlace) {
  m_spGenerator->m_Pick = m_App.GetDBManager()->GetRoot().FindOrCreateChild("game_obj_def", "rock");
  CGorranNest& nest = Nest();
  See(nest);
  Run(nest, 2, 0.1f);
  EXPECT_EQ(Spawns(), 1u);
  EXPECT_EQ(nest.m_Spawner.m_aSpawned.GetCount(), 0u);
  EXPECT_EQ(nest.m_Spawner.m_iRemaining, 4);
  Run(nest, 60, 0.5f);
  EXPECT_EQ(Spawns(), 5u);
}

TEST_F(NestTest, ABreedersSpawnerPlaysItsOwnersAnimationAndStopsWhenItDies) {
  CSetupCharacter& breeder = Make(Copy("breeder"));
  CDBNodePtr def = Copy("breeder_def");
  def->SetString("spawn_type", "anything");
  CCreatureSpawner spawner;
  spawner.Setup(def, &breeder);
  EXPECT_TRUE(spawner.CanSpawn());
  spawner.m_bActive = true;
  spawner.Update(*m_World, 0.1f);
  ASSERT_EQ(Spawns(), 1u);
  CGamePuppet& puppet = *breeder.m_pPuppet;
  EXPECT_TRUE(puppet.GetBlendTree()->IsInputActive(puppet.m_iInputSpawnedSomething));
  puppet.Die();
  EXPECT_FALSE(spawner.CanSpawn());
  spawner.m_aSpawned.Clear();
  spawner.Update(*m_World, 10.0f);
  EXPECT_EQ(Spawns(), 1u);
}

}  // namespace
}  // namespace vost::test
