/*
 * Pins down how CStream, a view over the caller's memory, and CMemoryStream, which holds its own
 * buffer and may grow it, keep position, length and capacity in step. Reads stop at the length,
 * while writes and Advance may extend it up to the capacity; a refused call is checked to leave
 * the position and contents as they were, except for ReadFrom, which may already have replaced
 * them. Out-of-memory paths are reached by arming FailNthAllocation just before the call under
 * test.
 */
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vost;

namespace {

// Takes everything from the start to the length, whatever the position is, and keeps zero bytes.
std::string Contents(const CStream& s) {
  return std::string(reinterpret_cast<const char*>(s.GetData()), s.GetLength());
}

// Any allocation hook left armed by a failing test would leak into the next.
struct DisarmAllocationFailure {
  // A failed ASSERT returns from the test at once, so only a destructor is sure to run. An
  // argument of 0 disarms the hook.
  ~DisarmAllocationFailure() { FailNthAllocation(0); }
};

}  // namespace

// A read that meets the end returns the bytes it got: 4, then 6 of the 8 asked, then 0 rather than
// an error. ReadAll instead fails when it cannot deliver the full count.
TEST(Stream, ReadViewStopsAtItsLength) {
  u8 bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  CStream s(bytes, 10, false);
  u8 buffer[16] = {};
  EXPECT_EQ(s.Read(buffer, 4), 4);
  EXPECT_EQ(s.Read(buffer, 8), 6);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(buffer[5], 9);
  EXPECT_EQ(s.Read(buffer, 8), 0);
  EXPECT_TRUE(s.IsEOF());
  EXPECT_FALSE(s.ReadAll(buffer, 1));
}

TEST(Stream, EmptyViewGrowsWithWritesUpToItsCapacity) {
  u8 bytes[16];
  // The last argument makes the view start with length 0 and 16 bytes of room; with false the
  // length would be 16 from the start.
  CStream s(bytes, 16, true);
  u8 buffer[16];
  EXPECT_EQ(s.Read(buffer, 16), 0);
  EXPECT_EQ(s.Write("hello", 5), 5);
  ASSERT_TRUE(s.Seek(0, IStream::kSeekStart));
  EXPECT_EQ(s.Read(buffer, 16), 5);
  EXPECT_EQ(std::memcmp(buffer, "hello", 5), 0);

  // Writing past the capacity fails whole: nothing written, nothing moved.
  EXPECT_EQ(s.Write("0123456789ab", 12), -1);
  EXPECT_EQ(s.Tell(), 5u);
  EXPECT_EQ(s.GetLength(), 5u);
  // The position is 5, so 11 bytes end exactly at the capacity of 16, where the 12 above would
  // have ended at 17.
  EXPECT_EQ(s.Write("0123456789a", 11), 11);
  EXPECT_EQ(s.GetLength(), 16u);
}

// The target must lie between 0 and the length, both included, or Seek fails and stays put. From
// the end, an offset of 1 gives 10 - 1 = 9 and -1 gives 11, which is refused. The two extreme
// offsets lead to targets that do not fit in 32 signed bits, so the sum must not wrap into range.
TEST(Stream, SeekTable) {
  u8 bytes[10] = {};
  struct Case {
    u32 start;
    i32 offset;
    u32 origin;
    bool ok;
    u32 position;  // after the call
  };
  const Case cases[] = {
      {3, 0, IStream::kSeekEnd, true, 10},  // origin 2 counts back from the length
      {3, 1, IStream::kSeekEnd, true, 9},
      {3, -1, IStream::kSeekEnd, false, 3},  // past the end
      {3, 10, IStream::kSeekEnd, true, 0},
      {3, 11, IStream::kSeekEnd, false, 3},
      {3, -1, IStream::kSeekStart, false, 3},
      {3, 10, IStream::kSeekStart, true, 10},  // exactly the length
      {3, 11, IStream::kSeekStart, false, 3},
      {3, 4, IStream::kSeekCurrent, true, 7},
      {3, -3, IStream::kSeekCurrent, true, 0},
      {3, -4, IStream::kSeekCurrent, false, 3},
      {3, 5, 7, true, 3},  // unknown origin keeps the position
      {3, -2147483647 - 1, IStream::kSeekEnd, false, 3},
      {10, 2147483647, IStream::kSeekCurrent, false, 10},
  };
  for (const Case& c : cases) {
    CStream s(bytes, 10, false);
    ASSERT_TRUE(s.Seek(static_cast<i32>(c.start), IStream::kSeekStart));
    EXPECT_EQ(s.Seek(c.offset, c.origin), c.ok) << c.offset << " from origin " << c.origin;
    EXPECT_EQ(s.Tell(), c.position) << c.offset << " from origin " << c.origin;
  }
}

