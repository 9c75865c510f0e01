// CSGAnimation: the two-layer blend with the rest pose, rotations against
// GLM, cameras, the clip API, auto-hide, motion trackers, copies and the
// stored form with its clip records.

#include "AnimTestSupport.h"
#include "SGTestSupport.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGUtil.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::Bytes;
using test::CBytes;

/// An animation node over a spatial "bone" at (10, 0, 0) and a camera.
class SGAnimationTest : public test::SceneGraphTest {
 protected:
  void SetUp() override {
    SceneGraphTest::SetUp();
    MakeRig();
  }

  void MakeRig() {
    m_spNode = new CSGAnimation();
    m_spNode->SetNameFromCString("anim");
    m_spBone = test::MakeSpatial("bone", {10, 0, 0});
    m_spCamera = new CSGCamera();
    m_spCamera->SetNameFromCString("cam");
    m_spNode->AddChild(m_spBone.Get());
    m_spNode->AddChild(m_spCamera.Get());
  }

  /// A playing clip of `data` bound to the node.
  CSGAnimClip* Add(TSmartPtr<CAnimationData> data, float weight = 1.0f, u32 flags = 0, const char* name = "clip") {
    return test::AddPlaying(*m_spNode, data, weight, flags, name);
  }

  /// One key of `value` for "bone" on a track `name` of `type`.
  static TSmartPtr<CAnimationData> Pose(const char* name, u32 type, u32 flags, const std::vector<float>& value,
                                        const char* target = "bone") {
    TSmartPtr<CAnimationData> data = test::MakeData(1);
    test::AddTrack(*data, name, type, flags, {target}, value);
    return data;
  }
  static TSmartPtr<CAnimationData> Position(float x, float y, float z) {
    return Pose("POSITION", ANIMTRACK_VEC3, ANIMTRACK_LERP, {x, y, z});
  }

  /// A node record over a "bone" with one clip of five keys; `clip` appends
  /// the clip's fields after its data.
  CBytes NodeWithClip(const std::function<void(CBytes&)>& clip, u32 firstFrame = 0) {
    CBytes data;
    data.Real(10).U32(firstFrame).U32(5).U32(1).Str("POSITION").U32(ANIMTRACK_LERP).U32(ANIMTRACK_VEC3).U32(1);
    data.Str("bone").Real(0);
    for (int i = 0; i < 5; ++i) data.Vec(static_cast<float>(i), 0, 0);
    // The node part as the engine writes it, without its record header.
    TSmartPtr<CSGNode> node(new CSGNode());
    node->AddChild(test::MakeSpatial("bone", {}).Get());
    const Bytes written = Write(node.Get());
    CBytes body;
    body.Append(Bytes(written.begin() + 16, written.end()));
    body.U32(1).Str("walk").Record("ANDA", data);
    clip(body);
    body.U8(0);
    CBytes file;
    file.Record("SGAN", body);
    return file;
  }

  const Vec3& BonePosition() const { return m_spBone->m_Spatial.m_Local.m_Transform.Translation(); }

  TSmartPtr<CSGAnimation> m_spNode;
  TSmartPtr<CSGSpatial> m_spBone;
  TSmartPtr<CSGCamera> m_spCamera;
};

void ExpectVec(const Vec3& v, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(v.x, expected.x, tolerance);
  EXPECT_NEAR(v.y, expected.y, tolerance);
  EXPECT_NEAR(v.z, expected.z, tolerance);
}

