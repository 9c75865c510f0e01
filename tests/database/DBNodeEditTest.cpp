// Tree editing through node references: finding or making children, copies,
// removal, moves and unique names.

#include "DBFixtures.h"
#include "database/DBManager.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

/// The children's names joined by ",".
std::string Children(const CDBNodePtr& node) {
  std::string all;
  // The comma goes before each name but the first, so an unnamed child shows as an empty slot:
  // "B,c,d,," is five children, the last two unnamed. No children and a single unnamed child both
  // give "", which is why some tests check the count as well.
  for (u32 i = 0; i < node.GetChildCount(); ++i)
    all += std::string(i ? "," : "") + node.GetChild(i).GetName().GetCStr();
  return all;
}

// Nothing is put between the parts: "score0" and 12 give "score012".
std::string Numbered(const char* base, u32 n) { return base + std::to_string(n); }

/// Counts its own destruction.
class CCountedNode : public CDBNode {
 public:
  // The node keeps a reference to the caller's int, so that int must still exist when the node
  // dies.
  explicit CCountedNode(int& destroyed) : m_destroyed(destroyed) {}
  ~CCountedNode() override { ++m_destroyed; }

 private:
  int& m_destroyed;
};

/// A kind whose merges fail.
class CFailingNode : public CDBNode {
 public:
  // Fails without touching either node, so a false from MoveInto can be traced to the merge result
  // alone.
  u32 Merge(CDBNode*) override { return kMergeFailed; }
};

}  // namespace

TEST(DBNodeEditTest, FindOrCreateChildFindsAnyKindOrMakesTheAskedOne) {
  CDBManager db;
  const CDBNodePtr root = db.GetRoot();
  const CDBNodePtr a = AddChild(root, "a");
  // Stored as "B" and asked for as "b" below: names are matched without regard to case, and the
  // kind differs from the one asked for.
  const CDBNodePtr b = AddChild(a, "B", new CDBGreaterNode());

  // Present: returned whatever its kind; ".." is the parent.
  EXPECT_EQ(a.FindOrCreateChild("node_lesser", "b"), b);
  // The text is resolved as a path step, so the result need not be a child. The count that follows
  // shows that no node named ".." was made.
  EXPECT_EQ(b.FindOrCreateChild("node", ".."), a);
  EXPECT_EQ(a.GetChildCount(), 1u);

  // Missing: made of the kind, named, attached last, in the database.
  const CDBNodePtr made = a.FindOrCreateChild("node_lesser", "c");
  ASSERT_TRUE(made);
  EXPECT_EQ(made.GetNode()->GetRTTI(), &CDBLesserNode::ms_RTTI);
  EXPECT_EQ(Children(a), "B,c");
  EXPECT_EQ(made.GetDatabase(), &db);

  // An unknown kind needs the default kind; no name matches nothing, so each
  // call adds an unnamed node.
  EXPECT_FALSE(a.FindOrCreateChild("nope", "d"));
  // From here on the same unknown kind succeeds, because the default kind stands in for it.
  db.SetDefaultKindName("node_greater");
  EXPECT_EQ(a.FindOrCreateChild("nope", "d").GetNode()->GetRTTI(), &CDBGreaterNode::ms_RTTI);
  const CDBNodePtr first = a.FindOrCreateChild("node", nullptr);
  const CDBNodePtr second = a.FindOrCreateChild("node", nullptr);
  // Had a null name matched the first unnamed child, both calls would give the same node.
  EXPECT_TRUE(first && second && !(first == second));
  EXPECT_EQ(Children(a), "B,c,d,,");

  // Outside a database only present children are found.
  CDBNodePtr loose(new CDBNode());
  const CDBNodePtr inner = AddChild(loose, "inner");
  EXPECT_EQ(loose.FindOrCreateChild("node", "INNER"), inner);
  EXPECT_FALSE(loose.FindOrCreateChild("node", "other"));
  // A reference may hold a CMetaData that is no node. Such a reference has no children to search
  // and gives null, as an empty reference does.
  EXPECT_FALSE(CDBNodePtr(new CMetaData()).FindOrCreateChild("node", "x"));
  EXPECT_FALSE(CDBNodePtr().FindOrCreateChild("node", "x"));
}

