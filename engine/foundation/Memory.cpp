#include "foundation/Memory.h"

#include "foundation/ObjectRegions.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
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

// --- The C library's heap in huge pages ----------------------------------------------
//
// A world's tick reads its objects, arrays, strings and tables wherever the C
// library put them: tens of megabytes of heap, a few lines on each 4 KiB page,
// so that on a virtual machine, where a page walk is dear, most reads of a
// guard's objects also miss the translation buffer. The object slots alone in
// huge pages were not enough: the heap whole has to be.
//
// The system gives a huge page only to a 2 MiB span not yet written that
// lies whole in one mapping asked for huge pages. Each time the program's
// break moves up, the system maps the new span by itself, not asked for huge
// pages, and the C library writes there at once: once written it joins its
// neighbour neither then nor later, so that a heap grown in steps is a row of
// mappings, the span across each seam and all that was written before the
// advice in small pages. So at start-up the heap takes one first step of
// kHeapFirstStep (only address space: a page is had when first written) and
// asks for huge pages over it before anything is written there, and its break
// never comes down: one mapping, every span of it whole. Heaps larger than
// that grow on in steps of kHeapStep (the C library's top pad), each asked
// for huge pages as soon as Alloc or Realloc sees the break move.
//
// With a free top that large the C library carves blocks of every size from
// it, even those past its threshold for mapping a block by itself (kept at
// kHeapBlockMost), and a freed block's pages stay the program's: Free gives a
// block that large its whole huge pages back before it frees it, and Realloc
// moves a block to that size by a new block, so that the old one is given
// back the same way. Blocks that large from `new` and the standard
// containers keep their pages until the program reuses them. Not under the
// address sanitizer, whose allocator has no such heap.

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kHugeHeap = true;
#else
constexpr bool kHugeHeap = false;
#endif
constexpr int kHeapStep = 16 << 20;
constexpr int kHeapFirstStep = 256 << 20;
constexpr size_t kHeapBlockMost = size_t(4) << 20;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

/// The heap's start, and the break last seen.
std::atomic<uintptr_t> g_heapStart{0};
std::atomic<uintptr_t> g_heapSeen{0};

uintptr_t GetBreak() {
#if defined(__linux__)
  return reinterpret_cast<uintptr_t>(sbrk(0));
#else
  return 0;
#endif
}

/// Asks for huge pages over the heap up to the break, which moved. The
/// ranges asked before are asked again: the heap may have grown more than
/// once since. Threads that meet here at once ask for the same pages.
[[gnu::noinline]] void AdviseHeap(uintptr_t end) {
  g_heapSeen.store(end, std::memory_order_relaxed);
  const uintptr_t start = g_heapStart.load(std::memory_order_relaxed);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (start != 0 && end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)start;
#endif
}

void NoteHeapGrowth() {
  if constexpr (kHugeHeap) {
    const uintptr_t end = GetBreak();
    if (end != g_heapSeen.load(std::memory_order_relaxed)) AdviseHeap(end);
  }
}

/// The bytes of a block of the C library's (null: 0).
size_t GetBlockBytes(void* block) {
#if defined(__GLIBC__)
  return block ? malloc_usable_size(block) : 0;
#else
  (void)block;
  return 0;
#endif
}

/// Gives the whole huge pages inside a heap block of `size` bytes, about to
/// be freed, back to the system: the heap's break does not come down. The
/// C library's own records lie at the block's ends, outside those pages.
[[gnu::noinline]] void ReleaseBlockPages(void* block, size_t size) {
#if defined(__linux__)
  const auto address = reinterpret_cast<uintptr_t>(block);
  if (address < g_heapStart.load(std::memory_order_relaxed) || address >= GetBreak()) return;  // mapped by itself
  const uintptr_t start = (address + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (address + size) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
#else
  (void)block;
  (void)size;
#endif
}

/// Frees a block of the C library's, its pages given back first when large.
void FreeBlock(void* block) {
  if constexpr (kHugeHeap) {
    const size_t size = GetBlockBytes(block);
    if (size >= kHeapBlockMost) ReleaseBlockPages(block, size);
  }
  std::free(block);
}

struct SHugeHeap {
  SHugeHeap() {
#if defined(__GLIBC__)
    if constexpr (kHugeHeap) {
      mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockMost));
      mallopt(M_TRIM_THRESHOLD, 0x7FFFFFFF);
      mallopt(M_TOP_PAD, kHeapFirstStep);
      // The heap so far: the break less what the C library took by it.
      constexpr uintptr_t kPage = 4096;
      g_heapStart.store((GetBreak() - mallinfo2().arena) & ~(kPage - 1), std::memory_order_relaxed);
      // A block larger than the heap's free top takes the first step now,
      // before anything is written there. Held in a volatile, as the
      // compiler drops a block freed unused.
      void* volatile first = std::malloc(mallinfo2().keepcost + kPage);
      std::free(first);
      NoteHeapGrowth();
      mallopt(M_TOP_PAD, kHeapStep);
    }
#endif
  }
};
SHugeHeap g_hugeHeap;

/// Realloc to kHeapBlockMost and beyond: a new block, asked for huge pages,
/// the old one given back. Null when there is none, the old block kept.
void* MoveLargeBlock(void* block, size_t size) {
  const size_t old = GetBlockBytes(block);
  if (old >= size) return std::realloc(block, size);
  void* moved = std::malloc(size);
  if (!moved) return nullptr;
  NoteHeapGrowth();
  AdviseWholeBlock(moved, size);
  std::memcpy(moved, block, old);
  FreeBlock(block);
  return moved;
}

}  // namespace

void* Alloc(size_t size) {
  if (TakeInjectedFailure()) return nullptr;
  void* block = std::malloc(size);
  if (block) g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
  NoteHeapGrowth();
  if (kHugeHeap && size >= kHeapBlockMost) AdviseWholeBlock(block, size);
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
  if (kHugeHeap && size >= kHeapBlockMost) return MoveLargeBlock(block, size);
  void* moved = std::realloc(block, size);
  NoteHeapGrowth();
  return moved;
}

void AdviseWholeBlock(void* block, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (!block || size < 2 * kHugePage) return;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

void Free(void* block) {
  if (!block) return;
  g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  FreeBlock(block);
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
  // One block copy: the element loop ran an address at a time.
  if (n > 0) std::memcpy(out, c.m_ppFree + c.m_uFree, n * sizeof(void*));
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

}  // namespace vost
