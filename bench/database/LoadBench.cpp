// Loading a compiled database (".qvc") against zlib inflating the same bytes
// alone, for object files of about 1, 10 and 50 MB of generated game data
// (BenchTrees.h). The database is loaded as the game loads "data/db":
// CDBManager::LoadDatabase finds "data/db.qvc" through the file system, reads
// it through the compressed stream and merges its root into the database's.
// The file lies in memory behind a CZStream, the layer an archive entry read
// decompressing has too. Making and destroying the database are not timed.
//
// BM_LoadCompiledDatabase/<MB> repeats the load in one process, after one
// load that is not timed, so that the heap has room from the loads before; it
// takes at most 2.2 times the inflate (a ratio of at least 0.45). BM_LoadCompiledDatabaseFresh/<MB> reports the first
// load of a fresh process (a child of this program, given the file), whose
// heap grows page by page: its time is the child's CPU time for the load, and
// its counter x_inflate that time over the repeated inflate's.
// BM_LoadCompiledDatabaseUsedHeap/<MB> is the repeated load with other work
// done before each load, untimed (a tree built, exported and dropped): the
// load must keep its speed in a heap that work has used, as it does in a run
// of the whole program after the other benchmarks.
#include "BenchFiles.h"
#include "BenchRatio.h"
#include "BenchTrees.h"
#include "database/DBManager.h"
#include "foundation/ChunkWriter.h"
#include "foundation/File.h"
#include "foundation/FileSystem.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/TextWriter.h"
#include "foundation/ZStream.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::bench;

namespace {

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// The child's work: load the ".qvc" file named by `path` once and print the
/// CPU seconds it took.
int LoadFreshChild(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<u8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.empty()) return 1;
  CDatabaseFiles files(file);
  TSmartPtr<CDBManager> database(new CDBManager());
  database->SetFileSystem(&files);
  const double start = CpuSeconds();
  const bool loaded = database->LoadDatabase("data/db");
  const double seconds = CpuSeconds() - start;
  if (!loaded) return 1;
  std::printf("%.9f\n", seconds);
  return 0;
}
VOST_BENCH_CHILD("load_fresh", LoadFreshChild);

double InflateOnce(const SCompiled& compiled, std::vector<u8>& out) {
  z_stream z{};
  inflateInit(&z);
  z.next_in = const_cast<u8*>(compiled.file.data()) + CZStream::kHeaderSize;
  z.avail_in = static_cast<uInt>(compiled.file.size() - CZStream::kHeaderSize);
  z.next_out = out.data();
  z.avail_out = compiled.plainSize;
  const bool ended = inflate(&z, Z_FINISH) == Z_STREAM_END;
  inflateEnd(&z);
  return ended ? 1.0 : 0.0;
}

}  // namespace

namespace {

/// Work of another kind between two loads, as a game does it between levels:
/// a tree of 20,000 items built in code, exported as text, and dropped. It
/// leaves the object slots and the C library's heap in the order that work
/// freed them.
void OtherWork() {
  TSmartPtr<CDBManager> scratch(new CDBManager());
  BuildTree(*scratch, STreeShape{20, 10, 100});
  CMemoryStream stream;
  CChunkWriter writer;
  writer.Attach(&stream);
  {
    CTextWriter text(&writer, false);
    scratch->ExportText(scratch->GetRoot(), &text, true, false);
  }
  writer.End();
  benchmark::DoNotOptimize(stream.GetData());
}

void Load(benchmark::State& state, bool usedHeap) {
  const SCompiled& compiled = Compiled(state.range(0));  // made before the timing starts
  CDatabaseFiles files(compiled.file);
  // The C library keeps what is freed instead of handing it back to the
  // system at once: a process that loads again finds its heap where it was.
  // Without this the system's page faults on a heap given back and taken
  // anew (tens of microseconds each on this machine's virtual memory) are
  // timed with every load larger than the library's own thresholds, and a
  // 50 MB load is mostly faults; the fresh load below shows what they cost.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  {
    // One load first, not timed: the repeated load is that of a process that
    // has loaded before (a 50 MB load is timed only once or twice, and would
    // otherwise be timed as the first).
    TSmartPtr<CDBManager> database(new CDBManager());
    database->SetFileSystem(&files);
    database->LoadDatabase("data/db");
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (usedHeap) OtherWork();
    TSmartPtr<CDBManager> database(new CDBManager());
    database->SetFileSystem(&files);
    state.ResumeTiming();
    if (!database->LoadDatabase("data/db")) state.SkipWithError("the database did not load");
    state.PauseTiming();
    database.Reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * compiled.plainSize);
  state.counters["nodes"] = compiled.nodes;
  state.counters["MB"] = compiled.plainSize / kMB;
}

}  // namespace

static void BM_LoadCompiledDatabase(benchmark::State& state) { Load(state, false); }
BENCHMARK(BM_LoadCompiledDatabase)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The same load with the other work (OtherWork) before each one, in the
// heap that work used.
static void BM_LoadCompiledDatabaseUsedHeap(benchmark::State& state) { Load(state, true); }
BENCHMARK(BM_LoadCompiledDatabaseUsedHeap)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The reference: inflate the file's zlib data into a buffer of the known size.
static void BM_InflateCompiledDatabase(benchmark::State& state) {
  const SCompiled& compiled = Compiled(state.range(0));
  std::vector<u8> out(compiled.plainSize);
  for (auto _ : state) {
    if (!InflateOnce(compiled, out)) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * compiled.plainSize);
}
BENCHMARK(BM_InflateCompiledDatabase)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// Loading takes at most 2.2 times as long as inflating, in a heap used
// before too.
VOST_BENCH_RATIO(BM_LoadCompiledDatabase, BM_InflateCompiledDatabase, 0.45);
VOST_BENCH_RATIO(BM_LoadCompiledDatabaseUsedHeap, BM_InflateCompiledDatabase, 0.45);

static void BM_LoadCompiledDatabaseFresh(benchmark::State& state) {
  const SCompiled& compiled = Compiled(state.range(0));
  const std::string path = "/tmp/vost_bench_load_" + std::to_string(getpid()) + ".qvc";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(compiled.file.data()), static_cast<std::streamsize>(compiled.file.size()));
  }
  // The inflate it is compared with: the best of a few, repeated in this process.
  std::vector<u8> buffer(compiled.plainSize);
  double inflate = 1e9;
  for (int i = 0; i < 5; ++i) {
    const double start = CpuSeconds();
    InflateOnce(compiled, buffer);
    inflate = std::min(inflate, CpuSeconds() - start);
  }
  double total = 0;
  for (auto _ : state) {
    const std::string line = RunChild("load_fresh", path.c_str());
    if (line.empty()) {
      state.SkipWithError("the child did not load the database");
      break;
    }
    const double seconds = std::strtod(line.c_str(), nullptr);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  std::remove(path.c_str());
  if (state.iterations() > 0) state.counters["x_inflate"] = total / static_cast<double>(state.iterations()) / inflate;
  state.counters["MB"] = compiled.plainSize / kMB;
}
BENCHMARK(BM_LoadCompiledDatabaseFresh)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
