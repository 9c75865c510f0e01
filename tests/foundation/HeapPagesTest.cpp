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

// Blocks of every size up to tens of megabytes, made by Alloc and grown by
// Realloc over several of the heap's steps: each lies in the heap, in pages
// asked for huge ones, and the live count comes back when they are freed.
TEST(HeapPages, BlocksLieInTheHeapAskedForHugePages) {
  const i64 live = GetLiveBlockCount();
  std::vector<void*> blocks;
  const size_t sizes[] = {24, 600, 5000, 128 << 10, (128 << 10) + 1, 3 << 20, (32 << 20) - 4096};
  for (u32 round = 0; round < 4; ++round) {
    for (size_t size : sizes) {
      void* block = Alloc(size);
      ASSERT_NE(block, nullptr) << size;
      std::memset(block, 0x5A, size < 64 ? size : 64);
      blocks.push_back(block);
    }
    // Grown from a small block to one of megabytes, its first bytes kept.
    void* small = Alloc(40);
    ASSERT_NE(small, nullptr);
    std::memset(small, 0x3C, 40);
    auto* grown = static_cast<u8*>(Realloc(small, 5 << 20));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[39], 0x3C);
    blocks.push_back(grown);
  }
  const std::vector<SMapping> mappings = ReadMappings();
  const SMapping* first = FindMapping(mappings, blocks[0]);
  if (!first || first->name != "[heap]") {
    for (void* block : blocks) Free(block);
    GTEST_SKIP() << "the blocks do not come from the C library's heap";
  }
  for (void* block : blocks) {
    const SMapping* mapping = FindMapping(mappings, block);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->name, "[heap]") << block;
    EXPECT_TRUE(mapping->huge) << block;
  }
  EXPECT_EQ(GetLiveBlockCount(), live + static_cast<i64>(blocks.size()));
  for (void* block : blocks) Free(block);
  EXPECT_EQ(GetLiveBlockCount(), live);
}
#endif
