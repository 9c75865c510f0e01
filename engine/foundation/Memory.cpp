#include "foundation/Memory.h"

#include <atomic>
#include <cstdlib>

namespace vost {

namespace {
std::atomic<i64> g_liveBlocks{0};
}

void* Alloc(size_t size) {
  void* block = std::malloc(size);
  if (block) g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void* Realloc(void* block, size_t size) {
  if (!block) return Alloc(size);
  if (size == 0) {
    // realloc(p, 0) is implementation-defined; make it a plain free so the
    // count stays honest.
    Free(block);
    return nullptr;
  }
  return std::realloc(block, size);
}

void Free(void* block) {
  if (!block) return;
  g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

i64 GetLiveBlockCount() { return g_liveBlocks.load(std::memory_order_relaxed); }

}  // namespace vost