TEST(Stream, PeekLeavesThePositionAlone) {
  u8 bytes[6] = {1, 2, 3, 4, 5, 6};
  CStream s(bytes, 6, false);
  u8 buffer[4] = {};
  EXPECT_TRUE(s.Peek(buffer, 4));
  EXPECT_EQ(s.Tell(), 0u);
  EXPECT_EQ(buffer[3], 4);

  ASSERT_TRUE(s.Seek(4, IStream::kSeekStart));
  EXPECT_FALSE(s.Peek(buffer, 4));  // only 2 bytes left
  EXPECT_EQ(s.Tell(), 4u);
}

// Skip moves only within the length, while Advance also extends it, up to the capacity: 0 + 6 fits
// in 8, but 6 + 3 does not and moves nothing.
TEST(Stream, SkipAndAdvance) {
  u8 bytes[8] = {};
  CStream s(bytes, 8, true);
  EXPECT_FALSE(s.Skip(1));  // nothing written yet: the length is 0
  EXPECT_TRUE(s.Advance(6));
  EXPECT_EQ(s.GetLength(), 6u);
  EXPECT_FALSE(s.Advance(3));
  EXPECT_EQ(s.Tell(), 6u);
  ASSERT_TRUE(s.Seek(0, IStream::kSeekStart));
  EXPECT_TRUE(s.Skip(6));
  // A count the signed seek offset cannot carry is refused, not wrapped.
  ASSERT_TRUE(s.Seek(0, IStream::kSeekStart));
  EXPECT_FALSE(s.Skip(0xFFFFFFFFu));
  EXPECT_EQ(s.Tell(), 0u);
}

TEST(Stream, AdvanceNearFourGiBDoesNotWrap) {
  u8 bytes[8] = {};
  CStream s(bytes, 8, true);
  ASSERT_TRUE(s.Advance(4));
  // In 32 bits 4 + 0xFFFFFFFE wraps to 2, which would seem to fit the capacity of 8. The write
  // below wraps to 1 in the same way and has to be refused before a byte is copied from its tiny
  // source.
  EXPECT_FALSE(s.Advance(0xFFFFFFFEu));
  EXPECT_EQ(s.Write("x", 0xFFFFFFFDu), -1);
  EXPECT_EQ(s.Tell(), 4u);
}

// The contents are replaced from the start, whatever the old position, and the view is left at 0
// ready for reading. An empty source is a success; one byte over the capacity or a null source is
// a failure.
TEST(Stream, ReadFromReplacesTheContents) {
  u8 source[4] = {'a', 'b', 'c', 'd'};
  u8 bytes[8];
  CStream view(bytes, 8, false);
  ASSERT_TRUE(view.Seek(3, IStream::kSeekStart));
  CStream in(source, 4, false);
  EXPECT_TRUE(view.ReadFrom(&in));
  EXPECT_EQ(Contents(view), "abcd");
  EXPECT_EQ(view.Tell(), 0u);

  CStream empty(source, 0, false);
  EXPECT_TRUE(view.ReadFrom(&empty));
  EXPECT_EQ(view.GetLength(), 0u);

  u8 big[9] = {};
  CStream tooLong(big, 9, false);
  EXPECT_FALSE(view.ReadFrom(&tooLong));
  EXPECT_FALSE(view.ReadFrom(nullptr));
}

TEST(Stream, ReadFromAShortSourceKeepsNoStaleBytes) {
  u8 source[4] = {'a', 'b', 'c', 'd'};
  CStream in(source, 4, false);
  ASSERT_TRUE(in.Seek(2, IStream::kSeekStart));  // only 2 of its 4 bytes remain
  u8 bytes[8] = {'x', 'x', 'x', 'x'};
  CStream view(bytes, 8, false);
  // ReadFrom expects the source's full length of 4 but reads from its current position, so it gets
  // only 2. The view then drops to length 0 instead of showing a mix of new and old bytes.
  EXPECT_FALSE(view.ReadFrom(&in));
  EXPECT_EQ(view.GetLength(), 0u);
}

// Same short source as above, but here the result is still false while the 2 bytes that arrived
// stay readable from position 0.
TEST(MemoryStream, ReadFromAShortSourceKeepsWhatItRead) {
  u8 source[4] = {'a', 'b', 'c', 'd'};
  CStream in(source, 4, false);
  ASSERT_TRUE(in.Seek(2, IStream::kSeekStart));  // only 2 of its 4 bytes remain
  CMemoryStream memory;
  ASSERT_EQ(memory.Write("xxxxxx", 6), 6);
  EXPECT_FALSE(memory.ReadFrom(&in));
  EXPECT_EQ(Contents(memory), "cd");
  EXPECT_EQ(memory.Tell(), 0u);
}

