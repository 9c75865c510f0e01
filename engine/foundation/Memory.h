#pragma once

// The engine's allocation choke point: raw blocks (array storage, string-free
// buffers) come from here and go back here, never straight from the C library.
// Failures are returned as null, not thrown; callers decide what a failed
// allocation means for them.

#include "foundation/Types.h"

namespace vost {

/// malloc; null on failure (or for size 0, as the C library decides).
void* Alloc(size_t size);

/// realloc; on failure returns null and leaves the old block valid.
void* Realloc(void* block, size_t size);

/// free; null is allowed.
void Free(void* block);

/// Number of blocks handed out by Alloc/Realloc and not yet freed, over the
/// whole process. Tests read it before and after a piece of work to find leaks.
i64 GetLiveBlockCount();

/// Test hook for out-of-memory paths: the `n`-th Alloc or Realloc from now on
/// (1: the next one) returns null as a failed allocation would; 0 disarms it.
void FailNthAllocation(u32 n);

}  // namespace vost
