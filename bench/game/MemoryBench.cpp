// What the game holds while it runs headless on llvmpipe, where most of the
// process's memory is the driver's, each run in a fresh process (a child of
// this program) so that nothing before it counts:
//  - BM_TourMemory: the tour (tools/play/tour.input with the fixtures, 1766
//    frames); "peak_MB" is the process's peak resident size, goal at most
//    400 MB; "gl_alive_most" and "gl_alive_last" the GL objects alive
//    (buffers, textures, framebuffers, renderbuffers, programs, shaders) at
//    the most and after the last frame; "gl_made_per_frame" the objects made
//    a frame after the first 100, "upload_KB_per_frame" the bytes given to
//    buffers a frame over the same frames.
//  - BM_MenuMemory: 3,000 frames on the main menu; "MB_at_500" and
//    "MB_at_3000" the resident size at those frames, "growth_pct" the second
//    over the first, less 100, goal at most 5.

#include "BenchRatio.h"
#include "GameRun.h"
#include "gles/GLObjectCounter.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace vost;

namespace {

constexpr u32 kTourFrames = 1766;
constexpr u32 kMenuFrames = 3000;
constexpr u32 kSettled = 100;

double ResidentMB() {
  long size = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = 0;
  std::fclose(statm);
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakResidentMB() {
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

/// A headless run of `script` from an empty user folder, with the tour's
/// fixtures.
SGameOptions Run(const std::string& script, u32 frames) {
  char folder[] = "/tmp/vost_bench_memory_XXXXXX";
  SGameOptions options;
  if (!mkdtemp(folder)) return options;
  options.m_bHeadless = true;
  options.m_uiFrames = frames;
  options.m_sDataFolder = VOST_GAMEDATA;
  options.m_sInputPath = script.c_str();
  options.m_sUserFolder = folder;
  options.m_sGameNetworkFixture = VOST_SOURCE_DIR "/tools/play/fixtures/network.txt";
  options.m_sStoreCatalogue = VOST_SOURCE_DIR "/data/linux/store_catalogue.txt";
  options.m_bStorePayments = true;
  return options;
}

int TourChild(const char*) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  const SGameOptions options = Run(VOST_SOURCE_DIR "/tools/play/tour.input", kTourFrames);
  const CGLObjectCounter counter;
  u32 most = 0, last = 0;
  u64 madeAtSettled = 0, bytesAtSettled = 0;
  const int status = RunGame(options, [&](CGamePlatform&, u32 frame) {
    last = counter.GetAlive().Total();
    if (last > most) most = last;
    if (frame == kSettled) {
      madeAtSettled = counter.GetCreated();
      bytesAtSettled = counter.GetBufferBytes();
    }
  });
  std::filesystem::remove_all(options.m_sUserFolder.GetCStr());
  if (status != 0) return 1;
  const double frames = double(kTourFrames - kSettled);
  std::printf("%.1f %u %u %.2f %.1f\n", PeakResidentMB(), most, last,
              double(counter.GetCreated() - madeAtSettled) / frames,
              double(counter.GetBufferBytes() - bytesAtSettled) / frames / 1024.0);
  return 0;
}
VOST_BENCH_CHILD("tour_memory", TourChild);

int MenuChild(const char*) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  const std::string script = "/tmp/vost_bench_menu_" + std::to_string(getpid()) + ".input";
  // The main menu, its doors open and the first run's intro popup closed.
  std::ofstream(script) << "wait state MENU\nwait 200\ntap 667 438\n";
  const SGameOptions options = Run(script, kMenuFrames);
  double early = 0, late = 0;
  const int status = RunGame(options, [&](CGamePlatform&, u32 frame) {
    if (frame == 500) early = ResidentMB();
    if (frame == kMenuFrames) late = ResidentMB();
  });
  std::remove(script.c_str());
  std::filesystem::remove_all(options.m_sUserFolder.GetCStr());
  if (status != 0) return 1;
  std::printf("%.1f %.1f\n", early, late);
  return 0;
}
VOST_BENCH_CHILD("menu_memory", MenuChild);

}  // namespace

static void BM_TourMemory(benchmark::State& state) {
  double peak = 0, made = 0, upload = 0;
  unsigned most = 0, last = 0;
  for (auto _ : state) {
    const std::string line = bench::RunChild("tour_memory", "");
    if (std::sscanf(line.c_str(), "%lf %u %u %lf %lf", &peak, &most, &last, &made, &upload) != 5) {
      state.SkipWithError("the tour did not run");
    }
  }
  state.counters["peak_MB"] = peak;
  state.counters["gl_alive_most"] = most;
  state.counters["gl_alive_last"] = last;
  state.counters["gl_made_per_frame"] = made;
  state.counters["upload_KB_per_frame"] = upload;
}
BENCHMARK(BM_TourMemory)->Iterations(1)->Unit(benchmark::kSecond);

static void BM_MenuMemory(benchmark::State& state) {
  double early = 0, late = 0;
  for (auto _ : state) {
    const std::string line = bench::RunChild("menu_memory", "");
    if (std::sscanf(line.c_str(), "%lf %lf", &early, &late) != 2) state.SkipWithError("the menu did not run");
  }
  state.counters["MB_at_500"] = early;
  state.counters["MB_at_3000"] = late;
  state.counters["growth_pct"] = early > 0 ? (late / early - 1.0) * 100.0 : 0.0;
}
BENCHMARK(BM_MenuMemory)->Iterations(1)->Unit(benchmark::kSecond);

VOST_BENCH_COUNTER_GOAL(BM_TourMemory, "peak_MB", 400);
VOST_BENCH_COUNTER_GOAL(BM_MenuMemory, "growth_pct", 5);
