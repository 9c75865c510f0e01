// Reading 400 files through a mounted archive against reading the same files
// loose from the disk, with the archive's entries stored as they are and
// stored compressed. The files are 400 generated texts of 1 to 16 KiB
// (about 3.3 MB in all), the sizes of the game's small data files; each
// iteration opens every file by name through the file system, as the game's
// loaders do, and reads it whole. The archives are packed by the project's
// packer (tools/pack) into a scratch folder.
#include "ArchivePacker.h"
#include "BenchRatio.h"
#include "files/FileDevice.h"
#include "foundation/File.h"
#include "foundation/IStream.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace vost;

namespace {

namespace fs = std::filesystem;

constexpr u32 kFiles = 400;

/// The scratch folder: "loose/" holds the files, beside it the two archives.
struct SScratch {
  SScratch() {
    root = fs::temp_directory_path() / ("vost_bench_archive_" + std::to_string(getpid()));
    fs::create_directories(root / "loose");
    u32 seed = 7;
    for (u32 i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "file_%03u.txt", i);
      names.emplace_back(name);
      seed = seed * 1103515245u + 12345u;
      const u32 size = 1024 + (seed >> 8) % (15 * 1024);
      std::string text;
      while (text.size() < size) text += "item_" + std::to_string(seed++ % 997) + " = " + std::to_string(i) + ";\n";
      text.resize(size);
      bytes += size;
      std::ofstream(root / "loose" / name, std::ios::binary) << text;
    }
    tools::CArchivePacker stored;
    ok = stored.Pack((root / "loose").string(), (root / "stored.bar").string());
    tools::CArchivePacker compressed;
    compressed.AddCompressPattern("*");
    ok = ok && compressed.Pack((root / "loose").string(), (root / "compressed.bar").string());
  }
  ~SScratch() {
    std::error_code error;
    fs::remove_all(root, error);
  }
  fs::path root;
  std::vector<std::string> names;
  u64 bytes = 0;
  bool ok = false;
};

SScratch& Scratch() {
  static SScratch scratch;
  return scratch;
}

/// Opens and reads every file through `device`; false when one is missing.
bool ReadAll(CFileDevice& device, std::vector<u8>& buffer) {
  for (const std::string& name : Scratch().names) {
    TSmartPtr<IFile> file = device.Open(name.c_str(), false);
    if (!file || !file->GetStream()) return false;
    const u32 size = file->GetSize();
    if (buffer.size() < size) buffer.resize(size);
    if (!file->GetStream()->ReadAll(buffer.data(), size)) return false;
  }
  return true;
}

void ReadArchive(benchmark::State& state, const char* archive) {
  SScratch& scratch = Scratch();
  CFileDevice device(scratch.root.string().c_str(), "/nowhere");
  if (!scratch.ok || !device.MountArchive(archive, false)) {
    state.SkipWithError("the archive was not made or did not mount");
    return;
  }
  std::vector<u8> buffer;
  for (auto _ : state) {
    if (!ReadAll(device, buffer)) state.SkipWithError("a file did not read");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(scratch.bytes));
  state.SetItemsProcessed(state.iterations() * kFiles);
}

}  // namespace

static void BM_ReadStoredArchive(benchmark::State& state) { ReadArchive(state, "stored.bar"); }
BENCHMARK(BM_ReadStoredArchive)->Unit(benchmark::kMillisecond);

static void BM_ReadCompressedArchive(benchmark::State& state) { ReadArchive(state, "compressed.bar"); }
BENCHMARK(BM_ReadCompressedArchive)->Unit(benchmark::kMillisecond);

// The reference: the same files loose in a folder.
static void BM_ReadLooseFiles(benchmark::State& state) {
  SScratch& scratch = Scratch();
  CFileDevice device((scratch.root / "loose").string().c_str(), "/nowhere");
  std::vector<u8> buffer;
  for (auto _ : state) {
    if (!ReadAll(device, buffer)) state.SkipWithError("a file did not read");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(scratch.bytes));
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ReadLooseFiles)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_ReadStoredArchive, BM_ReadLooseFiles, 0);
VOST_BENCH_RATIO(BM_ReadCompressedArchive, BM_ReadLooseFiles, 0);
