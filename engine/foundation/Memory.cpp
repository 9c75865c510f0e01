#include "foundation/Memory.h"

#include "foundation/AllocationRun.h"
#include "foundation/ObjectRegions.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// --- Runs ---------------------------------------------------------------------------

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Run slabs come from one range of addresses reserved once, so that telling
// a run block from any other is one comparison on every free. The range is
// only reserved: its pages are made as they are first written.
constexpr size_t kRunSlabBytes = 64 * 1024;
constexpr size_t kRunRangeBytes = size_t(1) << 29;
/// Blocks cut by runs are aligned as the C library's are.
constexpr size_t kRunAlign = 16;
/// Alloc's blocks carry their size before them, for Realloc.
constexpr size_t kRunHeader = 16;
static_assert(kLargestRunBlock + kRunHeader + kRunAlign < kRunSlabBytes / 2);

// The head of every run slab, in its first line.
struct alignas(64) SRunSlab {
  /// Blocks cut from the slab and not yet freed, and one more while a
  /// thread cuts from it.
  std::atomic<u32> m_uLive;
  SRunSlab* m_pNextFree;
};

std::atomic<uintptr_t> g_runRange{0};
/// glibc's MALLOC_PERTURB_ byte, read when the range is reserved: run blocks
/// are filled as the C library fills its new blocks, so that a read of an
/// uninitialised value shows there too. 0: not asked for.
int g_iRunPerturb = 0;
std::atomic_flag g_runLock = ATOMIC_FLAG_INIT;
u8* g_pRunNext = nullptr;
u8* g_pRunEnd = nullptr;
SRunSlab* g_pFreeRunSlabs = nullptr;

class CRunLock {
 public:
  CRunLock() {
    while (g_runLock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~CRunLock() { g_runLock.clear(std::memory_order_release); }
  CRunLock(const CRunLock&) = delete;
  CRunLock& operator=(const CRunLock&) = delete;
};

/// The thread's open runs and the slab it cuts from.
struct SRunCut {
  u32 m_uDepth;
  u8* m_pNext;
  u8* m_pEnd;
  SRunSlab* m_pSlab;
};
thread_local SRunCut t_run;

bool InRunRange(const void* block) {
  const uintptr_t range = g_runRange.load(std::memory_order_relaxed);
  return range != 0 && reinterpret_cast<uintptr_t>(block) - range < kRunRangeBytes;
}

SRunSlab* SlabOf(const void* block) {
  return reinterpret_cast<SRunSlab*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kRunSlabBytes - 1));
}

/// Reserves the range on first use, under the lock; false when the system
/// gives none.
bool ReserveRunRange() {
  if (g_pRunEnd) return true;
#if defined(__linux__)
  const size_t mapped = kRunRangeBytes + kRunSlabBytes;
  void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) return false;
  auto* start =
      reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(block) + kRunSlabBytes - 1) & ~uintptr_t(kRunSlabBytes - 1));
#if defined(MADV_HUGEPAGE)
  madvise(start, kRunRangeBytes, MADV_HUGEPAGE);
#endif
  if (const char* perturb = std::getenv("MALLOC_PERTURB_")) g_iRunPerturb = std::atoi(perturb) & 0xFF;
  g_pRunNext = start;
  g_pRunEnd = start + kRunRangeBytes;
  g_runRange.store(reinterpret_cast<uintptr_t>(start), std::memory_order_release);
  return true;
#else
  return false;
#endif
}

/// A slab for the thread to cut from, held once; null when none is left.
SRunSlab* TakeRunSlab() {
  CRunLock lock;
  SRunSlab* slab = g_pFreeRunSlabs;
  if (slab) {
    g_pFreeRunSlabs = slab->m_pNextFree;
  } else {
    if (!ReserveRunRange() || g_pRunNext == g_pRunEnd) return nullptr;
    slab = reinterpret_cast<SRunSlab*>(g_pRunNext);
    g_pRunNext += kRunSlabBytes;
  }
  slab->m_pNextFree = nullptr;
  slab->m_uLive.store(1, std::memory_order_relaxed);
  return slab;
}

