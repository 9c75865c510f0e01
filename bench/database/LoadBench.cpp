// Loading a compiled database (".qvc") against zlib inflating the same bytes
// alone. The database has 20220 nodes and 100440 parameters (BenchTrees.h);
// it is loaded as the game loads "data/db": CDBManager::LoadDatabase finds
// "data/db.qvc" through the file system, reads it through the compressed
// stream and merges its root into the database's. The file here lies in
// memory behind a CZStream, the layer an archive entry read decompressing
// has too. Making and destroying the database are not timed.
#include "BenchRatio.h"
#include "BenchTrees.h"
#include "database/DBManager.h"
#include "foundation/File.h"
#include "foundation/FileSystem.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/ZStream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

using namespace vost;
using namespace vost::bench;

namespace {

constexpr STreeShape kShape{20, 10, 100};

struct SCompiled {
  std::vector<u8> file;  // the ".qvc" bytes
  u32 plainSize = 0;     // the object file's size
};

const SCompiled& Compiled() {
  static const SCompiled compiled = [] {
    CDBManager database;
    BuildTree(database, kShape);
    CMemoryStream plain;
    database.WriteNode(&plain, database.GetRoot());
    CMemoryStream out;
    CZStream stream(&out, true, 0, 0);
    stream.Write(plain.GetData(), plain.GetLength());
    stream.Close();
    return SCompiled{std::vector<u8>(out.GetData(), out.GetData() + out.GetLength()), plain.GetLength()};
  }();
  return compiled;
}

/// The compiled file, read decompressing.
class CCompressedFile : public IFile {
 public:
  CCompressedFile(const u8* data, u32 size)
      : m_Source(const_cast<u8*>(data), size, false), m_ZStream(&m_Source, false, 0, 0) {}
  IStream* GetStream() override { return &m_ZStream; }
  u32 GetSize() override { return m_ZStream.GetLength(); }

 private:
  CStream m_Source;
  CZStream m_ZStream;
};

/// Holds "data/db.qvc" and nothing else.
class CDatabaseFiles : public IFileSystem {
 public:
  TSmartPtr<IFile> Open(const char*, bool) override { return {}; }
  TSmartPtr<IFile> OpenDB(const char* path) override {
    if (std::strcmp(path, "data/db.qvc") != 0) return {};
    const std::vector<u8>& file = Compiled().file;
    return TSmartPtr<IFile>(new CCompressedFile(file.data(), static_cast<u32>(file.size())));
  }
  TSmartPtr<IFile> DeviceOpen(const char*) override { return {}; }
  u32 FindFiles(const char*, TArray<String>& list) override { return list.GetCount(); }
  String GetFilePath(const char* path) override { return String(path); }
};

}  // namespace

static void BM_LoadCompiledDatabase(benchmark::State& state) {
  Compiled();  // made before the timing starts
  CDatabaseFiles files;
  for (auto _ : state) {
    state.PauseTiming();
    TSmartPtr<CDBManager> database(new CDBManager());
    database->SetFileSystem(&files);
    state.ResumeTiming();
    if (!database->LoadDatabase("data/db")) state.SkipWithError("the database did not load");
    state.PauseTiming();
    database.Reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * Compiled().plainSize);
  state.counters["nodes"] = kShape.NodeCount();
}
BENCHMARK(BM_LoadCompiledDatabase)->Unit(benchmark::kMillisecond);

// The reference: inflate the file's zlib data into a buffer of the known size.
static void BM_InflateCompiledDatabase(benchmark::State& state) {
  const SCompiled& compiled = Compiled();
  std::vector<u8> out(compiled.plainSize);
  for (auto _ : state) {
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<u8*>(compiled.file.data()) + CZStream::kHeaderSize;
    z.avail_in = static_cast<uInt>(compiled.file.size() - CZStream::kHeaderSize);
    z.next_out = out.data();
    z.avail_out = compiled.plainSize;
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * compiled.plainSize);
}
BENCHMARK(BM_InflateCompiledDatabase)->Unit(benchmark::kMillisecond);

// Loading takes at most four times as long as inflating.
VOST_BENCH_RATIO(BM_LoadCompiledDatabase, BM_InflateCompiledDatabase, 0.25);
