// The main of every benchmark program: Google Benchmark's own run, reported
// on the console, followed by the ratios that VOST_BENCH_RATIO registered and
// the time goals of VOST_BENCH_TIME_GOAL.

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace vost::bench {

namespace {

struct SRatio {
  std::string subject;
  std::string reference;
  double goal;
};

std::vector<SRatio>& Ratios() {
  static std::vector<SRatio> ratios;
  return ratios;
}

struct STimeGoal {
  std::string subject;
  double seconds;
};

std::vector<STimeGoal>& TimeGoals() {
  static std::vector<STimeGoal> goals;
  return goals;
}

/// "850 ns", "1.20 us" and so on.
std::string FormatTime(double seconds) {
  static const struct {
    double scale;
    const char* unit;
  } kUnits[] = {{1e-9, "ns"}, {1e-6, "us"}, {1e-3, "ms"}, {1.0, "s"}};
  size_t i = 0;
  while (i + 1 < std::size(kUnits) && seconds >= kUnits[i + 1].scale) ++i;
  char text[32];
  std::snprintf(text, sizeof text, "%.3g %s", seconds / kUnits[i].scale, kUnits[i].unit);
  return text;
}

/// The console report, keeping each run's real time per iteration by name.
class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // With repetitions the median stands for the run; without, the run.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const std::string& function = run.run_name.function_name;
      // Runs pair up by what follows the function name (arguments, options).
      const std::string suffix = run.run_name.str().substr(function.size());
      STime& time = m_Times[function][suffix];
      // Seconds, whatever unit the benchmark reports in.
      const double cpu = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (median || !time.median) time = STime{cpu, median};
    }
  }

  void PrintTimeGoals() const {
    bool header = false;
    for (const STimeGoal& goal : TimeGoals()) {
      const auto subject = m_Times.find(goal.subject);
      if (subject == m_Times.end()) continue;
      for (const auto& [suffix, time] : subject->second) {
        if (!header) {
          std::printf("\n%-50s %12s  %s\n", "Benchmark", "CPU time", "Goal");
          header = true;
        }
        std::printf("%-50s %12s  <= %s %s\n", (goal.subject + suffix).c_str(), FormatTime(time.cpu).c_str(),
                    FormatTime(goal.seconds).c_str(), time.cpu <= goal.seconds ? "met" : "MISSED");
      }
    }
  }

  void PrintRatios() const {
    bool header = false;
    for (const SRatio& ratio : Ratios()) {
      const auto subject = m_Times.find(ratio.subject);
      const auto reference = m_Times.find(ratio.reference);
      if (subject == m_Times.end() || reference == m_Times.end()) continue;
      for (const auto& [suffix, time] : subject->second) {
        const auto match = reference->second.find(suffix);
        if (match == reference->second.end() || time.cpu <= 0) continue;
        if (!header) {
          std::printf("\n%-50s %-40s %8s  %s\n", "Benchmark", "Reference", "Ratio", "Goal");
          header = true;
        }
        const double value = match->second.cpu / time.cpu;
        char goal[48] = "";
        if (ratio.goal > 0) {
          std::snprintf(goal, sizeof goal, ">= %.2fx %s", ratio.goal, value >= ratio.goal ? "met" : "MISSED");
        }
        std::printf("%-50s %-40s %7.2fx  %s\n", (ratio.subject + suffix).c_str(), (ratio.reference + suffix).c_str(),
                    value, goal);
      }
    }
  }

 private:
  struct STime {
    double cpu = 0;       // CPU seconds per iteration
    bool median = false;  // the median of repetitions
  };
  std::map<std::string, std::map<std::string, STime>> m_Times;
};

}  // namespace

bool AddRatio(const char* subject, const char* reference, double goal) {
  Ratios().push_back(SRatio{subject, reference, goal});
  return true;
}

bool AddTimeGoal(const char* subject, double seconds) {
  TimeGoals().push_back(STimeGoal{subject, seconds});
  return true;
}

}  // namespace vost::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vost::bench::CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  reporter.PrintTimeGoals();
  benchmark::Shutdown();
  return 0;
}
