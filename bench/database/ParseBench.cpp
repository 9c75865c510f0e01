// Parsing database text against a well-known JSON parser reading the same
// content. The text is about 1 MB of generated game data (BenchTrees.h:
// groups of sets of items, five parameters each), parsed as a source file is
// (CDBParser::ParseStream) into a fresh database; the reference builds
// nlohmann::json's document from the same content written as JSON. Both are
// reported in MB/s of their own text; the ratio compares the time taken for
// the same content. Making and destroying the database and the document are
// not timed.
#include "BenchRatio.h"
#include "BenchTrees.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "foundation/Stream.h"
#include "foundation/String.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace vost;
using namespace vost::bench;

namespace {

// 20 x 10 x 40 items: about 1.04 MB of text (0.93 MB as JSON).
constexpr STreeShape kShape{20, 10, 40};

const std::string& Text() {
  static const std::string text = TreeText(kShape);
  return text;
}

const std::string& Json() {
  static const std::string json = TreeJson(kShape);
  return json;
}

}  // namespace

static void BM_ParseDatabaseText(benchmark::State& state) {
  const std::string& text = Text();
  CDBParser::BuildGrammar();
  for (auto _ : state) {
    state.PauseTiming();
    TSmartPtr<CDBManager> database(new CDBManager());
    {
      CDBParser parser(database.Get());
      CStream stream(const_cast<char*>(text.data()), static_cast<u32>(text.size()), false);
      state.ResumeTiming();
      parser.ParseStream(&stream, 0, String("bench.hxx"));
      state.PauseTiming();
    }
    if (database->GetRootNode()->ChildCount() != kShape.groups) state.SkipWithError("the text did not parse");
    database.Reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.counters["nodes"] = kShape.NodeCount();
}
BENCHMARK(BM_ParseDatabaseText)->Unit(benchmark::kMillisecond);

static void BM_ParseJson(benchmark::State& state) {
  const std::string& json = Json();
  for (auto _ : state) {
    nlohmann::json document = nlohmann::json::parse(json);
    state.PauseTiming();
    if (document.size() != kShape.groups) state.SkipWithError("the JSON did not parse");
    document = nullptr;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * json.size());
}
BENCHMARK(BM_ParseJson)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_ParseDatabaseText, BM_ParseJson, 0);
