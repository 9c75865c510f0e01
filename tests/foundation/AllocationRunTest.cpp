// Allocation runs. Runs do nothing under the address sanitizer, so these
// tests run in foundation_pooled_tests, whose allocator is built without it.
#include "foundation/AllocationRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace vost;

namespace {

bool RunsWork() {
  const CAllocationRun run;
  void* block = AllocObject(8);
  const bool cut = IsRunBlock(block);
  FreeObject(block, 8);
  return cut;
}

uintptr_t Address(const void* block) { return reinterpret_cast<uintptr_t>(block); }

}  // namespace

// The blocks a run makes through all three ways lie one after another in the
// order they were made, aligned as the C library's, and each keeps its bytes;
// blocks made outside a run are the C library's or the slots' as before.
TEST(AllocationRun, BlocksLieInTheOrderTheyWereMade) {
  if (!RunsWork()) GTEST_SKIP() << "runs are off in this build";
  struct SMade {
    void* block;
    size_t size;
    int way;
  };
  std::vector<SMade> made;
  made.reserve(64);
  const i64 liveBefore = GetLiveBlockCount();
  {
    const CAllocationRun run;
    const size_t sizes[] = {24, 1, 200, 48, 16, 300, 8, 96};
    for (u32 i = 0; i < 24; ++i) {
      const size_t size = sizes[i % 8];
      const int way = static_cast<int>(i % 3);
      void* block = way == 0 ? Alloc(size) : way == 1 ? AllocObject(size) : ::operator new(size);
      ASSERT_NE(block, nullptr);
      std::memset(block, static_cast<int>(i + 1), size);
      made.push_back({block, size, way});
    }
  }
  EXPECT_EQ(GetLiveBlockCount(), liveBefore + 8);
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_TRUE(IsRunBlock(made[i].block)) << i;
    EXPECT_EQ(Address(made[i].block) % 16, 0u) << i;
    const auto* bytes = static_cast<const u8*>(made[i].block);
    for (size_t k = 0; k < made[i].size; ++k) ASSERT_EQ(bytes[k], i + 1) << i;
    // Each begins past the last one's end, and close to it, unless the last
    // one filled its slab.
    if (i == 0 || Address(made[i].block) >> 16 != Address(made[i - 1].block) >> 16) continue;
    const uintptr_t end = Address(made[i - 1].block) + made[i - 1].size;
    EXPECT_GE(Address(made[i].block), end) << i;
    EXPECT_LE(Address(made[i].block), end + 48) << i;
  }
  for (const SMade& m : made) {
    if (m.way == 0) Free(m.block);
    if (m.way == 1) FreeObject(m.block, m.size);
    if (m.way == 2) ::operator delete(m.block);
  }
  EXPECT_EQ(GetLiveBlockCount(), liveBefore);

  void* plain = Alloc(24);
  void* slot = AllocObject(24);
  auto object = std::make_unique<u64>(7);
  EXPECT_FALSE(IsRunBlock(plain));
  EXPECT_FALSE(IsRunBlock(slot));
  EXPECT_FALSE(IsRunBlock(object.get()));
  Free(plain);
  FreeObject(slot, 24);
}

