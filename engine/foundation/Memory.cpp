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
/// Slots a thread takes from the shared lists at once, and the most it keeps
/// freed before it hands a batch back.
constexpr u32 kBatch = 32;
constexpr u32 kMostKept = 4 * kBatch;

struct SFreeSlot {
  SFreeSlot* m_pNext;
};

// One list of freed slots and one slab being carved per size class, shared
// by every thread under the lock.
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

/// Takes up to kBatch slots of class `index` (`slot` bytes each) off the
/// shared lists, carving a new slab when they are empty; the number taken
/// (0 when no slab can be had), linked from `*first`.
u32 TakeBatch(size_t index, size_t slot, SFreeSlot** first) {
  SSlotClass& c = g_slotClasses[index];
  CSlotLock lock;
  SFreeSlot* head = nullptr;
  u32 n = 0;
  for (; n < kBatch && c.m_pFree; ++n) {
    SFreeSlot* free = c.m_pFree;
    c.m_pFree = free->m_pNext;
    free->m_pNext = head;
    head = free;
  }
  for (; n < kBatch; ++n) {
    if (static_cast<size_t>(c.m_pCarveEnd - c.m_pCarve) < slot) {
      // The slab's last few bytes, less than a slot, stay unused.
      if (n > 0) break;
      auto* slab = static_cast<u8*>(std::malloc(kSlabBytes));
      if (!slab) break;
      c.m_pCarve = slab;
      c.m_pCarveEnd = slab + kSlabBytes;
    }
    auto* carved = reinterpret_cast<SFreeSlot*>(c.m_pCarve);
    c.m_pCarve += slot;
    carved->m_pNext = head;
    head = carved;
  }
  *first = head;
  return n;
}

/// Puts the `n` slots linked from `first` (the last one's link is replaced)
/// back on the shared list of class `index`.
void GiveBatch(size_t index, SFreeSlot* first, u32 n) {
  if (n == 0) return;
  SFreeSlot* last = first;
  for (u32 i = 1; i < n; ++i) last = last->m_pNext;
  SSlotClass& c = g_slotClasses[index];
  CSlotLock lock;
  last->m_pNext = c.m_pFree;
  c.m_pFree = first;
}

// Each thread keeps a few freed slots of each class to itself, so that most
// objects are made and freed without the lock (a locked instruction costs
// more than the rest of a small allocation). A slot freed on another thread
// than the one that made it joins that thread's slots. What a thread keeps
// goes back to the shared lists when it ends.
struct SLocalClass {
  SFreeSlot* m_pFree = nullptr;
  u32 m_uCount = 0;
};

struct SLocalSlots {
  SLocalClass m_aClasses[kClasses];
  ~SLocalSlots();
};

thread_local SLocalSlots t_localSlots;
// Set once the thread's own slots are gone (at its end): frees that come
// later, from the destructors of statics, use the shared lists.
thread_local bool t_bLocalSlotsGone = false;

SLocalSlots::~SLocalSlots() {
  t_bLocalSlotsGone = true;
  for (size_t i = 0; i < kClasses; ++i) {
    SLocalClass& local = m_aClasses[i];
    GiveBatch(i, local.m_pFree, local.m_uCount);
    local = SLocalClass{};
  }
}

}  // namespace

void* AllocObject(size_t size) {
  if (!kPooled || size == 0 || size > kLargestObject) return std::malloc(size ? size : 1);
  const size_t slot = (size + kGrain - 1) / kGrain * kGrain;
  const size_t index = slot / kGrain - 1;
  if (t_bLocalSlotsGone) {
    SFreeSlot* block = nullptr;
    const u32 n = TakeBatch(index, slot, &block);
    if (n > 1) GiveBatch(index, block->m_pNext, n - 1);
    return block;
  }
  SLocalClass& local = t_localSlots.m_aClasses[index];
  if (!local.m_pFree) {
    local.m_uCount = TakeBatch(index, slot, &local.m_pFree);
    if (!local.m_pFree) return nullptr;
  }
  SFreeSlot* block = local.m_pFree;
  local.m_pFree = block->m_pNext;
  --local.m_uCount;
  return block;
}

void FreeObject(void* block, size_t size) {
  if (!block) return;
  if (!kPooled || size == 0 || size > kLargestObject) {
    std::free(block);
    return;
  }
  const size_t index = (size + kGrain - 1) / kGrain - 1;
  auto* free = static_cast<SFreeSlot*>(block);
  if (t_bLocalSlotsGone) {
    GiveBatch(index, free, 1);
    return;
  }
  SLocalClass& local = t_localSlots.m_aClasses[index];
  free->m_pNext = local.m_pFree;
  local.m_pFree = free;
  if (++local.m_uCount < kMostKept) return;
  // Too many kept: the oldest ones, behind the newest batch, go back.
  SFreeSlot* keepLast = local.m_pFree;
  for (u32 i = 1; i < kBatch; ++i) keepLast = keepLast->m_pNext;
  GiveBatch(index, keepLast->m_pNext, local.m_uCount - kBatch);
  keepLast->m_pNext = nullptr;
  local.m_uCount = kBatch;
}

void FailNthAllocation(u32 n) { g_failCountdown.store(n, std::memory_order_relaxed); }

i64 GetLiveBlockCount() { return g_liveBlocks.load(std::memory_order_relaxed); }

}  // namespace vost
