// Awake guards on the bench floor (BenchFloor.h): the player and a
// population of "/game.actor.guard" spawned at free cells of the floor,
// each facing one of the four ways, with the task "idle". The cells come
// from one seeded shuffle, so a smaller population stands where the first
// guards of a larger one do. The floor's own creatures leave the world at
// the first of these benchmarks (the floor's other benchmarks, earlier in
// the program, had them); the player stands where it is, immortal.
//
// A world tick here is CGameWorld::Update of 1/60 s and the focus point's
// move to the player, which the level culler follows (what the frame's
// draw does for the update; nothing is drawn). Each run warms for 3 s of
// play, then times 10 s.
//  - BM_Guards/guards:N/dormancy:D: N guards (10, 50, 100, 200); D 0 keeps
//    every character awake (the world's activity switch off), D 1 lets the
//    ones far from the focus point or outside the culler's view go dormant,
//    as a floor does. A tick profile
//    (characters/TickProfile.h) is installed: "senses_us", "brain_us",
//    "tasks_us" and "own_us" split one character tick (the player's
//    included), "tick_us" is that tick whole, "ai_updates" the AI updates a
//    world tick (the guards awake), "sight_sorts" how often a world tick
//    sorted the characters for the looks (ai/SightGrid.h), "characters" the
//    living ones and "in_combat" the guards in a combat mode at the end.
//    Goals, awake: 100 guards at most 250 us a world tick, and 100 guards at
//    most 2.2 times 50, 200 at most 2.2 times 100.
//  - BM_FloorOf50: the player and 49 awake guards, with no profile
//    installed; its time is one world tick, printed against 0.83 ms (20
//    times real time at 60 Hz), not gated.

#include "BenchFloor.h"
#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/TickProfile.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "floors/SlabCuller.h"
#include "foundation/PlatformClock.h"
#include "gameapp/App.h"
#include "gameworld/GameLocator.h"
#include "gameworld/WorldGrid.h"

#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace vost;

