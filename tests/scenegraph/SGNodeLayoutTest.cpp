// CSGNodeLayout through CSGAnimation: the flattened animation and transform
// walks against the recursive walk of a plain node over the same skeleton,
// bit for bit, before and after the tree or the clips change.

#include "AnimTestSupport.h"
#include "SGTestSupport.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGSpatial.h"
#include "scenegraph/SGUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vost {
namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr const char* kBones[] = {"b0", "b1", "b2", "b3", "b4", "b5", "b6"};

/// Records its name when ticked and runs `action` on its first tick.
class CLoggingController : public CAnimation {
 public:
  CLoggingController(std::vector<std::string>* log, std::string name, std::function<void()> action)
      : m_pLog(log), m_strName(std::move(name)), m_Action(std::move(action)) {}

  void Update(float) override {
    m_pLog->push_back(m_strName);
    if (!m_Action) return;
    std::function<void()> action = std::move(m_Action);
    m_Action = nullptr;
    action();
  }

 private:
  std::vector<std::string>* m_pLog;
  std::string m_strName;
  std::function<void()> m_Action;
};

TSmartPtr<CSGNode> MakeBone(const char* name, float x, float y) {
  TSmartPtr<CSGNode> bone(new CSGNode());
  bone->SetNameFromCString(name);
  Matrix43 rest = kMatrix43Identity;
  rest.Translation() = {x, y, 0.1f * x};
  bone->m_Spatial.SetLocalTransform(rest);
  return bone;
}

/// "b0" on the root; "b1" to "b3" a chain below it with "b4" and "b5" a
/// branch from "b1"; "b6" hidden below "b0"; "tip", a spatial object with a
/// sphere, below "b3".
void AddSkeleton(CSGGroup& root) {
  TSmartPtr<CSGNode> bones[7];
  const int parents[7] = {-1, 0, 1, 2, 1, 4, 0};
  for (int b = 0; b < 7; ++b) {
    bones[b] = MakeBone(kBones[b], 0.2f * float(b) - 0.5f, b == 0 ? 1.0f : 0.3f);
    CSGGroup& parent = parents[b] < 0 ? root : *bones[parents[b]];
    parent.AddChild(bones[b].Get());
  }
  bones[6]->SetHidden(true);
  TSmartPtr<CSGSpatial> tip(new CSGSpatial());
  tip->SetNameFromCString("tip");
  tip->m_Spatial.m_Local.m_Sphere = CBoundSphere({0.1f, 0.2f, 0.0f}, 0.5f);
  tip->m_Spatial.SetLocalTransform(kMatrix43Identity);
  bones[3]->AddChild(tip.Get());
}

/// Rotations of the first `bones` bones and a root position over four keys
/// at 10 a second; `shift` makes another clip of the same shape.
TSmartPtr<CAnimationData> MakeClipData(float shift, int bones) {
  TSmartPtr<CAnimationData> data = test::MakeData(4);
  std::vector<float> rotations;
  std::vector<float> positions;
  for (int f = 0; f < 4; ++f) {
    for (int b = 0; b < bones; ++b) {
      const float angle = 0.3f * std::sin(float(f) + 0.7f * float(b) + shift);
      const float axis[3] = {0.6f, 0.8f * std::cos(float(b)), 0.8f * std::sin(float(b))};
      const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
      const float s = std::sin(angle / 2) / length;
      rotations.insert(rotations.end(), {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle / 2)});
    }
    positions.insert(positions.end(), {0.1f * float(f), 1.0f + shift, 0.0f});
  }
  SAnimTrack& track = test::AddTrack(*data, "ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, {}, rotations);
  for (int b = 0; b < bones; ++b) track.m_aTargets.AppendNew()->m_strNode = kBones[b];
  test::AddTrack(*data, "POSITION", ANIMTRACK_VEC3, ANIMTRACK_LERP, {kBones[0]}, positions);
  return data;
}

void AddClip(CSGAnimation& animation, float shift, float weight, int bones) {
  test::AddPlaying(animation, MakeClipData(shift, bones), weight, 0);
}

CSGNode* Bone(CSGGroup& root, const char* name) { return KindCast<CSGNode>(SG::FindByName(&root, name)); }
CSGPolyShape* Shape(CSGGroup& root, const char* name) { return KindCast<CSGPolyShape>(SG::FindByName(&root, name)); }

/// Records its name, and whether its step was its first since a draw.
class CLoggingMesh : public CPolyMesh {
 public:
  CLoggingMesh(std::vector<std::string>* log, std::string name) : m_pLog(log), m_strName(std::move(name)) {}

  void Update(float dt) override {
    m_pLog->push_back(m_strName + (m_bUpdated ? " again" : " steps"));
    CPolyMesh::Update(dt);
  }