/// Drops one hold on `slab`; the last one makes it free for the next cut.
void ReleaseRunHold(SRunSlab* slab) {
  if (slab->m_uLive.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  CRunLock lock;
  slab->m_pNextFree = g_pFreeRunSlabs;
  g_pFreeRunSlabs = slab;
}

// The slab a thread cuts from is held until it is full, across runs, and let
// go when the thread ends.
struct SRunCutOwner {
  ~SRunCutOwner() {
    if (t_run.m_pSlab) ReleaseRunHold(t_run.m_pSlab);
    t_run.m_pSlab = nullptr;
    t_run.m_pNext = t_run.m_pEnd = nullptr;
  }
};

/// `size` bytes (already a multiple of kRunAlign) cut from the thread's
/// slab; null when a run cannot have them.
[[gnu::noinline]] u8* CutFromNewSlab(size_t size) {
  SRunSlab* slab = TakeRunSlab();
  if (!slab) return nullptr;
  if (t_run.m_pSlab) {
    ReleaseRunHold(t_run.m_pSlab);
  } else {
    thread_local SRunCutOwner owner;
    (void)owner;
  }
  t_run.m_pSlab = slab;
  t_run.m_pNext = reinterpret_cast<u8*>(slab) + sizeof(SRunSlab);
  t_run.m_pEnd = reinterpret_cast<u8*>(slab) + kRunSlabBytes;
  u8* block = t_run.m_pNext;
  t_run.m_pNext += size;
  slab->m_uLive.fetch_add(1, std::memory_order_relaxed);
  if (g_iRunPerturb) std::memset(block, g_iRunPerturb ^ 0xFF, size);
  return block;
}

/// A block cut by the thread's open run; null when none is open or the run
/// cannot have it (the caller then asks the C library or the slots).
/// The bytes a block of `size` takes in its slab.
constexpr size_t RunCutBytes(size_t size) { return size == 0 ? kRunAlign : (size + kRunAlign - 1) & ~(kRunAlign - 1); }

inline u8* CutRunBlock(size_t size) {
  if (!kPooled || t_run.m_uDepth == 0 || size > kLargestRunBlock + kRunHeader) return nullptr;
  size = RunCutBytes(size);
  u8* block = t_run.m_pNext;
  if (static_cast<size_t>(t_run.m_pEnd - block) < size) return CutFromNewSlab(size);
  t_run.m_pNext = block + size;
  t_run.m_pSlab->m_uLive.fetch_add(1, std::memory_order_relaxed);
  if (g_iRunPerturb) [[unlikely]]
    std::memset(block, g_iRunPerturb ^ 0xFF, size);
  return block;
}

/// Frees a run block; `size`, the size it was cut for, or 0 when not known.
/// The thread's last cut, freed at once as a setup's passing strings and
/// lists are, is cut again by the next block instead of leaving a hole
/// between the objects that stay.
void FreeRunBlock(const void* block, size_t size) {
  SRunSlab* slab = SlabOf(block);
  if (size != 0 && slab == t_run.m_pSlab && static_cast<const u8*>(block) + RunCutBytes(size) == t_run.m_pNext) {
    t_run.m_pNext = const_cast<u8*>(static_cast<const u8*>(block));
  }
  ReleaseRunHold(slab);
}

/// Alloc's form of a run block: its size in front of it.
void* CutSizedRunBlock(size_t size) {
  if (size > kLargestRunBlock) return nullptr;
  u8* block = CutRunBlock(size + kRunHeader);
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  return block + kRunHeader;
}

size_t SizedRunBlockSize(const void* block) {
  size_t size = 0;
  std::memcpy(&size, static_cast<const u8*>(block) - kRunHeader, sizeof size);
  return size;
}

void FreeSizedRunBlock(const void* block) {
  FreeRunBlock(static_cast<const u8*>(block) - kRunHeader, SizedRunBlockSize(block) + kRunHeader);
}

}  // namespace

