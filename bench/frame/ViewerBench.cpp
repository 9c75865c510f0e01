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
// included. Each run is a whole run of the viewer inside this process, as a
// second run starts as the first did; the time of the run itself (start-up
// and 70 paced frames) is not a figure of interest.

#include "BenchRatio.h"
#include "ViewerRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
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

struct SViewerFrames {
  double m_dMedianMs = 0;
  double m_dWorstMs = 0;
  double m_dCpuMs = 0;
};

/// One run of the viewer on the data folder `data`: the median and worst
/// frame times and the CPU time per frame in milliseconds; false when the
/// run failed.
bool RunViewerFrames(const char* data, SViewerFrames& out) {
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
  if (result != 0 || frames.size() != kTimedFrames) return false;
  double cpuSum = 0;
  for (double ms : cpu) cpuSum += ms;
  out.m_dWorstMs = *std::max_element(frames.begin(), frames.end());
  std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
  out.m_dMedianMs = frames[frames.size() / 2];
  out.m_dCpuMs = cpuSum / double(cpu.size());
  return true;
}

void BM_ViewerFrame(benchmark::State& state) {
  SViewerFrames figures;
  bool ran = true;
  for (auto _ : state) ran = RunViewerFrames(VOST_BENCH_GAMEDATA, figures) && ran;
  if (!ran) {
    state.SkipWithError("the viewer did not run its frames (is the data folder built?)");
    return;
  }
  state.counters["frame_ms"] = figures.m_dMedianMs;
  state.counters["worst_ms"] = figures.m_dWorstMs;
  state.counters["frame_cpu_ms"] = figures.m_dCpuMs;
}
BENCHMARK(BM_ViewerFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

VOST_BENCH_COUNTER_GOAL(BM_ViewerFrame, "frame_ms", 16.7);

}  // namespace
