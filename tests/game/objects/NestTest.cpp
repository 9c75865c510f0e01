// Gorran nests and the creature spawner, over the character set-up tests'
// world: the limits by difficulty, waking in the camera's view, releasing
// real characters next to the nest one at a time, hiding and showing them,
// the dead freeing their places, and the spawner of a breeding character.

#include "../characters/SetupFixtures.h"
#include "../gameworld/DBPath.h"
#include "floors/LevelGenerator.h"
#include "floors/StageStats.h"
#include "items/ComboState.h"
#include "objects/DBSetPieceDefs.h"
#include "objects/GorranNest.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGCamera.h"

#include <map>
#include <sstream>
#include <string>

namespace vost::test {
namespace {

/// The set-up tests' floor at the difficulty the test gives.
class CNestFloor : public CFloor4 {
 public:
  // Read while a nest is set up, so a test has to choose the level before it makes the nest.
  i32 GetDifficultyIndex() const override { return m_iLevel; }
  i32 m_iLevel = 0;
};

/// Answers every pick of kind 0 with the creature the test gives.
class CNestGenerator : public CLevelGenerator {
 public:
  CDBNodePtr PickActorOfKind(i32 kind) override {
    // The kind is only noted, not looked at: whatever is asked for, the answer is m_Pick.
    m_aKinds.push_back(kind);
    return m_Pick;
  }
  CDBNodePtr m_Pick;
  std::vector<i32> m_aKinds;
};

class NestTest : public SetupTest {
 protected:
  NestTest() {
    // The context must hold the floor and the generator before the first nest is made, since a
    // nest takes its limits and its creature from them during set-up.
    m_App.GetContext().m_spFloorDifficulty = m_spFloor;
    m_App.GetContext().m_spLevelGenerator = m_spGenerator;
    m_spGenerator->m_Pick = Copy("gorran_A1");
  }
  ~NestTest() override {
    // Each nest is told of its end while its creatures and the world are still there, and only
    // then released.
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
    // Brings the nest's world transform up to date by hand, before a camera test or a spawn needs
    // it.
    nest->UpdateTransformRoot(nullptr, 0);
    m_aNests.push_back(nest);
    return *nest;
  }
  /// A camera at `eye` looking at `target`.
  static CSGCamera& Camera(CSGCamera& camera, const Vec3& eye, const Vec3& target) {
    camera.LookAt(eye, target);
    // LookAt alone isn't enough: the transform is updated as well before the camera is used for
    // culling.
    camera.UpdateTransform(nullptr, 0);
    return camera;
  }
  /// The nest drawn by a camera that sees it.
  void See(CGorranNest& nest) {
    // The camera stands 5 above and 10 behind the nest. The cull context is null, so it is being
    // in view that wakes the nest, not a finished draw.
    CSGCamera camera;
    nest.Cull(&Camera(camera, nest.GetPosition() + Vec3{0, 5, -10}, nest.GetPosition()), nullptr);
  }
  static CGameCharacter* Creature(const CGorranNest& nest, u32 index) {
    // Null has two meanings: there is no such record, or the record's creature is gone.
    return index < nest.m_Spawner.m_aSpawned.GetCount() ? nest.m_Spawner.m_aSpawned[index].m_Creature.Get() : nullptr;
  }
  /// Updates the nest `count` times by `dt`.
  static void Run(CGorranNest& nest, int count, float dt) {
    // Only the nest advances; the creatures it has released are not updated.
    for (int i = 0; i < count; ++i) nest.Update(dt);
  }
  // Counts the world's create calls, so it includes objects that are no characters and doesn't
  // drop when a creature dies.
  size_t Spawns() const { return m_World->m_aCalls.size(); }