TEST(DBNodeEditTest, GetOrAddChildMakesAKindEveryTimeAndElseFindsOrAddsAPlainNode) {
  CDBManager db;
  const CDBNodePtr root = db.GetRoot();
  const CDBNodePtr named = AddChild(root, "node");
  const CDBNodePtr game = AddChild(root, "Game", new CDBLesserNode());

  // Kind names: a new unnamed node on every call, never the child "node".
  for (const char* kind : {"node", "node", "NODE_GREATER"}) {
    // Kind names ignore case too: "NODE_GREATER" makes a CDBGreaterNode. With two children present
    // before the loop, the three made here take indices 2, 3 and 4, hence GetChild(4) below.
    const CDBNodePtr made = root.GetOrAddChild(kind);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made == named);
    EXPECT_TRUE(made.GetName().IsEmpty());
  }
  EXPECT_EQ(Children(root), "node,Game,,,");
  EXPECT_EQ(root.GetChild(4).GetNode()->GetRTTI(), &CDBGreaterNode::ms_RTTI);

  // Other names: the child of that name, else a new plain node so named.
  EXPECT_EQ(root.GetOrAddChild("game"), game);
  const CDBNodePtr keybind = root.GetOrAddChild("keybind");
  EXPECT_EQ(keybind.GetNode()->GetRTTI(), &CDBNode::ms_RTTI);
  EXPECT_EQ(root.GetOrAddChild("keybind"), keybind);
  // Two children from the setup, three from the kind names and one "keybind"; the repeated lookups
  // added nothing.
  EXPECT_EQ(root.GetChildCount(), 6u);

  CDBNodePtr loose(new CDBNode());
  AddChild(loose, "x");
  // Stricter than FindOrCreateChild: outside a database even the child that is present is not
  // returned.
  EXPECT_FALSE(loose.GetOrAddChild("x"));
  EXPECT_FALSE(CDBNodePtr().GetOrAddChild("x"));
}

TEST(DBNodeEditTest, InstantiateFromURLClonesTheNamedNode) {
  CDBManager db;
  const CDBNodePtr root = db.GetRoot();
  const CDBNodePtr defs = AddChild(root, "defs");
  const CDBNodePtr weapon = AddChild(defs, "weapon", new CDBGreaterNode());
  weapon->SetI32("damage", 5);
  AddChild(weapon, "barrel")->SetI32("length", 2);
  const CDBNodePtr level = AddChild(root, "level");

  // The leading "/" starts at the root, so "level" only receives the copy. The later
  // "..defs.weapon" reaches the same source by going up to the parent first.
  const CDBNodePtr pistol = level.InstantiateFromURL("/defs.weapon", "pistol");
  ASSERT_TRUE(pistol);
  EXPECT_EQ(pistol.GetNode()->GetRTTI(), &CDBGreaterNode::ms_RTTI);
  EXPECT_EQ(pistol->GetInt("damage", 0), 5);
  EXPECT_EQ(pistol.ResolveChild("barrel")->GetInt("length", 0), 2);
  // A copy: the source keeps its own values.
  pistol->SetI32("damage", 9);
  EXPECT_EQ(weapon->GetInt("damage", 0), 5);

  // The name is taken: that child, unchanged. No name: the source's name,
  // even when a child has it already.
  EXPECT_EQ(level.InstantiateFromURL("/defs", "PISTOL"), pistol);
  level.InstantiateFromURL("..defs.weapon", nullptr);
  level.InstantiateFromURL("..defs.weapon", nullptr);
  EXPECT_EQ(Children(level), "pistol,weapon,weapon");
  EXPECT_EQ(Children(defs), "weapon");

  EXPECT_FALSE(level.InstantiateFromURL("/defs.missing", "x"));
  EXPECT_FALSE(level.InstantiateFromURL("", "x"));
  EXPECT_FALSE(level.InstantiateFromURL(nullptr, "x"));
  // None of the failed calls may leave a half-made child behind; the three are the pistol and the
  // two weapons.
  EXPECT_EQ(level.GetChildCount(), 3u);
  EXPECT_FALSE(CDBNodePtr().InstantiateFromURL("/defs", "x"));
}

