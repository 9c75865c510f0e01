// The level generator on the generator tests' catalogue
// (tests/game/floors/data/levelgen): whole floors of the four (chapter,
// floor) pairs whose difficulty index is 0, 14, 42 and 100, seeds 0..999 in
// turn, the same 1,000 every time.
//
//  - BM_Generate/<pair>: CLevelGenerator::Generate as the game calls it
//    (catalogue, creature mix, layout, assignment);
//  - BM_BuildLayout/<pair>: the layout half alone (the attempt loop, the
//    objectives and the classification) on a catalogue built once.
//
// Counters (not goals): "per_floor" the time of one floor,
// "mean_attempts" and "max_attempts" over the 1,000 seeds, "allocs_per_floor"
// the heap blocks one floor takes once the generator is warm (-1 under the
// address sanitizer, which counts nothing).

#include "HeapCount.h"
#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/FileDevice.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"
#include "progress/CurrentGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace vost;

namespace {

constexpr u32 kSeeds = 1000;

struct SPair {
  const char* chapter;
  i32 floor;
};
const SPair kPairs[] = {{"ch_d0", 0}, {"ch_d0", 14}, {"ch_d40", 2}, {"ch_d90", 10}};

/// The application whose database is the tests' catalogue.
class CBenchApp : public CEngineGameApp {
 public:
  CBenchApp() : m_Device(VOST_SOURCE_DIR "/tests/game/floors/data", nullptr) {
    RegisterGameKinds(m_Database);
    m_Database.SetFileSystem(&m_Device);
    m_Database.LoadDatabase("levelgen");
    difficulty = CFloorDifficulty::Create();
    generator = CLevelGenerator::Create(&m_Database);
  }
  CDBManager* GetDBManager() override { return &m_Database; }
  /// The request for the pair's floor, the difficulty worked out for it.
  SFloorRequest SetFloor(const SPair& pair) {
    const SFloorRequest request{String(pair.chapter), pair.floor, 0};
    difficulty->Recompute(request);
    return request;
  }

 private:
  struct SEngineKinds {
    SEngineKinds() { RegisterEngineDBKinds(); }
  };
  SEngineKinds m_EngineKinds;
  CFileDevice m_Device;
  CDBManager m_Database;

 public:
  TSmartPtr<CFloorDifficulty> difficulty;
  TSmartPtr<CLevelGenerator> generator;
};

/// Runs `floor(seed)` over the seeds, once to warm up and then timed, and
/// reports the counters.
template <typename Floor>
void RunFloors(benchmark::State& state, CBenchApp& app, Floor floor) {
  i64 attempts = 0;
  i32 largest = 0;
  for (u32 seed = 0; seed < kSeeds; ++seed) {
    floor(seed);
    attempts += app.generator->GetAttemptCount();
    largest = std::max(largest, app.generator->GetAttemptCount());
  }
  const int64_t before = bench::GetHeapAllocationCount();
  u64 floors = 0;
  for (auto _ : state) {
    for (u32 seed = 0; seed < kSeeds; ++seed) benchmark::DoNotOptimize(floor(seed));
    floors += kSeeds;
  }
  const int64_t after = bench::GetHeapAllocationCount();
  state.counters["per_floor"] =
      benchmark::Counter(static_cast<double>(floors), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["mean_attempts"] = static_cast<double>(attempts) / kSeeds;
  state.counters["max_attempts"] = largest;
  state.counters["allocs_per_floor"] =
      before < 0 ? -1.0 : static_cast<double>(after - before) / static_cast<double>(floors);
}

void BM_Generate(benchmark::State& state) {
  CBenchApp app;
  SFloorRequest request = app.SetFloor(kPairs[state.range(0)]);
  RunFloors(state, app, [&](u32 seed) {
    request.m_uSeed = seed;
    return app.generator->Generate(*app.difficulty, request);
  });
}
BENCHMARK(BM_Generate)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_BuildLayout(benchmark::State& state) {
  CBenchApp app;
  const SPair& pair = kPairs[state.range(0)];
  app.SetFloor(pair);
  app.generator->SetFinalFloor(false);
  app.generator->BuildSlabCatalogueFor(GetChapterIndex(String(pair.chapter)));
  const CFloorDifficulty& d = *app.difficulty;
  RunFloors(state, app, [&](u32 seed) {
    app.generator->SetSeed(seed);
    return app.generator->BuildLayout(d.GetLayoutWidth(), d.GetLayoutHeight(), d.GetObjectiveCount());
  });
}
BENCHMARK(BM_BuildLayout)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
