// The child list and the ways one node takes content from another.

#include "database/DBNode.h"
#include "database/DBNodeKinds.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;

namespace {

// Stand-ins for two databases; only the addresses are used.
alignas(8) char g_databaseA, g_databaseB;
// Both addresses serve as distinct non-null values for link comparisons, so a test must not call
// anything that would read a database through them.
CDBManager* const kDatabaseA = reinterpret_cast<CDBManager*>(&g_databaseA);
CDBManager* const kDatabaseB = reinterpret_cast<CDBManager*>(&g_databaseB);

// A kind that leaves Allocate to CDBNode, so it cannot be cloned.
class CUncloneable : public CDBNode {
  VOST_DECLARE_RTTI()
};
VOST_DEFINE_RTTI(CUncloneable, "CUncloneable", CDBNode);

// A kind whose merges fail.
class CFailingNode : public CDBNode {
 public:
  u32 Merge(CDBNode*) override { return kMergeFailed; }
};

// Pass `made` to choose the node's kind; otherwise a plain CDBNode is created. Callers may discard
// the result when they give a parent, because the child list then keeps the node alive. Without a
// parent, the returned pointer is what holds it.
TSmartPtr<CDBNode> Node(const char* name, CDBNode* parent = nullptr, CDBNode* made = nullptr) {
  TSmartPtr<CDBNode> node(made ? made : new CDBNode());
  node->SetName(name);
  if (parent) parent->AttachChild(node);
  return node;
}

// Joins the names in list order, so one comparison checks both membership and order. An unnamed
// child adds an empty piece: "c,a,~," ends with one, and "m,,g,new" has one in second place.
std::string Children(const CDBNode* node) {
  std::string all;
  for (u32 i = 0; i < node->ChildCount(); ++i) all += std::string(i ? "," : "") + node->ChildAt(i)->GetName().GetCStr();
  return all;
}

}  // namespace

TEST(DBNodeTreeTest, AttachMovesFromTheOldParentAndLinksTheDatabase) {
  TSmartPtr<CDBNode> oldParent = Node("old"), parent = Node("new");
  parent->SetDatabase(kDatabaseA);
  TSmartPtr<CDBNode> child = Node("c", oldParent.Get());
  TSmartPtr<CDBNode> grandchild = Node("g", child.Get());
  Node("other", parent.Get());
  // Read only after the setup, since attaching a child raises the parent's counter too. The checks
  // below then measure the move alone.
  const u32 oldTouches = oldParent->GetChangeCounter(), touches = parent->GetChangeCounter();

  parent->AttachChild(child);
  EXPECT_EQ(Children(parent.Get()), "other,c");
  EXPECT_EQ(oldParent->ChildCount(), 0u);
  EXPECT_EQ(oldParent->GetChangeCounter(), oldTouches + 1);
  EXPECT_EQ(parent->GetChangeCounter(), touches + 1);
  EXPECT_EQ(child->Parent(), parent.Get());
  // Only the child was attached, yet its own child must get the link too: joining a tree passes
  // the database down the whole subtree.
  EXPECT_EQ(grandchild->GetDatabase(), kDatabaseA);

  // Already a child: stays in place, nothing touched.
  parent->AttachChild(parent->ChildAt(0));
  EXPECT_EQ(Children(parent.Get()), "other,c");
  EXPECT_EQ(parent->GetChangeCounter(), touches + 1);
  // The child is already in this list, so the insert is refused instead of moving it to another
  // position.
  EXPECT_FALSE(parent->InsertChildAt(5, child));
  EXPECT_FALSE(parent->InsertChildAt(0, TSmartPtr<CDBNode>()));

  // Neither the node itself nor an ancestor can become a child.
  grandchild->AttachChild(parent);
  EXPECT_FALSE(child->InsertChildAt(0, child));
  EXPECT_EQ(parent->Parent(), nullptr);
  EXPECT_EQ(grandchild->ChildCount(), 0u);

  // An index past the end appends: with two children present, 99 puts "end" third.
  EXPECT_TRUE(parent->InsertChildAt(99, Node("end")));
  // Inserting also moves a node out of its old parent, here from "c" up to the front of the list.
  EXPECT_TRUE(parent->InsertChildAt(0, grandchild));
  EXPECT_EQ(Children(parent.Get()), "g,other,c,end");
  EXPECT_EQ(child->ChildCount(), 0u);
}