TEST(DBNodeEditTest, AddIndexedChildNumbersTakenNamesFromTheCounter) {
  CDBManager db;
  const CDBNodePtr list = AddChild(db.GetRoot(), "scores");

  const CDBNodePtr first = list.AddIndexedChild("node_greater", String("score0"));
  // The counter is static and shared by the whole process, so its value depends on what ran
  // before. It is read after the first call, whose name was free, and the expected names are built
  // from it.
  const u32 n = CDBNodePtr::ms_uNewChildCounter;
  const CDBNodePtr second = list.AddIndexedChild("node_greater", String("score0"));
  const CDBNodePtr third = list.AddIndexedChild("node_greater", String("score0"));
  // The number follows the whole name and the trailing 0 stays: with n at 7 the list is
  // "score0,score07,score08". SetUniqueName, by contrast, drops trailing digits first.
  EXPECT_EQ(Children(list), "score0," + Numbered("score0", n) + "," + Numbered("score0", n + 1));
  EXPECT_EQ(third.GetNode()->GetRTTI(), &CDBGreaterNode::ms_RTTI);
  EXPECT_EQ(third.GetDatabase(), &db);
  EXPECT_TRUE(first && second);

  // An empty name stays while no child lacks one; then "n" and a number.
  const CDBNodePtr others = AddChild(db.GetRoot(), "others");
  others.AddIndexedChild("node", String());
  const u32 m = CDBNodePtr::ms_uNewChildCounter;
  others.AddIndexedChild("node", String());
  // The leading comma is the first child's empty name; with m at 9 the text is ",n9".
  EXPECT_EQ(Children(others), "," + Numbered("n", m));

  EXPECT_FALSE(list.AddIndexedChild("nope", String("x")));
  db.SetDefaultKindName("node_lesser");
  EXPECT_EQ(list.AddIndexedChild("nope", String("x")).GetNode()->GetRTTI(), &CDBLesserNode::ms_RTTI);
  CDBNodePtr loose(new CDBNode());
  EXPECT_FALSE(loose.AddIndexedChild("node", String("x")));
}

TEST(DBNodeEditTest, SetUniqueNameAvoidsEverySiblingsName) {
  // In the expectations "#" stands for the rename counter before the call.
  struct SCase {
    // The siblings are added before the node under test, which starts out named `own` and is then
    // asked to become `wanted`.
    std::vector<const char*> siblings;
    const char* own;
    const char* wanted;
    // When true, a wanted name that no sibling has is kept as it is. When false, even a free name
    // loses its digits, and the node's own present name counts as taken.
    bool keepFree;
    const char* expected;
  };
  // Second case, with the counter at 12: "weapon1" is taken by "WEAPON1", the stem "weapon" is
  // taken as well, so the counter goes after the stem and gives "weapon12". In the sixth case the
  // only holder of "crate" is the node itself, and it still gets a number.
  const SCase cases[] = {
      {{"weapon1"}, "x", "weapon1", true, "weapon"},
      {{"WEAPON1", "weapon"}, "x", "weapon1", true, "weapon#"},
      {{"weapon1"}, "x", "weapon7", true, "weapon7"},
      {{}, "weapon1", "weapon1", true, "weapon1"},
      {{}, "x", "shield2", false, "shield"},
      {{}, "crate", "crate", false, "crate#"},
      {{"crate"}, "x", "", true, ""},
      {{""}, "x", "", true, "#"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.wanted);
    CDBManager db;
    const CDBNodePtr parent = AddChild(db.GetRoot(), "parent");
    for (const char* name : c.siblings) AddChild(parent, name);
    const CDBNodePtr node = AddChild(parent, c.own);
    // Read last before the call, so that nothing done in the setup can shift the number expected.
    const u32 counter = CDBNodePtr::ms_uRenameCounter;
    node.SetUniqueName(String(c.wanted), c.keepFree);
    std::string expected = c.expected;
    // Cases without "#" expect a name with no counter in it and are compared unchanged.
    if (const size_t at = expected.find('#'); at != std::string::npos) expected.replace(at, 1, std::to_string(counter));
    EXPECT_EQ(node.GetName().GetCStr(), expected);
  }

  // Without a parent the name is taken as it is.
  CDBNodePtr loose(new CDBNode());
  loose.SetUniqueName(String("a1"), false);
  EXPECT_STREQ(loose.GetName().GetCStr(), "a1");
}

TEST(DBNodeEditTest, ANameWithNoRoomForANumberStillBecomesUnique) {
  // A name as long as a string holds (a save may carry one) cannot take the
  // number after it: its end gives way, instead of the same taken name being
  // tried without end.
  String longest;
  while (longest.GetLength() < String::kMaxLength) ASSERT_TRUE(longest.AppendChar('w'));
  CDBManager db;
  const CDBNodePtr parent = AddChild(db.GetRoot(), "parent");
  AddChild(parent, longest.GetCStr());

  const u32 counter = CDBNodePtr::ms_uRenameCounter;
  const CDBNodePtr node = AddChild(parent, "x");
  node.SetUniqueName(longest, false);
  const std::string digits = std::to_string(counter);
  // The result keeps the full length: a counter of 12 replaces the last two letters.
  const std::string expected = std::string(longest.GetCStr()).substr(0, longest.GetLength() - digits.size()) + digits;
  EXPECT_EQ(node.GetName().GetCStr(), expected);

  const CDBNodePtr list = AddChild(db.GetRoot(), "list");
  AddChild(list, longest.GetCStr());
  // AddIndexedChild numbers from a counter of its own, so the same shortening is checked again
  // with that value.
  const u32 added = CDBNodePtr::ms_uNewChildCounter;
  const CDBNodePtr indexed = list.AddIndexedChild("node", longest);
  ASSERT_TRUE(indexed);
  const std::string suffix = std::to_string(added);
  EXPECT_EQ(indexed.GetName().GetCStr(),
            std::string(longest.GetCStr()).substr(0, longest.GetLength() - suffix.size()) + suffix);
  EXPECT_EQ(list.GetChildCount(), 2u);
}