 private:
  std::vector<std::string>* m_pLog;
  std::string m_strName;
};

template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// Every object of both trees, side by side, keeps the same transforms,
/// spheres and flags.
void ExpectSameTrees(CSGObject& a, CSGObject& b, const std::string& path = "") {
  SCOPED_TRACE(path + "/" + a.m_strName.GetCStr());
  ASSERT_EQ(a.m_strName, b.m_strName);
  EXPECT_EQ(a.m_uiFlags, b.m_uiFlags);
  CSGSpatialBlock* x = a.GetSpatial();
  CSGSpatialBlock* y = b.GetSpatial();
  ASSERT_EQ(x == nullptr, y == nullptr);
  if (x) {
    EXPECT_TRUE(SameBits(x->m_Local.m_Transform, y->m_Local.m_Transform));
    EXPECT_TRUE(SameBits(x->m_World.m_Transform, y->m_World.m_Transform));
    EXPECT_TRUE(SameBits(x->m_Local.m_Sphere, y->m_Local.m_Sphere));
    EXPECT_TRUE(SameBits(x->GetWorldSphere(), y->GetWorldSphere()));
    EXPECT_EQ(x->m_World.m_bIdentity, y->m_World.m_bIdentity);
    EXPECT_EQ(x->m_bDirty, y->m_bDirty);
  }
  const CSGGroup* ga = KindCast<CSGGroup>(&a);
  const CSGGroup* gb = KindCast<CSGGroup>(&b);
  if (!ga || !gb) return;
  ASSERT_EQ(ga->GetChildCount(), gb->GetChildCount());
  for (u32 i = 0; i < ga->GetChildCount(); ++i) {
    ExpectSameTrees(*ga->GetChildObject(i), *gb->GetChildObject(i), path + "/" + a.m_strName.GetCStr());
  }
}

/// Copies every spatial object's local transform and flags from `from` to
/// the same place in `to`, as a clip would have written them there.
void CopyPose(CSGObject& from, CSGObject& to) {
  if (CSGSpatialBlock* block = from.GetSpatial()) {
    CSGSpatialBlock& target = *to.GetSpatial();
    target.m_Local.m_Transform = block->m_Local.m_Transform;
    target.m_Local.m_bIdentity = block->m_Local.m_bIdentity;
    target.m_bDirty = block->m_bDirty;
  }
  const CSGGroup* a = KindCast<CSGGroup>(&from);
  const CSGGroup* b = KindCast<CSGGroup>(&to);
  for (u32 i = 0; a && b && i < a->GetChildCount() && i < b->GetChildCount(); ++i) {
    CopyPose(*a->GetChildObject(i), *b->GetChildObject(i));
  }
}

/// CSGObject::CopyFrom into `object` from an object of its name, hidden or
/// not, keeping its parent link.
void CopyCommonPart(CSGObject& object, bool hidden) {
  CSGObject source;
  source.m_strName = object.m_strName;
  source.SetHidden(hidden);
  CSGGroup* parent = object.GetParentGroup();
  object.CSGObject::CopyFrom(source, false);
  object.SetParent(parent);
}

/// An animation node over the skeleton and, beside it, a plain node over a
/// copy that the recursive walks update from the poses the clips write.
class SGNodeLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_spAnimation = new CSGAnimation();
    m_spMirror = new CSGNode();
    for (CSGNode* root : {static_cast<CSGNode*>(m_spAnimation.Get()), m_spMirror.Get()}) {
      root->SetNameFromCString("character");
      AddSkeleton(*root);
    }
    AddClip(*m_spAnimation, 0.0f, 0.6f, 6);
  }

  /// One tick of both; false when a result differs.
  void Tick() {
    m_spAnimation->Animate(kStep);
    m_spMirror->Animate(kStep);
    CopyPose(*m_spAnimation, *m_spMirror);
    const u32 flat = m_spAnimation->UpdateTransformRoot(nullptr, 0);
    const u32 recursive = m_spMirror->UpdateTransformRoot(nullptr, 0);
    EXPECT_EQ(flat, recursive);
    ExpectSameTrees(*m_spAnimation, *m_spMirror);
  }

  /// `change` applied to both trees, then ticks compared.
  void ChangeBoth(const std::function<void(CSGGroup&)>& change) {
    change(*m_spAnimation);
    change(*m_spMirror);
    for (int i = 0; i < 3; ++i) Tick();
  }

  /// Both trees as a character's: every bone shown, no spatial "tip", a
  /// box on "b2" and a "base" shape on the root, both with spheres.
  void MakeCharacters() {
    for (CSGNode* root : {static_cast<CSGNode*>(m_spAnimation.Get()), m_spMirror.Get()}) {
      Bone(*root, "b6")->SetHidden(false);
      Bone(*root, "b3")->RemoveChild(SG::FindByName(root, "tip"));
      TSmartPtr<CSGPolyShape> box(new CSGPolyShape());
      box->SetNameFromCString("box");
      box->m_Spatial.m_Local.m_Sphere = CBoundSphere({0.0f, 0.3f, 0.1f}, 0.4f);
      Matrix43 place = kMatrix43Identity;
      place.Translation() = {0.05f, 0.1f, 0.0f};
      box->m_Spatial.SetLocalTransform(place);
      Bone(*root, "b2")->AddChild(box.Get());
      // A shape on the root itself composes from the root's world.
      TSmartPtr<CSGPolyShape> base(new CSGPolyShape());
      base->SetNameFromCString("base");
      base->m_Spatial.m_Local.m_Sphere = CBoundSphere({0.1f, 0.0f, 0.2f}, 0.7f);
      place.Translation() = {0.0f, -0.2f, 0.3f};
      base->m_Spatial.SetLocalTransform(place);
      root->AddChild(base.Get());
    }
  }

  TSmartPtr<CSGAnimation> m_spAnimation;
  TSmartPtr<CSGNode> m_spMirror;
};

