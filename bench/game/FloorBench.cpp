// A generated floor with its creatures, loaded from the data folder the
// build makes as floorsim loads it (floor 2 of floorsim's harder chapter,
// seed 7), once, not timed:
//  - BM_FloorUpdate: one CGameWorld::Update of 1/60 s per iteration, the
//    driver standing in for the player as in floorsim; "creatures" is the
//    world's count of living characters;
//  - BM_ScriptInstructions: a script of 1,000 "f_set" lines run by the
//    world's script manager; items per second are instructions per second.
//  - BM_PuppetUpdate: CGamePuppet::Update of 1/60 s on the player's puppet,
//    alone; "heap_blocks" is the heap blocks an update takes, whose goal
//    is 0;
//  - BM_CharacterTick: CGameCharacter::Update of 1/60 s on every living
//    character of the floor in turn; "per_character" is the time of one
//    character's tick.
// The figures but the puppet's heap blocks are not goals.

#include "BenchFloor.h"
#include "FloorDriver.h"
#include "HeapCount.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBNode.h"
#include "flow/FlowInstruction.h"

#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <memory>
#include <string>
#include <vector>

using namespace vost;

namespace vost::bench {

CFloorSim* GetBenchFloor() {
  static std::unique_ptr<CFloorSim> sim;
  if (!sim) {
    SFloorSimOptions options;
    options.m_sData = VOST_GAMEDATA;
    options.m_sChapter = "chapter_2";
    options.m_iFloor = 2;
    options.m_uSeed = 7;
    options.m_bHaveSeed = true;
    sim = std::make_unique<CFloorSim>(options);
    if (!sim->Start()) sim.reset();
  }
  return sim.get();
}

}  // namespace vost::bench

namespace {

constexpr u32 kInstructions = 1000;

CFloorSim* Floor() { return bench::GetBenchFloor(); }

/// The living characters the world counts by tier.
u32 CountCreatures(const CGameWorld& world) {
  u32 count = 0;
  for (u32 tier = 0; tier < CGameWorld::kTierCount; ++tier) count += world.GetPopulationCount(tier);
  return count;
}

void BM_FloorUpdate(benchmark::State& state) {
  CFloorSim* floor = Floor();
  if (!floor) {
    state.SkipWithError("the floor did not load");
    return;
  }
  for (auto _ : state) floor->Tick();
  state.counters["creatures"] = CountCreatures(*floor->GetWorld());
}
BENCHMARK(BM_FloorUpdate)->Unit(benchmark::kMicrosecond);

void BM_ScriptInstructions(benchmark::State& state) {
  CFloorSim* floor = Floor();
  if (!floor) {
    state.SkipWithError("the floor did not load");
    return;
  }
  CGameWorld& world = *floor->GetWorld();
  CDBNodePtr script = world.m_ScriptManager.GetRoot().GetOrAddChild("bench_counting");
  if (script.GetChildCount() == 0) {
    for (u32 i = 0; i < kInstructions; ++i) {
      CDBNodePtr set = script.FindOrCreateChild("f_set", ("s" + std::to_string(i)).c_str());
      set->SetString("a", "all_bench");
      set->SetString("b", "all_bench");
      set->SetString("op", "+");
      set->SetString("c", "1");
    }
  }
  for (auto _ : state) {
    world.m_ScriptManager.RunByName("bench_counting");
    world.m_ScriptManager.Update(0.0f);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kInstructions);
}
BENCHMARK(BM_ScriptInstructions)->Unit(benchmark::kMicrosecond);

void BM_PuppetUpdate(benchmark::State& state) {
  CFloorSim* floor = Floor();
  CGameCharacter* player = floor ? floor->GetWorld()->m_LocalPlayer.Get() : nullptr;
  CGamePuppet* puppet = player ? player->GetPuppet() : nullptr;
  if (!puppet) {
    state.SkipWithError("the floor has no player puppet");
    return;
  }
  // Warm: the first updates fill what the puppet keeps.
  for (int i = 0; i < 60; ++i) puppet->Update(CFloorSim::kTick);
  const int64_t before = bench::GetHeapAllocationCount();
  for (auto _ : state) puppet->Update(CFloorSim::kTick);
  const int64_t after = bench::GetHeapAllocationCount();
  state.counters["heap_blocks"] =
      before < 0 ? -1.0 : static_cast<double>(after - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PuppetUpdate)->Unit(benchmark::kMicrosecond);

void BM_CharacterTick(benchmark::State& state) {
  CFloorSim* floor = Floor();
  if (!floor) {
    state.SkipWithError("the floor did not load");
    return;
  }
  std::vector<CGameCharacter*> characters;
  for (CWorldObject* object = floor->GetWorld()->GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
    CGameCharacter* character = KindCast<CGameCharacter>(object);
    if (character && !character->IsDead()) characters.push_back(character);
  }
  if (characters.empty()) {
    state.SkipWithError("no living character");
    return;
  }
  for (auto _ : state) {
    for (CGameCharacter* character : characters) character->Update(CFloorSim::kTick);
  }
  state.counters["characters"] = static_cast<double>(characters.size());
  state.counters["per_character"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(characters.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CharacterTick)->Unit(benchmark::kMicrosecond);

}  // namespace

VOST_BENCH_COUNTER_GOAL(BM_PuppetUpdate, "heap_blocks", 0);
