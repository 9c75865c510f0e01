// Copy-on-write and exact-capacity costs of the engine's string and array.
#include "foundation/String.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace vost;

static void BM_StringCopyShared(benchmark::State& state) {
  String source(std::string(200, 'a').c_str());
  for (auto _ : state) {
    String copy(source);
    benchmark::DoNotOptimize(copy.GetCStr());
  }
}
BENCHMARK(BM_StringCopyShared);

static void BM_StdStringCopy(benchmark::State& state) {
  std::string source(200, 'a');
  for (auto _ : state) {
    std::string copy(source);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_StdStringCopy);

static void BM_ArrayAppend(benchmark::State& state) {
  for (auto _ : state) {
    TArray<u32> a;
    for (u32 i = 0; i < 1000; ++i) a.Append(i);
    benchmark::DoNotOptimize(a.GetData());
  }
}
BENCHMARK(BM_ArrayAppend);
