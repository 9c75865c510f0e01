// The main of every benchmark program: Google Benchmark's own run, reported
// on the console, followed by the ratios that VOST_BENCH_RATIO registered
// (with the "instructions" counters of both runs beside a ratio whose runs
// report one, InstructionCount.h) and the time goals of VOST_BENCH_TIME_GOAL.

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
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

struct SCounterGoal {
  std::string subject;
  std::string counter;
  double most;
};

std::vector<SCounterGoal>& CounterGoals() {
  static std::vector<SCounterGoal> goals;
  return goals;
}

std::map<std::string, ChildFunction>& Children() {
  static std::map<std::string, ChildFunction> children;
  return children;
}

constexpr const char* kChildOption = "--vost_child=";

/// A goal's subject is a function name, for every run of it, or a run's
/// full name ("BM_Read/0"), for that run only: the function name and the
/// suffix the runs must have (empty for all).
/// (The macros' text may hold blanks around the slash, which go.)
std::pair<std::string, std::string> SplitSubject(std::string subject) {
  std::erase(subject, ' ');
  const size_t slash = subject.find('/');
  if (slash == std::string::npos) return {subject, ""};
  return {subject.substr(0, slash), subject.substr(slash)};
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
      for (const auto& [name, counter] : run.counters) {
        if (median || !m_Counters[function][suffix].count(name)) m_Counters[function][suffix][name] = counter.value;
      }
      STime& time = m_Times[function][suffix];
      // Seconds, whatever unit the benchmark reports in.
      const double cpu = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (median || !time.median) time = STime{cpu, median};
    }
  }

  void PrintTimeGoals() const {
    bool header = false;
    for (const STimeGoal& goal : TimeGoals()) {
      const auto [function, only] = Resolve(goal.subject);
      const auto subject = m_Times.find(function);
      if (subject == m_Times.end()) continue;
      for (const auto& [suffix, time] : subject->second) {
        if (!only.empty() && suffix != only) continue;
        if (!header) {
          std::printf("\n%-50s %12s  %s\n", "Benchmark", "CPU time", "Goal");
          header = true;
        }
        std::printf("%-50s %12s  <= %s %s\n", (function + suffix).c_str(), FormatTime(time.cpu).c_str(),
                    FormatTime(goal.seconds).c_str(), time.cpu <= goal.seconds ? "met" : "MISSED");
      }
    }
  }

  void PrintCounterGoals() const {
    bool header = false;
    for (const SCounterGoal& goal : CounterGoals()) {
      const auto subject = m_Counters.find(goal.subject);
      if (subject == m_Counters.end()) continue;
      for (const auto& [suffix, counters] : subject->second) {
        const auto value = counters.find(goal.counter);
        if (value == counters.end()) continue;
        if (!header) {
          std::printf("\n%-50s %-16s %12s  %s\n", "Benchmark", "Counter", "Value", "Goal");
          header = true;
        }
        std::printf("%-50s %-16s %12.4g  <= %g %s\n", (goal.subject + suffix).c_str(), goal.counter.c_str(),
                    value->second, goal.most, value->second <= goal.most ? "met" : "MISSED");
      }
    }
  }

  void PrintRatios() const {
    bool header = false;
    for (const SRatio& ratio : Ratios()) {
      const auto [function, only] = Resolve(ratio.subject);
      const auto subject = m_Times.find(function);
      const auto reference = m_Times.find(ratio.reference);
      if (subject == m_Times.end() || reference == m_Times.end()) continue;
      for (const auto& [suffix, time] : subject->second) {
        if (!only.empty() && suffix != only) continue;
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
        const double mine = FindCounter(function, suffix, kInstructions);
        const double theirs = FindCounter(ratio.reference, suffix, kInstructions);
        char counts[64] = "";
        if (mine > 0 && theirs > 0) {
          std::snprintf(counts, sizeof counts, "  %.0f against %.0f instructions", mine, theirs);
        }
        std::printf("%-50s %-40s %7.2fx  %s%s\n", (function + suffix).c_str(), (ratio.reference + suffix).c_str(),
                    value, goal, counts);
      }
    }
  }

 private:
  static constexpr const char* kInstructions = "instructions";

  /// A subject that is itself a registered name ("BM_Guards/guards:100/dormancy:0",
  /// registered whole rather than through arguments) names every run of it;
  /// any other is split into a function name and the suffix of one run.
  std::pair<std::string, std::string> Resolve(std::string subject) const {
    std::erase(subject, ' ');
    if (m_Times.count(subject)) return {subject, ""};
    return SplitSubject(subject);
  }

  /// The counter `name` of the run `function` + `suffix`; 0 when not reported.
  double FindCounter(const std::string& function, const std::string& suffix, const char* name) const {
    const auto runs = m_Counters.find(function);
    if (runs == m_Counters.end()) return 0;
    const auto run = runs->second.find(suffix);
    if (run == runs->second.end()) return 0;
    const auto counter = run->second.find(name);
    return counter == run->second.end() ? 0 : counter->second;
  }

  struct STime {
    double cpu = 0;       // CPU seconds per iteration
    bool median = false;  // the median of repetitions
  };
  std::map<std::string, std::map<std::string, STime>> m_Times;
  std::map<std::string, std::map<std::string, std::map<std::string, double>>> m_Counters;
};

}  // namespace

bool AddCounterGoal(const char* subject, const char* counter, double most) {
  CounterGoals().push_back(SCounterGoal{subject, counter, most});
  return true;
}

bool AddChild(const char* name, ChildFunction function) {
  Children()[name] = function;
  return true;
}

std::string RunChild(const char* name, const char* argument) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  self[length] = 0;
  const std::string command = std::string("'") + self + "' " + kChildOption + name + " '" + argument + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char line[256] = "";
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  const int status = pclose(pipe);
  if (!read || status != 0) return {};
  line[std::strcspn(line, "\n")] = 0;
  return line;
}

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
  if (argc >= 2 && std::strncmp(argv[1], vost::bench::kChildOption, std::strlen(vost::bench::kChildOption)) == 0) {
    const auto child = vost::bench::Children().find(argv[1] + std::strlen(vost::bench::kChildOption));
    if (child == vost::bench::Children().end()) return 2;
    return child->second(argc >= 3 ? argv[2] : "");
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vost::bench::CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  reporter.PrintTimeGoals();
  reporter.PrintCounterGoals();
  benchmark::Shutdown();
  return 0;
}
