#pragma once

// Instruction counts for the benchmarks whose figure is compared with a
// reference doing the same work: a count does not move with the machine's
// load, where CPU time does. Two ways, the first that works:
//
// - CInstructionCounter: the processor's counter of retired user-mode
//   instructions for this thread (perf_event_open). Virtual machines often
//   have none; IsAvailable then says so.
// - CountChildInstructions: this program run again as a child (see
//   BenchRatio.h) under valgrind's callgrind, counting only the calls of one
//   function. Needs valgrind on the PATH; slow, so a benchmark asks once.
//
// BenchMain prints a counter named "instructions" that both runs of a ratio
// report beside the ratio.

#include <cstdint>

namespace vost::bench {

class CInstructionCounter {
 public:
  /// Opens the counter, stopped.
  CInstructionCounter();
  ~CInstructionCounter();
  CInstructionCounter(const CInstructionCounter&) = delete;
  CInstructionCounter& operator=(const CInstructionCounter&) = delete;

  bool IsAvailable() const { return m_iFile >= 0; }
  /// Counts from zero.
  void Start();
  /// Stops and returns the count since Start; 0 without a counter.
  std::uint64_t Stop();

 private:
  int m_iFile = -1;
};

/// The instructions callgrind counts in the calls of `function` (a pattern of
/// its --toggle-collect option, such as "*RunTicks*") while this program runs
/// as the child `name` with `argument`; negative when valgrind is not there
/// or the child failed.
double CountChildInstructions(const char* name, const char* argument, const char* function);

}  // namespace vost::bench
