// The projector: its stored form, its texture matrix, and the ground
// geometry it builds from a real collision world (a flat grid of ground
// triangles at height 0) and submits to a recording device.

#include "CullerFixtures.h"
#include "SoupFixtures.h"
#include "render/RenderDevice.h"
#include "render/VertexStream.h"
#include "world/CollisionWorld.h"
#include "world/SGProjector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace vost::test {
namespace {

/// Keeps the vertex count of every draw that reaches its back end.
class CCountingDevice : public CRenderDevice {
 public:
  void DrawEntry(const CRenderCall& /*record*/, u32 /*first*/, u32 count, u32 /*primitive*/) override {
    m_aCounts.push_back(count);
  }
  std::vector<u32> m_aCounts;
};

/// Counts the volume queries that reach it.
class CCountingWorld : public CCollisionWorld {
 public:
  bool VolumeQuery(const Vec3& centre, bool groupA, bool groupB, bool nodes, u32 mode, bool createCells,
                   bool recordCells, float radius) override {
    ++m_iQueries;
    return CCollisionWorld::VolumeQuery(centre, groupA, groupB, nodes, mode, createCells, recordCells, radius);
  }
  int m_iQueries = 0;
};

/// Unit squares of two upward-facing triangles each, over x0..x1 by z0..z1.
std::vector<SoupTriangle> Ground(int x0, int x1, int z0, int z1) {
  std::vector<SoupTriangle> out;
  for (int x = x0; x < x1; ++x) {
    for (int z = z0; z < z1; ++z) {
      const float fx = float(x), fz = float(z);
      out.push_back({{{fx, 0, fz}, {fx, 0, fz + 1}, {fx + 1, 0, fz}}});
      out.push_back({{{fx + 1, 0, fz}, {fx, 0, fz + 1}, {fx + 1, 0, fz + 1}}});
    }
  }
  return out;
}

class SGProjectorTest : public CullerTest {
 protected:
  void SetUp() override {
    CullerTest::SetUp();
    m_spDevice = std::make_unique<CCountingDevice>();
    CRenderDevice::Set(m_spDevice.get());
    m_Context.m_pCollisionWorld = &m_World;
  }
  void TearDown() override {
    m_World.Clear();
    CRenderDevice::Set(nullptr);
    m_spDevice.reset();
    CullerTest::TearDown();
  }

  void UseGround(const std::vector<SoupTriangle>& triangles) {
    ASSERT_TRUE(m_World.SetStaticCollision(BuildSoup(SoupGrid{}, triangles).Get()));
  }

  /// A ground-anchored projector of half extents (hx, 1, hz) at `position`.
  static TSmartPtr<CSGProjector> MakeProjector(const Vec3& position, float hx = 2, float hz = 2) {
    TSmartPtr<CSGProjector> projector(new CSGProjector());
    projector->SetProjectionMode(CSGProjector::kGroundAnchored);
    projector->m_Spatial.m_Box.m_vMax = {hx, 1, hz};
    projector->m_uiFlags |= CSGObject::kFlagAlwaysInside;
    MoveTo(*projector, position);
    return projector;
  }
  static void MoveTo(CSGProjector& projector, const Vec3& position) {
    Matrix43 transform = kMatrix43Identity;
    transform.Translation() = position;
    projector.m_Spatial.SetLocalTransform(transform);
    projector.UpdateTransform(nullptr, 0);
  }

  /// Culls, then plays the queues: the vertex count drawn (0 for no draw).
  u32 CullAndDraw(CSGProjector& projector) {
    m_spDevice->m_aCounts.clear();
    projector.Cull(nullptr, &m_Context);
    m_spDevice->FlushQueues(0);
    u32 count = 0;
    for (u32 n : m_spDevice->m_aCounts) count += n;
    return count;
  }

  /// The colour bytes of the projector's first `n` vertices.
  static std::vector<u32> Colours(CSGProjector& projector, u32 n) {
    std::vector<u32> out;
    auto* bytes = static_cast<u8*>(projector.m_pVertexStream->Lock(0, n));
    if (!bytes) return out;
    for (u32 k = 0; k < n; ++k) {
      u32 colour;
      std::memcpy(&colour, bytes + k * 16 + 12, 4);
      out.push_back(colour);
    }
    projector.m_pVertexStream->Unlock();
    return out;
  }

