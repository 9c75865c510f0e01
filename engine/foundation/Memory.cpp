#include "foundation/Memory.h"

#include <atomic>
#include <cstdlib>

namespace vost {

namespace {
std::atomic<i64> g_liveBlocks{0};
std::atomic<u32> g_failCountdown{0};

// True when an armed FailNthAllocation has reached this request.
bool TakeInjectedFailure() {
  u32 n = g_failCountdown.load(std::memory_order_relaxed);
  while (n != 0) {
    if (g_failCountdown.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) return n == 1;
  }
  return false;
}
}  // namespace

void* Alloc(size_t size) {
  if (TakeInjectedFailure()) return nullptr;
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
  if (TakeInjectedFailure()) return nullptr;
  return std::realloc(block, size);
}

void Free(void* block) {
  if (!block) return;
  g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

void FailNthAllocation(u32 n) { g_failCountdown.store(n, std::memory_order_relaxed); }

i64 GetLiveBlockCount() { return g_liveBlocks.load(std::memory_order_relaxed); }

}  // namespace vost
