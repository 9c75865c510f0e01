// Reading a plate of 16,384 tiles (the most a plate holds) into an atlas of
// its own against building a std::unordered_map of the same names, which is
// the least a reader that finds tiles by name does.
//
// The plate is written field by field into a scratch folder (the packer,
// tools/plates, makes plates from images, and 16,384 images would only slow
// the setup down); names are "<group>_tile_<n>", 14 to 24 characters, as the
// game's UI and font tiles are named. Each iteration reads the file through
// the platform's file device into a new atlas; the atlas' release is not
// timed.
#include "BenchPlatform.h"
#include "BenchRatio.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/TileMap.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

using namespace vost;

namespace {

namespace fs = std::filesystem;

constexpr u32 kTiles = CDrawPlate::kMaxTiles;

void Put(std::string& out, u32 word) {
  for (int i = 0; i < 4; ++i) out.push_back(char(word >> (8 * i)));
}

struct SPlate {
  SPlate() {
    root = fs::temp_directory_path() / ("vost_bench_plate_" + std::to_string(getpid()));
    fs::create_directories(root);
    const char* groups[] = {"hud", "menu", "icons", "buttons", "portrait", "map"};
    std::string file;
    Put(file, CDrawPlate::kFileTag);
    Put(file, 4);
    Put(file, 2048);
    Put(file, 2048);
    for (u32 option : {0u, 1u, 1u, 1u, 0u}) Put(file, option);
    Put(file, kTiles);
    Put(file, 0);
    for (u32 i = 0; i < kTiles; ++i) {
      const std::string name = std::string(groups[i % 6]) + "_tile_" + std::to_string(i);
      names.push_back(name);
      const u32 u = (i % 128) * 512, v = (i / 128) * 512;
      for (u32 word : {u, v, 512u, 512u}) Put(file, word);
      Put(file, 0);  // the two u16 words that are not used
      Put(file, 0);  // flags
      const u32 count = u32(name.size() + 1);
      file.push_back(char(count));
      file.push_back(char(count >> 8));
      file += name;
      file.push_back(0);
    }
    bytes = file.size();
    std::ofstream(root / "big.plate", std::ios::binary) << file;
  }
  ~SPlate() {
    std::error_code error;
    fs::remove_all(root, error);
  }
  fs::path root;
  std::vector<std::string> names;
  size_t bytes = 0;
};

SPlate& Plate() {
  static SPlate plate;
  return plate;
}

}  // namespace

static void BM_ReadPlate16384(benchmark::State& state) {
  SPlate& plate = Plate();
  bench::CFolderPlatform platform(plate.root.string().c_str());
  for (auto _ : state) {
    TSmartPtr<CTextureAtlas> atlas = new (std::nothrow) CTextureAtlas();
    if (!atlas || !atlas->ReadPlateFile(nullptr, String("big.plate"), String(), 0) ||
        atlas->GetTileMap()->GetTileCount() != kTiles) {
      return state.SkipWithError("the plate did not read");
    }
    state.PauseTiming();
    atlas.Reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(i64(state.iterations() * kTiles));
  state.counters["file_KiB"] = double(plate.bytes) / 1024.0;
}
BENCHMARK(BM_ReadPlate16384)->Unit(benchmark::kMillisecond);

static void BM_UnorderedMapOfNames(benchmark::State& state) {
  const SPlate& plate = Plate();
  for (auto _ : state) {
    std::unordered_map<std::string, u32> map;
    for (u32 i = 0; i < kTiles; ++i) map.emplace(plate.names[i], i);
    benchmark::DoNotOptimize(map.size());
    state.PauseTiming();
    map = {};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(i64(state.iterations() * kTiles));
}
BENCHMARK(BM_UnorderedMapOfNames)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_ReadPlate16384, BM_UnorderedMapOfNames, 0);