TEST_F(SGNodeLayoutTest, TransformsMatchTheRecursiveWalk) {
  for (int i = 0; i < 5; ++i) Tick();
  // A pose held still: nothing dirty, nothing forced, results the same.
  m_spAnimation->StopAll();
  for (int i = 0; i < 2; ++i) Tick();
}

TEST_F(SGNodeLayoutTest, ChangesOfTheTreeRebuildTheLayout) {
  struct SCase {
    const char* name;
    std::function<void(CSGGroup&)> change;
  };
  const SCase cases[] = {
      {"a bone added below a bone",
       [](CSGGroup& root) { Bone(root, "b5")->AddChild(MakeBone("b7", 0.3f, 0.2f).Get()); }},
      {"a bone removed with its child", [](CSGGroup& root) { Bone(root, "b2")->RemoveChild(Bone(root, "b3")); }},
      {"a bone reparented",
       [](CSGGroup& root) {
         TSmartPtr<CSGNode> bone(Bone(root, "b2"));
         Bone(root, "b1")->RemoveChild(bone.Get());
         Bone(root, "b5")->AddChild(bone.Get());
       }},
      {"a bone shown", [](CSGGroup& root) { Bone(root, "b6")->SetHidden(false); }},
      {"a bone made a visible facing billboard",
       [](CSGGroup& root) {
         CSGNode* bone = Bone(root, "b4");
         bone->m_Spatial.m_uiBillboard = CSGSpatialBlock::kBillboardFacing;
         bone->m_uiFlags |= CSGObject::kFlagVisible;
       }},
  };
  Tick();
  const u32 entries = m_spAnimation->GetLayout().GetEntryCount();
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeBoth(c.change);
    EXPECT_TRUE(m_spAnimation->GetLayout().IsUsable());
  }
  // Seven bones and the tip; one bone added, one removed with the tip.
  EXPECT_EQ(entries, 8u);
  EXPECT_EQ(m_spAnimation->GetLayout().GetEntryCount(), 7u);
}

TEST(SGNodeLayoutStampTest, ALayoutStaysCurrentThroughChangesElsewhereAndSeesItsOwn) {
  // While no group's stamp moves the layout does not read its root's; a
  // change in another tree moves the process-wide stamp alone, and each
  // change below the root, also after one elsewhere, is still seen.
  TSmartPtr<CSGNode> root(new CSGNode());
  TSmartPtr<CSGNode> bone(new CSGNode());
  root->AddChild(bone.Get());
  TSmartPtr<CSGNode> elsewhere(new CSGNode());
  CSGNodeLayout layout;
  layout.Build(*root);
  const u64 any = CSGGroup::GetAnyShapeStamp();
  EXPECT_TRUE(layout.IsCurrent(*root));
  const std::vector<std::function<void()>> changes = {
      [&] { bone->AddChild(TSmartPtr<CSGNode>(new CSGNode()).Get()); },
      [&] { bone->RemoveChildAt(0); },
      [&] { root->AddChild(TSmartPtr<CSGNode>(new CSGNode()).Get()); },
  };
  for (u32 i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    elsewhere->AddChild(TSmartPtr<CSGNode>(new CSGNode()).Get());
    EXPECT_TRUE(layout.IsCurrent(*root));
    EXPECT_TRUE(layout.IsCurrent(*root));
    changes[i]();
    EXPECT_FALSE(layout.IsCurrent(*root));
    layout.Build(*root);
    EXPECT_TRUE(layout.IsCurrent(*root));
  }
  EXPECT_GT(CSGGroup::GetAnyShapeStamp(), any);
}

