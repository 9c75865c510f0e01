#pragma once

// Counts the heap blocks a piece of work takes: every malloc, calloc and
// realloc of the process (the engine's Alloc, operator new and the standard
// containers all end there), for benchmarks whose goal is "no allocation per
// frame". A program that calls GetHeapAllocationCount links in the counting
// versions of the C library's allocation functions, which hand every call on
// to the C library's own. Under the address sanitizer, which replaces those
// functions itself, nothing is counted and the count stays -1.

#include <cstdint>

namespace vost::bench {

/// Blocks allocated so far by the whole process; -1 when not counted.
int64_t GetHeapAllocationCount();

}  // namespace vost::bench
