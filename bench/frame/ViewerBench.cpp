// A full frame of the engine viewer at 1024 x 768 on llvmpipe: the sample
// level's world updated and drawn with its particles and the overlay,
// through the platform shell run headless, as `viewer --headless` runs it,
// on the data folder the project's tools build (tools/gamedata/gamedata.sh;
// the build makes it beside the benchmark).
//
// BM_ViewerFrame runs the viewer for 10 frames that are not counted (loading,
// first uploads, program builds) and then 60 more. The shell paces its
// frames at 60 Hz, so a frame's figure is the viewer's own: from the frame's
// start (before the tick) to the end of its draw after glFinish (llvmpipe
// draws only when asked to finish). Counters: "frame_ms", the median of
// those (goal: under 16.7 ms, a 60 Hz frame); "worst_ms"; "frame_cpu_ms", the
// process's CPU time per paced frame, llvmpipe's rasterising threads
// included. Each run is a fresh process of this program (RunChild); the time
// of the run itself (start-up and 70 paced frames) is not a figure of
// interest.

#include "BenchRatio.h"
#include "ViewerRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace vost;

namespace {

constexpr u32 kWarmUpFrames = 10;
constexpr u32 kTimedFrames = 60;

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

/// The child's work: one run of the viewer on the data folder `data`,
/// printing the median and worst frame times and the CPU time per frame in
/// milliseconds.
int ViewerChild(const char* data) {
  // The viewer runs silent without a sound card.
  setenv("ALSOFT_DRIVERS", "null", 0);
  SViewerOptions options;
  options.m_bHeadless = true;
  options.m_uiFrames = kWarmUpFrames + kTimedFrames;
  options.m_sDataFolder = data;
  options.m_Config.m_uiWidth = 1024;
  options.m_Config.m_uiHeight = 768;
  std::vector<double> frames, cpu;
  double lastSum = 0, lastCpu = 0;
  const int result = RunViewer(options, [&](CGamePlatform&, u32 frame) {
    const auto* app = dynamic_cast<const CViewerApp*>(CEngineGameApp::Get());
    // The viewer keeps the sum of its frame times as a mean and a count.
    const double sum = app ? app->GetMeanFrameMs() * app->GetFrameCount() : 0.0;
    const double nowCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    if (frame > kWarmUpFrames) {
      frames.push_back(sum - lastSum);
      cpu.push_back((nowCpu - lastCpu) * 1000.0);
    }
    lastSum = sum;
    lastCpu = nowCpu;
  });
  if (result != 0 || frames.size() != kTimedFrames) return 1;
  double cpuSum = 0;
  for (double ms : cpu) cpuSum += ms;
  const double worst = *std::max_element(frames.begin(), frames.end());
  std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
  std::printf("%.4f %.4f %.4f\n", frames[frames.size() / 2], worst, cpuSum / double(cpu.size()));
  return 0;
}
VOST_BENCH_CHILD("viewer_frames", ViewerChild);

void BM_ViewerFrame(benchmark::State& state) {
  double median = 0, worst = 0, cpu = 0;
  bool ran = true;
  for (auto _ : state) {
    // A fresh process for every run: a second viewer run in one process is
    // not something the viewer offers.
    const std::string line = bench::RunChild("viewer_frames", VOST_BENCH_GAMEDATA);
    ran = std::sscanf(line.c_str(), "%lf %lf %lf", &median, &worst, &cpu) == 3 && ran;
  }
  if (!ran) {
    state.SkipWithError("the viewer did not run its frames (is the data folder built?)");
    return;
  }
  state.counters["frame_ms"] = median;
  state.counters["worst_ms"] = worst;
  state.counters["frame_cpu_ms"] = cpu;
}
BENCHMARK(BM_ViewerFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

VOST_BENCH_COUNTER_GOAL(BM_ViewerFrame, "frame_ms", 16.7);

}  // namespace
