// Typed access by URL: GetRealByURL and GetBoolByURL on a four-segment URL
// ("world.level_7.room_7.speed": three nodes and the parameter), where every
// node has 30 parameters and every level ten children; the names looked for
// come late in their lists. Each is timed with the URL made from its text on
// every call, as most callers write it, and with a URL made once; the goal is
// under 1 us per call either way. The reference makes the same lookups by
// hand (FindChildByName three times, then the bag's getter).
//
// Long lists: BM_GetRealByURLWide reads "area_<a>.cell_<c>.speed" in a tree of
// 200 areas of 250 cells (50000 nodes), BM_GetRealByURLLists
// "list_<l>.entry_<e>.speed" in 5 lists of 10000 entries, each call another
// of 256 URLs spread over the tree (made once). Each must take under 0.5 us,
// however long the lists; the reference resolves the same URLs by walking
// the children in order, as a lookup without an index does.
// BM_GetRealByURLTextWide makes each of the wide tree's URLs from its text on
// every call, as GetDBNode does; under 0.5 us too.
#include "BenchRatio.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBURL.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// --- Long lists ----------------------------------------------------------------------

namespace {

constexpr u32 kLookups = 256;

struct SLongLists {
  SLongLists(const char* list, u32 lists, const char* entry, u32 entries) {
    const CDBNodePtr root = database.GetRoot();
    for (u32 l = 0; l < lists; ++l) {
      CDBNodePtr parent(new CDBNode());
      parent.GetNode()->SetName((list + std::to_string(l)).c_str());
      root.GetNode()->AttachChild(parent);
      for (u32 e = 0; e < entries; ++e) {
        CDBNodePtr child(new CDBNode());
        child.GetNode()->SetName((entry + std::to_string(e)).c_str());
        child->SetI32("count", static_cast<i32>(e));
        child->SetString("label", "some text");
        child->SetReal("speed", static_cast<float>(e % 100));
        parent.GetNode()->AttachChild(child);
      }
    }
    // Spread over the lists and along them, the same every run.
    u32 seed = 12345;
    for (u32 i = 0; i < kLookups; ++i) {
      seed = seed * 1103515245u + 12345u;
      const u32 l = (seed >> 8) % lists;
      seed = seed * 1103515245u + 12345u;
      const u32 e = (seed >> 8) % entries;
      texts.push_back(list + std::to_string(l) + "." + entry + std::to_string(e) + ".speed");
      urls.emplace_back(texts.back().c_str());
      expected.push_back(static_cast<float>(e % 100));
    }
  }
  CDBManager database;
  std::vector<std::string> texts;
  std::vector<CDBURL> urls;
  std::vector<float> expected;
};

SLongLists& Wide() {
  static SLongLists tree("area_", 200, "cell_", 250);
  return tree;
}

SLongLists& Lists() {
  static SLongLists tree("list_", 5, "entry_", 10000);
  return tree;
}

void LookUp(benchmark::State& state, SLongLists& tree) {
  const CDBNodePtr start = tree.database.GetRoot();
  u32 i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CDBNode::GetRealByURL(start, tree.urls[i], -1.0f));
    i = (i + 1) % kLookups;
  }
  for (u32 k = 0; k < kLookups; ++k) {
    if (CDBNode::GetRealByURL(start, tree.urls[k], -1.0f) != tree.expected[k]) state.SkipWithError("wrong value");
  }
}

/// As LookUp, with each URL made from its text on every call, as
/// GetDBNode("/area_3.cell_7") and most callers make theirs.
void LookUpText(benchmark::State& state, SLongLists& tree) {
  const CDBNodePtr start = tree.database.GetRoot();
  u32 i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CDBNode::GetRealByURL(start, CDBURL(tree.texts[i].c_str()), -1.0f));
    i = (i + 1) % kLookups;
  }
  for (u32 k = 0; k < kLookups; ++k) {
    if (CDBNode::GetRealByURL(start, CDBURL(tree.texts[k].c_str()), -1.0f) != tree.expected[k]) {
      state.SkipWithError("wrong value");
    }
  }
}

bool FoldedEquals(const char* a, const String& b) {
  const char* c = b.GetCStr();
  for (;; ++a, ++c) {
    const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
    const char y = (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c + 32) : *c;
    if (x != y) return false;
    if (x == 0) return true;
  }
}

/// The first child named `name`, found by walking the list in order.
const CDBNode* WalkTo(const CDBNode* parent, const String& name) {
  for (u32 i = 0; parent && i < parent->ChildCount(); ++i) {
    if (FoldedEquals(parent->ChildAt(i)->GetName().GetCStr(), name)) return parent->ChildAt(i);
  }
  return nullptr;
}

void WalkUp(benchmark::State& state, SLongLists& tree) {
  const CDBNode* root = tree.database.GetRootNode();
  for (CDBURL& url : tree.urls) url.SetParamLeaf(true);
  u32 i = 0;
  for (auto _ : state) {
    const CDBURL& url = tree.urls[i];
    const CDBNode* node = root;
    for (u32 d = 0; node && d < url.GetDepth(); ++d) node = WalkTo(node, url.GetSegment(d));
    benchmark::DoNotOptimize(node ? node->GetReal(url.GetLeafName().GetCStr(), -1.0f) : -1.0f);
    i = (i + 1) % kLookups;
  }
}

}  // namespace

static void BM_GetRealByURLWide(benchmark::State& state) { LookUp(state, Wide()); }
BENCHMARK(BM_GetRealByURLWide);

static void BM_GetRealByWalkWide(benchmark::State& state) { WalkUp(state, Wide()); }
BENCHMARK(BM_GetRealByWalkWide);

static void BM_GetRealByURLTextWide(benchmark::State& state) { LookUpText(state, Wide()); }
BENCHMARK(BM_GetRealByURLTextWide);

static void BM_GetRealByURLLists(benchmark::State& state) { LookUp(state, Lists()); }
BENCHMARK(BM_GetRealByURLLists);

static void BM_GetRealByWalkLists(benchmark::State& state) { WalkUp(state, Lists()); }
BENCHMARK(BM_GetRealByWalkLists);

VOST_BENCH_RATIO(BM_GetRealByURLWide, BM_GetRealByWalkWide, 0);
VOST_BENCH_RATIO(BM_GetRealByURLLists, BM_GetRealByWalkLists, 0);
VOST_BENCH_RATIO(BM_GetRealByURLTextWide, BM_GetRealByWalkWide, 0);
VOST_BENCH_TIME_GOAL(BM_GetRealByURLWide, 0.5e-6);
VOST_BENCH_TIME_GOAL(BM_GetRealByURLTextWide, 0.5e-6);
VOST_BENCH_TIME_GOAL(BM_GetRealByURLLists, 0.5e-6);
