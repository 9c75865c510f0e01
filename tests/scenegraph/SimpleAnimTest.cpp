// CSimpleAnim: its stored form, the channel steps of each mode, spins, the
// point path and the play controls, driving a spatial node.

#include "SGTestSupport.h"
#include "scenegraph/SimpleAnim.h"

#include <cmath>

namespace vost {
namespace {

using test::CBytes;

/// A node at (1, 2, 3) with `anim` attached.
TSmartPtr<CSGSpatial> Driven(CSimpleAnim& anim) {
  TSmartPtr<CSGSpatial> node = test::MakeSpatial("n", {1, 2, 3});
  anim.Attach(node.Get());
  return node;
}

void ExpectRow(const Vec3& row, const Vec3& expected) {
  EXPECT_NEAR(row.x, expected.x, 1e-3f);
  EXPECT_NEAR(row.y, expected.y, 1e-3f);
  EXPECT_NEAR(row.z, expected.z, 1e-3f);
}

TEST(SimpleAnimChannel, SpinValuesByMode) {
  struct SCase {
    u32 mode;
    float values[5];
    float lastSpeed;
  };
  const SCase cases[] = {
      {0, {90, 180, 270, 360, 360}, 90},
      {1, {90, 180, 270, 360, 90}, 90},
      {2, {90, 180, 270, 360, 270}, -90},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.mode);
    SSimpleAnimChannel channel;
    channel.m_bActive = 1;
    channel.m_uMode = c.mode;
    channel.m_fSpeed = 90;
    channel.m_fRange = 360;
    for (float expected : c.values) {
      channel.Step(1.0f);
      EXPECT_FLOAT_EQ(channel.m_fValue, expected);
    }
    EXPECT_FLOAT_EQ(channel.m_fSpeed, c.lastSpeed);
  }
  // Any other mode neither clamps nor wraps; an inactive channel stays.
  EXPECT_FLOAT_EQ(SSimpleAnimChannel::Fold(400, 360, 7), 400);
  SSimpleAnimChannel idle;
  idle.m_fRange = 1;
  idle.m_fSpeed = 1;
  idle.Step(1);
  EXPECT_EQ(idle.m_fValue, 0);
}

TEST(SimpleAnim, SpinsTurnTheNodeFromItsRestPose) {
  CSimpleAnim anim;
  anim.m_uMask = CSimpleAnim::kSpinY;
  anim.m_SpinY = {1, 1, 90, 0, 360};
  anim.m_SpinX = {1, 1, 90, 0, 0};  // range 0: ignored although active
  TSmartPtr<CSGSpatial> node = Driven(anim);
  node->m_Spatial.m_bDirty = 0;
  anim.Update(1.0f);  // a quarter turn about y
  const Matrix43& local = node->m_Spatial.m_Local.m_Transform;
  ExpectRow(local.rows[0], {0, 0, -1});
  ExpectRow(local.rows[2], {1, 0, 0});
  ExpectRow(local.rows[1], {0, 1, 0});
  EXPECT_EQ(local.Translation(), (Vec3{1, 2, 3}));
  EXPECT_EQ(node->m_Spatial.m_bDirty, 1);
  EXPECT_FLOAT_EQ(anim.m_SpinX.m_fValue, 0);

  anim.Pause();
  anim.Update(1.0f);  // stays where it is
  ExpectRow(node->m_Spatial.m_Local.m_Transform.rows[0], {0, 0, -1});
  anim.Stop();
  anim.Update(1.0f);  // back at rest
  ExpectRow(node->m_Spatial.m_Local.m_Transform.rows[0], {1, 0, 0});
  anim.Play();
  anim.Update(2.0f);
  ExpectRow(node->m_Spatial.m_Local.m_Transform.rows[0], {-1, 0, 0});
}

TEST(SimpleAnim, MaskZeroWritesTheRestPoseAndDetachedDoesNothing) {
  CSimpleAnim anim;
  TSmartPtr<CSGSpatial> node = Driven(anim);
  node->m_Spatial.m_Local.m_Transform.Translation() = {9, 9, 9};
  anim.Update(1.0f);
  EXPECT_EQ(node->m_Spatial.m_Local.m_Transform.Translation(), (Vec3{1, 2, 3}));

  CSGObject plain;
  anim.Attach(&plain);  // no transform block
  EXPECT_EQ(anim.GetNode(), nullptr);
  anim.Update(1.0f);
}

/// A path of three points, range 3 and speed 1 in `mode`.
CSimpleAnim PathAnim(u32 mode, u32 extraMask = 0) {
  CSimpleAnim anim;
  anim.m_uMask = CSimpleAnim::kPath | extraMask;
  anim.m_Path = {1, mode, 1, 0, 3};
  anim.m_aPoints.Append({0, 0, 0});
  anim.m_aPoints.Append({10, 0, 0});
  anim.m_aPoints.Append({10, 10, 0});
  return anim;
}

TEST(SimpleAnim, PathPositionsByModeAndTime) {
  struct SCase {
    u32 mode;
    u32 mask;
    float time;
    Vec3 position;
  };
  const SCase cases[] = {
      {0, 0, 1.0f, {11, 2, 3}},                            // on point 1, relative to the rest
      {0, CSimpleAnim::kAbsolutePath, 0.5f, {5, 0, 0}},    // halfway to point 1
      {0, CSimpleAnim::kAbsolutePath, 3.0f, {10, 10, 0}},  // t reaches 1: the last point
      {1, CSimpleAnim::kAbsolutePath, 2.5f, {5, 5, 0}},    // the last segment leads back to point 0
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.time);
    CSimpleAnim anim = PathAnim(c.mode, c.mask);
    TSmartPtr<CSGSpatial> node = Driven(anim);
    anim.Update(c.time);
    ExpectRow(node->m_Spatial.m_Local.m_Transform.Translation(), c.position);
  }

