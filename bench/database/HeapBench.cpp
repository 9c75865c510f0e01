// The heap a loaded database holds: BM_HeapAfterLoad/10 loads the compiled
// file of about 10 MB (BenchFiles.h) as the load benchmark does, in a fresh
// process (a child of this program), and reports what the C library's
// allocator hands out more while the database lives (mallinfo2: blocks in
// use, mapped blocks included), with the regions the object slots' slabs are
// cut from (GetObjectRegionBytes), in
// MB; the goal is at most 45 MB. Beside it: what a node costs (the node, its place in its
// parent's list and an empty bag, measured by loading the same tree with no
// parameters) and what a parameter costs (the rest, shared out over the
// parameters: its entry in the bag, its value object and the bag's room).
#include "BenchFiles.h"
#include "BenchRatio.h"
#include "database/DBManager.h"
#include "foundation/ObjectRegions.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::bench;

namespace {

double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd + GetObjectRegionBytes());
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

/// The child's work: what loading the ".qvc" file named by `path` adds to the
/// heap while the database lives, printed with the nodes and parameters.
int HeapChild(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<u8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.empty()) return 1;
  CDatabaseFiles files(file);
  TSmartPtr<CDBManager> database(new CDBManager());
  database->SetFileSystem(&files);
  const double before = HeapInUse();
  if (!database->LoadDatabase("data/db")) return 1;
  const double bytes = HeapInUse() - before;
  u32 nodes = 0;
  u32 parameters = 0;
  Count(database->GetRootNode(), nodes, parameters);
  std::printf("%.0f %u %u\n", bytes, nodes, parameters);
  return 0;
}
VOST_BENCH_CHILD("heap_load", HeapChild);

/// What loading `file` in a fresh process adds to the heap.
SHeld Load(const std::vector<u8>& file) {
  const std::string path = "/tmp/vost_bench_heap_" + std::to_string(getpid()) + ".qvc";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  const std::string line = RunChild("heap_load", path.c_str());
  std::remove(path.c_str());
  SHeld held;
  if (std::sscanf(line.c_str(), "%lf %u %u", &held.bytes, &held.nodes, &held.parameters) != 3) return {};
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