TEST_F(SGNodeLayoutTest, AReboundClipWritesAsAFreshlyBoundOne) {
  Tick();
  // A second clip bound after the first ticks adds a target ("b6") and its
  // writes; a node with both clips bound before any tick is the reference.
  AddClip(*m_spAnimation, 1.0f, 0.4f, 7);
  TSmartPtr<CSGAnimation> fresh(new CSGAnimation());
  fresh->SetNameFromCString("character");
  AddSkeleton(*fresh);
  AddClip(*fresh, 0.0f, 0.6f, 6);
  AddClip(*fresh, 1.0f, 0.4f, 7);
  fresh->Animate(kStep);
  fresh->GetClip(1)->m_iFrame = m_spAnimation->GetClip(1)->m_iFrame;
  fresh->GetClip(1)->m_fFraction = m_spAnimation->GetClip(1)->m_fFraction;
  for (int i = 0; i < 3; ++i) {
    m_spAnimation->Animate(kStep);
    m_spAnimation->UpdateTransformRoot(nullptr, 0);
    fresh->Animate(kStep);
    fresh->UpdateTransformRoot(nullptr, 0);
    ExpectSameTrees(*m_spAnimation, *fresh);
  }
  // Rebinding every clip (Clear and copies) starts the writes over.
  TSmartPtr<CSGAnimation> copy(new CSGAnimation());
  copy->SetNameFromCString("character");
  AddSkeleton(*copy);
  copy->Animate(kStep);
  copy->CopyClipsFrom(*m_spAnimation);
  m_spAnimation->Animate(kStep);
  m_spAnimation->UpdateTransformRoot(nullptr, 0);
  copy->Animate(kStep);
  copy->UpdateTransformRoot(nullptr, 0);
  ExpectSameTrees(*m_spAnimation, *copy);
}

TEST_F(SGNodeLayoutTest, ControllersTickInTheRecursiveOrderWhenOneChangesTheTree) {
  // "b1"'s controller adds a bone below "b2" mid-walk: the rest of the walk
  // goes through the live child lists as the recursive one does, and the
  // new bone's controller ticks in the same place in both.
  std::vector<std::string> logs[2];
  CSGNode* roots[2] = {m_spAnimation.Get(), m_spMirror.Get()};
  for (int t = 0; t < 2; ++t) {
    CSGGroup& root = *roots[t];
    std::vector<std::string>* log = &logs[t];
    for (const char* name : {"b0", "b3", "b5", "b6"}) {
      Bone(root, name)->m_spAnimation = new CLoggingController(log, name, nullptr);
    }
    Bone(root, "b1")->m_spAnimation = new CLoggingController(log, "b1", [&root, log] {
      TSmartPtr<CSGNode> added = MakeBone("b8", 0.1f, 0.1f);
      added->m_spAnimation = new CLoggingController(log, "b8", nullptr);
      Bone(root, "b2")->AddChild(added.Get());
    });
  }
  Tick();
  Tick();
  EXPECT_EQ(logs[0], logs[1]);
  const std::vector<std::string> expected = {"b0", "b1", "b3", "b8", "b5", "b6", "b0", "b1", "b3", "b8", "b5", "b6"};
  EXPECT_EQ(logs[0], expected);
}

TEST_F(SGNodeLayoutTest, NodesWithoutParentLinksAreWalkedRecursively) {
  // Children read from a stream have no parent link, so a change below them
  // would not reach the root's stamp: no layout is used.
  Bone(*m_spAnimation, "b2")->SetParent(nullptr);
  Tick();
  EXPECT_FALSE(m_spAnimation->GetLayout().IsUsable());
  Bone(*m_spAnimation, "b2")->AddChild(MakeBone("b7", 0.3f, 0.2f).Get());
  Bone(*m_spMirror, "b2")->AddChild(MakeBone("b7", 0.3f, 0.2f).Get());
  Tick();
}

TEST_F(SGNodeLayoutTest, ASubtreeBeyondTheLastEntryIsWalkedRecursively) {
  // Up to the last entry the layout is used; one node more and the walks
  // are recursive, the results the same either way.
  const auto addLeaves = [](CSGGroup& root, u32 count) {
    CSGNode* b5 = Bone(root, "b5");
    for (u32 i = 0; i < count; ++i) b5->AddChild(MakeBone("leaf", 0.01f * float(i % 7), 0.2f).Get());
  };
  Tick();
  ASSERT_EQ(m_spAnimation->GetLayout().GetEntryCount(), 8u);
  ChangeBoth([&](CSGGroup& root) { addLeaves(root, CSGNodeLayout::kMaxEntries - 8); });
  EXPECT_TRUE(m_spAnimation->GetLayout().IsUsable());
  EXPECT_EQ(m_spAnimation->GetLayout().GetEntryCount(), CSGNodeLayout::kMaxEntries);
  ChangeBoth([&](CSGGroup& root) { addLeaves(root, 1); });
  EXPECT_FALSE(m_spAnimation->GetLayout().IsUsable());
}

