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

/// Tells the system that a large block, not yet written, is about to be
/// written whole (a decoded picture): on Linux its 2 MiB-aligned part is
/// asked for huge pages, one fault each instead of one a 4 KiB page. A hint:
/// nothing changes where there are none. Blocks under 4 MiB are left alone.
void AdviseWholeBlock(void* block, size_t size);

/// Small engine objects that programs hold by the hundred thousand (values,
/// database nodes): a block of `size` bytes from slots of one size, carved
/// from large slabs, instead of a block of the C library's with its header
/// and rounding. Null when no slab can be had. A freed slot serves the next
/// object of its size; slabs stay for the program's life. Sizes above
/// kLargestObject come from the C library. These blocks are neither counted
/// in GetLiveBlockCount nor failed by FailNthAllocation, as the language's
/// own allocation was not. Under the address sanitizer every object is a
/// block of its own, so that misuse is still caught. Any thread may call:
/// each keeps a few freed slots per size to itself (up to 128, handed back
/// when it ends), so that most calls take no lock.
void* AllocObject(size_t size);
/// Gives back a block of AllocObject; `size` is the size it was asked with.
void FreeObject(void* block, size_t size);
inline constexpr size_t kLargestObject = 256;
/// A block of AllocObject (null: none yet) of `oldSize` bytes made `size`
/// bytes, its first bytes kept; null on failure, the old block still valid.
/// A size of 0 frees the block and gives null.
void* ReallocObject(void* block, size_t oldSize, size_t size);

}  // namespace vost

#include <new>

namespace vost {

/// In a class body: objects of the class and of every class derived from it
/// come from AllocObject. Their alignment must not pass 8 bytes. The plain
/// form throws std::bad_alloc as the language's does; the nothrow form gives
/// null.
#define VOST_OBJECT_SLOTS()                                                                                    \
  static void* operator new(size_t size) {                                                                     \
    void* block = ::vost::AllocObject(size);                                                                   \
    if (!block) throw std::bad_alloc();                                                                        \
    return block;                                                                                              \
  }                                                                                                            \
  static void* operator new(size_t size, const std::nothrow_t&) noexcept { return ::vost::AllocObject(size); } \
  static void operator delete(void* block, size_t size) noexcept { ::vost::FreeObject(block, size); }          \
  static void operator delete(void* block, size_t size, const std::nothrow_t&) noexcept {                      \
    ::vost::FreeObject(block, size);                                                                           \
  }

/// Number of blocks handed out by Alloc/Realloc and not yet freed, over the
/// whole process. Tests read it before and after a piece of work to find leaks.
i64 GetLiveBlockCount();

/// Test hook for out-of-memory paths: the `n`-th Alloc or Realloc from now on
/// (1: the next one) returns null as a failed allocation would; 0 disarms it.
void FailNthAllocation(u32 n);

}  // namespace vost