TEST_F(SGAnimationTest, WeightedPositionsBlendWithTheRestPose) {
  struct SCase {
    const char* name;
    std::vector<std::pair<float, u32>> clips;  // weight, flags
    Vec3 expected;
  };
  // Clip i holds the key (2 + i, 4, 0); the rest is (10, 0, 0).
  const SCase cases[] = {
      {"one of weight 1 gives its key", {{1, 0}}, {2, 4, 0}},
      {"half weight: half key, half rest", {{0.5f, 0}}, {6, 2, 0}},
      {"two of weight 1 average", {{1, 0}, {1, 0}}, {2.5f, 4, 0}},
      {"a second layer adds on top", {{1, 0}, {1, ANIMCLIP_LAYER2}}, {5, 8, 0}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeRig();
    float x = 2;
    for (const auto& [weight, flags] : c.clips) Add(Position(x++, 4, 0), weight, flags);
    m_spNode->Animate(0.0f);
    ExpectVec(BonePosition(), c.expected);
    EXPECT_TRUE(m_spBone->m_Spatial.m_bDirty);
  }
}

TEST_F(SGAnimationTest, KeysAreInterpolatedAsTheClipPlays) {
  CSGAnimClip* clip = Add(test::FiveKeys());
  m_spNode->Animate(0.125f);
  EXPECT_EQ(clip->m_iFrame, 1);
  ExpectVec(BonePosition(), {1.25f, 0, 0});
}

TEST_F(SGAnimationTest, RotationsMatchGlmAndCamerasTurnTheirAxes) {
  const glm::quat reference = glm::normalize(glm::quat(0.8f, 0.1f, -0.4f, 0.3f));  // w, x, y, z
  const std::vector<float> key = {reference.x, reference.y, reference.z, reference.w};
  Add(Pose("ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, key));
  Add(Pose("ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, key, "cam"));
  m_spNode->Animate(0.0f);
  // Row i of the axes is column i of GLM's rotation matrix.
  const glm::mat3 m = glm::mat3_cast(reference);
  const Matrix43& bone = m_spBone->m_Spatial.m_Local.m_Transform;
  const Matrix43& camera = m_spCamera->m_Spatial.m_Local.m_Transform;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectVec(bone[i], {m[i][0], m[i][1], m[i][2]});
    const float sign = i == 1 ? 1.0f : -1.0f;
    ExpectVec(camera[i], Vec3{m[i][0], m[i][1], m[i][2]} * sign);
  }
  ExpectVec(bone.Translation(), {10, 0, 0});
}

TEST_F(SGAnimationTest, OppositeQuaternionSignsDoNotCancel) {
  const float h = std::sqrt(0.5f);
  Add(Pose("ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, {0, 0, h, h}));
  Add(Pose("ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, {0, 0, -h, -h}));
  m_spNode->Animate(0.0f);
  // A quarter turn about z: x goes to y.
  ExpectVec(m_spBone->m_Spatial.m_Local.m_Transform[0], {0, 1, 0});
}

TEST_F(SGAnimationTest, HalfARotationBlendsWithTheRestRotation) {
  // Rest: a quarter turn about z; the key: no turn, at weight 0.5.
  Matrix43 rest = kMatrix43Identity;
  rest[0] = {0, 1, 0};
  rest[1] = {-1, 0, 0};
  m_spBone->m_Spatial.SetLocalTransform(rest);  // taken as the rest when the clip binds
  Add(Pose("ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, {0, 0, 0, 1}), 0.5f);
  m_spNode->Animate(0.0f);
  const float h = std::sqrt(0.5f);
  ExpectVec(m_spBone->m_Spatial.m_Local.m_Transform[0], {h, h, 0});
  ExpectVec(m_spBone->m_Spatial.m_Local.m_Transform[1], {-h, h, 0});
}

TEST_F(SGAnimationTest, ASecondLayerRotationFollowsTheFirst) {
  const float h = std::sqrt(0.5f);
  Add(Pose("ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, {0, 0, h, h}));
  Add(Pose("ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, {h, 0, 0, h}), 1.0f, ANIMCLIP_LAYER2);
  m_spNode->Animate(0.0f);
  const glm::mat3 m = glm::mat3_cast(glm::quat(h, 0, 0, h) * glm::quat(h, h, 0, 0));
  for (int i = 0; i < 3; ++i) ExpectVec(m_spBone->m_Spatial.m_Local.m_Transform[i], {m[i][0], m[i][1], m[i][2]});
}

TEST_F(SGAnimationTest, ScaleMultipliesTheRestAxes) {
  Add(Pose("SCALE", ANIMTRACK_VEC3, ANIMTRACK_LERP, {2, 3, 4}));
  m_spNode->Animate(0.0f);
  const Matrix43& t = m_spBone->m_Spatial.m_Local.m_Transform;
  ExpectVec(t[0], {2, 0, 0});
  ExpectVec(t[1], {0, 3, 0});
  ExpectVec(t[2], {0, 0, 4});
}

TEST_F(SGAnimationTest, TracksThatCannotBindAddNothing) {
  // No node of that name; then a ROTATION track of another type than the
  // channel's first.
  CSGAnimClip* missing = Add(Pose("POSITION", ANIMTRACK_VEC3, ANIMTRACK_LERP, {1, 1, 1}, "nobody"));
  EXPECT_EQ(missing->m_aBindings[0].m_pAccumulator, nullptr);
  Add(Pose("ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, {0, 0, 0, 1}));
  CSGAnimClip* wrongType = Add(Pose("ROTATION", ANIMTRACK_VEC3, ANIMTRACK_LERP, {1, 2, 3}));
  EXPECT_EQ(wrongType->m_aBindings[0].m_pAccumulator, nullptr);
  m_spNode->Animate(0.0f);
  ExpectVec(BonePosition(), {10, 0, 0});
}

TEST_F(SGAnimationTest, StoppedClipsLeaveTheTargetsAlone) {
  CSGAnimClip* clip = Add(Position(1, 2, 3));
  clip->SetState(ANIMCLIP_STOPPED);
  m_spBone->m_Spatial.m_bDirty = 0;
  m_spNode->Animate(0.1f);
  ExpectVec(BonePosition(), {10, 0, 0});
  EXPECT_FALSE(m_spBone->m_Spatial.m_bDirty);
}

TEST_F(SGAnimationTest, TheClipApiByIndexAndName) {
  Add(test::FiveKeys(), 1.0f, 0, "Walk");
  CSGAnimClip* run = Add(test::FiveKeys(), 1.0f, 0, "run");
  run->m_uMode = ANIMCLIP_ONCE;
  EXPECT_EQ(m_spNode->FindClip("walk"), 0);
  EXPECT_EQ(m_spNode->FindClip("RUN"), 1);
  EXPECT_EQ(m_spNode->FindClip("wal"), -1);
  EXPECT_EQ(m_spNode->FindClip(nullptr), -1);
  EXPECT_FALSE(m_spNode->IsClipPlaying(-1));
  EXPECT_FALSE(m_spNode->IsClipDone(2));
  m_spNode->PlayClip(UINT_MAX);
  EXPECT_EQ(m_spNode->GetClipTime(UINT_MAX), 0.0f);
  EXPECT_FALSE(m_spNode->AddClipEvent(5, "x", 1));

  // A finished clip resumes from its rewound position; StopClip rewinds.
  m_spNode->Animate(0.45f);
  EXPECT_EQ(run->GetState(), ANIMCLIP_FINISHED);
  m_spNode->PlayClip(1);
  EXPECT_TRUE(m_spNode->IsClipPlaying(1));
  EXPECT_EQ(m_spNode->GetClipTime(1), 0.0f);
  m_spNode->SetClipFrame(0, 2.5f);
  EXPECT_FLOAT_EQ(m_spNode->GetClipTime(0), 2.5f);
  m_spNode->StopClip(0);
  EXPECT_EQ(m_spNode->GetClipTime(0), 0.0f);
  EXPECT_FALSE(m_spNode->IsClipPlaying(0));
  m_spNode->HoldClip(1);
  EXPECT_TRUE(m_spNode->IsClipDone(1));
  EXPECT_FALSE(m_spNode->IsAnyPlaying());
  m_spNode->SetClipMode(1, ANIMCLIP_HOLD);
  m_spNode->SetClipWeight(1, 0.5f);
  m_spNode->SetClipTimeScale(1, 3.0f);
  EXPECT_EQ(run->m_uMode, ANIMCLIP_HOLD);
  EXPECT_EQ(run->m_fWeight, 0.5f);
  EXPECT_EQ(run->m_fTimeScale, 3.0f);
}

TEST_F(SGAnimationTest, StopClipLeavesEveryClipAsStoppingAndRewindingDoes) {
  // StopClip skips a clip at rest; every other clip takes the full steps.
  // Each case is stopped both ways, on two clips set up alike, and the
  // clips must agree to the bit.
  struct SCase {
    const char* name;
    u32 flags;
    u32 mode;
    u32 state;
    float frame;
    u32 cursor;
    bool data;
  };
  const SCase cases[] = {
      {"at rest", 0, ANIMCLIP_LOOP, ANIMCLIP_STOPPED, 0.0f, 0, true},
      {"stopped mid-way", 0, ANIMCLIP_LOOP, ANIMCLIP_STOPPED, 2.5f, 0, true},
      {"stopped on a later key", 0, ANIMCLIP_LOOP, ANIMCLIP_STOPPED, 3.0f, 0, true},
      {"stopped past an event", 0, ANIMCLIP_LOOP, ANIMCLIP_STOPPED, 0.0f, 1, true},
      {"playing", 0, ANIMCLIP_LOOP, ANIMCLIP_PLAYING, 1.5f, 0, true},
      {"held", 0, ANIMCLIP_HOLD, ANIMCLIP_HELD, 3.5f, 0, true},
      {"finished", 0, ANIMCLIP_ONCE, ANIMCLIP_FINISHED, 3.9f, 0, true},
      {"posed", 0, ANIMCLIP_LOOP, ANIMCLIP_POSED, 0.0f, 0, true},
      {"reversed at rest", ANIMCLIP_REVERSE, ANIMCLIP_LOOP, ANIMCLIP_STOPPED, 4.0f, 0, true},
      {"reversed on key 0", ANIMCLIP_REVERSE, ANIMCLIP_LOOP, ANIMCLIP_STOPPED, 0.0f, 0, true},
      {"looping data, once", ANIMCLIP_LOOPDATA, ANIMCLIP_ONCE, ANIMCLIP_STOPPED, 0.0f, 0, true},
      {"reversed looping data, once", ANIMCLIP_REVERSE | ANIMCLIP_LOOPDATA, ANIMCLIP_ONCE, ANIMCLIP_STOPPED, 4.0f, 0,
       true},
      {"without data", 0, ANIMCLIP_LOOP, ANIMCLIP_STOPPED, 0.0f, 0, false},
  };
  auto bits = [](float value) { return std::bit_cast<u32>(value); };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSGAnimClip* clips[2] = {};
    for (CSGAnimClip*& clip : clips) {
      clip = Add(c.data ? test::FiveKeys() : TSmartPtr<CAnimationData>(), 1.0f, c.flags, c.name);
      clip->m_uMode = c.mode;
      clip->SetState(c.state);
      clip->m_iFrame = static_cast<i32>(c.frame);
      clip->m_fFraction = c.frame - std::floor(c.frame);
      clip->m_uEventCursor = c.cursor;
    }
    m_spNode->StopClip(m_spNode->GetClipCount() - 1);
    clips[0]->SetState(ANIMCLIP_STOPPED);
    clips[0]->Rewind();
    EXPECT_TRUE(clips[1]->IsAtRest());
    EXPECT_EQ(clips[0]->GetState(), clips[1]->GetState());
    EXPECT_EQ(clips[0]->m_iFrame, clips[1]->m_iFrame);
    EXPECT_EQ(bits(clips[0]->m_fFraction), bits(clips[1]->m_fFraction));
    EXPECT_EQ(clips[0]->m_uEventCursor, clips[1]->m_uEventCursor);
  }
  // A clip whose position only looks like the first key is not at rest.
  CSGAnimClip* clip = Add(test::FiveKeys());
  clip->SetState(ANIMCLIP_STOPPED);
  clip->m_fFraction = -0.0f;
  EXPECT_FALSE(clip->IsAtRest());
  m_spNode->StopClip(m_spNode->GetClipCount() - 1);
  EXPECT_EQ(bits(clip->m_fFraction), 0u);
}

/// Plays clip `m_uClip` of its node when the clip it listens to finishes.
class CPlayOnFinish : public CRefObject, public IAnimClipListener {
 public:
  void OnClipFinished(CSGAnimClip*) override { m_pNode->PlayClip(m_uClip); }
  void OnClipEvent(SAnimEvent*) override {}

  CSGAnimation* m_pNode = nullptr;
  u32 m_uClip = 0;
};

TEST_F(SGAnimationTest, StoppedClipsKnownAtRestEndEveryFrameAsTheFullWalksDo) {
  // The node's walks and StopClip pass over the clips it knows stopped
  // (the trackers follow the walks' clips). A node whose clips have no owner hears no wakes, so it
  // knows none and reads every clip: the reference. Both take the same
  // script of calls and frames, and must agree to the bit in every clip, in
  // the bone and in the tracker's motion.
  struct SRig {
    TSmartPtr<CSGAnimation> node;
    TSmartPtr<CSGSpatial> bone;
    TSmartPtr<CPlayOnFinish> listener;
  };
  auto makeRig = [](bool owned) {
    SRig rig{new CSGAnimation(), test::MakeSpatial("bone", {10, 0, 0}), new CPlayOnFinish()};
    rig.node->AddChild(rig.bone.Get());
    const u32 modes[] = {ANIMCLIP_LOOP, ANIMCLIP_ONCE, ANIMCLIP_HOLD, ANIMCLIP_LOOP, ANIMCLIP_ONCE};
    const u32 flags[] = {0, 0, 0, ANIMCLIP_VISIBLEONLY, ANIMCLIP_REVERSE | ANIMCLIP_LOOPDATA};
    // Keys out and back: the trackers' sums do not lean on the wraps, which
    // a clip without an owner does not report.
    TSmartPtr<CAnimationData> data = test::MakeData(5);
    test::AddTrack(*data, "POSITION", ANIMTRACK_VEC3, ANIMTRACK_LERP, {"bone"},
                   {0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0});
    for (u32 i = 0; i < 5; ++i) {
      CSGAnimClip* clip = new CSGAnimClip();
      clip->m_spData = data;
      clip->m_uMode = modes[i];
      clip->m_uFlags = flags[i];
      clip->m_fWeight = 0.2f + 0.1f * static_cast<float>(i);
      clip->m_wpOwner = rig.node.Get();
      clip->Bind(rig.node.Get());
      clip->Rewind();
      if (!owned) clip->m_wpOwner.Reset();
      rig.node->m_apClips.Append(clip);
    }
    rig.listener->m_pNode = rig.node.Get();
    rig.listener->m_uClip = 4;
    rig.node->SetClipListener(1, rig.listener.Get());
    EXPECT_EQ(rig.node->AddMotionTracker("bone", false), 0);
    return rig;
  };
  SRig rigs[2] = {makeRig(true), makeRig(false)};
  auto bits = [](float value) { return std::bit_cast<u32>(value); };
  bool listenerPlayed = false;
  for (u32 frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    for (SRig& rig : rigs) {
      CSGAnimation& node = *rig.node;
      if (frame == 0) node.PlayClip(0);
      if (frame == 3) node.PlayClip(1);  // finishes, and its listener plays clip 4
      if (frame == 5) node.SetClipFrame(2, 1.5f);
      if (frame == 7) node.HoldClip(2);
      if (frame == 28) node.SetClipMode(4, ANIMCLIP_LOOP);
      if (frame == 40) node.SetClipFrame(4, 2.0f);
      if (frame % 9 == 4) node.m_uiFlags ^= CSGObject::kFlagVisible;
      // As a blend tree does: every clip it gives no weight stopped, each frame.
      for (u32 i = 1; i < 5; ++i) {
        const bool wanted = (i == 1 && frame >= 3 && frame < 30) || (i == 2 && frame >= 7 && frame < 35) ||
                            (i == 4 && frame >= 12 && frame < 25);
        if (!wanted && i != 3) node.StopClip(i);
      }
      if (frame == 30) node.StopAll();
      node.Animate(0.05f);
    }
    // Only clip 1's listener plays clip 4.
    listenerPlayed = listenerPlayed || rigs[0].node->GetClip(4)->GetState() != ANIMCLIP_STOPPED;
    for (u32 i = 0; i < 5; ++i) {
      const CSGAnimClip& a = *rigs[0].node->GetClip(i);
      const CSGAnimClip& b = *rigs[1].node->GetClip(i);
      EXPECT_EQ(a.GetState(), b.GetState()) << i;
      EXPECT_EQ(a.m_iFrame, b.m_iFrame) << i;
      EXPECT_EQ(bits(a.m_fFraction), bits(b.m_fFraction)) << i;
      EXPECT_EQ(a.m_uEventCursor, b.m_uEventCursor) << i;
      EXPECT_EQ(a.m_uFlags, b.m_uFlags) << i;
    }
    const Vec3& motionA = rigs[0].node->GetMotion(0);
    const Vec3& motionB = rigs[1].node->GetMotion(0);
    EXPECT_EQ(bits(motionA.x), bits(motionB.x));
    EXPECT_EQ(bits(motionA.y), bits(motionB.y));
    const Matrix43& a = rigs[0].bone->GetSpatial()->m_Local.m_Transform;
    const Matrix43& b = rigs[1].bone->GetSpatial()->m_Local.m_Transform;
    for (u32 row = 0; row < 4; ++row) {
      EXPECT_EQ(bits(a[row].x), bits(b[row].x)) << row;
      EXPECT_EQ(bits(a[row].y), bits(b[row].y)) << row;
      EXPECT_EQ(bits(a[row].z), bits(b[row].z)) << row;
    }
  }
  // A wake came from inside a frame's walk.
  EXPECT_TRUE(listenerPlayed);
  // A clip known at rest is not read again: a field written past the clip's
  // methods is not seen until a clip wakes.
  CSGAnimClip& known = *rigs[0].node->GetClip(1);
  rigs[0].node->StopClip(1);
  known.m_fFraction = 0.5f;
  rigs[0].node->StopClip(1);
  EXPECT_EQ(known.m_fFraction, 0.5f);
  rigs[0].node->OnClipWoken();
  rigs[0].node->StopClip(1);
  EXPECT_EQ(bits(known.m_fFraction), 0u);
}

TEST_F(SGAnimationTest, ThreeWideTracksBlendAsTheGeneralPathDoes) {
  // Positions (three wide) take a path of their own through Apply and the
  // resolve; a four-wide channel fed the same keys and a zero fourth value
  // takes the general one. Bones at the origin give both the same rest
  // values, so every tick their first three results must agree to the bit,
  // and the bones must stand at them.
  TSmartPtr<CSGAnimation> node(new CSGAnimation());
  const char* const names[] = {"b0", "b1", "b2", "b3", "b4"};
  for (const char* name : names) node->AddChild(test::MakeSpatial(name, {}).Get());
  constexpr u32 kKeys = 7;
  auto clip = [&](float seed, float weight, u32 flags) {
    TSmartPtr<CAnimationData> data = test::MakeData(kKeys, 13.0f);
    std::vector<float> positions, tints;
    for (u32 k = 0; k < kKeys; ++k) {
      for (u32 b = 0; b < std::size(names); ++b) {
        for (u32 c = 0; c < 3; ++c) {
          const float v = std::sin(seed * static_cast<float>(1 + k * 17 + b * 5 + c * 3)) * 1.7f;
          positions.push_back(v);
          tints.push_back(v);
        }
        tints.push_back(0.0f);
      }
    }
    test::AddTrack(*data, "POSITION", ANIMTRACK_VEC3, ANIMTRACK_LERP, {"b0", "b1", "b2", "b3", "b4"}, positions);
    test::AddTrack(*data, "TINT", ANIMTRACK_COLOR4, ANIMTRACK_LERP, {"b0", "b1", "b2", "b3", "b4"}, tints);
    return test::AddPlaying(*node, data, weight, flags);
  };
  CSGAnimClip* first = clip(0.37f, 0.45f, 0);
  clip(1.91f, 0.3f, 0);
  CSGAnimClip* layered = clip(2.53f, 0.6f, ANIMCLIP_LAYER2);
  ASSERT_EQ(node->m_aChannels.GetCount(), 2u);
  auto bits = [](float value) { return std::bit_cast<u32>(value); };
  for (u32 tick = 0; tick < 40; ++tick) {
    SCOPED_TRACE(tick);
    // Below, at and above a whole weight, the second layer over 1 too.
    first->m_fWeight = 0.2f + 0.05f * static_cast<float>(tick % 20);
    layered->m_fWeight = tick < 20 ? 0.6f : 1.3f;
    node->Animate(0.011f + 0.003f * static_cast<float>(tick % 5));
    for (u32 b = 0; b < std::size(names); ++b) {
      const float* position = node->m_aChannels[0].m_apAccumulators[b]->m_afResult;
      const float* tint = node->m_aChannels[1].m_apAccumulators[b]->m_afResult;
      const Vec3& at = node->GetChildObject(b)->GetSpatial()->m_Local.m_Transform.Translation();
      const float placed[] = {at.x, at.y, at.z};
      for (u32 c = 0; c < 3; ++c) {
        EXPECT_EQ(bits(position[c]), bits(tint[c])) << names[b] << " " << c;
        EXPECT_EQ(bits(position[c]), bits(placed[c])) << names[b] << " " << c;
      }
    }
  }
}

TEST_F(SGAnimationTest, ThreeWideTracksKeepTheGeneralPathsBitsForEveryKindOfValue) {
  // The three-wide path reads keys four at a time (the last target's from
  // the float before it, or one by one when its keys start the data), adds
  // the weights in one step and divides a whole weight in four lanes. Its
  // sums, weights and results must be the general path's bits for keys of
  // every kind: signed zeros, infinities, a NaN's payload, subnormals and
  // the largest floats. Each component keeps one kind of value, so that no
  // two NaNs of different payloads ever meet (which of two an operation
  // keeps is the compiler's choice on either path).
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::bit_cast<float>(0x7FC01234u);
  const float big = std::numeric_limits<float>::max();
  const float tiny = std::numeric_limits<float>::denorm_min();
  // Per kind, a value for key k.
  const std::function<float(u32, float)> kinds[] = {
      [](u32 k, float seed) { return std::sin(seed * static_cast<float>(k + 1)) * 1.7f; },
      [](u32 k, float) { return k % 2 ? -0.0f : 0.0f; },
      [&](u32 k, float) {
        return std::array<float, 3>{inf, -1.5f, -inf}[k % 3];
      },
      [&](u32 k, float seed) { return k % 4 == 2 ? nan : seed * static_cast<float>(k); },
      [&](u32 k, float) { return static_cast<float>(k % 3) * tiny - 3.0f * tiny; },
      [&](u32 k, float) { return k % 2 ? big : -big * 0.75f; },
  };
  TSmartPtr<CSGAnimation> node(new CSGAnimation());
  const char* const names[] = {"b0", "b1", "b2", "b3", "b4"};
  for (const char* name : names) node->AddChild(test::MakeSpatial(name, {}).Get());
  auto clip = [&](u32 keys, float seed, float weight, u32 flags, std::initializer_list<const char*> targets) {
    TSmartPtr<CAnimationData> data = test::MakeData(keys, 17.0f);
    std::vector<float> positions, tints;
    for (u32 k = 0; k < keys; ++k) {
      for (u32 b = 0; b < targets.size(); ++b) {
        for (u32 c = 0; c < 3; ++c) {
          const float v = kinds[(b * 3 + c) % std::size(kinds)](k + b, seed);
          positions.push_back(v);
          tints.push_back(v);
        }
        tints.push_back(0.0f);
      }
    }
    test::AddTrack(*data, "POSITION", ANIMTRACK_VEC3, ANIMTRACK_LERP, targets, positions);
    test::AddTrack(*data, "TINT", ANIMTRACK_COLOR4, ANIMTRACK_LERP, targets, tints);
    return test::AddPlaying(*node, data, weight, flags);
  };
  // Five targets over six keys, its last target read from the float before
  // it on the last keys; one target over two keys, read one by one.
  CSGAnimClip* first = clip(6, 0.37f, 1.0f, 0, {"b0", "b1", "b2", "b3", "b4"});
  CSGAnimClip* single = clip(2, 1.91f, 0.25f, 0, {"b2"});
  CSGAnimClip* layered = clip(6, 2.53f, 0.6f, ANIMCLIP_LAYER2, {"b4", "b3", "b2", "b1", "b0"});
  ASSERT_EQ(node->m_aChannels.GetCount(), 2u);
  auto bits = [](float value) { return std::bit_cast<u32>(value); };
  for (u32 tick = 0; tick < 60; ++tick) {
    SCOPED_TRACE(tick);
    // Weights that make up exactly 1, less and more; the second layer off,
    // below 1 and above it.
    static constexpr float kFirst[] = {1.0f, 0.75f, 0.5f, 1.25f, 0.0f};
    first->m_fWeight = kFirst[tick % 5];
    single->m_fWeight = tick % 2 ? 0.25f : 0.0f;
    layered->m_fWeight = tick % 3 == 0 ? 0.0f : tick % 3 == 1 ? 0.6f : 1.3f;
    node->Animate(0.013f + 0.004f * static_cast<float>(tick % 7));
    for (u32 b = 0; b < std::size(names); ++b) {
      const SAnimAccumulator& position = *node->m_aChannels[0].m_apAccumulators[b];
      const SAnimAccumulator& tint = *node->m_aChannels[1].m_apAccumulators[b];
      for (u32 l = 0; l < 2; ++l) {
        EXPECT_EQ(bits(position.m_afApplied[l]), bits(tint.m_afApplied[l])) << names[b] << " layer " << l;
        EXPECT_EQ(bits(position.m_afTotal[l]), bits(tint.m_afTotal[l])) << names[b] << " layer " << l;
        // The fourth float of a three-wide sum is never added to.
        EXPECT_EQ(bits(position.m_afSum[l][3]), 0u) << names[b] << " layer " << l;
      }
      EXPECT_EQ(bits(position.m_afResult[3]), 0u) << names[b];
      const Matrix43& placed = node->GetChildObject(b)->GetSpatial()->m_Local.m_Transform;
      for (u32 c = 0; c < 3; ++c) {
        EXPECT_EQ(bits(position.m_afResult[c]), bits(tint.m_afResult[c])) << names[b] << " " << c;
        EXPECT_EQ(bits(position.m_afResult[c]), bits((&placed.Translation().x)[c])) << names[b] << " " << c;
      }
      EXPECT_EQ(std::memcmp(&placed, &kMatrix43Identity, 9 * sizeof(float)), 0) << names[b] << " keeps upright axes";
    }
  }
}

TEST_F(SGAnimationTest, AutoHideFollowsPlayingClips) {
  m_spNode->m_bAutoHide = true;
  CSGAnimClip* clip = Add(test::FiveKeys());
  clip->m_uMode = ANIMCLIP_ONCE;
  m_spNode->Animate(0.2f);
  EXPECT_FALSE(m_spNode->IsHidden());
  m_spNode->Animate(0.2f);  // finishes during this frame, which still evaluated
  EXPECT_EQ(clip->GetState(), ANIMCLIP_FINISHED);
  EXPECT_FALSE(m_spNode->IsHidden());
  m_spNode->Animate(0.1f);
  EXPECT_TRUE(m_spNode->IsHidden());
  m_spNode->PlayClip(0);
  m_spNode->Animate(0.1f);
  EXPECT_FALSE(m_spNode->IsHidden());

  // Without auto-hide a hidden node does not play.
  m_spNode->m_bAutoHide = false;
  m_spNode->SetHidden(true);
  const float before = clip->GetTime();
  m_spNode->Animate(0.1f);
  EXPECT_EQ(clip->GetTime(), before);
}

TEST_F(SGAnimationTest, VisibleOnlyClipsFollowTheLastCull) {
  CSGAnimClip* clip = Add(test::FiveKeys(), 1.0f, ANIMCLIP_VISIBLEONLY);
  m_spNode->Animate(0.0f);
  EXPECT_EQ(clip->GetState(), ANIMCLIP_STOPPED);
  m_spNode->m_uiFlags |= CSGObject::kFlagVisible;
  m_spNode->Animate(0.0f);
  EXPECT_EQ(clip->GetState(), ANIMCLIP_PLAYING);
}

TEST_F(SGAnimationTest, MotionTrackersFollowTheRootAcrossWraps) {
  EXPECT_EQ(m_spNode->AddMotionTracker("bone", false), -1);
  EXPECT_EQ(m_spNode->GetMotion(-1), Vec3{});
  Add(test::FiveKeys());
  EXPECT_EQ(m_spNode->AddMotionTracker("nobody", false), -1);
  const i32 tracker = m_spNode->AddMotionTracker("bone", false);
  ASSERT_EQ(tracker, 0);
  // Normalised: the direction scaled by the distance covered.
  const i32 normalised = m_spNode->AddMotionTracker("bone", true);
  ASSERT_EQ(normalised, 1);
  // Half a key per frame, also in the frame that wraps from key 4 to key 0.
  for (int frame = 0; frame < 12; ++frame) {
    SCOPED_TRACE(frame);
    m_spNode->Animate(0.05f);
    ExpectVec(m_spNode->GetMotion(tracker), {0.5f, 0, 0});
    ExpectVec(m_spNode->GetMotion(normalised), {0.5f, 0, 0});
  }
}

/// The number of stopped clips added after the five: past 64 keys the
/// keyed tracker walks its keys one by one instead of by its bits.
class SGAnimationTrackerTest : public SGAnimationTest, public testing::WithParamInterface<u32> {};

INSTANTIATE_TEST_SUITE_P(Padded, SGAnimationTrackerTest, testing::Values(0u, 59u, 60u, 66u));

TEST_P(SGAnimationTrackerTest, TrackersPassingKnownStoppedClipsAgreeWithTrackersReadingEveryClip) {
  // A tracker passes the entries of clips its node knows stopped by its
  // keys alone; one whose keys are dropped reads every clip. Both follow
  // the same clips of one node through plays, stops (every frame, as a
  // blend tree stops what it gives no weight), weights, placements, a hold,
  // a mode change and the wraps of moving clips both ways, and must agree
  // to the bit in the motion and in every entry, each frame.
  const u32 modes[] = {ANIMCLIP_LOOP, ANIMCLIP_LOOP, ANIMCLIP_ONCE, ANIMCLIP_PINGPONG, ANIMCLIP_LOOP};
  const u32 flags[] = {0, ANIMCLIP_REVERSE, 0, 0, 0};
  for (u32 i = 0; i < 5; ++i) {
    CSGAnimClip* clip = Add(test::FiveKeys(), 0.3f + 0.1f * static_cast<float>(i), flags[i]);
    clip->m_uMode = modes[i];
    m_spNode->StopClip(i);
  }
  for (u32 i = 0; i < GetParam(); ++i) {
    Add(test::FiveKeys(), 0.5f);
    m_spNode->StopClip(5 + i);
  }
  const i32 keyed = m_spNode->AddMotionTracker("bone", false);
  const i32 reading = m_spNode->AddMotionTracker("bone", false);
  ASSERT_EQ(keyed, 0);
  ASSERT_EQ(reading, 1);
  CAnimMotionTracker& tracker = *m_spNode->m_aTrackers[0];
  CAnimMotionTracker& reference = *m_spNode->m_aTrackers[1];
  reference.m_aKeys.Clear();
  auto bits = [](const Vec3& v) {
    return std::vector<u32>{std::bit_cast<u32>(v.x), std::bit_cast<u32>(v.y), std::bit_cast<u32>(v.z)};
  };
  auto wanted = [](u32 clip, u32 frame) {
    const u32 windows[5][4] = {{0, 12, 31, 60}, {5, 30, 31, 70}, {15, 30, 40, 55}, {20, 30, 45, 80}, {20, 30, 0, 0}};
    const u32* w = windows[clip];
    return (frame >= w[0] && frame < w[1]) || (frame >= w[2] && frame < w[3]);
  };
  u32 passed = 0;
  u32 wraps = 0;
  for (u32 frame = 0; frame < 80; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    const i32 before = m_spNode->GetClip(0)->m_iFrame;
    for (u32 i = 0; i < 5; ++i) {
      if (wanted(i, frame) && (frame == 0 || !wanted(i, frame - 1))) m_spNode->PlayClip(i);
      if (!wanted(i, frame)) m_spNode->StopClip(i);
    }
    if (frame == 5) m_spNode->SetClipWeight(0, 0.25f);
    if (frame == 20) m_spNode->SetClipFrame(4, 2.0f);
    if (frame == 22) m_spNode->HoldClip(4);
    if (frame == 30) m_spNode->StopAll();
    if (frame == 35) m_spNode->SetClipWeight(1, 0.5f);
    if (frame == 40) m_spNode->SetClipMode(2, ANIMCLIP_LOOP);
    if (frame == 50) m_spNode->SetClipWeight(0, 0.0f);
    m_spNode->Animate(0.05f);
    wraps += m_spNode->GetClip(0)->m_iFrame < before ? 1 : 0;
    EXPECT_EQ(bits(m_spNode->GetMotion(keyed)), bits(m_spNode->GetMotion(reading)));
    ASSERT_EQ(tracker.m_aKeys.GetCount(), tracker.m_aEntries.GetCount());
    ASSERT_EQ(reference.m_aEntries.GetCount(), tracker.m_aEntries.GetCount());
    for (u32 e = 0; e < tracker.m_aEntries.GetCount(); ++e) {
      const SAnimMotionEntry& entry = tracker.m_aEntries[e];
      const SAnimMotionKey& key = tracker.m_aKeys[e];
      EXPECT_EQ(bits(entry.m_vLast), bits(reference.m_aEntries[e].m_vLast)) << e;
      EXPECT_EQ(m_spNode->GetClip(key.m_uClip), entry.m_pClip) << e;
      EXPECT_EQ(key.m_bMoving, entry.m_bMoving) << e;
      if (key.m_bLastZero) {
        EXPECT_EQ(bits(entry.m_vLast), bits(Vec3{})) << e;
      }
      if (e < 64) {
        EXPECT_EQ((tracker.m_uLastSet >> e) & 1, key.m_bLastZero ? 0u : 1u) << e;
      }
    }
    u32 listed = 0;
    u32 clips = 0;
    if (const u32* live = m_spNode->GetKnownLive(listed, clips)) {
      ASSERT_EQ(clips, m_spNode->GetClipCount());
      for (u32 i = 0, next = 0; i < clips; ++i) {
        if (next < listed && live[next] == i) {
          ++next;
          continue;
        }
        EXPECT_EQ(m_spNode->GetClip(i)->GetState(), ANIMCLIP_STOPPED) << i;
        ++passed;
      }
      EXPECT_TRUE(std::is_sorted(live, live + listed));
    }
  }
  // The keys' path ran, and the moving clip wrapped.
  EXPECT_GT(passed, 100u);
  EXPECT_GT(wraps, 3u);
}

TEST_F(SGAnimationTest, TargetsLeavingTheSubtreeAreWrittenWhileTheyLive) {
  // A target below the node is written without asking whether it lives;
  // one taken out of the subtree is asked, and one gone is left alone.
  Add(Position(2, 4, 0));
  m_spNode->Animate(0.0f);
  ExpectVec(BonePosition(), {2, 4, 0});
  m_spNode->RemoveChild(m_spBone.Get());
  m_spBone->m_Spatial.m_Local.m_Transform.Translation() = {};
  m_spNode->Animate(0.0f);
  ExpectVec(BonePosition(), {2, 4, 0});
  m_spBone.Reset();
  m_spNode->Animate(0.0f);
  // Put back below a group of the subtree: written again.
  TSmartPtr<CSGNode> group(new CSGNode());
  TSmartPtr<CSGSpatial> bone = test::MakeSpatial("bone", {});
  m_spNode->AddChild(group.Get());
  group->AddChild(bone.Get());
  m_spNode->GetClip(0)->Bind(m_spNode.Get());
  m_spNode->Animate(0.0f);
  ExpectVec(bone->m_Spatial.m_Local.m_Transform.Translation(), {2, 4, 0});
}

TEST_F(SGAnimationTest, BoneWritesMatchTheFullWriteInEveryChannelOrder) {
  // A bone below the node whose position alone is driven takes the short
  // write; taken out of the subtree it takes the full one (rest pose, then
  // each channel in order). Both give the same bits, whatever is driven.
  const std::vector<std::vector<const char*>> orders = {
      {"POSITION"},
      {"POSITION", "ROTATION", "SCALE"},
      {"SCALE", "ROTATION", "POSITION"},
      {"POSITION", "SCALE"},
  };
  const glm::quat q = glm::normalize(glm::quat(0.8f, 0.1f, -0.4f, 0.3f));
  for (const std::vector<const char*>& order : orders) {
    SCOPED_TRACE(testing::Message() << order[0] << " of " << order.size());
    MakeRig();
    Matrix43& rest = m_spBone->m_Spatial.m_Local.m_Transform;
    rest[0] = {0, 2, 0.5f};
    rest[1] = {-1.5f, 0, 0};
    rest[2] = {0, 0.25f, 3};
    TSmartPtr<CAnimationData> data = test::MakeData(1);
    for (const char* name : order) {
      const bool rotation = std::string(name) == "ROTATION";
      const bool position = std::string(name) == "POSITION";
      test::AddTrack(*data, name, rotation ? ANIMTRACK_QUAT : ANIMTRACK_VEC3,
                     rotation ? ANIMTRACK_QUATLERP : ANIMTRACK_LERP, {"bone"},
                     rotation   ? std::vector<float>{q.x, q.y, q.z, q.w}
                     : position ? std::vector<float>{1.5f, -2.25f, 3}
                                : std::vector<float>{0.5f, 3, 1.25f});
    }
    Add(data);
    // Whatever the node holds, the writes start from the bound rest pose.
    rest = kMatrix43Identity;
    m_spNode->Animate(0.0f);
    const Matrix43 bone = m_spBone->m_Spatial.m_Local.m_Transform;
    m_spNode->RemoveChild(m_spBone.Get());
    m_spBone->m_Spatial.m_Local.m_Transform = kMatrix43Identity;
    m_spNode->Animate(0.0f);
    const Matrix43& full = m_spBone->m_Spatial.m_Local.m_Transform;
    EXPECT_EQ(std::memcmp(&bone, &full, sizeof(Matrix43)), 0);
  }
}

TEST_F(SGAnimationTest, BonesPlacedAndTurnedEachKeepTheirRestAxes) {
  // Bones whose rest axes are the identity's bits are written apart from
  // those turned at rest; a negative zero is not the identity's bits. Every
  // bone keeps its own rest axes to the bit under its driven position.
  const std::vector<Matrix33> rests = {
      kMatrix43Identity.GetAxes(),          {{{0, 2, 0.5f}, {-1.5f, 0, 0}, {0, 0.25f, 3}}},
      kMatrix43Identity.GetAxes(),          {{{1, -0.0f, 0}, {0, 1, 0}, {0, 0, 1}}},
      {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, kMatrix43Identity.GetAxes(),
  };
  std::vector<std::string> names;
  std::vector<float> keys;
  for (u32 b = 0; b < rests.size(); ++b) {
    names.push_back("b" + std::to_string(b));
    TSmartPtr<CSGSpatial> bone = test::MakeSpatial(names.back().c_str(), {7, 7, 7});
    bone->m_Spatial.m_Local.m_Transform.SetAxes(rests[b]);
    m_spNode->AddChild(bone.Get());
    keys.insert(keys.end(), {static_cast<float>(b), 1.0f - 0.5f * static_cast<float>(b), 2.0f});
  }
  TSmartPtr<CAnimationData> data = test::MakeData(1);
  SAnimTrack& track = test::AddTrack(*data, "POSITION", ANIMTRACK_VEC3, ANIMTRACK_LERP, {}, keys);
  for (const std::string& name : names) track.m_aTargets.AppendNew()->m_strNode = name.c_str();
  Add(data);
  for (u32 frame = 0; frame < 2; ++frame) {
    for (const std::string& name : names) {
      CSGSpatialBlock* spatial = SG::FindByName(m_spNode.Get(), name.c_str())->GetSpatial();
      spatial->m_Local.m_Transform = kMatrix43Identity;
      spatial->m_bDirty = 0;
    }
    m_spNode->Animate(0.0f);
    for (u32 b = 0; b < rests.size(); ++b) {
      SCOPED_TRACE(testing::Message() << "bone " << b << ", frame " << frame);
      const CSGSpatialBlock* spatial = SG::FindByName(m_spNode.Get(), names[b].c_str())->GetSpatial();
      const Matrix33 axes = spatial->m_Local.m_Transform.GetAxes();
      EXPECT_EQ(std::memcmp(&axes, &rests[b], sizeof(Matrix33)), 0);
      const Vec3 position = {static_cast<float>(b), 1.0f - 0.5f * static_cast<float>(b), 2.0f};
      EXPECT_EQ(std::memcmp(&spatial->m_Local.m_Transform.Translation(), &position, sizeof(Vec3)), 0);
      EXPECT_EQ(spatial->m_bDirty, 1);
    }
  }
}

TEST_F(SGAnimationTest, AccumulatorsPastOneBlockEachKeepTheirTarget) {
  // Twenty bones, each with its own key: more accumulators than a block
  // holds, also after the clips are copied in again (their blocks freed).
  std::vector<std::string> names;
  std::vector<float> keys;
  for (u32 b = 0; b < 20; ++b) {
    names.push_back("b" + std::to_string(b));
    m_spNode->AddChild(test::MakeSpatial(names.back().c_str(), {}).Get());
    keys.insert(keys.end(), {static_cast<float>(b), 2.0f * static_cast<float>(b), 1.0f});
  }
  TSmartPtr<CAnimationData> data = test::MakeData(1);
  SAnimTrack& track = test::AddTrack(*data, "POSITION", ANIMTRACK_VEC3, ANIMTRACK_LERP, {}, keys);
  for (const std::string& name : names) track.m_aTargets.AppendNew()->m_strNode = name.c_str();
  for (u32 round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 0) {
      Add(data);
    } else {
      TSmartPtr<CSGObject> clone = m_spNode->Clone();
      m_spNode->CopyClipsFrom(*KindCast<CSGAnimation>(clone.Get()));
      m_spNode->PlayClip(0);
    }
    m_spNode->Animate(0.0f);
    for (u32 b = 0; b < 20; ++b) {
      const CSGObject* bone = SG::FindByName(m_spNode.Get(), names[b].c_str());
      ASSERT_TRUE(bone);
      ExpectVec(bone->GetSpatial()->m_Local.m_Transform.Translation(),
                {static_cast<float>(b), 2.0f * static_cast<float>(b), 1.0f});
    }
  }
}

TEST_F(SGAnimationTest, CopiesBindToTheirOwnSubtreeAndDropTrackerEntries) {
  Add(test::FiveKeys(), 1.0f, 0, "walk");
  m_spNode->m_apClips[0]->AddEvent("step", nullptr, 2);
  m_spNode->m_bAutoHide = true;
  ASSERT_EQ(m_spNode->AddMotionTracker("bone", false), 0);
  TSmartPtr<CSGObject> clone = m_spNode->Clone();
  CSGAnimation* copy = KindCast<CSGAnimation>(clone.Get());
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->GetClipCount(), 1u);
  EXPECT_TRUE(copy->m_bAutoHide);
  EXPECT_EQ(copy->GetClip(0)->m_apEvents.GetCount(), 1u);
  copy->SetClipFrame(0, 1.0f);
  copy->Animate(0.0f);
  const CSGSpatial* copiedBone = KindCast<CSGSpatial>(copy->GetChildObject(0));
  ExpectVec(copiedBone->m_Spatial.m_Local.m_Transform.Translation(), {1, 0, 0});
  ExpectVec(BonePosition(), {10, 0, 0});

  m_spNode->CopyClipsFrom(*copy);
  EXPECT_TRUE(m_spNode->m_aTrackers[0]->m_aEntries.IsEmpty());
  m_spNode->Animate(0.05f);
  EXPECT_EQ(m_spNode->GetMotion(0), Vec3{});
}

TEST_F(SGAnimationTest, WriteThenReadKeepsTheClips) {
  CSGAnimClip* clip = Add(test::FiveKeys(), 0.75f, ANIMCLIP_LAYER2, "walk");
  clip->m_uMode = ANIMCLIP_PINGPONG;
  clip->SetFrame(2.5f);
  clip->m_fSpeed = 2.0f;
  clip->m_spData->m_uFirstFrame = 100;
  clip->AddEvent("step", nullptr, 3.0f);
  m_spNode->m_bAutoHide = true;
  TSmartPtr<CSGAnimation> back(KindCast<CSGAnimation>(Read(Write(m_spNode.Get())).Get()));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->m_bAutoHide);
  ASSERT_EQ(back->GetClipCount(), 1u);
  const CSGAnimClip* read = back->GetClip(0);
  EXPECT_TRUE(read->m_strName == "walk");
  EXPECT_EQ(read->GetState(), ANIMCLIP_PLAYING);
  EXPECT_EQ(read->m_uMode, ANIMCLIP_PINGPONG);
  EXPECT_EQ(read->m_uFlags, ANIMCLIP_LAYER2);
  EXPECT_FLOAT_EQ(read->GetTime(), 2.5f);
  EXPECT_FLOAT_EQ(read->m_fWeight, 0.75f);
  EXPECT_FLOAT_EQ(read->m_fSpeed, 2.0f);
  ASSERT_EQ(read->m_apEvents.GetCount(), 1u);
  EXPECT_FLOAT_EQ(read->m_apEvents[0]->m_fTime, 3.0f);
  ASSERT_TRUE(read->m_spData);
  EXPECT_EQ(read->m_spData->m_uFirstFrame, 100u);
  ASSERT_EQ(read->m_aBindings.GetCount(), 1u);
  EXPECT_NE(read->m_aBindings[0].m_pAccumulator, nullptr);
}

TEST_F(SGAnimationTest, StoredClipFramesAndEventsAreKeptInRange) {
  struct SCase {
    u32 flags, frame;
    i32 expected;
  };
  // Forward the last key wraps to 0 and later keys clamp to 3; reversed,
  // key 0 moves to the last one.
  const SCase cases[] = {{0, 4, 0}, {0, 99, 3}, {0, 2, 2}, {ANIMCLIP_REVERSE, 0, 4}, {ANIMCLIP_REVERSE, 4, 4}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.frame);
    CBytes file = NodeWithClip(
        [&c](CBytes& b) { b.U32(0).U32(ANIMCLIP_LOOP).U32(c.flags).U32(c.frame).Real(0).Real(1).Real(1).U32(0); });
    TSmartPtr<CSGAnimation> node(KindCast<CSGAnimation>(Read(File(0x10045, file)).Get()));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetClip(0)->m_iFrame, c.expected);
    EXPECT_TRUE(node->GetClip(0)->m_uFlags & ANIMCLIP_LOOPDATA);
  }

  // Events of frames firstFrame to firstFrame + frameCount inclusive stay.
  CBytes file = NodeWithClip(
      [](CBytes& b) {
        b.U32(0).U32(ANIMCLIP_ONCE).U32(ANIMCLIP_AUTOPLAY | ANIMCLIP_LOOPDATA).U32(0).Real(0).Real(1).Real(1);
        b.U32(4).U32(99).Str("before").U32(100).Str("first").U32(105).Str("end").U32(106).Str("after");
      },
      100);
  TSmartPtr<CSGAnimation> node(KindCast<CSGAnimation>(Read(File(0x10045, file)).Get()));
  ASSERT_TRUE(node);
  const CSGAnimClip* clip = node->GetClip(0);
  EXPECT_EQ(clip->GetState(), ANIMCLIP_PLAYING);
  EXPECT_FALSE(clip->m_uFlags & ANIMCLIP_LOOPDATA);
  ASSERT_EQ(clip->m_apEvents.GetCount(), 2u);
  EXPECT_TRUE(clip->m_apEvents[0]->m_strName == "first");
  EXPECT_FLOAT_EQ(clip->m_apEvents[1]->m_fTime, 5.0f);

  // More than 1000 events fail the clip and the node.
  file = NodeWithClip([](CBytes& b) { b.U32(0).U32(0).U32(0).U32(0).Real(0).Real(1).Real(1).U32(1001); });
  EXPECT_FALSE(Read(File(0x10045, file)));
}

// A damaged or hostile file can store any frame: played from where it is
// stored, a frame at the ends of the integers overflows at the first step.
TEST_F(SGAnimationTest, AClipStoredFarPastItsKeysPlaysWithinThem) {
  struct SCase {
    u32 mode, flags, frame;
  };
  const SCase cases[] = {{ANIMCLIP_LOOP, 0, 0x7FFFFFFF},
                         {ANIMCLIP_PINGPONG, 0, 0x7FFFFFFF},
                         {ANIMCLIP_LOOP, ANIMCLIP_REVERSE, 0x80000000},
                         {ANIMCLIP_PINGPONG, ANIMCLIP_REVERSE, 0x80000001}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.flags << " " << c.frame);
    CBytes file = NodeWithClip([&c](CBytes& b) {
      b.U32(0).U32(c.mode).U32(c.flags | ANIMCLIP_AUTOPLAY).U32(c.frame).Real(0).Real(1).Real(1).U32(0);
    });
    TSmartPtr<CSGAnimation> node(KindCast<CSGAnimation>(Read(File(0x10045, file)).Get()));
    ASSERT_TRUE(node);
    CSGAnimClip* clip = node->GetClip(0);
    for (int step = 0; step < 3; ++step) {
      clip->Advance(0.1f);
      EXPECT_GE(clip->GetTime(), 0.0f);
      EXPECT_LE(clip->GetTime(), 4.0f);
    }
  }
}

/// An animation node over bones "b0" to "b4" with two playing clips of
/// quaternion tracks: each track drives the targets of one of `splits`
/// (lists of bone names), clip c's key k of target slot j a turn of its own.
TSmartPtr<CSGAnimation> MakeQuatRig(const std::vector<std::vector<const char*>>& splits) {
  TSmartPtr<CSGAnimation> node(new CSGAnimation());
  for (int b = 0; b < 5; ++b) node->AddChild(test::MakeSpatial(("b" + std::to_string(b)).c_str(), {}).Get());
  for (int c = 0; c < 2; ++c) {
    TSmartPtr<CAnimationData> data = test::MakeData(2);
    int slot = 0;
    for (const std::vector<const char*>& targets : splits) {
      std::vector<float> keys;
      for (int k = 0; k < 2; ++k) {
        for (size_t j = 0; j < targets.size(); ++j) {
          const float angle = 0.4f * float(slot + int(j) + 1) * (c == 0 ? 1.0f : -2.5f) + 0.3f * float(k);
          keys.insert(keys.end(), {std::sin(angle / 2) * 0.6f, std::sin(angle / 2) * 0.8f, 0.0f, std::cos(angle / 2)});
        }
      }
      SAnimTrack& track = test::AddTrack(*data, "ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, {}, keys);
      for (const char* target : targets) track.m_aTargets.AppendNew()->m_strNode = target;
      slot += int(targets.size());
    }
    test::AddPlaying(*node, data, c == 0 ? 0.6f : 0.3f, 0);
  }
  return node;
}

TEST(SGAnimationQuatTracks, TargetsTakenFourAtATimeMatchTracksOfFewer) {
  // A track of five targets takes four together; tracks of at most three
  // take each alone. A bone named twice adds twice, in the track's order.
  const std::vector<std::vector<const char*>> cases[] = {
      {{"b0", "b1", "b2", "b3", "b4"}},
      {{"b0", "b1", "b1", "b2", "b3"}},
  };
  for (const std::vector<std::vector<const char*>>& whole : cases) {
    const std::vector<const char*>& targets = whole[0];
    SCOPED_TRACE(std::string(targets[1]) + targets[2]);
    TSmartPtr<CSGAnimation> four = MakeQuatRig(whole);
    TSmartPtr<CSGAnimation> fewer = MakeQuatRig({{targets[0], targets[1], targets[2]}, {targets[3], targets[4]}});
    for (int tick = 0; tick < 3; ++tick) {
      four->Animate(0.03f);
      fewer->Animate(0.03f);
      for (u32 b = 0; b < 5; ++b) {
        const Matrix43& a = KindCast<CSGSpatial>(four->GetChildObject(b))->m_Spatial.m_Local.m_Transform;
        const Matrix43& e = KindCast<CSGSpatial>(fewer->GetChildObject(b))->m_Spatial.m_Local.m_Transform;
        EXPECT_EQ(std::memcmp(&a, &e, sizeof a), 0) << "bone " << b;
      }
    }
  }
}

}  // namespace
}  // namespace vost