CAllocationRun::CAllocationRun() {
  if (kPooled) ++t_run.m_uDepth;
}

CAllocationRun::~CAllocationRun() {
  if (kPooled) --t_run.m_uDepth;
}

bool IsRunBlock(const void* block) { return kPooled && block && InRunRange(block); }

// --- Blocks -------------------------------------------------------------------------

void* Alloc(size_t size) {
  if (TakeInjectedFailure()) return nullptr;
  void* block = CutSizedRunBlock(size);
  if (!block) block = std::malloc(size);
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
  if (!IsRunBlock(block)) return std::realloc(block, size);
  const size_t old = SizedRunBlockSize(block);
  if (size <= old) return block;
  void* moved = CutSizedRunBlock(size);
  if (!moved) moved = std::malloc(size);
  if (!moved) return nullptr;
  std::memcpy(moved, block, old);
  FreeSizedRunBlock(block);
  return moved;
}

void AdviseWholeBlock(void* block, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  if (!block || size < 2 * kHuge) return;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHuge - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

void Free(void* block) {
  if (!block) return;
  g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  if (IsRunBlock(block)) {
    FreeSizedRunBlock(block);
    return;
  }
  std::free(block);
}

// --- Object slots -------------------------------------------------------------------

namespace {

constexpr size_t kGrain = 8;
constexpr size_t kClasses = kLargestObject / kGrain;
constexpr size_t kSlabBytes = 64 * 1024;
/// Slots a thread takes from the shared lists at once, and the most it keeps
/// freed before it hands a batch back.
constexpr u32 kBatch = 32;
constexpr u32 kMostKept = 4 * kBatch;
/// The first room of a shared list of freed slots.
constexpr u32 kFirstListRoom = 1024;

// A freed slot is remembered by its address in a list, not linked through its
// own bytes: handing out a batch then reads one run of addresses instead of
// following a chain through slots scattered over the heap, each a cache miss
// that must end before the next can start (a database load makes half a
// million objects from the slots its last one freed). Only when a list cannot
// grow are slots linked through themselves, so that none is lost.
struct SFreeSlot {
  SFreeSlot* m_pNext;
};

// One list of freed slots and one slab being carved per size class, shared
// by every thread under the lock.
struct SSlotClass {
  void** m_ppFree = nullptr;
  u32 m_uFree = 0;
  u32 m_uRoom = 0;
  SFreeSlot* m_pOverflow = nullptr;
  u8* m_pCarve = nullptr;
  u8* m_pCarveEnd = nullptr;
};

SSlotClass g_slotClasses[kClasses];
std::atomic_flag g_slotLock = ATOMIC_FLAG_INIT;

// Slabs are cut from regions of 2 MiB, each asked for one huge page where the
// system has them: a loaded database's half a million objects lie in tens of
// megabytes, which in 4 KiB pages cost a translation miss on most objects a
// load makes and a page fault for every 4 KiB the heap grows.
constexpr size_t kRegionBytes = size_t(2) << 20;
static_assert(kRegionBytes % kSlabBytes == 0);
u8* g_pRegion = nullptr;
u8* g_pRegionEnd = nullptr;
std::atomic<size_t> g_regionBytes{0};

/// A region of kRegionBytes on a boundary of its size, from the system
/// (the C library's aligned blocks of this size hold twice that); null when
/// there is none.
u8* MapRegion() {
#if defined(__linux__)
  const size_t mapped = 2 * kRegionBytes;
  void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  auto* start = static_cast<u8*>(block);
  auto* region = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(start) + kRegionBytes - 1) & ~(kRegionBytes - 1));
  if (region > start) munmap(start, static_cast<size_t>(region - start));
  const size_t tail = static_cast<size_t>(start + mapped - (region + kRegionBytes));
  if (tail > 0) munmap(region + kRegionBytes, tail);
#if defined(MADV_HUGEPAGE)
  madvise(region, kRegionBytes, MADV_HUGEPAGE);
#endif
  return region;
#else
  return static_cast<u8*>(std::aligned_alloc(kRegionBytes, kRegionBytes));
#endif
}

