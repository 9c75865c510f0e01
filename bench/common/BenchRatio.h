#pragma once

// Comparisons of a benchmark with its reference in the same run. A benchmark
// file names a pair with VOST_BENCH_RATIO; the benchmark programs' main (see
// BenchMain.cpp) prints, after all runs, for every run of the subject the
// reference's CPU time divided by the subject's (above 1: the subject is
// faster) against the reference run with the same arguments, and the goal
// when there is one. CPU time, since a busy machine stretches wall time; with
// --benchmark_repetitions the medians are compared. A goal that is a time of
// its own (no reference) is named with VOST_BENCH_TIME_GOAL and printed the
// same way. Registration happens during static initialisation, before main.

namespace vost::bench {

/// `goal` is the least acceptable ratio; 0 for none.
bool AddRatio(const char* subject, const char* reference, double goal);
/// A goal on the subject's own CPU time per iteration: at most `seconds`.
bool AddTimeGoal(const char* subject, double seconds);

}  // namespace vost::bench

#define VOST_BENCH_RATIO_JOIN2(a, b) a##b
#define VOST_BENCH_RATIO_JOIN(a, b) VOST_BENCH_RATIO_JOIN2(a, b)
#define VOST_BENCH_RATIO(subject, reference, goal)                               \
  [[maybe_unused]] static const bool VOST_BENCH_RATIO_JOIN(g_bRatio, __LINE__) = \
      ::vost::bench::AddRatio(#subject, #reference, goal)

#define VOST_BENCH_TIME_GOAL(subject, seconds)                                  \
  [[maybe_unused]] static const bool VOST_BENCH_RATIO_JOIN(g_bGoal, __LINE__) = \
      ::vost::bench::AddTimeGoal(#subject, seconds)