  std::unique_ptr<CCountingDevice> m_spDevice;
  CCountingWorld m_World;
  CSGCullContext m_Context;
};

TEST_F(SGProjectorTest, GroundColourFollowsDepthBelowTheAnchor) {
  UseGround(Ground(-1, 1, -1, 1));
  // Range 10, falloff 5, intensity 1: 3 below saturates, 14 below is past
  // the range by 3.8, 1 above fades twice as fast.
  const struct {
    float height;
    u32 byte;
  } kCases[] = {{3, 255}, {14, 61}, {-1, 132}};
  for (const auto& c : kCases) {
    TSmartPtr<CSGProjector> projector = MakeProjector({0.25f, c.height, 0.25f}, 10, 10);
    ASSERT_GT(CullAndDraw(*projector), 0u) << c.height;
    for (u32 colour : Colours(*projector, 3 * projector->m_uiTriangleCount)) {
      EXPECT_EQ(colour, 0x01010101u * c.byte) << c.height;
    }
  }
}

TEST_F(SGProjectorTest, GeometryIsLiftedRelativeToTheAnchor) {
  UseGround(Ground(0, 1, 0, 1));
  TSmartPtr<CSGProjector> projector = MakeProjector({0.5f, 2, 0.5f});
  ASSERT_EQ(CullAndDraw(*projector), 6u);
  EXPECT_EQ(projector->m_ModelMatrix.Translation(), (Vec3{0.5f, 2, 0.5f}));
  auto* bytes = static_cast<u8*>(projector->m_pVertexStream->Lock(0, 6));
  ASSERT_NE(bytes, nullptr);
  // The square's corners, 0.2 up, seen from the anchor.
  for (u32 k = 0; k < 6; ++k) {
    Vec3 p;
    std::memcpy(&p, bytes + k * 16, sizeof p);
    EXPECT_NEAR(std::fabs(p.x), 0.5f, 1e-6f) << k;
    EXPECT_NEAR(p.y, -1.8f, 1e-6f) << k;
    EXPECT_NEAR(std::fabs(p.z), 0.5f, 1e-6f) << k;
  }
  projector->m_pVertexStream->Unlock();
  // The anchored texture matrix maps the anchor to the texture's middle.
  EXPECT_EQ(projector->m_TextureMatrix.TransformPoint({0, 0, 0}), (Vec3{0.5f, 0.5f, 0.5f}));
}

TEST_F(SGProjectorTest, SmallMovesKeepTheGeometryLargerOnesQueryAgain) {
  UseGround(Ground(-3, 3, -3, 3));
  TSmartPtr<CSGProjector> projector = MakeProjector({0, 2, 0});
  ASSERT_GT(CullAndDraw(*projector), 0u);
  EXPECT_EQ(m_World.m_iQueries, 1);

  MoveTo(*projector, {0.05f, 2, 0});
  EXPECT_GT(CullAndDraw(*projector), 0u);
  EXPECT_EQ(m_World.m_iQueries, 1);
  EXPECT_EQ(projector->m_ModelMatrix.Translation(), (Vec3{0, 2, 0}));

  MoveTo(*projector, {0.15f, 2, 0});
  EXPECT_GT(CullAndDraw(*projector), 0u);
  EXPECT_EQ(m_World.m_iQueries, 2);
}

TEST_F(SGProjectorTest, SameTrianglesFoundAgainAreKeptOrRecoloured) {
  // One square, inside the query sphere wherever the projector goes below.
  UseGround(Ground(0, 1, 0, 1));
  TSmartPtr<CSGProjector> projector = MakeProjector({0.5f, 14, 0.5f}, 10, 10);
  ASSERT_EQ(CullAndDraw(*projector), 6u);
  EXPECT_EQ(Colours(*projector, 6), std::vector<u32>(6, 0x01010101u * 61));

  // Moved and 0.1 dimmer: queried again, but geometry, anchor and colours
  // stay.
  projector->m_fIntensity = 0.9f;
  MoveTo(*projector, {0.7f, 14, 0.5f});
  EXPECT_EQ(CullAndDraw(*projector), 6u);
  EXPECT_EQ(m_World.m_iQueries, 2);
  EXPECT_EQ(projector->m_ModelMatrix.Translation(), (Vec3{0.5f, 14, 0.5f}));
  EXPECT_EQ(Colours(*projector, 6), std::vector<u32>(6, 0x01010101u * 61));

  // 0.4 dimmer again: recoloured from the stored positions, not moved.
  projector->m_fIntensity = 0.5f;
  MoveTo(*projector, {0.9f, 14, 0.5f});
  EXPECT_EQ(CullAndDraw(*projector), 6u);
  EXPECT_EQ(m_World.m_iQueries, 3);
  EXPECT_EQ(projector->m_ModelMatrix.Translation(), (Vec3{0.5f, 14, 0.5f}));
  EXPECT_EQ(Colours(*projector, 6), std::vector<u32>(6, 0x01010101u * 30));
}

TEST_F(SGProjectorTest, AtMostSixtyFourTrianglesAreDrawn) {
  UseGround(Ground(-5, 5, -3, 2));  // 100 triangles
  TSmartPtr<CSGProjector> projector = MakeProjector({0, 2, 0}, 8, 8);
  EXPECT_EQ(CullAndDraw(*projector), 192u);
  EXPECT_EQ(projector->m_uiTriangleCount, 64u);
}

TEST_F(SGProjectorTest, NothingIsDrawnWithoutGroundOrExtent) {
  UseGround(Ground(-1, 1, -1, 1));
  TSmartPtr<CSGProjector> flat = MakeProjector({0, 2, 0}, 0, 2);
  EXPECT_EQ(CullAndDraw(*flat), 0u);
  EXPECT_EQ(m_World.m_iQueries, 0);

  TSmartPtr<CSGProjector> away = MakeProjector({50, 3, 50});
  EXPECT_EQ(CullAndDraw(*away), 0u);

  TSmartPtr<CSGProjector> plain = MakeProjector({0, 2, 0});
  plain->SetProjectionMode(0);
  EXPECT_EQ(CullAndDraw(*plain), 0u);
  EXPECT_EQ(m_World.m_iQueries, 1);

  m_Context.m_pCollisionWorld = nullptr;
  TSmartPtr<CSGProjector> blind = MakeProjector({0, 2, 0});
  EXPECT_EQ(CullAndDraw(*blind), 0u);
}

TEST_F(SGProjectorTest, TextureMatrixCentresTheRectangle) {
  // Turned a quarter about y, 4 across and 2 along: its centre lands in the
  // middle, the end of its right axis on the texture's right edge and the
  // end of its forward axis on the top edge (v grows backwards).
  TSmartPtr<CSGProjector> projector(new CSGProjector());
  projector->m_Spatial.m_Box.m_vMax = {2, 1, 1};
  Matrix43 transform{{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {5, 1, 7}}};
  projector->m_Spatial.SetLocalTransform(transform);
  projector->UpdateTransform(nullptr, 0);
  const Matrix43& m = projector->m_TextureMatrix;
  auto near = [](const Vec3& a, const Vec3& b) { return Distance(a, b) < 1e-5f; };
  EXPECT_PRED2(near, m.TransformPoint({5, 1, 7}), (Vec3{0.5f, 0.5f, 0.5f}));
  EXPECT_PRED2(near, m.TransformPoint({5, 1, 5}), (Vec3{1.0f, 0.5f, 0.5f}));
  EXPECT_PRED2(near, m.TransformPoint({6, 1, 7}), (Vec3{0.5f, 0.0f, 0.5f}));
  EXPECT_PRED2(near, m.TransformPoint({5, 2, 7}), (Vec3{0.5f, 0.5f, 1.5f}));
  EXPECT_EQ(projector->m_bGeometryDirty, 1);
}

TEST_F(SGProjectorTest, GroundAlignedAxesComeFromTheRightAxisWhenLookingDown) {
  // Forward points straight down: the flattened axes come from right, and
  // the length along forward shrinks to half.
  TSmartPtr<CSGProjector> projector(new CSGProjector());
  projector->SetProjectionMode(CSGProjector::kGroundAnchored);
  projector->m_Spatial.m_Box.m_vMax = {1, 1, 1};
  projector->m_Spatial.SetLocalTransform(Matrix43{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 4, 0}}});
  projector->UpdateTransform(nullptr, 0);
  EXPECT_EQ(projector->m_GroundBasis.rows[0], (Vec3{1, 0, 0}));
  EXPECT_EQ(projector->m_GroundBasis.rows[2], (Vec3{0, 0, 1}));
  // Anchored at the origin until the first build: (0, 0, 0) is 4 below the
  // centre.
  const Vec3 corner = projector->m_TextureMatrix.TransformPoint({1, 0, 0});
  EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
  EXPECT_NEAR(corner.y, 0.5f, 1e-6f);

  // A tilt that would reverse the flattened axes is undone.
  projector->m_Spatial.SetLocalTransform(Matrix43{{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 4, 0}}});
  projector->UpdateTransform(nullptr, 0);
  EXPECT_EQ(projector->m_GroundBasis.rows[0], (Vec3{1, 0, 0}));
  EXPECT_EQ(projector->m_GroundBasis.rows[2], (Vec3{0, 0, 1}));
}

