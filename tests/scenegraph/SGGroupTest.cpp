// Groups: children and their parent links, selection by the active child, the
// cull traversal and its default context, and the stored form with its
// limits (5000 children, 256 nested groups, truncated lists).

#include "SGTestSupport.h"
#include "scenegraph/SGCullContext.h"

namespace vost {
namespace {

using test::Bytes;
using test::CBytes;
using test::CRecordingObject;
using test::SceneGraphTest;

// Refuses children by name and records removals in order. The recorded pointers hold no reference
// and are only compared by address, so the test must keep the objects alive itself.
class CWatchingGroup : public CSGGroup {
 public:
  bool AcceptChild(CSGObject* child) override { return child->m_strName != "refused"; }
  void OnChildRemoved(CSGObject* child) override { m_Removed.push_back(child); }
  std::vector<CSGObject*> m_Removed;
};

TEST(SGGroup, ChildrenAndParentLinks) {
  TSmartPtr<CWatchingGroup> group(new CWatchingGroup());
  TSmartPtr<CSGObject> a(new CSGObject());
  TSmartPtr<CSGObject> b(new CSGObject());
  TSmartPtr<CSGObject> refused(new CSGObject());
  a->SetNameFromCString("Alpha");
  refused->SetNameFromCString("refused");
  EXPECT_TRUE(group->AddChild(a.Get()));
  EXPECT_TRUE(group->AddChild(b.Get()));
  EXPECT_FALSE(group->AddChild(refused.Get()));
  // A refused child must not be left pointing at a group that does not hold it.
  EXPECT_EQ(refused->GetParent(), nullptr);
  EXPECT_EQ(a->GetParent(), group.Get());
  // One reference belongs to the test's pointer and one to the group.
  EXPECT_EQ(a->m_uiRefCnt, 2u);
  // Names match without regard to case but must match in full, so "Alph" does not find "Alpha". A
  // null name finds nothing, even though b was given no name.
  EXPECT_EQ(group->FindChild("aLPHA"), a.Get());
  EXPECT_EQ(group->FindChild("Alph"), nullptr);
  EXPECT_EQ(group->FindChild(nullptr), nullptr);

  // Not a child: the link is still cleared and the hook still told.
  TSmartPtr<CSGObject> stranger(new CSGObject());
  // SetParent sets only the link. The group's list does not change, which is why the count is
  // still 2 after the removal.
  stranger->SetParent(group.Get());
  group->RemoveChild(stranger.Get());
  EXPECT_EQ(stranger->GetParent(), nullptr);
  EXPECT_EQ(group->GetChildCount(), 2u);

  group->RemoveChildAt(0);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(a->m_uiRefCnt, 1u);
  // The stranger comes first although it was not in the list, because RemoveChild calls the hook
  // either way.
  EXPECT_EQ(group->m_Removed, (std::vector<CSGObject*>{stranger.Get(), a.Get()}));

  // Destruction lets the remaining child go the same way.
  group.Reset();
  // The child outlives its group here, so a link left in place would dangle.
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(b->m_uiRefCnt, 1u);
}

TEST(SGGroup, ActiveChildSelectsWhomTheOperationsReach) {
  struct SCase {
    i32 active;
    int reached[3];
  };
  // -1 selects all children and 2 just the last. An index past the end (3) or another negative one
  // (-2) selects none, and does not fall back to all.
  const SCase cases[] = {{-1, {1, 1, 1}}, {2, {0, 0, 1}}, {3, {0, 0, 0}}, {-2, {0, 0, 0}}};
  for (const SCase& c : cases) {
    CSGGroup group;
    TSmartPtr<CRecordingObject> children[3];
    for (auto& child : children) {
      child = new CRecordingObject();
      // Each child reports 1, so the group's result shows whether a child's answer came back up.
      child->m_uUpdateResult = 1;
      group.AddChild(child.Get());
    }
    group.m_iActiveChild = c.active;
    CSGCullContext context;
    group.Cull(nullptr, &context);
    group.Animate(0.5f);
    group.Render();
    const u32 updated = group.UpdateTransform(nullptr, 0);
    // In these four cases the last child is reached exactly when any child is, so it stands for
    // all three. With -1 three children answer 1 and the group still returns 1, so the results are
    // not added up.
    EXPECT_EQ(updated, c.reached[2] ? 1u : 0u);
    for (int i = 0; i < 3; ++i) {
      const int n = c.reached[i];
      EXPECT_EQ(children[i]->m_iCulled, n) << "active " << c.active << " child " << i;
      EXPECT_EQ(children[i]->m_iAnimated, n);
      EXPECT_EQ(children[i]->m_iRendered, n);
      EXPECT_EQ(children[i]->m_iUpdated, n);
    }
  }
}

TEST(SGGroup, CullWithoutContextHandsOneDefaultContextToEveryChild) {
  CSGGroup group;
  TSmartPtr<CRecordingObject> a(new CRecordingObject());
  TSmartPtr<CRecordingObject> b(new CRecordingObject());
  group.AddChild(a.Get());
  group.AddChild(b.Get());
  group.Cull(nullptr, nullptr);
  ASSERT_EQ(a->m_iCulled, 1);
  EXPECT_EQ(a->m_pLastContext, b->m_pLastContext);
  // The values are read from the recording object's own member. The pointers above are only
  // compared, since the default context need not outlive the Cull call.
  const CSGCullContext& seen = a->m_LastContext;
  EXPECT_EQ(seen.m_Tint, (Color4{1, 1, 1, 1}));
  EXPECT_EQ(seen.m_Color3, seen.m_Tint);
  EXPECT_EQ(seen.m_uiLayerMask, 0u);
  EXPECT_EQ(seen.m_fAlpha, 1.0f);
  EXPECT_EQ(seen.m_fDistanceScale, 1.0f);
  EXPECT_EQ(seen.m_afOverride[2], 1.0f);
  EXPECT_EQ(seen.m_pSubmitting, nullptr);
  EXPECT_TRUE(group.IsVisible());
}

TEST(SGGroup, HiddenOrOffLayerGroupsCullNothing) {
  CSGCullContext context;
  context.m_uiLayerMask = 0x1;
  CSGGroup group;
  TSmartPtr<CRecordingObject> child(new CRecordingObject());
  group.AddChild(child.Get());
  // The visible flag is set beforehand so that the cull can be seen to clear it.
  group.m_uiFlags = CSGObject::kFlagHidden | CSGObject::kFlagVisible;
  group.Cull(nullptr, &context);
  EXPECT_FALSE(group.IsVisible());

  group.m_uiFlags = CSGObject::kFlagHidden | CSGObject::kFlagVisible;
  group.m_uiLayerMask = 0x2;
  group.Cull(nullptr, &context);
  // The masks 0x2 and 0x1 share no bit, so the group returns before it touches its flags. It is
  // hidden as well, yet stays marked visible, which shows that the layer test comes before the
  // hidden test.
  EXPECT_TRUE(group.IsVisible());
  EXPECT_EQ(child->m_iCulled, 0);
}

// --- Stored form ------------------------------------------------------------------

/// A group record of `version` with the given active-child word (when the
/// version stores one) and children.
CBytes GroupRecord(u32 version, u32 count, const CBytes& children, u32 active = 0xFFFFFFFF) {
  CBytes body;
  body.Common("g", 0, version);
  if (version >= 0x10019) body.U32(active);
  // The count is passed apart from the children, so a test can announce more or fewer records than
  // really follow.
  body.U32(count).Append(children.Get());
  CBytes record;
  record.Record("SGGR", body);
  return record;
}

// The version must be that of the file around the leaf, because the layout of the common part
// depends on it.
CBytes Leaf(const char* name, u32 version = 0x10045) {
  CBytes record;
  record.Record("SGOB", CBytes().Common(name, 0, version));
  return record;
}

TEST_F(SceneGraphTest, ActiveChildWordFromVersion10019) {
  const CBytes children = CBytes().Append(Leaf("a", 0x10018).Get());
  TSmartPtr<CSerializable> old = Read(File(0x10018, GroupRecord(0x10018, 1, children)));
  ASSERT_TRUE(KindCast<CSGGroup>(old.Get()));
  // A file older than 0x10019 has no such word, so the member keeps -1 and all children stay
  // selected.
  EXPECT_EQ(KindCast<CSGGroup>(old.Get())->m_iActiveChild, -1);
  EXPECT_EQ(KindCast<CSGGroup>(old.Get())->GetChildCount(), 1u);

  const CBytes newer = CBytes().Append(Leaf("a", 0x10019).Get());
  // The stored 0 differs from the default -1, so the check below can tell a word that was read
  // from one that was skipped.
  TSmartPtr<CSerializable> read = Read(File(0x10019, GroupRecord(0x10019, 1, newer, 0)));
  ASSERT_TRUE(KindCast<CSGGroup>(read.Get()));
  EXPECT_EQ(KindCast<CSGGroup>(read.Get())->m_iActiveChild, 0);
}

TEST_F(SceneGraphTest, AtMost5000Children) {
  CBytes children;
  const CBytes leaf = Leaf("");
  // One record more than the limit serves both reads. In the first the count stops at 5000 and the
  // last record is left over; in the second all 5001 are present, so the refusal comes from the
  // limit and not from missing data.
  for (int i = 0; i < 5001; ++i) children.Append(leaf.Get());

  bool failed = true;
  TSmartPtr<CSerializable> full = Read(File(0x10045, GroupRecord(0x10045, 5000, children)), &failed);
  ASSERT_TRUE(KindCast<CSGGroup>(full.Get()));
  EXPECT_EQ(KindCast<CSGGroup>(full.Get())->GetChildCount(), 5000u);
  EXPECT_FALSE(failed);

  // A list over the limit fails the whole read; it is not cut down to 5000.
  EXPECT_FALSE(Read(File(0x10045, GroupRecord(0x10045, 5001, children)), &failed));
  EXPECT_TRUE(failed);
}

/// `depth` groups nested one in another around a leaf.
Bytes Nested(int depth) {
  CBytes inner = Leaf("leaf");
  // Builds from the inside out: each pass wraps the record so far as the single child of a new
  // group. A depth of 0 would leave just the leaf.
  for (int i = 0; i < depth; ++i) inner = GroupRecord(0x10045, 1, inner);
  CBytes file;
  file.U32(CFactoryContext::kFileTag).U32(0x10045).Append(inner.Get());
  return file.Get();
}

/// How many groups lead down from `object` through first children.
int GroupDepth(CSerializable* object) {
  int depth = 0;
  // The walk ends at the first child that is not a group, or at a group that has no child.
  for (CSGGroup* group = KindCast<CSGGroup>(object); group; group = KindCast<CSGGroup>(group->GetChildObject(0))) {
    ++depth;
  }
  return depth;
}

TEST_F(SceneGraphTest, GroupsNest256LevelsBelowTheFirst) {
  bool failed = true;
  // 257 is the outermost group plus the 256 levels allowed below it.
  TSmartPtr<CSerializable> read = Read(Nested(257), &failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(GroupDepth(read.Get()), 257);

  // One more: the group 257 levels down fails the reader. Each group around
  // it lost only its last child, so it keeps what it has.
  read = Read(Nested(258), &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(GroupDepth(read.Get()), 257);
  // The counter is static and so shared by all reads. It must return to zero on the failing path
  // too, or later reads would start with fewer levels left.
  EXPECT_EQ(CSGGroup::ms_iRecursionCounter, 0);
}

TEST_F(SceneGraphTest, TruncatedListsAndForeignChildren) {
  // A controller among the children is dropped; the children after it read.
  CBytes mixed;
  mixed.Append(Leaf("a").Get()).Record("ANIM", CBytes()).Append(Leaf("b").Get());
  TSmartPtr<CSerializable> read = Read(File(0x10045, GroupRecord(0x10045, 3, mixed)));
  CSGGroup* group = KindCast<CSGGroup>(read.Get());
  ASSERT_TRUE(group);
  // Three records were announced and two are kept. The check stops the test before child 1 is used
  // below.
  ASSERT_EQ(group->GetChildCount(), 2u);
  EXPECT_EQ(group->GetChildObject(1)->m_strName, "b");
  // Read children get no parent link.
  EXPECT_EQ(group->GetChildObject(0)->GetParent(), nullptr);

  // Three announced, two there: the loss hit the last child, the group stays.
  CBytes two;
  // Both reads below use these two records. The third one is missing each time: it is the last of
  // three in the first read, but the third of four in the second.
  two.Append(Leaf("a").Get()).Append(Leaf("b").Get());
  read = Read(File(0x10045, GroupRecord(0x10045, 3, two)));
  ASSERT_TRUE(KindCast<CSGGroup>(read.Get()));
  EXPECT_EQ(KindCast<CSGGroup>(read.Get())->GetChildCount(), 2u);
  // Four announced: the loss hit an earlier one.
  EXPECT_FALSE(Read(File(0x10045, GroupRecord(0x10045, 4, two))));
}

TEST(SGGroup, CloneCopiesTheSubtreeAndLinksParents) {
  CSGGroup root;
  root.SetNameFromCString("root");
  // The index is past the only child, at 0. It is copied as it stands, and the subtree is still
  // cloned in full, so the selection does not limit cloning.
  root.m_iActiveChild = 1;
  TSmartPtr<CSGGroup> inner(new CSGGroup());
  TSmartPtr<CSGSpatial> leaf = test::MakeSpatial("leaf", {1, 2, 3});
  inner->AddChild(leaf.Get());
  root.AddChild(inner.Get());

  TSmartPtr<CSGObject> copy = root.Clone();
  CSGGroup* group = KindCast<CSGGroup>(copy.Get());
  ASSERT_TRUE(group);
  EXPECT_EQ(group->m_iActiveChild, 1);
  EXPECT_EQ(group->GetParent(), nullptr);
  CSGGroup* innerCopy = KindCast<CSGGroup>(group->GetChildObject(0));
  ASSERT_TRUE(innerCopy);
  // The clone has its own objects all the way down and shares neither the group nor the leaf with
  // the source.
  EXPECT_NE(innerCopy, inner.Get());
  EXPECT_EQ(innerCopy->GetParent(), group);
  CSGSpatial* leafCopy = KindCast<CSGSpatial>(innerCopy->GetChildObject(0));
  ASSERT_TRUE(leafCopy);
  EXPECT_NE(leafCopy, leaf.Get());
  EXPECT_EQ(leafCopy->GetParent(), innerCopy);
  EXPECT_EQ(leafCopy->m_Spatial.m_Local.m_Transform.Translation(), (Vec3{1, 2, 3}));
}

}  // namespace
}  // namespace vost
