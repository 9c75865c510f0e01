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

// --- Object slots -------------------------------------------------------------------

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kGrain = 8;
constexpr size_t kClasses = kLargestObject / kGrain;
constexpr size_t kSlabBytes = 64 * 1024;

struct SFreeSlot {
  SFreeSlot* m_pNext;
};

// One list of freed slots and one slab being carved per size class.
struct SSlotClass {
  SFreeSlot* m_pFree = nullptr;
  u8* m_pCarve = nullptr;
  u8* m_pCarveEnd = nullptr;
};

SSlotClass g_slotClasses[kClasses];
std::atomic_flag g_slotLock = ATOMIC_FLAG_INIT;

class CSlotLock {
 public:
  CSlotLock() {
    while (g_slotLock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~CSlotLock() { g_slotLock.clear(std::memory_order_release); }
  CSlotLock(const CSlotLock&) = delete;
  CSlotLock& operator=(const CSlotLock&) = delete;
};

}  // namespace

void* AllocObject(size_t size) {
  if (!kPooled || size == 0 || size > kLargestObject) return std::malloc(size ? size : 1);
  const size_t slot = (size + kGrain - 1) / kGrain * kGrain;
  SSlotClass& c = g_slotClasses[slot / kGrain - 1];
  CSlotLock lock;
  if (SFreeSlot* free = c.m_pFree) {
    c.m_pFree = free->m_pNext;
    return free;
  }
  if (static_cast<size_t>(c.m_pCarveEnd - c.m_pCarve) < slot) {
    // The slab's last few bytes, less than a slot, stay unused.
    auto* slab = static_cast<u8*>(std::malloc(kSlabBytes));
    if (!slab) return nullptr;
    c.m_pCarve = slab;
    c.m_pCarveEnd = slab + kSlabBytes;
  }
  void* block = c.m_pCarve;
  c.m_pCarve += slot;
  return block;
}

void FreeObject(void* block, size_t size) {
  if (!block) return;
  if (!kPooled || size == 0 || size > kLargestObject) {
    std::free(block);
    return;
  }
  SSlotClass& c = g_slotClasses[(size + kGrain - 1) / kGrain - 1];
  CSlotLock lock;
  auto* free = static_cast<SFreeSlot*>(block);
  free->m_pNext = c.m_pFree;
  c.m_pFree = free;
}

void FailNthAllocation(u32 n) { g_failCountdown.store(n, std::memory_order_relaxed); }

i64 GetLiveBlockCount() { return g_liveBlocks.load(std::memory_order_relaxed); }

}  // namespace vost
