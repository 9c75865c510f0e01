// The AI's route search against a textbook A* on the same grids: 64 x 64
// cells, a fifth of them walls (2 units high), drawn from a seeded
// generator, with the same 100 start and goal pairs 4 to 12 cells apart
// (both open), made once, not timed.
//  - BM_PathSearch: CPathSearch over a game world's grid, each search run to
//    its end with a budget of 20 expansions per update (the moving actions'
//    own), as the AI runs it;
//  - BM_TextbookAStar: A* with std::priority_queue and std::unordered_map,
//    eight neighbours at 1 and 1.4142, no corner cutting, the octile
//    distance as its estimate.
// Items per second are searches per second. The two do not find the same
// routes: the AI's search weighs its cost so far at 0.15 and so expands far
// fewer cells; the ratio is what that buys.

#include "ai/PathSearch.h"
#include "database/DBManager.h"
#include "gameapp/GameKinds.h"
#include "gameworld/GameWorld.h"
#include "kinds/EngineDBKinds.h"

#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <queue>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace vost;

namespace {

constexpr i32 kSize = 64;
constexpr u32 kSearches = 100;
constexpr u32 kBudget = 20;

struct SGrid {
  std::vector<u8> m_aWall = std::vector<u8>(kSize * kSize, 0);
  std::vector<std::pair<i32, i32>> m_aPairs;
  bool IsWall(i32 x, i32 z) const { return x < 0 || z < 0 || x >= kSize || z >= kSize || m_aWall[z * kSize + x]; }
};

const SGrid& Grid() {
  static const SGrid grid = [] {
    SGrid made;
    std::mt19937 draws(64);
    for (u8& wall : made.m_aWall) wall = draws() % 5 == 0 ? 1 : 0;
    std::uniform_int_distribution<i32> cell(0, kSize - 1);
    std::uniform_int_distribution<i32> offset(-12, 12);
    while (made.m_aPairs.size() < kSearches) {
      const i32 sx = cell(draws), sz = cell(draws);
      const i32 gx = sx + offset(draws), gz = sz + offset(draws);
      const i32 apart = std::max(std::abs(gx - sx), std::abs(gz - sz));
      if (apart < 4 || made.IsWall(sx, sz) || made.IsWall(gx, gz)) continue;
      made.m_aPairs.emplace_back(sz * kSize + sx, gz * kSize + gx);
    }
    return made;
  }();
  return grid;
}

/// The grid as a game world's cells.
CGameWorld& World() {
  static CGameWorld* world = [] {
    RegisterEngineDBKinds();
    static CDBManager database;
    RegisterGameKinds(database);
    CGameWorld* made = new CGameWorld();
    made->AddRef();
    for (i32 z = 0; z < kSize; ++z) {
      for (i32 x = 0; x < kSize; ++x) {
        if (Grid().IsWall(x, z)) made->m_Grid.GetCell(CWorldGrid::MakeKey(x, z))->m_iOccupantHeight = 512;
      }
    }
    // The border: the textbook search treats outside as wall too.
    for (i32 i = -1; i <= kSize; ++i) {
      for (const auto& [x, z] : {std::pair{i, -1}, std::pair{i, kSize}, std::pair{-1, i}, std::pair{kSize, i}}) {
        made->m_Grid.GetCell(CWorldGrid::MakeKey(x, z))->m_iOccupantHeight = 512;
      }
    }
    return made;
  }();
  return *world;
}

u32 Key(i32 index) { return CWorldGrid::MakeKey(index % kSize, index / kSize); }

void BM_PathSearch(benchmark::State& state) {
  CGameWorld& world = World();
  TSmartPtr<CPathSearch> search(CPathSearch::Create());
  u32 found = 0;
  for (auto _ : state) {
    found = 0;
    for (const auto& [start, goal] : Grid().m_aPairs) {
      search->Clear();
      search->Start(nullptr, &world, Key(start), Key(goal), nullptr);
      while (!search->IsDone()) search->Update(kBudget);
      found += search->GetCursor() ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSearches);
  state.counters["found"] = found;
}
BENCHMARK(BM_PathSearch)->Unit(benchmark::kMicrosecond);

/// A* as a textbook writes it; the length of the route found, or -1.
float TextbookAStar(const SGrid& grid, i32 start, i32 goal) {
  using SOpen = std::pair<float, i32>;
  std::priority_queue<SOpen, std::vector<SOpen>, std::greater<SOpen>> open;
  std::unordered_map<i32, float> cost;
  const i32 gx = goal % kSize, gz = goal / kSize;
  const auto estimate = [&](i32 cell) {
    const float dx = static_cast<float>(std::abs(cell % kSize - gx));
    const float dz = static_cast<float>(std::abs(cell / kSize - gz));
    return std::max(dx, dz) + (1.4142f - 1.0f) * std::min(dx, dz);
  };
  cost[start] = 0.0f;
  open.emplace(estimate(start), start);
  while (!open.empty()) {
    const auto [f, cell] = open.top();
    open.pop();
    const float g = cost[cell];
    if (cell == goal) return g;
    if (f > g + estimate(cell) + 1e-4f) continue;
    const i32 x = cell % kSize, z = cell / kSize;
    for (i32 dz = -1; dz <= 1; ++dz) {
      for (i32 dx = -1; dx <= 1; ++dx) {
        if ((dx == 0 && dz == 0) || grid.IsWall(x + dx, z + dz)) continue;
        if (dx != 0 && dz != 0 && (grid.IsWall(x + dx, z) || grid.IsWall(x, z + dz))) continue;
        const i32 next = (z + dz) * kSize + x + dx;
        const float step = g + (dx != 0 && dz != 0 ? 1.4142f : 1.0f);
        const auto known = cost.find(next);
        if (known != cost.end() && known->second <= step) continue;
        cost[next] = step;
        open.emplace(step + estimate(next), next);
      }
    }
  }
  return -1.0f;
}

void BM_TextbookAStar(benchmark::State& state) {
  const SGrid& grid = Grid();
  u32 found = 0;
  for (auto _ : state) {
    found = 0;
    for (const auto& [start, goal] : grid.m_aPairs) found += TextbookAStar(grid, start, goal) >= 0.0f ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSearches);
  state.counters["found"] = found;
}
BENCHMARK(BM_TextbookAStar)->Unit(benchmark::kMicrosecond);

}  // namespace

VOST_BENCH_RATIO(BM_PathSearch, BM_TextbookAStar, 0.0);