/// A new slab (kSlabBytes), under the lock; null when none can be had.
u8* TakeSlab() {
  if (g_pRegion == g_pRegionEnd) {
    u8* region = MapRegion();
    if (!region) return static_cast<u8*>(std::malloc(kSlabBytes));
    g_regionBytes.fetch_add(kRegionBytes, std::memory_order_relaxed);
    g_pRegion = region;
    g_pRegionEnd = region + kRegionBytes;
  }
  u8* slab = g_pRegion;
  g_pRegion += kSlabBytes;
  return slab;
}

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

/// Takes up to `most` slots of class `index` (`slot` bytes each) off the
/// shared lists into `out`, carving a new slab when they are empty; the
/// number taken (0 when no slab can be had). The slot handed out first is
/// the last of `out`.
u32 TakeBatch(size_t index, size_t slot, void** out, u32 most) {
  SSlotClass& c = g_slotClasses[index];
  CSlotLock lock;
  u32 n = c.m_uFree < most ? c.m_uFree : most;
  c.m_uFree -= n;
  for (u32 i = 0; i < n; ++i) out[i] = c.m_ppFree[c.m_uFree + i];
  for (; n < most && c.m_pOverflow; ++n) {
    out[n] = c.m_pOverflow;
    c.m_pOverflow = c.m_pOverflow->m_pNext;
  }
  if (n > 0) {
    // The addresses of the next batch, read when this one is used up.
    // One address a line, a line more than a batch spans: the batch need
    // not start on a line.
    for (u32 i = 0; i <= kBatch && i < c.m_uFree; i += 8) __builtin_prefetch(&c.m_ppFree[c.m_uFree - 1 - i]);
    return n;
  }
  // Carved in reverse, so that the slab is handed out from its start.
  const size_t left = static_cast<size_t>(c.m_pCarveEnd - c.m_pCarve) / slot;
  if (left == 0) {
    // The slab's last few bytes, less than a slot, stay unused.
    u8* slab = TakeSlab();
    if (!slab) return 0;
    c.m_pCarve = slab;
    c.m_pCarveEnd = slab + kSlabBytes;
  }
  n = static_cast<u32>(std::min<size_t>(most, static_cast<size_t>(c.m_pCarveEnd - c.m_pCarve) / slot));
  for (u32 i = n; i-- > 0;) {
    out[i] = c.m_pCarve;
    c.m_pCarve += slot;
  }
  return n;
}

/// Makes room for `n` more addresses in a shared list; false when it cannot.
bool GrowList(SSlotClass& c, u32 n) {
  if (c.m_uRoom - c.m_uFree >= n) return true;
  u32 room = c.m_uRoom < kFirstListRoom ? kFirstListRoom : c.m_uRoom;
  while (room - c.m_uFree < n) {
    if (room > 0x7FFFFFFFu) return false;
    room *= 2;
  }
  auto* grown = static_cast<void**>(std::realloc(c.m_ppFree, room * sizeof(void*)));
  if (!grown) return false;
  c.m_ppFree = grown;
  c.m_uRoom = room;
  return true;
}

/// Puts the `n` slots in `slots` back on the shared list of class `index`;
/// the first of them is handed out last.
void GiveBatch(size_t index, void* const* slots, u32 n) {
  if (n == 0) return;
  SSlotClass& c = g_slotClasses[index];
  CSlotLock lock;
  if (GrowList(c, n)) {
    for (u32 i = 0; i < n; ++i) c.m_ppFree[c.m_uFree + i] = slots[i];
    c.m_uFree += n;
    return;
  }
  for (u32 i = 0; i < n; ++i) {
    auto* free = static_cast<SFreeSlot*>(slots[i]);
    free->m_pNext = c.m_pOverflow;
    c.m_pOverflow = free;
  }
}

