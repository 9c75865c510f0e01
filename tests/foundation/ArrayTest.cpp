/*
 * Checks how a growing array manages its block and its elements: when and by how much it grows,
 * what remains after removing, copying, resizing or trimming, and when elements are released.
 * Capacity is read with GetAllocated, lifetimes through an object that counts its destruction, and
 * freed memory through the number of live blocks. FailNthAllocation makes an allocation fail on
 * purpose and has to be switched off again with 0, or it could affect later code.
 */
#include "foundation/Array.h"
#include "foundation/Memory.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vost;

namespace {

std::vector<int> Items(const TArray<int>& a) { return std::vector<int>(a.begin(), a.end()); }

TArray<int> Make(std::initializer_list<int> values) {
  TArray<int> a;
  for (int v : values) a.Append(v);
  return a;
}

// Adds one to the caller's counter when destroyed. The counter has to outlive every holder, so the
// tests declare it before the array.
struct CCounted : CRefObject {
  explicit CCounted(int* destroyed) : m_pDestroyed(destroyed) {}
  ~CCounted() override { ++*m_pDestroyed; }
  int* m_pDestroyed;
};

}  // namespace

TEST(Array, GrowsByEightAndClampsTheInsertIndex) {
  TArray<int> a;
  EXPECT_EQ(a.GetData(), nullptr);
  a.Append(1);
  EXPECT_EQ(a.GetAllocated(), 8u);
  for (int i = 2; i <= 8; ++i) a.Append(i);
  EXPECT_EQ(a.GetAllocated(), 8u);
  // The ninth element no longer fits the first 8 places, so the capacity goes up by 8 to 16.
  a.Append(9);
  EXPECT_EQ(a.GetAllocated(), 16u);

  TArray<int> b = Make({1, 2, 3});
  // Index 100 is cut down to the count, 3, and the returned pointer leads to the new element.
  EXPECT_EQ(*b.InsertAt(100, 4), 4);
  EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 3, 4}));
  b.InsertAt(0, 0);
  EXPECT_EQ(Items(b), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Array, RemoveAtIsClampedAndKeepsTheCapacity) {
  // A count past the end removes what there is: from index 2, only three of the 10 asked for. An
  // index equal to the count removes nothing.
  struct Case {
    u32 index, count;
    std::vector<int> left;
  } cases[] = {
      {2, 10, {0, 1}}, {5, 1, {0, 1, 2, 3, 4}}, {1, 0, {0, 1, 2, 3, 4}}, {1, 1, {0, 2, 3, 4}}, {0, 5, {}},
  };
  for (const auto& c : cases) {
    TArray<int> a = Make({0, 1, 2, 3, 4});
    const u32 capacity = a.GetAllocated();
    a.RemoveAt(c.index, c.count);
    EXPECT_EQ(Items(a), c.left);
    EXPECT_EQ(a.GetAllocated(), capacity);
  }
}

TEST(Array, CopiesHaveExactCapacityAndSelfAssignmentKeepsElements) {
  TArray<int> a = Make({1, 2, 3});
  TArray<int> b;
  b = a;
  EXPECT_EQ(b.GetAllocated(), 3u);
  b.Append(4);
  // The copy had no spare room, so one more element adds 8 to 3.
  EXPECT_EQ(b.GetAllocated(), 11u);

  TArray<int>& alias = a;
  // An assignment that cleared its target before reading the source would lose the elements here.
  a = alias;
  EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3}));
}

TEST(Array, ElementsAreConstructedAndReleased) {
  int destroyed = 0;
  TArray<TSmartPtr<CCounted>> a;
  a.Append(TSmartPtr<CCounted>(new CCounted(&destroyed)));
  a.Append(TSmartPtr<CCounted>(new CCounted(&destroyed)));
  EXPECT_EQ(a[0]->m_uiRefCnt, 1u);
  a.RemoveAt(0);  // its only holder: destroyed
  EXPECT_EQ(destroyed, 1);
  a.Clear();
  EXPECT_EQ(destroyed, 2);

  TArray<String> s;
  s.Append(String("a long string that lives in a heap block"));
  s.Append(s[0]);  // an element of the array itself, across a move
  // The insertion shifts the elements while its argument still refers to one of them. All three
  // strings must end up sharing one text, hence the count of 3.
  s.InsertAt(0, s[1]);
  EXPECT_EQ(s[0].GetShareCount(), 3u);
}

