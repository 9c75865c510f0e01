// Copy-on-write, growth and exact-capacity costs of the engine's string and
// array.
#include "foundation/String.h"

#include "BenchRatio.h"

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

// Single-character appends onto one string. Growing the storage to the exact
// length on every append copies the whole text each time (quadratic); at
// least doubling it keeps a run of appends linear. The printed ratios are the
// shorter run's time over the longer one's: linear work gives about 0.5 for
// twice the appends, quadratic about 0.25 to 0.33. A string holds at most
// 32,765 characters, so of the 64,000 appends the last 31,235 are cut (and
// cheap): the 16,000 and 32,000 pair is the one that shows the growth.
static void AppendChars(benchmark::State& state, int count) {
  for (auto _ : state) {
    String text;
    for (int i = 0; i < count; ++i) text.AppendChar('a');
    benchmark::DoNotOptimize(text.GetCStr());
  }
}

static void BM_StringAppend16000Chars(benchmark::State& state) { AppendChars(state, 16000); }
BENCHMARK(BM_StringAppend16000Chars);
static void BM_StringAppend32000Chars(benchmark::State& state) { AppendChars(state, 32000); }
BENCHMARK(BM_StringAppend32000Chars);
static void BM_StringAppend64000Chars(benchmark::State& state) { AppendChars(state, 64000); }
BENCHMARK(BM_StringAppend64000Chars);
// 64,000 appends take less than twice the time of 32,000.
VOST_BENCH_RATIO(BM_StringAppend64000Chars, BM_StringAppend32000Chars, 0.5);
VOST_BENCH_RATIO(BM_StringAppend32000Chars, BM_StringAppend16000Chars, 0);

static void BM_ArrayAppend(benchmark::State& state) {
  for (auto _ : state) {
    TArray<u32> a;
    for (u32 i = 0; i < 1000; ++i) a.Append(i);
    benchmark::DoNotOptimize(a.GetData());
  }
}
BENCHMARK(BM_ArrayAppend);
