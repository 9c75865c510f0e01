// Node references: counting and the questions they answer.

#include "DBFixtures.h"
#include "database/DBManager.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

using namespace vost;
using namespace vost::test;

namespace {

/// Counts its own destruction.
class CCountedNode : public CDBNode {
 public:
  // The int is held by reference and has to outlive the node.
  explicit CCountedNode(int& destroyed) : m_destroyed(destroyed) {}
  ~CCountedNode() override { ++m_destroyed; }

 private:
  int& m_destroyed;
};

}  // namespace

TEST(DBNodePtrTest, AReferenceKeepsARemovedNodeAlive) {
  // Declared before the database, so it still exists while the database is torn down and lets go
  // of its nodes.
  int destroyed = 0;
  CDBManager db;
  CDBNodePtr child = AddChild(db.GetRoot(), "child", new CCountedNode(destroyed));
  EXPECT_EQ(child->m_uiRefCnt, 2u);  // the parent's list and this reference
  {
    CDBNodePtr copy(child);
    // Assigning a reference to itself, or to the node it already holds, must leave the count
    // unchanged: list, `child` and `copy` make 3.
    copy = copy;
    copy = child;
    EXPECT_EQ(child->m_uiRefCnt, 3u);
  }
  EXPECT_EQ(child->m_uiRefCnt, 2u);

  // Only the list's reference goes; `child` holds the last one, so the node lives on without a
  // parent but still knows its database.
  db.GetRoot().GetNode()->RemoveChild(child);
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(child.GetParent().IsNull());
  EXPECT_EQ(child.GetDatabase(), &db);
  // GetParent() gives null here, and assigning that releases the last reference, which destroys
  // the node.
  child = child.GetParent();
  EXPECT_EQ(destroyed, 1);
}

TEST(DBNodePtrTest, AnswersQuestionsWithNeutralValuesWhenNull) {
  CDBManager db;
  const CDBNodePtr root = db.GetRoot();
  CDBNodePtr a = AddChild(root, "a");
  CDBNodePtr b = AddChild(root, "b");
  a->SetString("type", "crate");
  a->SetI32("n", -4);
  const String def("def");

  EXPECT_STREQ(a.GetTypeName().GetCStr(), "crate");
  EXPECT_EQ(a.GetParamCount(), 2u);
  // Parameters are indexed in the order they were set: 0 is "type", 1 is "n", and 2 is past the
  // end and gives the default.
  EXPECT_STREQ(a.GetParamTextAt(1, def).GetCStr(), "-4");
  EXPECT_STREQ(a.GetParamTextAt(2, def).GetCStr(), "def");
  EXPECT_EQ(root.GetChild(1), b);
  EXPECT_TRUE(root.GetChild(2).IsNull());
  EXPECT_GT(root.GetChangeCount(), 0u);

  // 77 is no valid index here, so finding it again after the failed searches proves that they left
  // the output alone.
  u32 index = 77;
  EXPECT_TRUE(CDBNodePtr::IndexOfChild(root, b, index));
  EXPECT_EQ(index, 1u);
  index = 77;
  EXPECT_FALSE(CDBNodePtr::IndexOfChild(a, b, index));
  EXPECT_FALSE(CDBNodePtr::IndexOfChild(root, CDBNodePtr(), index));
  EXPECT_EQ(index, 77u);

  a.ClearParams();
  EXPECT_EQ(a.GetParamCount(), 0u);

  const CDBNodePtr none;
  EXPECT_TRUE(none.GetName().IsEmpty());
  EXPECT_TRUE(none.GetTypeName().IsEmpty());
  EXPECT_EQ(none.GetChildCount(), 0u);
  EXPECT_EQ(none.GetChangeCount(), 0u);
  EXPECT_EQ(none.GetParamCount(), 0u);
  EXPECT_STREQ(none.GetParamTextAt(0, def).GetCStr(), "def");
  EXPECT_TRUE(none.GetParent().IsNull());
  EXPECT_TRUE(none.GetChild(0).IsNull());
  EXPECT_TRUE(none.ResolveChild("..").IsNull());
  EXPECT_EQ(none.GetDatabase(), nullptr);
  // Nothing to compare: the call on a null reference just has to return.
  none.ClearParams();
}

TEST(DBNodePtrTest, ResolvesFromTheRootOfTheHoldersDatabase) {
  CDBManager db;
  const CDBNodePtr root = db.GetRoot();
  CDBNodePtr game = AddChild(root, "game");
  CDBNodePtr deep = AddChild(AddChild(game, "a"), "b");
  AddChild(deep, "game");  // a relative text must not start here

  EXPECT_EQ(CDBNodePtr::ResolveFromRoot(deep, "/"), root);
  EXPECT_EQ(CDBNodePtr::ResolveFromRoot(deep, "/game.a"), game.ResolveChild("a"));
  // Starting from `deep` this would find the inner "game"; the expected node is the one under the
  // root.
  EXPECT_EQ(CDBNodePtr::ResolveFromRoot(deep, "game"), game);
  EXPECT_TRUE(CDBNodePtr::ResolveFromRoot(deep, "").IsNull());
  EXPECT_TRUE(CDBNodePtr::ResolveFromRoot(deep, "/missing").IsNull());
  EXPECT_TRUE(CDBNodePtr::ResolveFromRoot(CDBNodePtr(), "/").IsNull());
  // A node of no database has no root to start from.
  CDBNodePtr loose(new CDBNode());
  EXPECT_TRUE(CDBNodePtr::ResolveFromRoot(loose, "/").IsNull());
}
