// Object slots. The address sanitizer build makes every object a block of
// its own, so these tests also run in foundation_pooled_tests, where the
// slot allocator is built without it and its slabs and thread caches run.
#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace vost;

// Objects of many sizes at once, freed in another order and made again: each
// block is aligned for the engine's objects, holds its bytes while it lives
// and is never handed out twice.
TEST(ObjectSlots, BlocksAreAlignedDistinctAndKeepTheirBytes) {
  struct SBlock {
    u8* block;
    size_t size;
    u8 mark;
  };
  std::vector<SBlock> live;
  u8 mark = 0;
  for (u32 round = 0; round < 3; ++round) {
    for (size_t size = 1; size <= kLargestObject + 16; size += 7) {
      for (u32 i = 0; i < 40; ++i) {
        auto* block = static_cast<u8*>(AllocObject(size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        std::memset(block, ++mark, size);
        live.push_back({block, size, mark});
      }
    }
    for (const SBlock& b : live) {
      for (size_t k = 0; k < b.size; ++k) ASSERT_EQ(b.block[k], b.mark) << b.size;
    }
    // Every other block goes, then the rest next round.
    std::vector<SBlock> kept;
    for (size_t i = 0; i < live.size(); ++i) {
      if ((i + round) % 2) {
        FreeObject(live[i].block, live[i].size);
      } else {
        kept.push_back(live[i]);
      }
    }
    live.swap(kept);
  }
  for (const SBlock& b : live) FreeObject(b.block, b.size);
}

// Blocks made on threads that then end, freed on another thread and made
// again there: none is handed out twice while it lives.
TEST(ObjectSlots, BlocksPassBetweenThreads) {
  constexpr size_t kSize = 40;
  constexpr u32 kPerThread = 500;
  std::vector<u8*> made[4];
  std::vector<std::thread> threads;
  for (u32 t = 0; t < 4; ++t) {
    threads.emplace_back([&made, t] {
      for (u32 i = 0; i < kPerThread; ++i) made[t].push_back(static_cast<u8*>(AllocObject(kSize)));
      // Half go back on the thread that made them, before it ends.
      for (u32 i = 0; i < kPerThread; i += 2) FreeObject(made[t][i], kSize);
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<u8*> live;
  for (u32 t = 0; t < 4; ++t) {
    for (u32 i = 1; i < kPerThread; i += 2) {
      ASSERT_NE(made[t][i], nullptr);
      std::memset(made[t][i], static_cast<int>(t * 2 + 1), kSize);
      live.push_back(made[t][i]);
    }
  }
  std::vector<u8*> again;
  for (u32 i = 0; i < 4 * kPerThread; ++i) {
    again.push_back(static_cast<u8*>(AllocObject(kSize)));
    ASSERT_NE(again.back(), nullptr);
    std::memset(again.back(), 0xEE, kSize);
  }
  // The new blocks wrote nothing over the live ones.
  for (size_t i = 0; i < live.size(); ++i) {
    const u8 mark = static_cast<u8>((i / (kPerThread / 2)) * 2 + 1);
    for (size_t k = 0; k < kSize; ++k) ASSERT_EQ(live[i][k], mark) << i;
  }
  for (u8* block : live) FreeObject(block, kSize);
  for (u8* block : again) FreeObject(block, kSize);
}