TEST_F(SGNodeLayoutTest, ACharacterPlacedAgainInItsPoseRepeatsTheWalkBeforeIt) {
  // A character's skeleton: bones and poly shapes with spheres (the
  // spatial "tip" is not held, nor a hidden bone), its root placed again
  // every tick.
  MakeCharacters();
  Matrix43 place = kMatrix43Identity;
  place.Translation() = {3.0f, 0.0f, -2.0f};
  const auto placeRoot = [&] { m_spAnimation->m_Spatial.SetLocalTransform(place); };
  const auto tickPlaced = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      placeRoot();
      Tick();
    }
  };
  tickPlaced(2);
  m_spAnimation->StopAll();
  tickPlaced(3);
  EXPECT_TRUE(m_spAnimation->GetLayout().Repeated());

  // Whatever a walk reads changed behind the dirty bytes' backs: the walk
  // after it is taken whole and gives the recursive walk's bits.
  // A hidden entry leaves the walk to take whole.
  struct SCase {
    const char* name;
    std::function<void(CSGGroup&)> change;
    bool repeats = true;
  };
  const auto shape = [](CSGGroup& root) { return KindCast<CSGPolyShape>(SG::FindByName(&root, "box")); };
  const SCase cases[] = {
      {"the shape's sphere grown", [&](CSGGroup& root) { shape(root)->m_Spatial.m_Local.m_Sphere.m_fRadius += 0.1f; }},
      {"the shape's matrix written alone",
       [&](CSGGroup& root) { shape(root)->m_Spatial.m_Local.m_Transform.Translation().y += 0.05f; }},
      {"a bone's matrix written alone",
       [](CSGGroup& root) { Bone(root, "b2")->m_Spatial.m_Local.m_Transform.Translation().x += 0.05f; }},
      {"a bone's world written by another walk",
       [](CSGGroup& root) { Bone(root, "b1")->m_Spatial.m_World.m_Transform.Translation().z += 1.0f; }},
      {"a bone's bound overwritten",
       [](CSGGroup& root) {
         Bone(root, "b1")->m_Spatial.m_Local.m_Sphere = CBoundSphere({1, 1, 1}, 5.0f);
       }},
      {"the root's bound overwritten",
       [](CSGGroup& root) { static_cast<CSGNode&>(root).m_Spatial.m_Local.m_Sphere = CBoundSphere({}, 9.0f); }},
      {"a bone hidden", [](CSGGroup& root) { Bone(root, "b4")->SetHidden(true); }, false},
      {"the bone shown", [](CSGGroup& root) { Bone(root, "b4")->SetHidden(false); }},
      {"the shape hidden", [&](CSGGroup& root) { shape(root)->SetHidden(true); }, false},
      {"the shape shown", [&](CSGGroup& root) { shape(root)->SetHidden(false); }},
      {"the root moved", [&](CSGGroup&) { place.Translation().x += 0.5f; }},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(*m_spAnimation);
    c.change(*m_spMirror);
    tickPlaced(3);
    EXPECT_EQ(m_spAnimation->GetLayout().Repeated(), c.repeats);
  }

  // Walking with the pose held: every entry is composed again, and the
  // bounds are put back.
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string("moving: ") + c.name);
    c.change(*m_spAnimation);
    c.change(*m_spMirror);
    for (int i = 0; i < 3; ++i) {
      place.Translation().z += 0.25f;
      placeRoot();
      Tick();
    }
    EXPECT_EQ(m_spAnimation->GetLayout().PoseRepeated(), c.repeats);
    EXPECT_FALSE(m_spAnimation->GetLayout().Repeated());
  }

  // Moving with the pose held, turning on some ticks and not on others,
  // and placed at the identity, where the composes copy.
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("tick " + std::to_string(i));
    if (i % 4 == 0) {
      const float angle = 0.3f * float(i + 1);
      place[0] = {std::cos(angle), 0.0f, std::sin(angle)};
      place[2] = {-std::sin(angle), 0.0f, std::cos(angle)};
    }
    place.Translation() += Vec3{-0.125f, 0.0625f * float(i % 3), 0.5f};
    if (i == 9 || i == 10) {
      m_spAnimation->m_Spatial.m_Local = CBoundVolume();
      m_spAnimation->m_Spatial.m_bDirty = 1;
      Tick();
    } else {
      placeRoot();
      Tick();
    }
    EXPECT_TRUE(m_spAnimation->GetLayout().PoseRepeated());
  }
}