TEST(DBNodeEditTest, RenameFailsOnANameTheParentHas) {
  CDBManager db;
  const CDBNodePtr a = AddChild(db.GetRoot(), "a");
  const CDBNodePtr b = AddChild(db.GetRoot(), "b");
  EXPECT_FALSE(a.Rename("B"));
  // The lookup covers all children of the parent, so a change of case alone is refused too.
  EXPECT_FALSE(a.Rename("A"));  // the node itself has it
  EXPECT_TRUE(a.Rename("c"));
  // Renaming keeps the node at its place among the children.
  EXPECT_EQ(Children(db.GetRoot()), "c,b");
  CDBNodePtr loose(new CDBNode());
  EXPECT_TRUE(loose.Rename("any"));
  EXPECT_STREQ(loose.GetName().GetCStr(), "any");
  EXPECT_FALSE(CDBNodePtr().Rename("x"));
}

TEST(DBNodeEditTest, DetachAndRemoveTakeTheNodeFromItsParent) {
  CDBManager db;
  const CDBNodePtr root = db.GetRoot();
  CDBNodePtr a = AddChild(root, "a");
  AddChild(root, "b");

  // Detach clears the reference it is given, so a copy is passed and `a` stays usable for the
  // checks below.
  CDBNodePtr ref = a;
  const CDBNodePtr detached = CDBNodePtr::Detach(ref);
  EXPECT_EQ(detached, a);
  EXPECT_TRUE(ref.IsNull());
  EXPECT_TRUE(a.GetParent().IsNull());
  EXPECT_EQ(Children(root), "b");

  // The root has no parent: it comes back and the reference stays.
  CDBNodePtr top = root;
  EXPECT_EQ(CDBNodePtr::Detach(top), root);
  EXPECT_EQ(top, root);

  EXPECT_STREQ(root.DetachChild("B").GetName().GetCStr(), "b");
  EXPECT_EQ(root.GetChildCount(), 0u);
  EXPECT_TRUE(CDBNodePtr().DetachChild("b").IsNull());

  int destroyed = 0;
  // Apart from the parent's list this is the only reference. The node can therefore die inside
  // RemoveFromParent only if both are let go there.
  CDBNodePtr counted = AddChild(root, "counted", new CCountedNode(destroyed));
  CDBNodePtr::RemoveFromParent(counted);
  EXPECT_TRUE(counted.IsNull());
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(root.GetChildCount(), 0u);
}

TEST(DBNodeEditTest, RemoveChildrenAsksThePredicateInIndexOrder) {
  // Static so that the lambdas below can reach it without capturing anything.
  static std::vector<std::string> asked;
  CDBManager db;
  const CDBNodePtr root = db.GetRoot();
  for (const char* name : {"x1", "keep", "x2", "x3", "other"}) AddChild(root, name);

  asked.clear();
  // "x2" and "x3" are neighbours: a walk that stepped on after removing "x2" would pass over "x3"
  // and neither ask about it nor remove it.
  const u32 removed = root.RemoveChildren([](const CDBNodePtr& child) {
    asked.push_back(child.GetName().GetCStr());
    return child.GetName()[0] == 'x';
  });
  EXPECT_EQ(removed, 3u);
  EXPECT_EQ(asked, (std::vector<std::string>{"x1", "keep", "x2", "x3", "other"}));
  EXPECT_EQ(Children(root), "keep,other");

  asked.clear();
  EXPECT_EQ(root.RemoveChildren([](const CDBNodePtr& child) {
    asked.push_back(child.GetName().GetCStr());
    return true;
  }),
            2u);
  EXPECT_EQ(asked, (std::vector<std::string>{"keep", "other"}));

  for (const char* name : {"a", "b", "c"}) AddChild(root, name);
  // With no predicate all children go.
  EXPECT_EQ(root.RemoveChildren(nullptr), 3u);
  EXPECT_EQ(root.GetChildCount(), 0u);
  EXPECT_EQ(CDBNodePtr().RemoveChildren(nullptr), 0u);
}