// Grown or shrunk, a run block keeps its first bytes as the C library's and
// the slots' blocks do; grown outside a run it leaves the run.
TEST(AllocationRun, ResizedBlocksKeepTheirBytes) {
  if (!RunsWork()) GTEST_SKIP() << "runs are off in this build";
  struct SCase {
    size_t from;
    size_t to;
    bool inRun;
  };
  const SCase cases[] = {{40, 400, true},  {40, 400, false}, {400, 40, true},
                         {400, 40, false}, {100, 100, true}, {16, 40000, true}};
  for (const SCase& c : cases) {
    u8* block = nullptr;
    u8* slot = nullptr;
    {
      const CAllocationRun run;
      block = static_cast<u8*>(Alloc(c.from));
      slot = static_cast<u8*>(AllocObject(c.from));
    }
    ASSERT_TRUE(IsRunBlock(block));
    ASSERT_TRUE(IsRunBlock(slot));
    for (size_t k = 0; k < c.from; ++k) block[k] = slot[k] = static_cast<u8>(k * 7 + 3);
    const i64 live = GetLiveBlockCount();
    {
      std::unique_ptr<CAllocationRun> run(c.inRun ? new CAllocationRun : nullptr);
      block = static_cast<u8*>(Realloc(block, c.to));
      slot = static_cast<u8*>(ReallocObject(slot, c.from, c.to));
    }
    ASSERT_NE(block, nullptr);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(GetLiveBlockCount(), live);
    const bool fits = c.to <= kLargestRunBlock;
    if (c.to > c.from) {
      EXPECT_EQ(IsRunBlock(block), c.inRun && fits) << c.from << " " << c.to;
      EXPECT_EQ(IsRunBlock(slot), c.inRun && fits) << c.from << " " << c.to;
    }
    for (size_t k = 0; k < std::min(c.from, c.to); ++k) {
      ASSERT_EQ(block[k], static_cast<u8>(k * 7 + 3)) << c.from << " " << c.to;
      ASSERT_EQ(slot[k], static_cast<u8>(k * 7 + 3)) << c.from << " " << c.to;
    }
    std::memset(block, 0, c.to);
    std::memset(slot, 0, c.to);
    Free(block);
    FreeObject(slot, c.to);
  }
}

// Blocks larger than a run takes come from the C library even in a run.
TEST(AllocationRun, LargeBlocksStayOutside) {
  if (!RunsWork()) GTEST_SKIP() << "runs are off in this build";
  const CAllocationRun run;
  void* block = Alloc(kLargestRunBlock + 1);
  void* object = ::operator new(kLargestRunBlock + 64);
  void* fits = Alloc(kLargestRunBlock);
  EXPECT_FALSE(IsRunBlock(block));
  EXPECT_FALSE(IsRunBlock(object));
  EXPECT_TRUE(IsRunBlock(fits));
  Free(block);
  ::operator delete(object);
  Free(fits);
}

// Made and freed over and over, as characters come and go, runs use the same
// slabs again instead of ever new ones; blocks freed on another thread count.
TEST(AllocationRun, FreedSlabsServeAgain) {
  if (!RunsWork()) GTEST_SKIP() << "runs are off in this build";
  constexpr u32 kBlocks = 3000;  // about seven slabs of 200-byte blocks
  uintptr_t lowest = UINTPTR_MAX;
  uintptr_t highest = 0;
  for (u32 round = 0; round < 40; ++round) {
    std::vector<void*> made;
    {
      const CAllocationRun run;
      for (u32 i = 0; i < kBlocks; ++i) made.push_back(AllocObject(200));
    }
    for (void* block : made) {
      ASSERT_TRUE(IsRunBlock(block));
      std::memset(block, static_cast<int>(round), 200);
      lowest = std::min(lowest, Address(block));
      highest = std::max(highest, Address(block));
    }
    if (round % 2) {
      std::thread other([&made] {
        for (void* block : made) FreeObject(block, 200);
      });
      other.join();
    } else {
      for (void* block : made) FreeObject(block, 200);
    }
  }
  // Forty rounds of seven slabs each would span 280 without reuse.
  EXPECT_LT(highest - lowest, uintptr_t(20) * 64 * 1024);
}

// A passing block, freed before the next is made, leaves no hole: the next
// block takes its place, whichever way the two were made; a block freed
// after another was made leaves its room to the slab's reuse.
TEST(AllocationRun, PassingBlocksLeaveNoHoles) {
  if (!RunsWork()) GTEST_SKIP() << "runs are off in this build";
  const CAllocationRun run;
  void* kept = AllocObject(40);
  void* passing = Alloc(100);
  Free(passing);
  void* next = AllocObject(24);
  EXPECT_EQ(Address(next), Address(passing) - 16);
  FreeObject(next, 24);
  void* object = ::operator new(24);
  EXPECT_EQ(Address(object), Address(next));
  void* after = AllocObject(8);
  ::operator delete(object, 24);
  void* last = AllocObject(8);
  EXPECT_GT(Address(last), Address(after));
  FreeObject(last, 8);
  FreeObject(after, 8);
  FreeObject(kept, 40);
}