TEST_F(SGNodeLayoutTest, TheHeldPoseFollowsEveryWriteToEveryEntry) {
  // What the layout holds of its entries must never stand for a node's
  // own state: each write a node or shape takes, through a setter or to
  // its fields, on each entry in turn, with the root still and moving.
  MakeCharacters();
  m_spAnimation->StopAll();
  Matrix43 place = kMatrix43Identity;
  place.Translation() = {1.0f, 0.0f, 2.0f};
  const auto tickPlaced = [&](int ticks, bool moving) {
    for (int i = 0; i < ticks; ++i) {
      if (moving) place.Translation().x += 0.125f;
      m_spAnimation->m_Spatial.SetLocalTransform(place);
      Tick();
    }
  };
  struct SWrite {
    const char* name;
    std::function<void(CSGObject&)> write;
    /// The entry may still be held after it (not hidden, no billboard).
    bool held = true;
  };
  const auto block = [](CSGObject& object) -> CSGSpatialBlock& { return *object.GetSpatial(); };
  Matrix43 turned = kMatrix43Identity;
  turned[0] = {0.8f, 0.0f, 0.6f};
  turned[2] = {-0.6f, 0.0f, 0.8f};
  turned.Translation() = {0.1f, 0.2f, 0.3f};
  const SWrite writes[] = {
      {"SetLocalTransform", [&](CSGObject& o) { block(o).SetLocalTransform(turned); }},
      {"SetLocalTransform with its own matrix",
       [&](CSGObject& o) { block(o).SetLocalTransform(block(o).m_Local.m_Transform); }},
      {"the local matrix alone", [&](CSGObject& o) { block(o).m_Local.m_Transform[1].y += 0.25f; }},
      {"the local identity flag alone", [&](CSGObject& o) { block(o).m_Local.m_bIdentity = true; }},
      {"the local volume reset", [&](CSGObject& o) { block(o).m_Local = CBoundVolume(); }},
      // Held from the identity's axes, which the check compares with its own.
      {"an axis of the identity written", [&](CSGObject& o) { block(o).m_Local.m_Transform[0].y = 0.5f; }},
      {"the last axis's last float written", [&](CSGObject& o) { block(o).m_Local.m_Transform[2].z = 0.5f; }},
      // Held as all zero bits or not: a sphere cleared, then one set again.
      {"the local sphere cleared", [&](CSGObject& o) { block(o).m_Local.m_Sphere = CBoundSphere(); }},
      {"the local sphere's centre at minus zero",
       [&](CSGObject& o) {
         block(o).m_Local.m_Sphere = CBoundSphere({-0.0f, 0, 0}, 0);
       }},
      {"the local sphere",
       [&](CSGObject& o) {
         block(o).m_Local.m_Sphere = CBoundSphere({0.2f, 0.1f, 0}, 0.3f);
       }},
      {"the world matrix", [&](CSGObject& o) { block(o).m_World.m_Transform.Translation().y -= 1.0f; }},
      {"the world identity flag", [&](CSGObject& o) { block(o).m_World.m_bIdentity = true; }},
      {"the dirty byte", [&](CSGObject& o) { block(o).m_bDirty = 1; }},
      {"a billboard mode", [&](CSGObject& o) { block(o).m_uiBillboard = 2; }, false},
      {"the billboard mode cleared", [&](CSGObject& o) { block(o).m_uiBillboard = 0; }},
      {"SetHidden", [](CSGObject& o) { o.SetHidden(true); }, false},
      {"SetHidden(false)", [](CSGObject& o) { o.SetHidden(false); }},
      {"the common part copied from a hidden object", [](CSGObject& o) { CopyCommonPart(o, true); }, false},
      {"the common part copied from a shown object", [](CSGObject& o) { CopyCommonPart(o, false); }},
      {"an object elsewhere hidden", [](CSGObject&) { CSGObject().SetHidden(true); }},
      {"the block copied from the root", [&](CSGObject& o) { block(o) = m_spAnimation->m_Spatial; }},
  };
  std::vector<std::string> names(std::begin(kBones), std::end(kBones));
  names.insert(names.end(), {"box", "base"});
  for (const bool moving : {false, true}) {
    for (const std::string& name : names) {
      bool held = true;
      for (const SWrite& w : writes) {
        SCOPED_TRACE(std::string(moving ? "moving, " : "still, ") + name + ": " + w.name);
        tickPlaced(2, moving);
        EXPECT_EQ(m_spAnimation->GetLayout().PoseRepeated(), held);
        EXPECT_EQ(m_spAnimation->GetLayout().Repeated(), held && !moving);
        w.write(*SG::FindByName(m_spAnimation.Get(), name.c_str()));
        w.write(*SG::FindByName(m_spMirror.Get(), name.c_str()));
        held = w.held;
        tickPlaced(2, moving);
      }
    }
  }
}

