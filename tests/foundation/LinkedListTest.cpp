#include "foundation/LinkedList.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vost;

namespace {

struct SItem : TLinkedListNode {
  explicit SItem(int v) : value(v) {}
  int value;
};

std::vector<int> Values(const TLinkedList<SItem>& list) {
  std::vector<int> values;
  for (SItem* item = list.GetFirst(); item; item = TLinkedList<SItem>::GetNext(item)) values.push_back(item->value);
  // The backward links agree with the forward ones.
  std::vector<int> backwards;
  for (TLinkedListNode* node = list.GetLast(); node; node = node->GetPrevNode()) {
    backwards.insert(backwards.begin(), static_cast<SItem*>(node)->value);
  }
  EXPECT_EQ(values, backwards);
  EXPECT_EQ(values.size(), list.GetCount());
  return values;
}

}  // namespace

TEST(LinkedList, ItemsMoveBetweenListsAndUnlinkThemselves) {
  TLinkedList<SItem> free;
  TLinkedList<SItem> active;
  SItem a(1), b(2), c(3);
  free.PushBack(&a);
  free.PushBack(&b);
  free.PushFront(&c);
  EXPECT_EQ(Values(free), (std::vector<int>{3, 1, 2}));

  // Taking the first and moving it to the other list's end.
  active.PushBack(free.GetFirst());
  active.PushBack(&b);
  EXPECT_EQ(Values(free), (std::vector<int>{1}));
  EXPECT_EQ(Values(active), (std::vector<int>{3, 2}));
  EXPECT_TRUE(active.Contains(&c));
  EXPECT_FALSE(free.Contains(&c));

  // Moving within one list goes to the end; removing an item of another list does nothing.
  active.PushBack(&c);
  EXPECT_EQ(Values(active), (std::vector<int>{2, 3}));
  active.Remove(&a);
  EXPECT_EQ(Values(free), (std::vector<int>{1}));
  {
    SItem d(4);
    active.PushFront(&d);
    EXPECT_EQ(Values(active), (std::vector<int>{4, 2, 3}));
  }
  EXPECT_EQ(Values(active), (std::vector<int>{2, 3}));
  active.Clear();
  EXPECT_EQ(active.GetCount(), 0u);
  EXPECT_EQ(b.GetList(), nullptr);
  EXPECT_EQ(c.GetPrevNode(), nullptr);
}
