#include "foundation/LinkedList.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vost;

namespace {

struct SItem : TLinkedListNode<SItem> {
  explicit SItem(int v) : value(v) {}
  int value;
};

std::vector<int> Values(const TLinkedList<SItem>& list) {
  std::vector<int> values;
  for (SItem* item = list.GetFirst(); item; item = item->GetNext()) values.push_back(item->value);
  // The backward links agree with the forward ones.
  std::vector<int> backwards;
  for (SItem* item = list.GetLast(); item; item = item->GetPrev()) backwards.insert(backwards.begin(), item->value);
  EXPECT_EQ(values, backwards);
  EXPECT_EQ(values.size(), list.GetCount());
  return values;
}

}  // namespace

TEST(LinkedList, ItemsMoveBetweenListsAndUnlinkThemselves) {
  TLinkedList<SItem> free;
  TLinkedList<SItem> active;
  SItem a(1), b(2), c(3);
  free.Append(&c);
  free.Append(&a);
  free.Append(&b);
  EXPECT_EQ(Values(free), (std::vector<int>{3, 1, 2}));

  // The first one taken and moved to the other list's end.
  active.Append(free.GetFirst());
  active.Append(&b);
  EXPECT_EQ(Values(free), (std::vector<int>{1}));
  EXPECT_EQ(Values(active), (std::vector<int>{3, 2}));
  EXPECT_EQ(c.GetList(), &active);

  // Appending an item of the list moves it to the end; removing an item of
  // another list does nothing.
  active.Append(&c);
  EXPECT_EQ(Values(active), (std::vector<int>{2, 3}));
  active.Remove(&a);
  EXPECT_EQ(Values(free), (std::vector<int>{1}));
  {
    SItem d(4);
    active.Append(&d);
    EXPECT_EQ(Values(active), (std::vector<int>{2, 3, 4}));
  }
  EXPECT_EQ(Values(active), (std::vector<int>{2, 3}));
  active.UnlinkAll();
  EXPECT_EQ(active.GetCount(), 0u);
  EXPECT_EQ(b.GetList(), nullptr);
  EXPECT_EQ(c.GetPrev(), nullptr);
}

TEST(LinkedList, PrependPutsItemsAtTheFront) {
  TLinkedList<SItem> list;
  TLinkedList<SItem> other;
  SItem a(1), b(2), c(3);
  list.Prepend(&a);
  list.Prepend(&b);
  EXPECT_EQ(Values(list), (std::vector<int>{2, 1}));
  // An item of the list moves to the front; one of another list changes lists.
  list.Prepend(&a);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
  other.Append(&c);
  list.Prepend(&c);
  EXPECT_EQ(Values(list), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(other.GetCount(), 0u);
}
