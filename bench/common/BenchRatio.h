#pragma once

// Comparisons of a benchmark with its reference in the same run. A benchmark
// file names a pair with VOST_BENCH_RATIO; the benchmark programs' main (see
// BenchMain.cpp) prints, after all runs, for every run of the subject the
// reference's CPU time divided by the subject's (above 1: the subject is
// faster) against the reference run with the same arguments, and the goal
// when there is one. CPU time, since a busy machine stretches wall time; with
// --benchmark_repetitions the medians are compared. A goal that is a time of
// its own (no reference) is named with VOST_BENCH_TIME_GOAL and printed the
// same way. A subject written with its arguments (BM_Read/0) names that run
// only. Registration happens during static initialisation, before main.

#include <string>

namespace vost::bench {

/// `goal` is the least acceptable ratio; 0 for none.
bool AddRatio(const char* subject, const char* reference, double goal);
/// A goal on the subject's own CPU time per iteration: at most `seconds`.
bool AddTimeGoal(const char* subject, double seconds);
/// A goal on a counter the subject reports: at most `most`.
bool AddCounterGoal(const char* subject, const char* counter, double most);

/// Work a benchmark runs in a fresh process of the same program (the first
/// load of a process, say): `main` runs it instead of the benchmarks when the
/// program is started as `<program> --vost_child=<name> <argument>`, and the
/// program exits with its result.
using ChildFunction = int (*)(const char* argument);
bool AddChild(const char* name, ChildFunction function);
/// Starts this program as the child `name` with `argument` and returns the
/// first line it prints; empty when it could not be started or failed.
std::string RunChild(const char* name, const char* argument);

}  // namespace vost::bench

#define VOST_BENCH_RATIO_JOIN2(a, b) a##b
#define VOST_BENCH_RATIO_JOIN(a, b) VOST_BENCH_RATIO_JOIN2(a, b)
#define VOST_BENCH_RATIO(subject, reference, goal)                               \
  [[maybe_unused]] static const bool VOST_BENCH_RATIO_JOIN(g_bRatio, __LINE__) = \
      ::vost::bench::AddRatio(#subject, #reference, goal)

#define VOST_BENCH_TIME_GOAL(subject, seconds)                                  \
  [[maybe_unused]] static const bool VOST_BENCH_RATIO_JOIN(g_bGoal, __LINE__) = \
      ::vost::bench::AddTimeGoal(#subject, seconds)

#define VOST_BENCH_COUNTER_GOAL(subject, counter, most)                            \
  [[maybe_unused]] static const bool VOST_BENCH_RATIO_JOIN(g_bCounter, __LINE__) = \
      ::vost::bench::AddCounterGoal(#subject, counter, most)

#define VOST_BENCH_CHILD(name, function) \
  [[maybe_unused]] static const bool VOST_BENCH_RATIO_JOIN(g_bChild, __LINE__) = ::vost::bench::AddChild(name, function)
