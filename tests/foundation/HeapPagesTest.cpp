// The C library's heap asked for huge pages as it grows (Memory.cpp). Only
// where the program's blocks come from that heap: the address sanitizer's
// allocator has its own, and there the test is skipped.
#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace vost;

#if defined(__linux__)
namespace {

struct SMapping {
  uintptr_t start;
  uintptr_t end;
  std::string name;
  bool huge;  // asked for huge pages (VmFlags "hg")
};

std::vector<SMapping> ReadMappings() {
  std::vector<SMapping> mappings;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    const size_t dash = line.find('-');
    const size_t space = line.find(' ');
    if (dash != std::string::npos && space != std::string::npos && dash < space &&
        line.find_first_not_of("0123456789abcdef") == dash) {
      SMapping mapping{std::stoull(line.substr(0, dash), nullptr, 16),
                       std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16), "", false};
      const size_t name = line.find('[');
      if (name != std::string::npos) mapping.name = line.substr(name);
      mappings.push_back(mapping);
    } else if (line.rfind("VmFlags:", 0) == 0 && !mappings.empty()) {
      mappings.back().huge = (line + " ").find(" hg ") != std::string::npos;
    }
  }
  return mappings;
}

const SMapping* FindMapping(const std::vector<SMapping>& mappings, const void* block) {
  const auto address = reinterpret_cast<uintptr_t>(block);
  for (const SMapping& mapping : mappings) {
    if (address >= mapping.start && address < mapping.end) return &mapping;
  }
  return nullptr;
}

}  // namespace

// Blocks of every size up to megabytes, made by Alloc and grown by Realloc
// over what were several of the heap's steps, lie in pages asked for huge
// ones: those under 4 MiB in the heap, larger ones in the heap's free top or
// mapped by themselves. The live count comes back when they are freed.
TEST(HeapPages, BlocksLieInPagesAskedForHugeOnes) {
  struct SCase {
    size_t size;
    bool inHeap;
  };
  constexpr size_t kMiB = size_t(1) << 20;
  const SCase cases[] = {
      {24, true},       {600, true},           {5000, true},      {128 << 10, true}, {(128 << 10) + 1, true},
      {3 * kMiB, true}, {4 * kMiB - 64, true}, {4 * kMiB, false}, {9 * kMiB, false}};
  const i64 live = GetLiveBlockCount();
  struct SBlock {
    void* block;
    bool inHeap;
  };
  std::vector<SBlock> blocks;
  for (u32 round = 0; round < 6; ++round) {
    for (const SCase& c : cases) {
      void* block = Alloc(c.size);
      ASSERT_NE(block, nullptr) << c.size;
      std::memset(block, 0x5A, c.size < 64 ? c.size : 64);
      blocks.push_back({block, c.inHeap});
    }
    // Grown from a small block to one of megabytes, its first bytes kept.
    void* small = Alloc(40);
    ASSERT_NE(small, nullptr);
    std::memset(small, 0x3C, 40);
    auto* grown = static_cast<u8*>(Realloc(small, 3 * kMiB));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[39], 0x3C);
    grown[3 * kMiB - 1] = 0x4B;
    // And on past 4 MiB, its bytes kept.
    auto* large = static_cast<u8*>(Realloc(grown, 9 * kMiB));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large[39], 0x3C);
    EXPECT_EQ(large[3 * kMiB - 1], 0x4B);
    blocks.push_back({large, false});
  }
  const std::vector<SMapping> mappings = ReadMappings();
  const SMapping* first = FindMapping(mappings, blocks[0].block);
  if (!first || first->name != "[heap]") {
    for (const SBlock& b : blocks) Free(b.block);
    GTEST_SKIP() << "the blocks do not come from the C library's heap";
  }
  for (const SBlock& b : blocks) {
    // A large block is asked for huge pages over its whole 2 MiB spans.
    const auto* inside = static_cast<const u8*>(b.block) + (b.inHeap ? 0 : 2 * kMiB);
    const SMapping* mapping = FindMapping(mappings, inside);
    ASSERT_NE(mapping, nullptr);
    if (b.inHeap) {
      EXPECT_EQ(mapping->name, "[heap]") << b.block;
    }
    EXPECT_TRUE(mapping->huge) << b.block;
  }
  EXPECT_EQ(GetLiveBlockCount(), live + static_cast<i64>(blocks.size()));
  for (const SBlock& b : blocks) Free(b.block);
  EXPECT_EQ(GetLiveBlockCount(), live);
}

namespace {

// The heap's mapping holding `block`, or null (a block mapped by itself, or
// a heap the C library does not keep, as under the sanitizer).
const SMapping* FindHeap(const std::vector<SMapping>& mappings, const void* block) {
  const SMapping* mapping = FindMapping(mappings, block);
  return mapping && mapping->name == "[heap]" ? mapping : nullptr;
}

// Kilobytes of the mapping starting at `start` held in memory (smaps' Rss).
u64 ReadResidentKB(uintptr_t start) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    const size_t dash = line.find('-');
    if (dash != std::string::npos && line.find_first_not_of("0123456789abcdef") == dash) {
      inside = std::stoull(line.substr(0, dash), nullptr, 16) == start;
    } else if (inside && line.rfind("Rss:", 0) == 0) {
      return std::stoull(line.substr(4));
    }
  }
  return 0;
}

}  // namespace

// The heap does not grow in mappings of a step each: a 2 MiB span across the
// seam of two mappings can never be a huge page, nor can one written before
// its mapping was asked for them. Blocks over more than two of the old
// steps (16 MiB each) all lie in the one mapping the first of them does.
TEST(HeapPages, TheHeapIsOneMapping) {
  constexpr size_t kMiB = size_t(1) << 20;
  std::vector<void*> blocks;
  for (u32 i = 0; i < 40; ++i) {
    void* block = Alloc(kMiB);
    ASSERT_NE(block, nullptr);
    // Written at once, as the C library and its callers do.
    std::memset(block, 0x61, 4096);
    blocks.push_back(block);
  }
  const std::vector<SMapping> mappings = ReadMappings();
  const SMapping* heap = FindHeap(mappings, blocks[0]);
  if (!heap) {
    for (void* block : blocks) Free(block);
    GTEST_SKIP() << "the blocks do not come from the C library's heap";
  }
  EXPECT_TRUE(heap->huge);
  for (void* block : blocks) {
    EXPECT_EQ(FindMapping(mappings, block), heap) << block;
    EXPECT_EQ(FindMapping(mappings, static_cast<const u8*>(block) + kMiB - 1), heap) << block;
  }
  for (void* block : blocks) Free(block);
}

// A large block freed in the heap gives its pages back: the heap's break
// does not come down to do it.
TEST(HeapPages, LargeBlocksFreedGiveTheirPagesBack) {
  if (std::getenv("MALLOC_PERTURB_")) GTEST_SKIP() << "the C library writes over the blocks it frees";
  constexpr size_t kMiB = size_t(1) << 20;
  const i64 live = GetLiveBlockCount();
  void* block = Alloc(12 * kMiB);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0x77, 12 * kMiB);
  const std::vector<SMapping> mappings = ReadMappings();
  const SMapping* heap = FindHeap(mappings, block);
  if (!heap) {
    Free(block);
    GTEST_SKIP() << "the block does not lie in the C library's heap";
  }
  const uintptr_t start = heap->start;
  const u64 written = ReadResidentKB(start);
  Free(block);
  // At least its four whole 2 MiB spans.
  EXPECT_GE(written, ReadResidentKB(start) + 8 * 1024);
  EXPECT_EQ(GetLiveBlockCount(), live);
}
#endif
