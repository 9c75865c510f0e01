// The heap a loaded database holds: BM_HeapAfterLoad/10 loads the compiled
// file of about 10 MB (BenchFiles.h) as the load benchmark does and reports
// what the C library's allocator hands out more while the database lives
// (mallinfo2: blocks in use, mapped blocks included), in MB; the goal is at
// most 45 MB. Beside it: what a node costs (the node, its place in its
// parent's list and an empty bag, measured by loading the same tree with no
// parameters) and what a parameter costs (the rest, shared out over the
// parameters: its entry in the bag, its value object and the bag's room).
#include "BenchFiles.h"
#include "BenchRatio.h"
#include "database/DBManager.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

using namespace vost;
using namespace vost::bench;

namespace {

double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

void Count(const CDBNode* node, u32& nodes, u32& parameters) {
  ++nodes;
  parameters += node->Count();
  for (u32 i = 0; i < node->ChildCount(); ++i) Count(node->ChildAt(i), nodes, parameters);
}

/// The nodes of `source` (names and kinds) without parameters.
void CopyBare(CDBManager& database, const CDBNode* source, const CDBNodePtr& into) {
  for (u32 i = 0; i < source->ChildCount(); ++i) {
    const CDBNode* child = source->ChildAt(i);
    const CDBNodePtr copy = AddNode(database, into, child->GetName().GetCStr(), child->GetClassRecord()->m_pszKindName);
    CopyBare(database, child, copy);
  }
}

struct SHeld {
  double bytes = 0;
  u32 nodes = 0;
  u32 parameters = 0;
};

/// What loading `file` adds to the heap while the database lives.
SHeld Load(const std::vector<u8>& file) {
  CDatabaseFiles files(file);
  TSmartPtr<CDBManager> database(new CDBManager());
  database->SetFileSystem(&files);
  const double before = HeapInUse();
  if (!database->LoadDatabase("data/db")) return {};
  SHeld held;
  held.bytes = HeapInUse() - before;
  Count(database->GetRootNode(), held.nodes, held.parameters);
  return held;
}

const std::vector<u8>& BareFile(i64 mb) {
  static std::map<i64, std::vector<u8>> files;
  std::vector<u8>& file = files[mb];
  if (file.empty()) {
    CDBManager loaded;
    CDatabaseFiles source(Compiled(mb).file);
    loaded.SetFileSystem(&source);
    loaded.LoadDatabase("data/db");
    CDBManager bare;
    CopyBare(bare, loaded.GetRootNode(), bare.GetRoot());
    CMemoryStream plain;
    bare.WriteNode(&plain, bare.GetRoot());
    file = Compress(plain, 0).file;
  }
  return file;
}

}  // namespace

static void BM_HeapAfterLoad(benchmark::State& state) {
  const SCompiled& compiled = Compiled(state.range(0));
  const std::vector<u8>& bare = BareFile(state.range(0));
  SHeld full;
  SHeld nodes;
  for (auto _ : state) {
    full = Load(compiled.file);
    nodes = Load(bare);
  }
  if (!full.nodes || full.nodes != nodes.nodes || !full.parameters) state.SkipWithError("the databases did not load");
  const double perNode = nodes.bytes / nodes.nodes;
  state.counters["heap_MB"] = full.bytes / kMB;
  state.counters["file_MB"] = compiled.plainSize / kMB;
  state.counters["nodes"] = full.nodes;
  state.counters["parameters"] = full.parameters;
  state.counters["B_per_node"] = perNode;
  state.counters["B_per_param"] = (full.bytes - perNode * full.nodes) / full.parameters;
}
BENCHMARK(BM_HeapAfterLoad)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

VOST_BENCH_COUNTER_GOAL(BM_HeapAfterLoad, "heap_MB", 45);