TEST_F(SGNodeLayoutTest, ASkeletonPlacedByTranslationTakesTheAxesBelowItsRoot) {
  // Every bone and shape placed by translation alone, as a character's
  // are: the walk with the pose held gives the worlds the axes below the
  // root without composing them when a plain compose keeps those axes
  // (the root's own, or, after a minus zero that the first compose makes
  // plus, its children's), and composes them all when it keeps none (an
  // infinity, whose products with zero are NaNs). Each tick the bits are
  // the recursive walk's, the root turned and moved.
  MakeCharacters();
  m_spAnimation->StopAll();
  // Among them zeros of either sign, which give a zero whose sign the
  // axes' signs decide: "b0" on the root, where a minus zero among the
  // root's axes would not be its children's.
  const std::pair<const char*, Vec3> places[] = {
      {"b0", {0.5f, -0.0f, -0.25f}}, {"b1", {-0.3f, 0.25f, 0}},    {"b2", {0, -0.0f, 0}},
      {"b3", {0.125f, 0.3f, -0.0f}}, {"b4", {-0.0f, -0.2f, 0.1f}}, {"b5", {1e-39f, 0.3f, -0.3f}},
      {"b6", {0.2f, -0.1f, 3.0f}},   {"box", {0, 0, 0}},           {"base", {0.05f, -0.0f, -0.4f}},
  };
  for (const auto& [name, translation] : places) {
    Matrix43 place = kMatrix43Identity;
    place.Translation() = translation;
    for (CSGNode* root : {static_cast<CSGNode*>(m_spAnimation.Get()), m_spMirror.Get()}) {
      SG::FindByName(root, name)->GetSpatial()->SetLocalTransform(place);
    }
  }
  const float inf = std::numeric_limits<float>::infinity();
  const float c = std::cos(0.4f), s = std::sin(0.4f);
  const Matrix33 axes[] = {
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},          {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}},
      {{{-c, 0, s}, {0, 1, 0}, {-s, 0, -c}}},       {{{2, 0, 0}, {0, -0.5f, 0}, {0, 0, 1e-39f}}},
      {{{c, -0.0f, -s}, {-0.0f, 1, 0}, {s, 0, c}}}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, -0.0f}}},
      {{{1, 0, 0}, {0, inf, 0}, {0, 0, 1}}},
  };
  // Placed once to hold the pose.
  Matrix43 place = kMatrix43Identity;
  m_spAnimation->m_Spatial.SetLocalTransform(place);
  Tick();
  for (const Matrix33& turn : axes) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::to_string(&turn - axes) + ", tick " + std::to_string(i));
      place.SetAxes(turn);
      place.Translation() = {0.25f * float(i), i == 1 ? 0.5f : -0.0f, -2.0f};
      m_spAnimation->m_Spatial.SetLocalTransform(place);
      Tick();
      EXPECT_TRUE(m_spAnimation->GetLayout().PoseRepeated());
    }
  }
}

