// Typed access by URL: GetRealByURL and GetBoolByURL on a four-segment URL
// ("world.level_7.room_7.speed": three nodes and the parameter), where every
// node has 30 parameters and every level ten children; the names looked for
// come late in their lists. Each is timed with the URL made from its text on
// every call, as most callers write it, and with a URL made once; the goal is
// under 1 us per call either way. The reference makes the same lookups by
// hand (FindChildByName three times, then the bag's getter).
#include "BenchRatio.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBURL.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace vost;

namespace {

constexpr u32 kParameters = 30;
constexpr u32 kChildren = 10;

/// Thirty parameters; "speed" and "open" are the 26th and 27th.
void Fill(CDBNode& node, u32 seed) {
  for (u32 i = 0; i < kParameters; ++i) {
    const std::string name = "param_" + std::to_string(i);
    if (i == 25) {
      node.SetReal("speed", 2.5f + static_cast<float>(seed));
    } else if (i == 26) {
      node.SetBool("open", true);
    } else if (i % 3 == 0) {
      node.SetString(name.c_str(), "some text");
    } else {
      node.SetI32(name.c_str(), static_cast<i32>(i + seed));
    }
  }
}

/// Ten children named `prefix`0 to `prefix`9, each filled.
void AddLevel(const CDBNodePtr& parent, const char* prefix, u32 seed) {
  for (u32 i = 0; i < kChildren; ++i) {
    CDBNodePtr child(new CDBNode());
    child.GetNode()->SetName((prefix + std::to_string(i)).c_str());
    Fill(*child.GetNode(), seed + i);
    parent.GetNode()->AttachChild(child);
  }
}

struct SWorld {
  SWorld() {
    const CDBNodePtr root = database.GetRoot();
    CDBNodePtr world(new CDBNode());
    world.GetNode()->SetName("world");
    Fill(*world.GetNode(), 0);
    root.GetNode()->AttachChild(world);
    AddLevel(world, "level_", 1);
    const CDBNodePtr level = world.ResolveChild("level_7");
    AddLevel(level, "room_", 2);
    start = root;
  }
  CDBManager database;
  CDBNodePtr start;
};

SWorld& World() {
  static SWorld world;
  return world;
}

constexpr const char* kRealURL = "world.level_7.room_7.speed";
constexpr const char* kBoolURL = "world.level_7.room_7.open";

}  // namespace

static void BM_GetRealByURLText(benchmark::State& state) {
  const CDBNodePtr& start = World().start;
  for (auto _ : state) benchmark::DoNotOptimize(CDBNode::GetRealByURL(start, CDBURL(kRealURL), 0.0f));
  if (CDBNode::GetRealByURL(start, CDBURL(kRealURL), 0.0f) != 11.5f) state.SkipWithError("wrong value");
}
BENCHMARK(BM_GetRealByURLText);

static void BM_GetRealByURL(benchmark::State& state) {
  const CDBNodePtr& start = World().start;
  CDBURL url(kRealURL);
  for (auto _ : state) benchmark::DoNotOptimize(CDBNode::GetRealByURL(start, url, 0.0f));
}
BENCHMARK(BM_GetRealByURL);

static void BM_GetBoolByURLText(benchmark::State& state) {
  const CDBNodePtr& start = World().start;
  for (auto _ : state) benchmark::DoNotOptimize(CDBNode::GetBoolByURL(start, CDBURL(kBoolURL), false));
  if (!CDBNode::GetBoolByURL(start, CDBURL(kBoolURL), false)) state.SkipWithError("wrong value");
}
BENCHMARK(BM_GetBoolByURLText);

static void BM_GetBoolByURL(benchmark::State& state) {
  const CDBNodePtr& start = World().start;
  CDBURL url(kBoolURL);
  for (auto _ : state) benchmark::DoNotOptimize(CDBNode::GetBoolByURL(start, url, false));
}
BENCHMARK(BM_GetBoolByURL);

// The reference: the same steps by hand.
static void BM_GetRealByHand(benchmark::State& state) {
  const CDBNode* root = World().start.GetNode();
  for (auto _ : state) {
    const CDBNode* world = root->FindChildByName("world");
    const CDBNode* level = world ? world->FindChildByName("level_7") : nullptr;
    const CDBNode* room = level ? level->FindChildByName("room_7") : nullptr;
    benchmark::DoNotOptimize(room ? room->GetReal("speed", 0.0f) : 0.0f);
  }
}
BENCHMARK(BM_GetRealByHand);

VOST_BENCH_RATIO(BM_GetRealByURLText, BM_GetRealByHand, 0);
VOST_BENCH_RATIO(BM_GetRealByURL, BM_GetRealByHand, 0);
VOST_BENCH_TIME_GOAL(BM_GetRealByURLText, 1e-6);
VOST_BENCH_TIME_GOAL(BM_GetRealByURL, 1e-6);
VOST_BENCH_TIME_GOAL(BM_GetBoolByURLText, 1e-6);
VOST_BENCH_TIME_GOAL(BM_GetBoolByURL, 1e-6);
