#pragma once

// The memory that the object slots (AllocObject, Memory.h) are cut from: 64
// KiB slabs out of regions of 2 MiB, each on a boundary of its size and asked
// for one huge page where the system has them, so that objects made by the
// hundred thousand cost neither a translation miss each nor a page fault for
// every 4 KiB the heap grows. The regions are taken from the system beside
// the C library's heap and stay for the program's life.

#include <cstddef>

namespace vost {

/// The bytes of every region taken so far. Any thread may call.
size_t GetObjectRegionBytes();

}  // namespace vost