TEST_F(SGNodeLayoutTest, TheAnimationWalkFollowsEveryWriteOfWhatItPasses) {
  // The walk passes a node without a controller and a shape without a
  // controller, a fade or a mesh, and steps a plain shape's mesh without
  // reading the shape. Each way of writing those, applied to both trees,
  // keeps the flat walk's steps the recursive walk's, and its list that of
  // a layout made afresh.
  RegisterSceneGraphFactoryHolders();
  CFactoryContext factory;
  MakeCharacters();
  std::vector<std::string> logs[2];
  // `box` copied over itself with `change` made to the copy.
  const auto copyOnto = [](CSGPolyShape& box, const std::function<void(CSGPolyShape&)>& change) {
    TSmartPtr<CSGObject> copy = box.Clone();
    change(*KindCast<CSGPolyShape>(copy.Get()));
    box.CopyFrom(*copy, false);
  };
  // `shape` read again in place from a file holding `body`.
  const auto readInPlace = [&factory](CSGPolyShape& shape, const test::CBytes& body) {
    test::CBytes file;
    file.U32(CFactoryContext::kFileTag).U32(CFactoryContext::kVersion).Append(body.Get());
    test::Bytes bytes = file.Get();
    CStream stream(bytes.data(), static_cast<u32>(bytes.size()), false);
    CChunkReader reader;
    reader.SetRegistry(&factory.m_Registry);
    reader.Begin(&stream, false);
    return shape.Read(reader);
  };
  struct SCase {
    const char* name;
    std::function<void(CSGGroup&, std::vector<std::string>*)> write;
  };
  const SCase cases[] = {
      {"a mesh copied onto the box",
       [&](CSGGroup& root, std::vector<std::string>* log) {
         copyOnto(*Shape(root, "box"), [log](CSGPolyShape& copy) { copy.m_spMesh = new CLoggingMesh(log, "box"); });
       }},
      {"a skinned mesh copied onto the base",
       [&](CSGGroup& root, std::vector<std::string>* log) {
         copyOnto(*Shape(root, "base"), [log](CSGPolyShape& copy) {
           copy.m_spMesh = new CLoggingMesh(log, "base");
           copy.m_spMesh->m_aBones.SetCount(1);
         });
       }},
      {"a fade copied onto the box",
       [&](CSGGroup& root, std::vector<std::string>*) {
         copyOnto(*Shape(root, "box"), [](CSGPolyShape& copy) {
           copy.m_uiFlags |= CSGPolyShape::kFlagFade;
           copy.m_fFadeRate = 4.0f;
         });
       }},
      {"the box read in place with a controller, no fade and no mesh",
       [&](CSGGroup& root, std::vector<std::string>*) {
         const u32 version = CFactoryContext::kVersion;
         test::CBytes body;
         body.Common("box", 0, version).Real(0.4f).Vec(0, 0.3f, 0.1f).Vec(1, 1, 1).Identity().U8(0);
         body.Record("ANIM", test::CBytes()).Record("#RES", test::CBytes());
         for (int i = 0; i < 9; ++i) body.Real(i == 8 ? 1.0f : 0.5f);
         body.Real(1.0f);
         ASSERT_TRUE(readInPlace(*Shape(root, "box"), body));
         ASSERT_TRUE(Shape(root, "box")->m_spAnimation);
       }},
      {"a fade read in place",
       [&](CSGGroup& root, std::vector<std::string>*) {
         const u32 version = CFactoryContext::kVersion;
         test::CBytes body;
         body.Common("base", CSGPolyShape::kFlagFade, version).Real(0.7f).Vec(0.1f, 0, 0.2f).Vec(1, 1, 1);
         body.Identity().U8(0).Record("#RES", test::CBytes()).Record("#RES", test::CBytes());
         for (int i = 0; i < 10; ++i) body.Real(i == 8 ? 1.0f : 0.5f);
         ASSERT_TRUE(readInPlace(*Shape(root, "base"), body));
       }},
      {"a controller set on a bone by hand, its parent told",
       [](CSGGroup& root, std::vector<std::string>* log) {
         CSGNode* bone = Bone(root, "b4");
         bone->m_spAnimation = new CLoggingController(log, "b4", nullptr);
         bone->GetParentGroup()->NoteShapeChange();
       }},
      {"a mesh set on the base by hand, the root told",
       [](CSGGroup& root, std::vector<std::string>* log) {
         CSGPolyShape* base = Shape(root, "base");
         base->m_uiFlags &= ~CSGPolyShape::kFlagFade;
         base->m_spMesh = new CLoggingMesh(log, "base again");
         root.NoteShapeChange();
       }},
      {"the bone's controller taken off by hand, its parent told",
       [](CSGGroup& root, std::vector<std::string>*) {
         Bone(root, "b4")->m_spAnimation.Reset();
         Bone(root, "b1")->NoteShapeChange();
       }},
      {"a controller set on a bone from another bone's controller",
       [](CSGGroup& root, std::vector<std::string>* log) {
         Bone(root, "b1")->m_spAnimation = new CLoggingController(log, "b1", [&root, log] {
           Bone(root, "b5")->m_spAnimation = new CLoggingController(log, "b5", nullptr);
           Bone(root, "b4")->NoteShapeChange();
         });
         Bone(root, "b0")->NoteShapeChange();
       }},
  };
  CSGNode* roots[2] = {m_spAnimation.Get(), m_spMirror.Get()};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int t = 0; t < 2; ++t) c.write(*roots[t], &logs[t]);
    for (int i = 0; i < 3; ++i) {
      logs[0].clear();
      logs[1].clear();
      Tick();
      EXPECT_EQ(logs[0], logs[1]);
      for (const char* name : {"box", "base"}) {
        EXPECT_EQ(Shape(*m_spAnimation, name)->m_fFade, Shape(*m_spMirror, name)->m_fFade) << name;
      }
      CSGNodeLayout fresh;
      fresh.Build(*m_spAnimation);
      EXPECT_EQ(m_spAnimation->GetLayout().GetAnimateStepCount(), fresh.GetAnimateStepCount());
      // A draw between ticks: the next step is the meshes' first again.
      if (i == 1) {
        for (CSGNode* root : roots) {
          for (const char* name : {"box", "base"}) {
            if (CPolyMesh* mesh = Shape(*root, name)->m_spMesh.Get()) mesh->m_bUpdated = 0;
          }
        }
      }
    }
  }
  // "b1" and "b5" tick their controllers, the box its read one, the base
  // steps its mesh.
  EXPECT_EQ(m_spAnimation->GetLayout().GetAnimateStepCount(), 4u);
  EXPECT_EQ(logs[0], (std::vector<std::string>{"b1", "b5", "base again steps"}));
  CFactoryHolders::Clear();
}

}  // namespace
}  // namespace vost
