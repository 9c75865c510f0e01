// Node text export (CDBManager::ExportText of the root, recursively) of trees
// of 10000 and 20000 items (BenchTrees.h: five parameters each, under groups
// and sets), written as the database tool writes it: a text writer on a
// memory stream. The export must grow linearly: twice the nodes take about
// twice the time (a ratio near 0.5); the goal, at most 2.5 times (a ratio of
// at least 0.4), leaves room for a busy machine's noise while anything
// quadratic (a ratio near 0.25) misses it.
#include "BenchRatio.h"
#include "BenchTrees.h"
#include "database/DBManager.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/TextWriter.h"

#include <benchmark/benchmark.h>

using namespace vost;
using namespace vost::bench;

namespace {

void Export(benchmark::State& state, const STreeShape& shape) {
  CDBManager database;
  BuildTree(database, shape);
  u64 bytes = 0;
  for (auto _ : state) {
    CMemoryStream stream;
    CChunkWriter writer;
    writer.Attach(&stream);
    {
      CTextWriter text(&writer, false);
      database.ExportText(database.GetRoot(), &text, true, false);
    }
    writer.End();
    bytes = stream.GetLength();
    benchmark::DoNotOptimize(stream.GetData());
  }
  state.SetItemsProcessed(state.iterations() * shape.NodeCount());
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["nodes"] = shape.NodeCount();
}

}  // namespace

static void BM_ExportText10000(benchmark::State& state) { Export(state, STreeShape{10, 10, 100}); }
BENCHMARK(BM_ExportText10000)->Unit(benchmark::kMillisecond);

static void BM_ExportText20000(benchmark::State& state) { Export(state, STreeShape{20, 10, 100}); }
BENCHMARK(BM_ExportText20000)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_ExportText20000, BM_ExportText10000, 0.4);