// Each thread keeps a few freed slots of each class to itself, so that most
// objects are made and freed without the lock (a locked instruction costs
// more than the rest of a small allocation). A slot freed on another thread
// than the one that made it joins that thread's slots. What a thread keeps
// goes back to the shared lists when it ends.
//
// The kept slots are plain thread data, which needs no first-use test; the
// object that hands them back at the thread's end is made on the slow paths,
// which every thread takes before it keeps a slot (a list that is empty is
// always taken slowly). Once it is gone every list stays empty, so that
// later calls (from the destructors of statics) use the shared lists.
struct SLocalClass {
  u32 m_uCount;
  void* m_apSlots[kMostKept];  // handed out from the end
};

struct SLocalSlots {
  SLocalClass m_aClasses[kClasses];
  bool m_bRegistered;
  bool m_bGone;
};

thread_local SLocalSlots t_localSlots;

struct SLocalSlotsOwner {
  SLocalSlotsOwner() { t_localSlots.m_bRegistered = true; }
  ~SLocalSlotsOwner() {
    t_localSlots.m_bGone = true;
    for (size_t i = 0; i < kClasses; ++i) {
      SLocalClass& local = t_localSlots.m_aClasses[i];
      GiveBatch(i, local.m_apSlots, local.m_uCount);
      local.m_uCount = 0;
    }
  }
};

/// False once the thread's slots were handed back: the caller uses the
/// shared lists.
bool UseLocalSlots() {
  if (t_localSlots.m_bGone) return false;
  if (!t_localSlots.m_bRegistered) {
    thread_local SLocalSlotsOwner owner;
    (void)owner;
  }
  return true;
}

[[gnu::noinline]] void* AllocObjectSlow(size_t index, size_t slot) {
  if (!UseLocalSlots()) {
    void* block = nullptr;
    return TakeBatch(index, slot, &block, 1) ? block : nullptr;
  }
  SLocalClass& local = t_localSlots.m_aClasses[index];
  local.m_uCount = TakeBatch(index, slot, local.m_apSlots, kBatch);
  if (local.m_uCount == 0) return nullptr;
  // The fast path fetches two ahead: the one after this is fetched here.
  if (local.m_uCount > 1) {
    const auto* next = static_cast<const u8*>(local.m_apSlots[local.m_uCount - 2]);
    __builtin_prefetch(next, 1);
    __builtin_prefetch(next + slot - 1, 1);
  }
  return local.m_apSlots[--local.m_uCount];
}

[[gnu::noinline]] void FreeObjectSlow(void* block, size_t index) {
  if (!UseLocalSlots()) {
    GiveBatch(index, &block, 1);
    return;
  }
  SLocalClass& local = t_localSlots.m_aClasses[index];
  if (local.m_uCount == kMostKept) {
    // Too many kept: the oldest ones, below the newest batch, go back.
    constexpr u32 kGiven = kMostKept - kBatch;
    GiveBatch(index, local.m_apSlots, kGiven);
    std::memmove(local.m_apSlots, local.m_apSlots + kGiven, kBatch * sizeof(void*));
    local.m_uCount = kBatch;
  }
  local.m_apSlots[local.m_uCount++] = block;
}

}  // namespace

