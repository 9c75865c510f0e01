// The uniform ring's 64-byte blocks and its wrap at 3 MiB, and the lock
// range that nested buffer locks merge into.

#include "metal/UniformRingMETAL.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

TEST(UniformRingMETAL, BlocksAreAlignedAndWrapAtTheCapacity) {
  CUniformRing ring;
  EXPECT_EQ(ring.GetCapacity(), 3145728u);
  u32 start = 99;
  EXPECT_FALSE(ring.Alloc(0, start)) << "an empty block is none";
  EXPECT_EQ(start, 99u);
  ASSERT_TRUE(ring.Alloc(1, start));
  EXPECT_EQ(start, 0u);
  // Sizes are rounded up to 64-byte blocks: 65 bytes take 128, so the offset moves from 64 to 192.
  ASSERT_TRUE(ring.Alloc(65, start));
  EXPECT_EQ(start, 64u);
  EXPECT_EQ(ring.GetOffset(), 192u);

  ASSERT_TRUE(ring.Alloc(3145728 - 192 - 64, start));
  EXPECT_EQ(start, 192u);
  EXPECT_EQ(ring.GetOffset(), 3145728u - 64);
  ASSERT_TRUE(ring.Alloc(64, start));
  EXPECT_EQ(start, 3145728u - 64) << "a block that ends exactly at the capacity fits";
  ASSERT_TRUE(ring.Alloc(64, start));
  EXPECT_EQ(start, 0u) << "the next one starts again at 0";
  // The wrapped block left the offset at 64, so this one fills the ring exactly and the next 128
  // bytes find no room before the end.
  ASSERT_TRUE(ring.Alloc(3145728 - 64, start));
  ASSERT_TRUE(ring.Alloc(128, start));
  EXPECT_EQ(start, 0u) << "a block that does not fit before the end wraps";
}

TEST(UniformRingMETAL, BlocksLargerThanTheRingAreRefused) {
  CUniformRing ring;
  u32 start = 0;
  ASSERT_TRUE(ring.Alloc(100, start));
  EXPECT_FALSE(ring.Alloc(3145729, start));
  // In 32 bits 0xFFFFFFFF + 63 wraps to 62, which rounds down to a block of 0 bytes and would seem
  // to fit.
  EXPECT_FALSE(ring.Alloc(0xFFFFFFFF, start)) << "rounding must not overflow";
  EXPECT_EQ(ring.GetOffset(), 128u) << "a refused block leaves the offset";
  ASSERT_TRUE(ring.Alloc(3145728, start));
  EXPECT_EQ(start, 0u) << "the whole ring is one block";
}

// Lock takes an index size, a first index and a count, and the merged range comes out in bytes.
// Bytes 20-39 and 8-15 merge into 8-39, so the gap at 16-19 is handed out too.
TEST(UniformRingMETAL, NestedLocksMergeAndTheOutermostUnlockHandsOutTheRange) {
  CLockRange range;
  u32 start = 0, size = 0;
  EXPECT_FALSE(range.Unlock(start, size)) << "unlock without a lock does nothing";
  range.Lock(2, 10, 10);  // indices 10-19
  range.Lock(2, 4, 4);    // indices 4-7
  EXPECT_FALSE(range.Unlock(start, size)) << "the inner unlock uploads nothing";
  ASSERT_TRUE(range.Unlock(start, size));
  EXPECT_EQ(start, 8u) << "index 4";
  EXPECT_EQ(size, 32u) << "indices 4 to 19";
  EXPECT_EQ(range.GetCount(), 0u);

  // The start is 8 again, so the size proves the reset: 1 index of 4 bytes, not the earlier 32.
  range.Lock(4, 2, 1);
  ASSERT_TRUE(range.Unlock(start, size));
  EXPECT_EQ(start, 8u) << "a new outermost lock starts a new range";
  EXPECT_EQ(size, 4u);
}

}  // namespace
}  // namespace vost::test