TEST(Stream, CopyFromAliasesTheMemory) {
  u8 bytes[4] = {1, 2, 3, 4};
  CStream a(bytes, 4, false);
  ASSERT_TRUE(a.Seek(2, IStream::kSeekStart));
  CStream b;
  b.CopyFrom(a);
  EXPECT_EQ(b.GetData(), bytes);
  EXPECT_EQ(b.Tell(), 2u);
  EXPECT_EQ(b.GetLength(), 4u);
  // The write lands at the copied position 2 in the shared array, so `a` sees it too.
  EXPECT_EQ(b.Write("z", 1), 1);
  EXPECT_EQ(bytes[2], 'z');
}

TEST(Stream, ClearKeepsThePosition) {
  u8 bytes[4] = {};
  CStream s(bytes, 4, false);
  ASSERT_TRUE(s.Seek(3, IStream::kSeekStart));
  // The position is now past the length. Read must treat that as the end, since 0 - 3 in unsigned
  // arithmetic would look like a huge remainder.
  s.Clear();
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_EQ(s.Tell(), 3u);
  u8 b;
  EXPECT_EQ(s.Read(&b, 1), 0);
}

// The new capacity is the larger of twice the old one and the needed size plus the step, which is
// 64 by default.
TEST(MemoryStream, GrowsToTwiceItsCapacityOrToItsNeedPlusTheStep) {
  CMemoryStream s;
  EXPECT_EQ(s.GetCapacity(), 0u);
  EXPECT_EQ(s.Write("abc", 3), 3);
  EXPECT_EQ(s.GetCapacity(), 67u);  // 0 + 3 + 64: more than twice nothing
  std::string big(70, 'q');
  EXPECT_EQ(s.Write(big.data(), 70), 70);
  EXPECT_EQ(s.GetCapacity(), 137u);  // 73 + 64 beats 2 * 67
  EXPECT_EQ(s.Write(big.data(), 70), 70);
  EXPECT_EQ(s.GetCapacity(), 274u);  // 2 * 137 beats 143 + 64
  EXPECT_EQ(s.GetLength(), 143u);
  EXPECT_EQ(Contents(s), "abc" + big + big);
}

TEST(MemoryStream, SmallWritesGrowTheBufferALogarithmicNumberOfTimes) {
  CMemoryStream s;
  u32 growths = 0, capacity = 0;
  for (u32 i = 0; i < 1000000; ++i) {
    ASSERT_EQ(s.Write("x", 1), 1);
    if (s.GetCapacity() != capacity) ++growths;
    capacity = s.GetCapacity();
  }
  // The first write gives 67, and 14 doublings reach 1097728, so 15 growths are enough. Adding
  // only the step each time would take more than 15000.
  EXPECT_LE(growths, 20u);
  EXPECT_GE(capacity, 1000000u);
  EXPECT_LT(capacity, 2000000u);
}

TEST(MemoryStream, GrowthSettlesForItsNeedWhenTwiceCannotBeHad) {
  DisarmAllocationFailure disarm;
  CMemoryStream s(1000, true, 64);
  ASSERT_EQ(s.Advance(1000), true);
  // Only the next allocation fails, the one for 2000 bytes, so the smaller second attempt can
  // succeed.
  FailNthAllocation(1);
  EXPECT_EQ(s.Write("e", 1), 1);
  EXPECT_EQ(s.GetCapacity(), 1065u);  // 1001 + 64 after 2000 failed
  EXPECT_EQ(s.GetLength(), 1001u);
}

TEST(MemoryStream, AdvanceGrowsToItsEndPlusTheStep) {
  CMemoryStream s(0, true, 64);
  EXPECT_TRUE(s.Advance(8));
  EXPECT_EQ(s.GetCapacity(), 72u);
  EXPECT_EQ(s.GetLength(), 8u);
  EXPECT_EQ(s.Tell(), 8u);
}

TEST(MemoryStream, NotGrowableBehavesLikeAView) {
  CMemoryStream s(4, false, 64);
  EXPECT_EQ(s.Write("12345", 5), -1);
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_EQ(s.Write("1234", 4), 4);
  EXPECT_FALSE(s.Advance(1));
  EXPECT_FALSE(s.Resize(100));
  EXPECT_EQ(s.GetCapacity(), 4u);
}

// A smaller request succeeds without doing anything, and a larger one is met exactly, with neither
// doubling nor step.
TEST(MemoryStream, ResizeNeverShrinks) {
  CMemoryStream s(32, true, 64);
  EXPECT_TRUE(s.Resize(8));
  EXPECT_EQ(s.GetCapacity(), 32u);
  EXPECT_TRUE(s.Resize(40));
  EXPECT_EQ(s.GetCapacity(), 40u);
}