TEST(DBNodeEditTest, MoveIntoRefusesTheSourcesOwnSubtree) {
  CDBManager db;
  const CDBNodePtr root = db.GetRoot();
  const CDBNodePtr a = AddChild(root, "a");
  const CDBNodePtr child = AddChild(a, "child");
  const CDBNodePtr grandchild = AddChild(child, "grandchild");
  const CDBNodePtr b = AddChild(root, "b");

  // Any of these moves would make `a` its own ancestor and cut the loop off from the root. Asking
  // for a merge does not lift the refusal.
  for (const CDBNodePtr& into : {a, child, grandchild}) {
    for (bool merge : {false, true}) EXPECT_FALSE(CDBNodePtr::MoveInto(into, a, merge));
  }
  EXPECT_EQ(Children(root), "a,b");
  EXPECT_EQ(Children(a), "child");
  EXPECT_FALSE(CDBNodePtr::MoveInto(CDBNodePtr(), a, false));
  EXPECT_FALSE(CDBNodePtr::MoveInto(b, CDBNodePtr(new CMetaData()), false));

  // Into its present parent: to the end. Elsewhere: out of the old parent.
  EXPECT_TRUE(CDBNodePtr::MoveInto(root, a, false));
  EXPECT_EQ(Children(root), "b,a");
  EXPECT_TRUE(CDBNodePtr::MoveInto(b, grandchild, false));
  EXPECT_EQ(Children(b), "grandchild");
  EXPECT_EQ(child.GetChildCount(), 0u);
}

TEST(DBNodeEditTest, MoveIntoWithMergeOverlaysTheNamesake) {
  CDBManager db;
  const CDBNodePtr root = db.GetRoot();
  const CDBNodePtr dest = AddChild(root, "dest");
  const CDBNodePtr present = AddChild(dest, "item");
  present->SetI32("a", 1);
  present->SetI32("b", 1);
  // Differs from "item" in case only and still counts as its namesake.
  const CDBNodePtr source = AddChild(root, "ITEM");
  source->SetI32("b", 2);

  // The source's value wins where both have one, so b goes from 1 to 2, while a, which the source
  // lacks, stays 1.
  EXPECT_TRUE(CDBNodePtr::MoveInto(dest, source, true));
  EXPECT_EQ(present->GetInt("a", 0), 1);
  EXPECT_EQ(present->GetInt("b", 0), 2);
  EXPECT_EQ(source.GetParent(), root);  // merged, not moved
  EXPECT_EQ(Children(dest), "item");

  // No namesake: moved as without merge.
  const CDBNodePtr other = AddChild(root, "other");
  EXPECT_TRUE(CDBNodePtr::MoveInto(dest, other, true));
  EXPECT_EQ(Children(dest), "item,other");

  // The source is its own namesake: nothing to merge, and its repeating
  // parameters are not doubled.
  other->SetI32("?tag", 1);
  // `other` is already in `dest`, so the search for a namesake finds the source itself. Merging it
  // would append a second "?tag" and make the count 2.
  EXPECT_TRUE(CDBNodePtr::MoveInto(dest, other, true));
  EXPECT_EQ(other.GetParamCount(), 1u);
  EXPECT_EQ(Children(dest), "item,other");

  // A failed merge is the result.
  AddChild(dest, "stubborn", new CFailingNode());
  EXPECT_FALSE(CDBNodePtr::MoveInto(dest, AddChild(root, "stubborn"), true));
}

TEST(DBNodeEditTest, CloneCopiesDeepAndLeavesTheCopyLoose) {
  CDBManager db;
  const CDBNodePtr node = AddChild(db.GetRoot(), "stats", new CDBGreaterNode());
  node->SetI32("kills", 3);
  AddChild(node, "inner");
  const CDBNodePtr copy = node.Clone();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy.GetNode()->GetRTTI(), &CDBGreaterNode::ms_RTTI);
  EXPECT_STREQ(copy.GetName().GetCStr(), "stats");
  EXPECT_EQ(copy->GetInt("kills", 0), 3);
  EXPECT_EQ(Children(copy), "inner");
  EXPECT_TRUE(copy.GetParent().IsNull());
  // The copy was not attached beside its source.
  EXPECT_EQ(db.GetRoot().GetChildCount(), 1u);
  EXPECT_FALSE(CDBNodePtr(new CMetaData()).Clone());
  EXPECT_FALSE(CDBNodePtr().Clone());
}
