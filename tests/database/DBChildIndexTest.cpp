// Lookups by name in long child lists, which answer from an index of the
// children's names: after every change of the lists (appends, inserts,
// removals, moves between parents, renames, merges, a move of the whole list)
// each lookup must give what a plain walk in order gives.

#include "database/DBChildIndex.h"
#include "database/DBNode.h"
#include "database/DBNodePtr.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace vost;

namespace {

bool FoldedEquals(const char* a, const char* b) {
  for (;; ++a, ++b) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (fold(*a) != fold(*b)) return false;
    if (*a == 0) return true;
  }
}

/// The answer FindChildByName must give.
CDBNode* WalkInOrder(const CDBNode* parent, const char* name) {
  for (u32 i = 0; i < parent->ChildCount(); ++i) {
    if (FoldedEquals(parent->ChildAt(i)->GetName().GetCStr(), name)) return parent->ChildAt(i);
  }
  return nullptr;
}

/// Few names, so that many children share one; written in three cases.
std::string PoolName(u32 n) {
  static const char* const kForms[] = {"door_%u", "Door_%u", "DOOR_%u"};
  char text[32];
  std::snprintf(text, sizeof text, kForms[n % 3], (n / 3) % 40);
  return n % 97 == 0 ? std::string() : text;  // some children have no name
}

class CIndexedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    for (TSmartPtr<CDBNode>& parent : m_Parents) {
      parent = TSmartPtr<CDBNode>(new CDBNode());
      for (u32 i = 0; i < 300; ++i) parent->AttachChild(CDBNodePtr(NewChild()));
    }
  }

  u32 Random(u32 below) { return below ? static_cast<u32>(m_Random() % below) : 0; }
  CDBNode* AnyParent() { return m_Parents[Random(3)].Get(); }

  TSmartPtr<CDBNode> NewChild() {
    TSmartPtr<CDBNode> node(new CDBNode());
    node->SetName(PoolName(Random(200)).c_str());
    return node;
  }

  /// Every name of the pool, and some that no child has, looked up in every
  /// parent; the first difference fails with the step it came after.
  void ExpectLookupsMatch(u32 step) {
    for (const TSmartPtr<CDBNode>& parent : m_Parents) {
      for (u32 n = 0; n < 130; n += 1 + Random(4)) {
        const std::string name = n < 120 ? PoolName(n) : "absent_" + std::to_string(n);
        ASSERT_EQ(parent->FindChildByName(name.c_str()), WalkInOrder(parent.Get(), name.c_str()))
            << "name '" << name << "' after step " << step;
      }
    }
  }

  void Change() {
    CDBNode* parent = AnyParent();
    const u32 count = parent->ChildCount();
    CDBNode* child = parent->ChildAt(Random(count));
    switch (Random(9)) {
      case 0:
        parent->AttachChild(CDBNodePtr(NewChild()));
        break;
      case 1:
        parent->InsertChildAt(Random(count + 1), CDBNodePtr(NewChild()));
        break;
      case 2:
        if (count) parent->RemoveChildAt(Random(count));
        break;
      case 3:
        if (child) parent->RemoveChild(CDBNodePtr(child));
        break;
      case 4:  // a rename, also to the same name in another case
        if (child) child->SetName(PoolName(Random(200)).c_str());
        break;
      case 5:  // a move to another place in the same list
        if (child) {
          const CDBNodePtr held(child);
          parent->RemoveChild(held);
          parent->InsertChildAt(Random(count), held);
        }
        break;
      case 6:  // a move to another list, in front
        if (child) AnyParent()->InsertChildAt(Random(3), CDBNodePtr(child));
        break;
      case 7: {  // an overlay: a removal, a merge into a namesake, a newcomer
        TSmartPtr<CDBNode> other(new CDBNode());
        other->AttachChild(CDBNodePtr(NewChild()));
        TSmartPtr<CDBNode> removal(new CDBNode());
        removal->SetName(("~" + PoolName(Random(200))).c_str());
        other->AttachChild(CDBNodePtr(removal));
        parent->Merge(other.Get());
        break;
      }
      default:
        if (child) CDBNodePtr(child).SetUniqueName(String(PoolName(Random(200)).c_str()), true);
        break;
    }
  }

  std::mt19937 m_Random{20240611};
  TSmartPtr<CDBNode> m_Parents[3];
};

}  // namespace

TEST_F(CIndexedTree, EveryLookupMatchesAWalkInOrderThroughChanges) {
  ExpectLookupsMatch(0);
  for (u32 step = 1; step <= 1500; ++step) {
    Change();
    // Not after every change: several changes in a row must keep it too.
    if (step % 3 == 0) ExpectLookupsMatch(step);
    if (HasFatalFailure()) return;
  }
}

TEST_F(CIndexedTree, LookupsMatchAfterTheListIsTakenOverAndShrinks) {
  ExpectLookupsMatch(0);
  // The whole list moves to another node, which indexes it anew.
  TSmartPtr<CDBNode> heir(new CDBNode());
  heir->TakeOver(m_Parents[0].Get(), true);
  m_Parents[0] = heir;
  ExpectLookupsMatch(1);
  // Below the length that makes an index, then long again.
  for (const TSmartPtr<CDBNode>& parent : m_Parents) {
    while (parent->ChildCount() > 3) parent->RemoveChildAt(Random(parent->ChildCount()));
  }
  ExpectLookupsMatch(2);
  for (u32 i = 0; i < 100; ++i) AnyParent()->InsertChildAt(Random(50), CDBNodePtr(NewChild()));
  ExpectLookupsMatch(3);
}

TEST(DBChildIndex, KeepsTheFirstBearerWhenItLeavesAndReturnsInFront) {
  TSmartPtr<CDBNode> parent(new CDBNode());
  std::vector<TSmartPtr<CDBNode>> children;
  for (u32 i = 0; i < 20; ++i) {
    children.emplace_back(new CDBNode());
    children.back()->SetName(i % 2 ? "twin" : ("only_" + std::to_string(i)).c_str());
    parent->AttachChild(CDBNodePtr(children.back()));
  }
  EXPECT_EQ(parent->FindChildByName("TWIN"), children[1].Get());
  parent->RemoveChild(CDBNodePtr(children[1]));
  EXPECT_EQ(parent->FindChildByName("twin"), children[3].Get());
  parent->InsertChildAt(0, CDBNodePtr(children[1]));
  EXPECT_EQ(parent->FindChildByName("twin"), children[1].Get());
  children[1]->SetName("only_1");
  EXPECT_EQ(parent->FindChildByName("twin"), children[3].Get());
  EXPECT_EQ(parent->FindChildByName("ONLY_1"), children[1].Get());
  EXPECT_EQ(parent->FindChildByName("only_2"), children[2].Get());
  EXPECT_EQ(parent->FindChildByName("only_3"), nullptr);
  EXPECT_EQ(parent->FindChildByName(nullptr), nullptr);
}