TEST(MemoryStream, FailedGrowthKeepsTheBufferAndItsBytes) {
  DisarmAllocationFailure disarm;
  CMemoryStream s(4, true, 64);
  ASSERT_EQ(s.Write("abcd", 4), 4);
  const u8* before = s.GetData();

  // The need plus the step, 5 + 64 = 69, already beats twice 4, so there is no smaller size to
  // fall back on and one failure is final.
  FailNthAllocation(1);
  EXPECT_EQ(s.Write("e", 1), -1);
  EXPECT_EQ(s.GetData(), before);
  EXPECT_EQ(s.GetCapacity(), 4u);
  EXPECT_EQ(Contents(s), "abcd");
  FailNthAllocation(1);
  EXPECT_FALSE(s.Advance(1));
  EXPECT_EQ(s.Tell(), 4u);

  // The next attempt grows as usual.
  EXPECT_EQ(s.Write("e", 1), 1);
  EXPECT_EQ(Contents(s), "abcde");
}

TEST(MemoryStream, ReadFromLoadsAWholeSource) {
  u8 source[100];
  for (int i = 0; i < 100; ++i) source[i] = static_cast<u8>(i);
  CStream in(source, 100, false);
  CMemoryStream s(10, true, 64);
  EXPECT_TRUE(s.ReadFrom(&in));
  EXPECT_EQ(s.GetCapacity(), 100u);  // exactly the source's length, no step
  EXPECT_EQ(s.GetLength(), 100u);
  EXPECT_EQ(std::memcmp(s.GetData(), source, 100), 0);

  CStream empty(source, 0, false);
  EXPECT_TRUE(s.ReadFrom(&empty));
  EXPECT_EQ(s.GetLength(), 0u);

  CMemoryStream fixed(10, false, 64);
  // Rewinding leaves the fixed capacity of 10 as the reason for the refusal, not a source with
  // nothing left.
  ASSERT_TRUE(in.Seek(0, IStream::kSeekStart));
  EXPECT_FALSE(fixed.ReadFrom(&in));
}

TEST(MemoryStream, CopyFromMakesAnIndependentBuffer) {
  // Counted outside the inner scope, so the buffer that each copy replaces has to be released as
  // well as the final ones.
  const i64 blocks = GetLiveBlockCount();
  {
    CMemoryStream a(8, false, 16);
    ASSERT_EQ(a.Write("abcdef", 6), 6);
    ASSERT_TRUE(a.Seek(2, IStream::kSeekStart));
    CMemoryStream b(0, true, 32);
    EXPECT_TRUE(b.CopyFrom(a));
    EXPECT_NE(b.GetData(), a.GetData());
    EXPECT_EQ(Contents(b), "abcdef");
    EXPECT_EQ(b.Tell(), 2u);
    // Capacity and the growable flag come from the source, but the target keeps its own grow step
    // of 32.
    EXPECT_EQ(b.GetCapacity(), 8u);
    EXPECT_FALSE(b.IsGrowable());
    EXPECT_EQ(b.GetGrowStep(), 32u);
    EXPECT_EQ(b.Write("Z", 1), 1);
    EXPECT_EQ(Contents(a), "abcdef");

    // Through the view form too: a memory stream never aliases memory it
    // would later free.
    CStream& asView = b;
    // The call through the base type must still copy the bytes, which also undoes the 'Z' written
    // above.
    EXPECT_TRUE(asView.CopyFrom(static_cast<const CStream&>(a)));
    EXPECT_NE(b.GetData(), a.GetData());
    EXPECT_EQ(Contents(b), "abcdef");
  }
  EXPECT_EQ(GetLiveBlockCount(), blocks);
}

TEST(MemoryStream, FailedCopyChangesNothing) {
  DisarmAllocationFailure disarm;
  CMemoryStream a(8, true, 64);
  ASSERT_EQ(a.Write("abc", 3), 3);
  CMemoryStream b(4, true, 64);
  ASSERT_EQ(b.Write("xy", 2), 2);
  // The block for the copy has to be obtained before the old one is given up, or "xy" would be
  // lost here.
  FailNthAllocation(1);
  EXPECT_FALSE(b.CopyFrom(a));
  EXPECT_EQ(Contents(b), "xy");
}

TEST(MemoryStream, ResetStartsOver) {
  CMemoryStream s(4, true, 64);
  ASSERT_EQ(s.Write("abcdef", 6), 6);
  // The write grew the buffer to 6 + 64 = 70, so Reset, unlike Resize, also goes down in size. It
  // replaces all three constructor settings.
  s.Reset(16, false, 8);
  EXPECT_EQ(s.GetCapacity(), 16u);
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_EQ(s.Tell(), 0u);
  EXPECT_FALSE(s.IsGrowable());
  EXPECT_EQ(s.GetGrowStep(), 8u);
}