  TSmartPtr<CNestFloor> m_spFloor{new CNestFloor()};
  TSmartPtr<CNestGenerator> m_spGenerator{new CNestGenerator()};
  std::vector<TSmartPtr<CGorranNest>> m_aNests;
};

TEST_F(NestTest, TheFloorsDifficultySetsTheLimits) {
  // In these rows the count is 5 + d / 5 and the delay 6 - d / 15, so difficulty 30 gives 11
  // creatures 4 s apart. At 100 the delay falls below zero and is kept that way, which leaves no
  // wait at all.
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
  // One pick for each of the five nests, made during set-up.
  EXPECT_EQ(m_spGenerator->m_aKinds, std::vector<i32>(5, 0));
}

TEST_F(NestTest, ANestNeverSeenNeverSpawns) {
  CGorranNest& nest = Nest();
  CSGCamera away;
  // The camera stands where See puts it but looks the other way, so only the direction keeps the
  // nest asleep through the 100 s that follow.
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
  // The first creature comes at the first update after waking, without waiting for the delay.
  nest.Update(0.02f);
  ASSERT_EQ(Spawns(), 1u);
  const SCreateCall& call = m_World->m_aCalls[0];
  EXPECT_EQ(call.m_Name, "gorran_A1_spawn");
  EXPECT_EQ(call.m_Def, m_spGenerator->m_Pick);
  EXPECT_EQ(call.m_uFlags & 1u, 1u);
  // The nest stands at z 10 and faces +z, so the creature appears 1.5 in front of it.
  EXPECT_EQ(call.m_Transform.Translation(), (Vec3{10, 0, 11.5f}));
  CGameCharacter* first = Creature(nest, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsHidden());
  CGamePuppet& puppet = *first->GetPuppet();
  EXPECT_TRUE(puppet.GetBlendTree()->IsInputActive(puppet.m_iInputSpawnedFromNest));
  // The creature is still hidden 0.03 s after it was made and shows by 0.06 s.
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
    // The dead creature's record is dropped, so the next one is at index 0 again. The delay of 6 s
    // starts with the free place: 11 updates of 0.5 s reach 5.5 s and release nothing, and the
    // twelfth does. Once the fifth is out, the count is used up and the spawner turns itself off.
    Creature(nest, 0)->GetPuppet()->Die();
    Run(nest, 11, 0.5f);
    EXPECT_EQ(Spawns(), made);
    nest.Update(0.5f);
    EXPECT_EQ(Spawns(), made + 1);
  }
  Creature(nest, 0)->GetPuppet()->Die();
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
  hidden->GetPuppet()->Die();
  nest.Update(0.01f);
  // Still two records, but the second is a new creature: the same update dropped the dead one and
  // filled its place.
  ASSERT_EQ(nest.m_Spawner.m_aSpawned.GetCount(), 2u);
  EXPECT_NE(Creature(nest, 1), hidden);
  EXPECT_EQ(Spawns(), 3u);
  // Twenty updates are more than the eight needed to reach the limit of 10. Eleven were made in
  // all, ten alive and the one killed.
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
  // An object definition in place of a character's. The world still creates it, which lowers the
  // count from 5 to 4, but no record is kept, so there is no place to wait for. The other four
  // follow at 6 s each, within the 30 s run below.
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
  // There is no nest to be seen by a camera, so the spawner is switched on by hand.
  spawner.m_bActive = true;
  spawner.Update(*m_World, 0.1f);
  ASSERT_EQ(Spawns(), 1u);
  CGamePuppet& puppet = *breeder.GetPuppet();
  EXPECT_TRUE(puppet.GetBlendTree()->IsInputActive(puppet.m_iInputSpawnedSomething));
  puppet.Die();
  EXPECT_FALSE(spawner.CanSpawn());
  // Emptied so that a full list can't be the reason nothing spawns; only the owner's death is left
  // to stop it.
  spawner.m_aSpawned.Clear();
  spawner.Update(*m_World, 10.0f);
  EXPECT_EQ(Spawns(), 1u);
}

/// A floor of difficulty 15 with two nests in view and a player that kills
/// each creature a second after it shows, for 1800 ticks of 1/30 s: what
/// happens, written down.
class NestFloorRun : public NestTest {
 protected:
  NestFloorRun() {
    m_spFloor->m_iLevel = 15;
    const CDBNodePtr outfit = FindOrMakePath(m_App.GetDBManager()->GetRoot(), "run_outfit.combo_specials");
    const char* names[] = {"full_heal", "speed_boost", "damage_boost", "ring_of_frost", "bullet_time"};
    for (int i = 0; i < 5; ++i) {
      const CDBNodePtr special = FindOrMakePath(m_App.GetDBManager()->GetRoot(), "game.combo.specials")
                                     .FindOrCreateChild("combo_special_def", names[i]);
      special->SetString("name", names[i]);
      special->SetReal("cooldown", 20.0f);
      special->SetReal("duration", 5.0f);
      // The slots refer to the specials by path, so the names here must match the nodes made just
      // above.
      outfit->SetString(("slot" + std::to_string(i)).c_str(),
                        (std::string("/game.combo.specials.") + names[i]).c_str());
    }
    m_Outfit = outfit;
  }