TEST(Array, ClearingFreesEverything) {
  const i64 before = GetLiveBlockCount();
  {
    TArray<String> a;
    // Twenty elements take the capacity through 8, 16 and 24, so the strings also have to survive
    // growth without leaking a block.
    for (int i = 0; i < 20; ++i) a.Append(String("more than thirty-two characters of text"));
  }
  EXPECT_EQ(GetLiveBlockCount(), before);
}

TEST(Array, SetCountForOverwriteKeepsWhatIsThereAndFailsWhole) {
  TArray<u8> bytes;
  ASSERT_TRUE(bytes.SetCount(3));
  bytes[2] = 7;
  ASSERT_TRUE(bytes.SetCountForOverwrite(6));
  // Only the old elements are checked; nothing here relies on what the three added bytes contain.
  EXPECT_EQ(bytes.GetCount(), 6u);
  EXPECT_EQ(bytes.GetAllocated(), 6u);
  EXPECT_EQ(bytes[2], 7);
  ASSERT_TRUE(bytes.SetCountForOverwrite(1));
  EXPECT_EQ(bytes.GetCount(), 1u);
  EXPECT_EQ(bytes.GetAllocated(), 6u);
  // The next allocation fails. 100 elements exceed the capacity of 6, so the call needs one, and
  // the count must stay as it was.
  FailNthAllocation(1);
  EXPECT_FALSE(bytes.SetCountForOverwrite(100));
  FailNthAllocation(0);
  EXPECT_EQ(bytes.GetCount(), 1u);
}

TEST(Array, SetCountZeroesNewElementsReleasesDroppedOnesAndFailsWhole) {
  TArray<u8> bytes;
  ASSERT_TRUE(bytes.SetCount(5));
  EXPECT_EQ(bytes.GetAllocated(), 5u);
  for (u8 b : bytes) EXPECT_EQ(b, 0);
  // This 9 would show up again if growing back to 5 did not clear the places it reuses.
  bytes[4] = 9;
  ASSERT_TRUE(bytes.SetCount(2));
  ASSERT_TRUE(bytes.SetCount(5));  // the dropped tail comes back as zeros
  EXPECT_EQ(bytes[4], 0);

  int destroyed = 0;
  TArray<TSmartPtr<CCounted>> a;
  ASSERT_TRUE(a.SetCount(3));
  EXPECT_EQ(a[2], nullptr);
  // The array holds the only reference, so shrinking to one element destroys the object.
  a[2] = new CCounted(&destroyed);
  ASSERT_TRUE(a.SetCount(1));
  EXPECT_EQ(destroyed, 1);

  FailNthAllocation(1);
  EXPECT_FALSE(bytes.SetCount(100));
  FailNthAllocation(0);
  EXPECT_EQ(bytes.GetCount(), 5u);
}

TEST(Array, TrimLowersTheCapacityToTheCountAndFreesAnEmptyBlock) {
  TArray<u32> a;
  for (u32 i = 0; i < 11; ++i) a.Append(i);
  ASSERT_EQ(a.GetAllocated(), 16u);
  a.Trim();
  EXPECT_EQ(a.GetAllocated(), 11u);
  ASSERT_EQ(a.GetCount(), 11u);
  EXPECT_EQ(a[10], 10u);
  a.Append(11);  // grows by 8 from the trimmed capacity
  EXPECT_EQ(a.GetAllocated(), 19u);
  const i64 blocks = GetLiveBlockCount();
  // Removing everything keeps the block, so it is the Trim after it that gives the memory back and
  // lowers the live count by one.
  a.RemoveAt(0, a.GetCount());
  a.Trim();
  EXPECT_EQ(a.GetAllocated(), 0u);
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(GetLiveBlockCount(), blocks - 1);
}
