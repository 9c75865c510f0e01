#pragma once

// Allocation runs: the blocks one piece of work makes, laid out together.
// Implemented with the allocator (Memory.cpp), which cuts run blocks and
// tells them apart when they are freed.

#include "foundation/Memory.h"

namespace vost {

/// Blocks laid out in the order they are made. While a run is open on a
/// thread, what that thread asks for through Alloc, AllocObject and the
/// language's new is cut one block after the other from slabs kept apart for
/// runs, whatever the heap's history: the objects of one piece of work (a
/// character with its scene, blend tree and controller) then lie together in
/// the order they were made, which is the order their updates walk them, and
/// the next run goes on where the last one stopped. Run blocks are freed as
/// any other block; a slab serves again once every block cut from it is
/// freed. Runs nest (the outermost one counts). Blocks above
/// kLargestRunBlock come from the C library as before, and so does every
/// block in the address sanitizer's builds, where runs do nothing.
class CAllocationRun {
 public:
  CAllocationRun();
  ~CAllocationRun();
  CAllocationRun(const CAllocationRun&) = delete;
  CAllocationRun& operator=(const CAllocationRun&) = delete;
};
inline constexpr size_t kLargestRunBlock = 16 * 1024;
/// Whether `block` was cut by a run.
bool IsRunBlock(const void* block);

}  // namespace vost