  CSimpleAnim single = PathAnim(1);
  single.m_aPoints.RemoveAt(1, 2);
  TSmartPtr<CSGSpatial> node = Driven(single);
  single.Update(0.7f);
  EXPECT_EQ(node->m_Spatial.m_Local.m_Transform.Translation(), (Vec3{1, 2, 3}));
}

TEST(SimpleAnim, TurningAlongThePathFacesTheWayAhead) {
  CSimpleAnim anim = PathAnim(0, CSimpleAnim::kTurnAlongPath);
  TSmartPtr<CSGSpatial> node = Driven(anim);
  anim.Update(0.5f);  // on the first segment, heading +x
  const Matrix43& local = node->m_Spatial.m_Local.m_Transform;
  ExpectRow(local.rows[0], {0, 0, 1});
  ExpectRow(local.rows[1], {0, 1, 0});
  ExpectRow(local.rows[2], {-1, 0, 0});
}

TEST(SimpleAnim, APathThatNeitherClampsNorWrapsTurnsFromItsFirstPoint) {
  // At the path's start in a mode that does not fold (7), the point before
  // the first is taken as the first: the index worked out from u - 1 = -1
  // would name the point before the list. No tangent there, no turn.
  CSimpleAnim anim = PathAnim(7, CSimpleAnim::kTurnAlongPath | CSimpleAnim::kAbsolutePath);
  TSmartPtr<CSGSpatial> node = Driven(anim);
  anim.Update(0.0f);
  const Matrix43& local = node->m_Spatial.m_Local.m_Transform;
  ExpectRow(local.Translation(), {0, 0, 0});
  ExpectRow(local.rows[0], {1, 0, 0});
  ExpectRow(local.rows[2], {0, 0, 1});
}

class SimpleAnimFileTest : public test::SceneGraphTest {};

TEST_F(SimpleAnimFileTest, StoredForm) {
  CBytes body;
  body.U32(CSimpleAnim::kSpinZ | CSimpleAnim::kPath);
  body.U8(5).Real(10).Real(90).Real(360).U32(2);  // spin z: value before speed
  body.U8(0).Real(0.5f).Real(1).Real(3).U32(0);   // path
  body.U32(2).Vec(1, 2, 3).Vec(4, 5, 6);
  CBytes file;
  file.Record("SANI", body);
  TSmartPtr<CSimpleAnim> anim(KindCast<CSimpleAnim>(Read(File(0x10045, file)).Get()));
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->m_SpinZ.m_bActive, 1);
  EXPECT_FLOAT_EQ(anim->m_SpinZ.m_fValue, 10);
  EXPECT_FLOAT_EQ(anim->m_SpinZ.m_fSpeed, 90);
  EXPECT_EQ(anim->m_SpinZ.m_uMode, 2u);
  EXPECT_EQ(anim->m_SpinX.m_uMode, 1u);  // unstored channels keep their defaults
  ASSERT_EQ(anim->m_aPoints.GetCount(), 2u);
  EXPECT_EQ(anim->m_aPoints[1], (Vec3{4, 5, 6}));

  test::Bytes expected = File(0x10045, file);
  expected[8 + 8 + 4] = 1;  // the active byte is written as 1
  EXPECT_EQ(Write(anim.Get()), expected);

  CBytes tooMany;
  tooMany.U32(CSimpleAnim::kPath).U8(0).Real(0).Real(0).Real(1).U32(0).U32(5001);
  EXPECT_FALSE(Read(File(0x10045, CBytes().Record("SANI", tooMany))));
  // A spatial node binds the controller it reads.
  CBytes spatial;
  spatial.Common("s", 0, 0x10045).Real(0).Vec(0, 0, 0).Vec(0, 0, 0).Identity().U8(0).Record("SANI", body);
  TSmartPtr<CSGSpatial> node(KindCast<CSGSpatial>(Read(File(0x10045, CBytes().Record("SGSP", spatial))).Get()));
  ASSERT_TRUE(node);
  ASSERT_TRUE(node->m_spAnimation);
  EXPECT_EQ(node->m_spAnimation->GetNode(), node.Get());
}

}  // namespace
}  // namespace vost