// --- Stored form ------------------------------------------------------------------------

/// The spatial part with an identity matrix and no controller, as the
/// factory writes it.
CBytes Spatial(u32 version) {
  CBytes b;
  b.Common("decal", 0, version).Real(1).Vec(0, 0, 0).Vec(2, 1, 2).Identity();
  if (version >= 0x10028) b.U8(0);
  return b.Tag("#RES").U32(0);
}

TEST_F(SGProjectorTest, ReadsModeAndRangesByVersion) {
  const struct {
    u32 version;
    u32 mode;
    float range;
    float falloff;
  } kCases[] = {{0x10045, 1, 4.5f, 2}, {0x10015, 7, 4.5f, 2}, {0x10014, 1, 10, 5}};
  for (const auto& c : kCases) {
    CBytes body;
    body.Append(Spatial(c.version).Get()).Tag("#RES").U32(0).U32(c.mode);
    if (c.version >= 0x10015) body.Real(4.5f).Real(2);
    CBytes file;
    file.Record("SGPR", body);
    TSmartPtr<CSGProjector> projector(KindCast<CSGProjector>(Read(File(c.version, file)).Get()));
    ASSERT_TRUE(projector) << std::hex << c.version;
    EXPECT_EQ(projector->IsGroundAnchored(), c.mode == 1);
    EXPECT_EQ(projector->m_bAnchored, c.mode == 1 ? 1u : 0u);
    EXPECT_FLOAT_EQ(projector->m_fRange, c.range);
    EXPECT_FLOAT_EQ(projector->m_fFalloff, c.falloff);
    EXPECT_EQ(projector->m_uiShader, 9u);
    EXPECT_EQ(projector->m_bTransformDirty, 1);
    EXPECT_EQ(projector->GetProjectedTexture(), nullptr);
  }
}