namespace {

constexpr u32 kWarmTicks = 180;
constexpr u32 kTimedTicks = 600;
/// Guards stand this many cells or more from the player.
constexpr i32 kClearCells = 3;
constexpr const char* kGuardDef = "/game.actor.guard";
constexpr const char* kLocatorFolder = "bench_guards";

void TickWorld(CGameWorld& world) {
  world.Update(CFloorSim::kTick);
  world.m_Renderer.UpdateFocusPoint(nullptr);
  if (auto* slabs = dynamic_cast<CSlabCuller*>(world.GetSceneGroup())) slabs->SetFocus(world.m_vFocusPoint);
}

/// The living characters of the world but the player.
std::vector<CGameCharacter*> Creatures(CGameWorld& world) {
  std::vector<CGameCharacter*> found;
  for (CWorldObject* object = world.GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
    CGameCharacter* character = KindCast<CGameCharacter>(object);
    if (character && character != world.m_LocalPlayer.Get()) found.push_back(character);
  }
  return found;
}

/// The creatures whose AI is in a combat mode.
u32 CountInCombat(CGameWorld& world) {
  u32 count = 0;
  for (CGameCharacter* creature : Creatures(world)) {
    if (creature->GetAI() && creature->GetAI()->IsInCombat()) ++count;
  }
  return count;
}

/// Free cells of the floor (a tile, nothing standing on it), at least
/// kClearCells from `player`, in one seeded order.
std::vector<u32> FreeCells(const CWorldGrid& grid, const Vec3& player) {
  const i32 px = static_cast<i32>(std::floor(player.x)), pz = static_cast<i32>(std::floor(player.z));
  std::vector<u32> cells;
  const TArray<u32> chunks = grid.GetChunkKeys();
  for (u32 n = 0; n < chunks.GetCount(); ++n) {
    // A chunk's key holds its corner in chunks of 16 cells from -32767.
    const i32 cx = static_cast<i32>(chunks[n] & 0xFFFu) * 16 - 32767;
    const i32 cz = static_cast<i32>((chunks[n] >> 12) & 0xFFFu) * 16 - 32767;
    for (i32 z = cz; z < cz + 16; ++z) {
      for (i32 x = cx; x < cx + 16; ++x) {
        const u32 key = CWorldGrid::MakeKey(x, z);
        const CWorldGrid::SGridCell& cell = grid.FindCell(key);
        if (cell.m_uSurface == CWorldGrid::kNoTile || cell.m_iOccupantHeight > 0 || cell.m_Occupant.Get()) continue;
        if (std::abs(x - px) < kClearCells && std::abs(z - pz) < kClearCells) continue;
        cells.push_back(key);
      }
    }
  }
  // The chunks' order is the map's: sort, then shuffle with the
  // generator's own draws (Fisher-Yates), the same everywhere.
  std::sort(cells.begin(), cells.end());
  std::mt19937 draws(94);
  for (size_t i = cells.size(); i > 1; --i) std::swap(cells[i - 1], cells[draws() % i]);
  return cells;
}

/// The guards of one run: spawned on construction, removed with their
/// locators on destruction, the world's activity switch restored.
class CGuardPopulation {
 public:
  CGuardPopulation(CGameWorld& world, u32 guards, bool dormancy) : m_World(world) {
    m_bSwitch = world.m_bActivitySwitch;
    world.m_bActivitySwitch = dormancy;
    CGameCharacter* player = world.m_LocalPlayer.Get();
    if (!player) return;
    player->GetVitals().m_bImmortal = 1;
    player->GetMotion().StopMove();
    // The floor's own creatures leave once, for good.
    for (CGameCharacter* creature : Creatures(world)) {
      TSmartPtr<CWorldObject> object(creature);
      world.Remove(object);
    }
    CDBNodePtr folder = CApp::Get()->GetDBManager()->GetRoot().GetOrAddChild(kLocatorFolder);
    const std::vector<u32> cells = FreeCells(world.m_Grid, player->GetPosition());
    static constexpr CWorldGrid::SStep kFacing[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (u32 i = 0; i < guards && i < cells.size(); ++i) {
      const u32 key = cells[i];
      const CWorldGrid::SStep facing = kFacing[key % 4];
      CDBNodePtr node = folder.FindOrCreateChild("gloc", ("guard_" + std::to_string(i)).c_str());
      node->SetUI32("a", key);
      node->SetUI32("la",
                    CWorldGrid::MakeKey(CWorldGrid::CellX(key) + facing.m_iX, CWorldGrid::CellZ(key) + facing.m_iZ));
      node->SetString("d", kGuardDef);
      node->SetString("task", "idle");
      CDBGameLocator* locator = KindCast<CDBGameLocator>(node.Get());
      world.m_Spawner.SpawnAtLocator(locator, false);
      if (locator && locator->m_SpawnedObject.Get()) m_aGuards.emplace_back(locator->m_SpawnedObject.Get());
    }
  }
  ~CGuardPopulation() {
    for (TSmartPtr<CWorldObject>& guard : m_aGuards) {
      if (guard->GetWorld()) m_World.Remove(guard);
    }
    m_aGuards.clear();
    CApp::Get()->GetDBManager()->GetRoot().DetachChild(kLocatorFolder);
    m_World.m_bActivitySwitch = m_bSwitch;
  }
  CGuardPopulation(const CGuardPopulation&) = delete;
  CGuardPopulation& operator=(const CGuardPopulation&) = delete;

  u32 GetCount() const { return static_cast<u32>(m_aGuards.size()); }

 private:
  CGameWorld& m_World;
  std::vector<TSmartPtr<CWorldObject>> m_aGuards;
  bool m_bSwitch = true;
};

CGameWorld* World(benchmark::State& state) {
  CFloorSim* floor = bench::GetBenchFloor();
  CGameWorld* world = floor ? floor->GetWorld() : nullptr;
  if (!world || !world->m_LocalPlayer.Get()) {
    state.SkipWithError("the floor did not load");
    return nullptr;
  }
  return world;
}

void RunGuards(benchmark::State& state, u32 wanted, bool dormancy) {
  CGameWorld* world = World(state);
  if (!world) return;
  CGuardPopulation guards(*world, wanted, dormancy);
  if (guards.GetCount() != wanted) {
    state.SkipWithError("the floor has too few free cells");
    return;
  }
  for (u32 i = 0; i < kWarmTicks; ++i) TickWorld(*world);
  STickProfile profile;
  const u32 sortsBefore = world->m_SightGrid.GetSortCount();
  STickProfile::Install(&profile);
  for (auto _ : state) TickWorld(*world);
  STickProfile::Install(nullptr);
  const u32 sorts = world->m_SightGrid.GetSortCount() - sortsBefore;

  const double ticks = static_cast<double>(profile.m_auCalls[kTickWhole]);
  const double scale = CTimer().GetSecondsPerTick() * 1e6 / (ticks > 0 ? ticks : 1.0);
  const double whole = static_cast<double>(profile.m_auTime[kTickWhole]) * scale;
  const double senses = static_cast<double>(profile.m_auTime[kTickSenses]) * scale;
  const double brain = static_cast<double>(profile.m_auTime[kTickBrain]) * scale;
  const double tasks = static_cast<double>(profile.m_auTime[kTickTasks]) * scale;
  state.counters["tick_us"] = whole;
  state.counters["senses_us"] = senses;
  state.counters["brain_us"] = brain;
  state.counters["tasks_us"] = tasks;
  state.counters["own_us"] = whole - senses - brain - tasks;
  state.counters["ai_updates"] =
      static_cast<double>(profile.m_auCalls[kTickSenses]) / static_cast<double>(state.iterations());
  state.counters["sight_sorts"] = static_cast<double>(sorts) / static_cast<double>(state.iterations());
  state.counters["characters"] = static_cast<double>(Creatures(*world).size() + 1);
  state.counters["in_combat"] = static_cast<double>(CountInCombat(*world));
}

/// Each population awake and with dormancy, named as arguments would name
/// them ("BM_Guards/guards:100/dormancy:0"), so that the goals below can
/// name one run and pair runs of different populations.
bool RegisterGuards() {
  for (const u32 guards : {10u, 50u, 100u, 200u}) {
    for (const bool dormancy : {false, true}) {
      const std::string name = "BM_Guards/guards:" + std::to_string(guards) + "/dormancy:" + (dormancy ? "1" : "0");
      benchmark::RegisterBenchmark(name.c_str(),
                                   [guards, dormancy](benchmark::State& state) { RunGuards(state, guards, dormancy); })
          ->Iterations(kTimedTicks)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}
[[maybe_unused]] const bool g_bGuards = RegisterGuards();

void BM_FloorOf50(benchmark::State& state) {
  CGameWorld* world = World(state);
  if (!world) return;
  CGuardPopulation guards(*world, 49, false);
  if (guards.GetCount() != 49) {
    state.SkipWithError("the floor has too few free cells");
    return;
  }
  for (u32 i = 0; i < kWarmTicks; ++i) TickWorld(*world);
  for (auto _ : state) TickWorld(*world);
  state.counters["characters"] = static_cast<double>(Creatures(*world).size() + 1);
  state.counters["in_combat"] = static_cast<double>(CountInCombat(*world));
}
BENCHMARK(BM_FloorOf50)->Iterations(kTimedTicks)->Unit(benchmark::kMicrosecond);

}  // namespace

VOST_BENCH_TIME_GOAL(BM_FloorOf50, 0.83e-3);

// Awake, a world tick grows with the guards no faster than their number:
// twice the guards cost at most 2.2 times as much (the ratio printed is the
// smaller population's time over the larger's, at least 1 / 2.2).
[[maybe_unused]] const bool g_bGuardGoals =
    bench::AddTimeGoal("BM_Guards/guards:100/dormancy:0", 250e-6) &&
    bench::AddRatio("BM_Guards/guards:100/dormancy:0", "BM_Guards/guards:50/dormancy:0", 1.0 / 2.2) &&
    bench::AddRatio("BM_Guards/guards:200/dormancy:0", "BM_Guards/guards:100/dormancy:0", 1.0 / 2.2);