TEST(DBNodeTreeTest, RemovedChildrenLiveOnWhileHeld) {
  TSmartPtr<CDBNode> parent = Node("p");
  parent->SetDatabase(kDatabaseA);
  TSmartPtr<CDBNode> a = Node("a", parent.Get()), b = Node("b", parent.Get());
  // Shares its name with a real child, which shows that removal goes by the node itself and not by
  // its name.
  TSmartPtr<CDBNode> stranger = Node("a");

  parent->RemoveChild(stranger);
  EXPECT_EQ(Children(parent.Get()), "a,b");
  parent->RemoveChild(a);
  EXPECT_EQ(Children(parent.Get()), "b");
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(a->GetDatabase(), kDatabaseA);  // detaching keeps the database link

  parent.Reset();  // destroying the parent leaves a held child without one
  EXPECT_EQ(b->Parent(), nullptr);
}

TEST(DBNodeTreeTest, DatabaseLinkStopsWhereItIsSetAlready) {
  TSmartPtr<CDBNode> root = Node("r");
  TSmartPtr<CDBNode> child = Node("c", root.Get());
  TSmartPtr<CDBNode> grandchild = Node("g", child.Get());
  root->SetDatabase(kDatabaseA);
  EXPECT_EQ(grandchild->GetDatabase(), kDatabaseA);
  // The grandchild gets B ahead of the others, so the next call on the root reaches a node that is
  // already linked to B. The child between them still has A and must change.
  grandchild->SetDatabase(kDatabaseB);
  root->SetDatabase(kDatabaseB);
  EXPECT_EQ(child->GetDatabase(), kDatabaseB);
}

TEST(DBNodeTreeTest, FindChildFoldsAsciiLettersOnly) {
  TSmartPtr<CDBNode> parent = Node("p");
  Node("Door", parent.Get());
  // In Latin-1 the bytes C4 and E4 are the two cases of one letter. Folding covers only A to Z, so
  // the lookup with E4 below must find nothing.
  Node("\xC4t", parent.Get());
  EXPECT_EQ(parent->FindChildByName("dOOR"), parent->ChildAt(0));
  EXPECT_EQ(parent->FindChild("door"), parent->ChildAt(0));
  EXPECT_EQ(parent->FindChildByName("doors"), nullptr);
  EXPECT_EQ(parent->FindChildByName("\xE4t"), nullptr);
  EXPECT_EQ(parent->FindChildByName(nullptr), nullptr);
}

TEST(DBNodeTreeTest, MergeMovesMergesAndRemoves) {
  TSmartPtr<CDBNode> target = Node("t");
  TSmartPtr<CDBNode> b = Node("b", target.Get());
  Node("c", target.Get());
  b->SetI32("x", 1);

  TSmartPtr<CDBNode> incoming = Node("t");
  // Matches "b" although the case differs, so its x = 2 overwrites the 1 there and no second child
  // appears.
  Node("B", incoming.Get())->SetI32("x", 2);
  TSmartPtr<CDBNode> a = Node("a", incoming.Get());
  Node("~b", incoming.Get());
  // A tilde with no name after it removes nothing and is treated as an ordinary child.
  Node("~", incoming.Get());
  Node("", incoming.Get());

  EXPECT_EQ(target->Merge(incoming.Get()), CDBNode::kMergeDone);
  // b was merged into first, then removed by ~b; a, "~" and the unnamed one moved in.
  EXPECT_EQ(Children(target.Get()), "c,a,~,");
  // The local pointer keeps b alive after its removal, so the merged value can still be read.
  EXPECT_EQ(b->GetInt("x", 0), 2);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(a->Parent(), target.Get());
  // Children that were merged or that named a removal stay with the incoming node; only those that
  // moved have left it.
  EXPECT_EQ(Children(incoming.Get()), "B,~b");

  EXPECT_EQ(target->Merge(nullptr), CDBNode::kMergeNothing);
  EXPECT_EQ(target->CopyFrom(nullptr), CDBNode::kMergeNothing);
  TSmartPtr<CMetaData> bag(new CMetaData());
  // A value bag that is not a node counts as a failure, while null merely gives "nothing".
  EXPECT_EQ(target->CopyFrom(bag.Get()), CDBNode::kMergeFailed);
}