void* AllocObject(size_t size) {
  if (t_run.m_uDepth != 0) {
    if (void* block = CutRunBlock(size)) return block;
  }
  if (!kPooled || size == 0 || size > kLargestObject) return std::malloc(size ? size : 1);
  const size_t index = (size - 1) / kGrain;
  SLocalClass& local = t_localSlots.m_aClasses[index];
  u32 count = local.m_uCount;
  if (count == 0) return AllocObjectSlow(index, (index + 1) * kGrain);
  void* block = local.m_apSlots[--count];
  local.m_uCount = count;
  // The next slots of this size are most likely cold: the one two ahead is
  // fetched while the caller fills this one (a load makes objects of several
  // sizes in turn, and the next of this size is asked for soon after).
  if (count > 0) {
    const auto* next = static_cast<const u8*>(local.m_apSlots[count > 1 ? count - 2 : count - 1]);
    __builtin_prefetch(next, 1);
    __builtin_prefetch(next + (index + 1) * kGrain - 1, 1);
  }
  return block;
}

void FreeObject(void* block, size_t size) {
  if (!block) return;
  if (IsRunBlock(block)) {
    FreeRunBlock(block, size);
    return;
  }
  if (!kPooled || size == 0 || size > kLargestObject) {
    std::free(block);
    return;
  }
  const size_t index = (size - 1) / kGrain;
  SLocalClass& local = t_localSlots.m_aClasses[index];
  const u32 count = local.m_uCount;
  if (count == 0 || count == kMostKept) {
    FreeObjectSlow(block, index);
    return;
  }
  local.m_apSlots[count] = block;
  local.m_uCount = count + 1;
}

void* ReallocObject(void* block, size_t oldSize, size_t size) {
  if (!block) return AllocObject(size);
  if (size == 0) {
    FreeObject(block, oldSize);
    return nullptr;
  }
  if (IsRunBlock(block)) {
    void* moved = AllocObject(size);
    if (!moved) return nullptr;
    std::memcpy(moved, block, oldSize < size ? oldSize : size);
    FreeRunBlock(block, oldSize);
    return moved;
  }
  if (!kPooled || (oldSize > kLargestObject && size > kLargestObject)) return std::realloc(block, size);
  if (oldSize <= kLargestObject && size <= kLargestObject && (oldSize - 1) / kGrain == (size - 1) / kGrain) {
    return block;  // the same slot size
  }
  void* moved = AllocObject(size);
  if (!moved) return nullptr;
  std::memcpy(moved, block, oldSize < size ? oldSize : size);
  FreeObject(block, oldSize);
  return moved;
}

void FailNthAllocation(u32 n) { g_failCountdown.store(n, std::memory_order_relaxed); }

size_t GetObjectRegionBytes() { return g_regionBytes.load(std::memory_order_relaxed); }

i64 GetLiveBlockCount() { return g_liveBlocks.load(std::memory_order_relaxed); }

#if !defined(__SANITIZE_ADDRESS__)
namespace {

void* NewBlock(size_t size) {
  if (void* block = CutRunBlock(size)) return block;
  return std::malloc(size ? size : 1);
}

void* NewBlockOrThrow(size_t size) {
  for (;;) {
    if (void* block = NewBlock(size)) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void DeleteBlock(void* block, size_t size) {
  if (IsRunBlock(block)) {
    FreeRunBlock(block, size);
    return;
  }
  std::free(block);
}

}  // namespace
#endif

}  // namespace vost

// The language's allocation, so that objects made with new take part in runs.
// The address sanitizer keeps its own, which checks how blocks are freed.
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t size) { return vost::NewBlockOrThrow(size); }
void* operator new[](std::size_t size) { return vost::NewBlockOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return vost::NewBlock(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return vost::NewBlock(size); }
void operator delete(void* block) noexcept { vost::DeleteBlock(block, 0); }
void operator delete[](void* block) noexcept { vost::DeleteBlock(block, 0); }
void operator delete(void* block, std::size_t size) noexcept { vost::DeleteBlock(block, size); }
void operator delete[](void* block, std::size_t) noexcept { vost::DeleteBlock(block, 0); }
void operator delete(void* block, const std::nothrow_t&) noexcept { vost::DeleteBlock(block, 0); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { vost::DeleteBlock(block, 0); }
#endif