TEST_F(SGProjectorTest, WritesItsModeAndReadsBack) {
  for (u32 mode : {0u, 1u}) {
    TSmartPtr<CSGProjector> projector(new CSGProjector());
    projector->SetNameFromCString("decal");
    projector->m_Spatial.m_Box.m_vMax = {2, 1, 2};
    projector->m_Spatial.m_Local.m_Sphere.m_fRadius = 1;
    projector->m_Spatial.m_Local.m_Transform = kMatrix43Identity;
    projector->SetProjectionMode(mode);
    projector->m_fRange = 4.5f;
    projector->m_fFalloff = 2;
    CBytes body;
    body.Append(Spatial(0x10045).Get()).Tag("#RES").U32(0).U32(mode).Real(4.5f).Real(2);
    CBytes file;
    file.Record("SGPR", body);
    const Bytes written = Write(projector.Get());
    EXPECT_EQ(written, File(0x10045, file)) << mode;
    TSmartPtr<CSGProjector> back(KindCast<CSGProjector>(Read(written).Get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->IsGroundAnchored(), mode == 1);
  }
}

TEST_F(SGProjectorTest, ShortRecordsFailBeforeTheModeOnly) {
  CBytes full;
  full.Append(Spatial(0x10045).Get()).Tag("#RES").U32(0).U32(1).Real(4.5f).Real(2);
  const Bytes& bytes = full.Get();
  for (size_t cut : {12u, 8u, 4u, 1u}) {
    CBytes file;
    file.Record("SGPR", CBytes().Append(Bytes(bytes.begin(), bytes.end() - cut)));
    const bool read = KindCast<CSGProjector>(Read(File(0x10045, file)).Get()) != nullptr;
    // The mode word is the last thing that must be there.
    EXPECT_EQ(read, cut <= 8) << cut;
  }
}

TEST_F(SGProjectorTest, CopiesTakeTheSettingsButNotTheGeometry) {
  UseGround(Ground(-1, 1, -1, 1));
  TSmartPtr<CSGProjector> projector = MakeProjector({0, 2, 0});
  projector->m_fRange = 4;
  ASSERT_GT(CullAndDraw(*projector), 0u);
  TSmartPtr<CSGObject> copy = projector->Clone();
  auto* clone = KindCast<CSGProjector>(copy.Get());
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsGroundAnchored());
  EXPECT_FLOAT_EQ(clone->m_fRange, 4);
  EXPECT_EQ(clone->m_RenderCall.m_eBlendMode, CSGProjector::kBlendWord);
  EXPECT_EQ(clone->m_pVertexStream, nullptr);
  EXPECT_EQ(clone->m_uiTriangleCount, 0u);
  EXPECT_EQ(clone->m_bTransformDirty, 1);
}

}  // namespace
}  // namespace vost::test