  // Hides the base's Run(nest, count, dt) for this class. Each call builds its own generator and
  // world and clears its records at the end, so that two calls can be compared.
  std::string Run(u32 seed) {
    TSmartPtr<CLevelGenerator> generator = CLevelGenerator::Create(m_App.GetDBManager());
    // Seeded before the creature mix is chosen, so that the choice is covered by the seed too. The
    // generator must also be in the context before the nests are made, as they pick from it.
    generator->SetSeed(seed);
    generator->ChooseCreatureMixFor(15);
    m_App.GetContext().m_spLevelGenerator = generator;
    m_World = new CSetupWorld(m_App);
    CSetupCharacter& player = Make(Copy("hero"), true);
    CComboState& combo = *m_World->m_spComboState;
    combo.LoadSpecials(m_Outfit);
    CStageStats& stats = *m_World->m_spStageStats;
    std::ostringstream out;
    CGorranNest* nests[] = {&Nest({10, 0, 10}), &Nest({-10, 0, 10})};
    for (CGorranNest* nest : nests) See(*nest);
    // This value is static and may still hold what an earlier run paid, so the run starts from it
    // and writes down only changes.
    i32 bonus = CStageStats::GetKillstreakBonus();
    for (int tick = 0; tick < 1800; ++tick) {
      const float dt = 1.0f / 30.0f;
      for (int n = 0; n < 2; ++n) {
        CCreatureSpawner& spawner = nests[n]->m_Spawner;
        nests[n]->Update(dt);
        // Checked right after each nest's update, so that a new create call can be put down to
        // nest n.
        if (Spawns() > m_uLastSpawns) {
          out << tick << " spawn " << n << " " << m_World->m_aCalls.back().m_Name << "\n";
          m_uLastSpawns = Spawns();
        }
        for (const CCreatureSpawner::SSpawned& record : spawner.m_aSpawned) {
          // Killed once it has been out for a second.
          CGameCharacter* creature = record.m_Creature.Get();
          if (!creature || creature->IsDead()) continue;
          // emplace leaves an existing entry alone, so this is the tick the creature was first
          // listed. The time it spends hidden counts too: one listed at tick 10 is killed at tick
          // 40 at the earliest.
          const int born = m_Born.emplace(creature, tick).first->second;
          if (creature->IsHidden() || tick - born < 30) continue;
          creature->GetPuppet()->Die();
          stats.OnCharacterKilled(creature);
          combo.OnKill(creature, &player);
          out << tick << " kill " << creature->GetDef().GetName().GetCStr() << " level " << combo.GetLevel() << " "
              << combo.GetFraction() << "\n";
        }
      }
      combo.Update(dt);
      if (CStageStats::GetKillstreakBonus() != bonus) {
        bonus = CStageStats::GetKillstreakBonus();
        out << tick << " streak paid " << bonus << "\n";
      }
    }
    for (i32 i = 0; i < 5; ++i) out << "slot " << i << (combo.GetSlot(i)->IsAvailable() ? " open" : " locked") << "\n";
    // The nests and creatures must be gone before the next call replaces the world. m_Born is
    // keyed by address, and a creature of the next run may get an address used in this one, so it
    // is cleared as well.
    for (const TSmartPtr<CGorranNest>& nest : m_aNests) nest->OnDestroy();
    m_aNests.clear();
    m_World->RemoveAllOfType(&CWorldObject::ms_RTTI, 0);
    m_aMade.clear();
    m_uLastSpawns = 0;
    m_Born.clear();
    return out.str();
  }

  CDBNodePtr m_Outfit;
  size_t m_uLastSpawns = 0;
  /// The tick each creature was first listed.
  std::map<const CGameCharacter*, int> m_Born;
};

TEST_F(NestFloorRun, TheSameSeedGivesTheSameFloor) {
  const std::string first = Run(77);
  const std::string second = Run(77);
  // Two empty logs would be equal too, so the checks below make sure that both nests spawned,
  // creatures died, a streak was paid and a slot opened.
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("spawn 0 gorran_"), std::string::npos) << first;
  EXPECT_NE(first.find("spawn 1 gorran_"), std::string::npos) << first;
  EXPECT_NE(first.find("kill"), std::string::npos) << first;
  EXPECT_NE(first.find("streak paid"), std::string::npos) << first;
  EXPECT_NE(first.find("slot 0 open"), std::string::npos) << first;
}

}  // namespace
}  // namespace vost::test
