// Parsing database text against a well-known JSON parser reading the same
// content, and parsing as the lists grow long.
//
// BM_ParseDatabaseText/<MB>: about 1 or 5 MB of generated game data
// (BenchTrees.h), parsed as a source file is (CDBParser::ParseStream) into a
// fresh database. BM_ParseJson/<MB>: nlohmann::json's document built from the
// same content written as JSON. Both are reported in MB/s of their own text;
// the ratio compares the time taken for the same content, and must be at
// least 0.5.
//
// BM_ParseWideLists and BM_ParseNarrowLists: the same 40000 items (about
// 6 MB of text) in 2 lists of 20000 and in 200 lists of 200. Adding a node
// looks up its name among its siblings first, so the parse must not slow
// down with the length of the lists: the wide parse takes at most 1.5 times
// the narrow one (a ratio of at least 0.67).
//
// Making and destroying the database and the document are not timed.
#include "BenchRatio.h"
#include "BenchTrees.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "foundation/Stream.h"
#include "foundation/String.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

using namespace vost;
using namespace vost::bench;

namespace {

constexpr double kMB = 1024.0 * 1024.0;

/// The shape whose text is about `mb` MB.
STreeShape TextShape(i64 mb) {
  return ShapeOfSize(static_cast<double>(mb) * kMB, 40, [](const STreeShape& s) { return TreeText(s).size(); });
}

const std::string& Text(const STreeShape& shape) {
  static std::map<u32, std::string> texts;
  std::string& text = texts[shape.groups * 1000000u + shape.sets * 100000u + shape.items];
  if (text.empty()) text = TreeText(shape);
  return text;
}

void Parse(benchmark::State& state, const STreeShape& shape) {
  const std::string& text = Text(shape);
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
    if (database->GetRootNode()->ChildCount() != shape.groups) state.SkipWithError("the text did not parse");
    database.Reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(text.size()));
  state.counters["nodes"] = shape.NodeCount();
  state.counters["MB"] = static_cast<double>(text.size()) / kMB;
}

}  // namespace

static void BM_ParseDatabaseText(benchmark::State& state) { Parse(state, TextShape(state.range(0))); }
BENCHMARK(BM_ParseDatabaseText)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

static void BM_ParseJson(benchmark::State& state) {
  const STreeShape shape = TextShape(state.range(0));
  const std::string json = TreeJson(shape);
  for (auto _ : state) {
    nlohmann::json document = nlohmann::json::parse(json);
    state.PauseTiming();
    if (document.size() != shape.groups) state.SkipWithError("the JSON did not parse");
    document = nullptr;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(json.size()));
  state.counters["MB"] = static_cast<double>(json.size()) / kMB;
}
BENCHMARK(BM_ParseJson)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_ParseDatabaseText, BM_ParseJson, 0.5);

static void BM_ParseWideLists(benchmark::State& state) { Parse(state, STreeShape{1, 2, 20000}); }
BENCHMARK(BM_ParseWideLists)->Unit(benchmark::kMillisecond);

static void BM_ParseNarrowLists(benchmark::State& state) { Parse(state, STreeShape{20, 10, 200}); }
BENCHMARK(BM_ParseNarrowLists)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_ParseWideLists, BM_ParseNarrowLists, 0.67);