TEST(DBNodeTreeTest, ParameterRuleFollowsTheTargetKind) {
  struct Case {
    const char* what;
    // A plain function pointer, so each row can create a fresh node. The casts in the rows give
    // those lambdas exactly this return type, which the conversion requires.
    CDBNode* (*make)();
    i32 present, incoming, expected;
  };
  const Case cases[] = {
      {"plain takes 2", [] { return new CDBNode(); }, 3, 2, 2},
      {"greater takes 5", [] { return static_cast<CDBNode*>(new CDBGreaterNode()); }, 3, 5, 5},
      {"greater keeps 3", [] { return static_cast<CDBNode*>(new CDBGreaterNode()); }, 3, 2, 3},
      {"lesser takes 2", [] { return static_cast<CDBNode*>(new CDBLesserNode()); }, 3, 2, 2},
      {"lesser keeps 3", [] { return static_cast<CDBNode*>(new CDBLesserNode()); }, 3, 5, 3},
  };
  for (const Case& c : cases) {
    // Nested under a plain node: the child's own kind decides.
    TSmartPtr<CDBNode> parent = Node("p");
    TSmartPtr<CDBNode> stats = Node("stats", parent.Get(), c.make());
    stats->SetI32("hp", c.present);
    TSmartPtr<CDBNode> incoming = Node("p");
    // The incoming "stats" is a plain node, so a result such as greater keeping 3 against 2 can
    // only come from the target's kind.
    Node("stats", incoming.Get())->SetI32("hp", c.incoming);
    EXPECT_EQ(parent->Merge(incoming.Get()), CDBNode::kMergeDone) << c.what;
    EXPECT_EQ(stats->GetInt("hp", 0), c.expected) << c.what;
  }
}

TEST(DBNodeTreeTest, FailedChildMergeStopsBeforeMovesAndRemovals) {
  TSmartPtr<CDBNode> target = Node("t");
  Node("f", target.Get(), new CFailingNode());
  Node("z", target.Get());
  TSmartPtr<CDBNode> incoming = Node("t");
  incoming->SetI32("n", 1);
  // Listed before "f" on purpose: if removals ran in list order, "z" would be gone before the
  // failure. It survives because matching children are merged first.
  Node("~z", incoming.Get());
  Node("f", incoming.Get());
  Node("y", incoming.Get());

  EXPECT_EQ(target->Merge(incoming.Get()), CDBNode::kMergeFailed);
  EXPECT_EQ(Children(target.Get()), "f,z");
  EXPECT_EQ(Children(incoming.Get()), "~z,f,y");
  EXPECT_EQ(target->GetInt("n", 0), 1);  // the parameters merged before stay
}

TEST(DBNodeTreeTest, TakeOverMovesChildrenAndSharesValues) {
  TSmartPtr<CDBNode> target = Node("t");
  TSmartPtr<CDBNode> dropped = Node("old", target.Get());
  TSmartPtr<CDBNode> source = Node("s");
  source->SetDatabase(kDatabaseB);
  source->SetReal("r", 1.0f);
  Node("a", source.Get());
  Node("b", source.Get());

  // With false the target keeps its own name, but its old children are dropped and the source's
  // database link is taken over.
  target->TakeOver(source.Get(), false);
  EXPECT_EQ(target->GetName(), "t");
  EXPECT_EQ(target->GetDatabase(), kDatabaseB);
  EXPECT_EQ(Children(target.Get()), "a,b");
  EXPECT_EQ(dropped->Parent(), nullptr);
  EXPECT_EQ(source->ChildCount(), 0u);
  // Both nodes return the same entry, so a value later set through the source also shows in the
  // target.
  EXPECT_EQ(target->Find("r"), source->Find("r"));
  source->SetReal("r", 2.0f);
  EXPECT_EQ(target->GetReal("r", 0), 2.0f);

  // With true the name comes along as well. The temporary source lives until the call ends, and
  // having no children it leaves the target with none.
  target->TakeOver(Node("named").Get(), true);
  EXPECT_EQ(target->GetName(), "named");
  EXPECT_EQ(target->ChildCount(), 0u);
}

