// The game world's grid queries and its collision world's volume query on a
// floor of 100 x 100 cells: 25 slabs of 20 x 20 from the world tests'
// fixtures (slab.tiles and queries.tiles, alternating, each slab turned by
// its place), read into the grid once, not timed.
//
// Each iteration runs 10,000 queries of one kind, the same 10,000 every
// time, from points spread over the floor:
//  - BM_LineOfSight: segments up to 50 units long at 0.5 to 2 units above
//    the floor's zero height, mask 0x10;
//  - BM_RayCastGrid/16, /48, /2: rays of the same segments with the masks
//    of the lines of sight, of the collision world and of the wall probes;
//  - BM_TraceMove: a step of 0.5 to 1.5 units in a random direction;
//  - BM_VolumeQuery: the collision world's query of radius 2 for both
//    triangle groups (the engine's collision holds nothing, so the figure is
//    the grid's part).
// The counters are not goals: "per_query" is the time of one query,
// "face_hit_rate" the share of the grid's face-list requests answered from
// the cache, "evictions_per_1000" the lists the face ring took back per
// 1,000 queries.

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/DBBlob.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "world/StaticCollision.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace vost;

namespace {

constexpr u32 kQueries = 10000;
constexpr i32 kSlabs = 5;
constexpr i32 kSlabSize = 20;

std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(VOST_SOURCE_DIR) + "/tests/game/gameworld/data/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A "tiles" node from a ".tiles" fixture: "version", then the "data" blob.
CDBNodePtr MakeTiles(CDBManager& db, const char* name) {
  const std::string bytes = ReadFixture(name);
  CDBNodePtr tiles = db.GetRoot().GetOrAddChild(name);
  i32 version = 0;
  if (bytes.size() >= 4) std::memcpy(&version, bytes.data(), 4);
  tiles->SetI32("version", version);
  CDBBlob* blob = KindCast<CDBBlob>(tiles.FindOrCreateChild("blob", "data").Get());
  if (blob && bytes.size() > 4) blob->m_Payload.Write(bytes.data() + 4, u32(bytes.size() - 4));
  return tiles;
}

/// The floor, its collision world and the queries' points, made once.
struct SFloor {
  SFloor() {
    RegisterDBBlob(db);
    const CDBNodePtr tiles[2] = {MakeTiles(db, "slab.tiles"), MakeTiles(db, "queries.tiles")};
    // A slab's origin and axes by its turn: its local (0, 0) corner lands on
    // the corner of its place that the turn brings there.
    const CWorldGrid::SStep axes[4][2] = {{{1, 0}, {0, 1}}, {{0, 1}, {-1, 0}}, {{-1, 0}, {0, -1}}, {{0, -1}, {1, 0}}};
    const i32 corners[4][2] = {{0, 0}, {kSlabSize - 1, 0}, {kSlabSize - 1, kSlabSize - 1}, {0, kSlabSize - 1}};
    for (i32 j = 0; j < kSlabs; ++j) {
      for (i32 i = 0; i < kSlabs; ++i) {
        const i32 turn = (i + 2 * j) % 4;
        const u32 origin = CWorldGrid::MakeKey(i * kSlabSize + corners[turn][0], j * kSlabSize + corners[turn][1]);
        world.m_Grid.ReadTiles(tiles[(i + j) % 2], origin, kSlabSize, axes[turn][0], axes[turn][1]);
      }
    }
    collision = new CGameCollisionWorld(world);
    TSmartPtr<CStaticCollision> empty(new CStaticCollision());
    empty->Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40});
    collision->SetStaticCollision(empty.Get());

    std::mt19937 random(72);
    std::uniform_real_distribution<float> across(0.0f, float(kSlabs * kSlabSize));
    std::uniform_real_distribution<float> height(0.5f, 2.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::uniform_real_distribution<float> reach(1.0f, 50.0f);
    std::uniform_real_distribution<float> step(0.5f, 1.5f);
    for (u32 q = 0; q < kQueries; ++q) {
      const Vec3 from{across(random), height(random), across(random)};
      const float a = angle(random);
      const float r = reach(random);
      const Vec3 to{from.x + std::cos(a) * r, height(random), from.z + std::sin(a) * r};
      froms.push_back(from);
      tos.push_back(to);
      const float s = step(random);
      steps.push_back(Vec3{from.x + std::cos(a) * s, from.y, from.z + std::sin(a) * s});
    }
  }
  ~SFloor() { collision->Clear(); }

  CDBManager db;
  CGameWorld world;
  TSmartPtr<CGameCollisionWorld> collision;
  std::vector<Vec3> froms;
  std::vector<Vec3> tos;
  std::vector<Vec3> steps;
};

SFloor& Floor() {
  static SFloor floor;
  return floor;
}

/// Runs `query(q)` for every query and reports its counters.
template <typename Query>
void RunQueries(benchmark::State& state, Query&& query) {
  SFloor& floor = Floor();
  const u64 lookups = floor.world.m_Grid.GetFaceLookups();
  const u64 hits = floor.world.m_Grid.GetFaceHits();
  const u64 evictions = floor.world.m_Grid.GetFaceRing().GetEvictions();
  u64 found = 0;
  for (auto _ : state) {
    for (u32 q = 0; q < kQueries; ++q) found += query(floor, q) ? 1 : 0;
    benchmark::ClobberMemory();
  }
  const double queries = double(state.iterations()) * kQueries;
  const u64 asked = floor.world.m_Grid.GetFaceLookups() - lookups;
  state.counters["per_query"] = benchmark::Counter(queries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["found"] = double(found) / double(state.iterations());
  state.counters["face_hit_rate"] = asked ? double(floor.world.m_Grid.GetFaceHits() - hits) / double(asked) : 0.0;
  state.counters["evictions_per_1000"] =
      double(floor.world.m_Grid.GetFaceRing().GetEvictions() - evictions) * 1000.0 / queries;
}

void BM_LineOfSight(benchmark::State& state) {
  RunQueries(state,
             [](SFloor& f, u32 q) { return f.world.m_GridQueries.LineOfSight(f.froms[q], f.tos[q], kGridMaskSight); });
}
BENCHMARK(BM_LineOfSight)->Unit(benchmark::kMillisecond);

void BM_RayCastGrid(benchmark::State& state) {
  const u32 mask = u32(state.range(0));
  RunQueries(state, [mask](SFloor& f, u32 q) {
    const Vec3 d = f.tos[q] - f.froms[q];
    const float length = d.Length();
    SGridHit hit;
    return f.world.m_GridQueries.RayCastGrid(f.froms[q], d * (1 / length), hit, mask, length);
  });
}
BENCHMARK(BM_RayCastGrid)
    ->Arg(kGridMaskSight)
    ->Arg(kGridMaskCollision)
    ->Arg(kGridMaskWallProbe)
    ->Unit(benchmark::kMillisecond);

void BM_TraceMove(benchmark::State& state) {
  RunQueries(state, [](SFloor& f, u32 q) { return f.world.m_GridQueries.TraceMove(nullptr, f.froms[q], f.steps[q]); });
}
BENCHMARK(BM_TraceMove)->Unit(benchmark::kMillisecond);

void BM_VolumeQuery(benchmark::State& state) {
  RunQueries(state, [](SFloor& f, u32 q) {
    return f.collision->VolumeQuery(f.froms[q], true, true, false, 0, false, false, 2.0f);
  });
}
BENCHMARK(BM_VolumeQuery)->Unit(benchmark::kMillisecond);

}  // namespace
