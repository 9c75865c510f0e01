// The C library's heap asked for huge pages as it grows (Memory.cpp). Only
// where the program's blocks come from that heap: the address sanitizer's
// allocator has its own, and there the test is skipped.
#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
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
// over several of the heap's steps, lie in pages asked for huge ones: those
// under 4 MiB in the heap, larger ones in the heap's free top or mapped by
// themselves. The live count comes back when they are freed.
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
    blocks.push_back({grown, true});
  }
  const std::vector<SMapping> mappings = ReadMappings();
  const SMapping* first = FindMapping(mappings, blocks[0].block);
  if (!first || first->name != "[heap]") {
    for (const SBlock& b : blocks) Free(b.block);
    GTEST_SKIP() << "the blocks do not come from the C library's heap";
  }
  for (const SBlock& b : blocks) {
    // A mapped block is asked for huge pages over its whole 2 MiB spans.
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
#endif
