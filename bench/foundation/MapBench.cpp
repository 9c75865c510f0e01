// Lookup cost of the engine's hash map against std::unordered_map on the same
// keys: integer tags, and case-blind names probed in another letter case. The
// map's bucket count is fixed, so larger maps show its chains lengthening.
#include "BenchRatio.h"
#include "foundation/Map.h"
#include "foundation/String.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

using namespace vost;

namespace {

// The generator starts from a fixed state, so both tag benchmarks, and every run, look up the same
// keys in the same order.
std::vector<u32> MakeTags(size_t count) {
  std::vector<u32> tags;
  u32 state = 12345;
  while (tags.size() < count) {
    state = state * 1664525u + 1013904223u;
    // Four printable characters, as class and chunk tags are.
    u32 tag = 0;
    // Letter i comes from the state shifted right by 5 * i bits and lands in byte i, so the first
    // letter is the lowest byte.
    for (int i = 0; i < 4; ++i) tag |= static_cast<u32>('A' + ((state >> (i * 5)) % 26)) << (i * 8);
    // Adding the index separates tags whose four letters came out equal. The sum can carry past
    // the low byte: index 300 adds 44 to the first letter and 1 to the second.
    tags.push_back(tag + static_cast<u32>(tags.size()));
  }
  return tags;
}

// Multiples of 7919 keep the names distinct while their lengths vary: CDBGameKind_0,
// CDBGameKind_7919, CDBGameKind_15838. The shared 12-character prefix makes a comparison of two
// equally long names run past it before they differ.
std::vector<std::string> MakeNames(size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back("CDBGameKind_" + std::to_string(i * 7919));
  return names;
}

std::string Upper(std::string s) {
  // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Must fold case exactly as CaseBlindEqual does, since the map needs equal keys to hash alike.
// "Ab" and "AB" both give (5381 * 33 + 97) * 33 + 98 = 5863208.
struct CaseBlindHash {
  size_t operator()(const std::string& s) const {
    size_t h = 5381;
    for (char c : s) h = h * 33 + static_cast<size_t>(std::tolower(static_cast<unsigned char>(c)));
    return h;
  }
};

struct CaseBlindEqual {
  bool operator()(const std::string& a, const std::string& b) const {
    // Besides being a quick way out, this keeps b[i] within bounds in the loop below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    }
    return true;
  }
};

using NameMap = TMap<String, u32, TStdHash<8, String>, TStdAllocator<256, 64>, TCaseBlindCompare<String>>;

}  // namespace

static void BM_TMapFindTag(benchmark::State& state) {
  const std::vector<u32> tags = MakeTags(static_cast<size_t>(state.range(0)));
  TMap<u32, u32> map;
  for (u32 tag : tags) map.Insert(tag, tag);
  for (auto _ : state) {
    u32 sum = 0;
    for (u32 tag : tags) sum += map.Find(tag, 0u);
    // Using the sum keeps the compiler from dropping the lookups whose results feed it.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TMapFindTag)->Arg(64)->Arg(256)->Arg(2048);

static void BM_StdUnorderedMapFindTag(benchmark::State& state) {
  const std::vector<u32> tags = MakeTags(static_cast<size_t>(state.range(0)));
  std::unordered_map<u32, u32> map;
  for (u32 tag : tags) map.emplace(tag, tag);
  for (auto _ : state) {
    u32 sum = 0;
    for (u32 tag : tags) {
      auto it = map.find(tag);
      // The iterator is tested and then reused, so each tag costs one search; a miss would add 0.
      sum += it == map.end() ? 0u : it->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdUnorderedMapFindTag)->Arg(64)->Arg(256)->Arg(2048);

static void BM_TMapFindCaseBlindName(benchmark::State& state) {
  const std::vector<std::string> names = MakeNames(static_cast<size_t>(state.range(0)));
  NameMap map;
  std::vector<String> probes;
  for (size_t i = 0; i < names.size(); ++i) {
    map.Insert(String(names[i].c_str()), static_cast<u32>(i));
    // Probes are converted before the timed loop, so only lookups are measured, not string
    // building.
    probes.push_back(String(Upper(names[i]).c_str()));
  }
  for (auto _ : state) {
    u32 sum = 0;
    for (const String& probe : probes) sum += map.Find(probe, 0u);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TMapFindCaseBlindName)->Arg(64)->Arg(256)->Arg(2048);

static void BM_StdUnorderedMapFindCaseBlindName(benchmark::State& state) {
  const std::vector<std::string> names = MakeNames(static_cast<size_t>(state.range(0)));
  std::unordered_map<std::string, u32, CaseBlindHash, CaseBlindEqual> map;
  std::vector<std::string> probes;
  for (size_t i = 0; i < names.size(); ++i) {
    // Values are the indexes, so with 64 names a full pass of hits sums to 2016.
    map.emplace(names[i], static_cast<u32>(i));
    probes.push_back(Upper(names[i]));
  }
  for (auto _ : state) {
    u32 sum = 0;
    for (const std::string& probe : probes) {
      auto it = map.find(probe);
      sum += it == map.end() ? 0u : it->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdUnorderedMapFindCaseBlindName)->Arg(64)->Arg(256)->Arg(2048);

// The final 0 sets no goal for the ratio.
VOST_BENCH_RATIO(BM_TMapFindTag, BM_StdUnorderedMapFindTag, 0);
VOST_BENCH_RATIO(BM_TMapFindCaseBlindName, BM_StdUnorderedMapFindCaseBlindName, 0);