TEST(DBNodeTreeTest, CloneIsDeepAndKeepsTheClass) {
  TSmartPtr<CDBNode> source = Node("s", nullptr, new CDBGreaterNode());
  source->SetDatabase(kDatabaseA);
  source->SetI32("n", 1);
  TSmartPtr<CDBNode> child = Node("c", source.Get(), new CDBLesserNode());
  child->SetString("k", "v");

  TSmartPtr<CDBNode> copy = source->Clone();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetRTTI(), &CDBGreaterNode::ms_RTTI);
  EXPECT_EQ(copy->GetName(), "s");
  EXPECT_EQ(copy->GetDatabase(), kDatabaseA);
  ASSERT_EQ(copy->ChildCount(), 1u);
  CDBNode* childCopy = copy->ChildAt(0);
  EXPECT_NE(childCopy, child.Get());
  EXPECT_EQ(childCopy->GetRTTI(), &CDBLesserNode::ms_RTTI);
  EXPECT_EQ(childCopy->Parent(), copy.Get());
  // Changing the source after cloning proves the copy owns its values, unlike the sharing that
  // TakeOver does.
  source->SetI32("n", 2);
  child->SetString("k", "changed");
  EXPECT_EQ(copy->GetInt("n", 0), 1);
  EXPECT_EQ(childCopy->GetString("k", String()), "v");

  // Assign appends the clones after the children a node has.
  TSmartPtr<CDBNode> other = Node("o");
  Node("mine", other.Get());
  other->Assign(source.Get());
  EXPECT_EQ(Children(other.Get()), "mine,c");

  TSmartPtr<CDBNode> odd = Node("odd", nullptr, new CUncloneable());
  // Cloning needs an Allocate of the node's own class; without one the result is an empty pointer,
  // not a plain CDBNode.
  EXPECT_FALSE(odd->Clone());
}

TEST(DBNodeTreeTest, ConformFollowsTheOtherLayout) {
  TSmartPtr<CDBNode> node = Node("n");
  node->SetI32("p", 1);
  TSmartPtr<CDBNode> g = Node("g", node.Get(), new CDBGreaterNode());
  TSmartPtr<CDBNode> m = Node("m", node.Get());
  m->SetI32("stale", 1);
  Node("extra", node.Get());
  Node("", node.Get());

  TSmartPtr<CDBNode> model = Node("model");
  model->SetI32("p", 9);
  Node("g", model.Get())->SetI32("from_model", 1);
  TSmartPtr<CDBNode> modelM = Node("m", model.Get());
  Node("deep", modelM.Get());
  Node("new", model.Get());

  node->ConformTo(model.Get());
  // "extra" goes because the model lacks it, while the unnamed child stays. "g" is replaced, so it
  // moves behind the kept children, and "new" follows it.
  EXPECT_EQ(Children(node.Get()), "m,,g,new");
  // A parameter present on both sides keeps the node's own value, 1, rather than the model's 9.
  EXPECT_EQ(node->GetInt("p", 0), 1);
  EXPECT_EQ(g->Parent(), nullptr);  // a derived kind facing a plain node is replaced
  CDBNode* newG = node->FindChildByName("g");
  EXPECT_EQ(newG->GetRTTI(), &CDBNode::ms_RTTI);
  EXPECT_EQ(newG->GetInt("from_model", 0), 1);
  // The rule also applies inside a kept child: the model's "m" has no "stale", so it is removed.
  EXPECT_EQ(m->Count(), 0u);
  EXPECT_EQ(Children(m.Get()), "deep");
  // Missing children are copied from the model, not moved, so the model keeps its own "deep".
  EXPECT_NE(m->ChildAt(0), modelM->ChildAt(0));
}
