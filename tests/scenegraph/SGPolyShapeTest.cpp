// Poly shapes: distance bands with hysteresis, fades, facing, tint, layers,
// the stored form at both object versions and old files, the skinning
// palette against GLM, the mesh-cache path and SG::ForEachMaterial.

#include "MeshTestSupport.h"
#include "foundation/Quaternion.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGUtil.h"

#include <glm/glm.hpp>

#include <array>
#include <bit>
#include <cmath>

namespace vost {
namespace {

using test::Bytes;
using test::CBytes;

/// A mesh that draws one part of three indices with one plain material.
TSmartPtr<CPolyMesh> MakeDrawableMesh() {
  TSmartPtr<CPolyMesh> mesh(new CPolyMesh());
  EXPECT_TRUE(mesh->CreateStreams(1, 1));
  EXPECT_TRUE(mesh->GetVertexStream(0)->Create(0x1, 3, kPrimitiveTriangles, 0));
  EXPECT_TRUE(mesh->GetIndexStream(0)->Create(kDataUInt16, 3, kPrimitiveTriangles, 0));
  mesh->m_spMaterials = new CRenderMaterialArray();
  EXPECT_TRUE(mesh->m_spMaterials->Resize(1));
  EXPECT_TRUE(mesh->SetPartCount(1));
  mesh->GetPart(0).m_uIndexCount = 3;
  mesh->m_Sphere.m_fRadius = 1;
  return mesh;
}

/// A shape at `position` that skips the frustum test.
TSmartPtr<CSGPolyShape> MakeShape(const Vec3& position, const TSmartPtr<CPolyMesh>& mesh) {
  TSmartPtr<CSGPolyShape> shape(new CSGPolyShape());
  shape->m_spMesh = mesh;
  shape->m_uiFlags |= CSGObject::kFlagAlwaysInside;
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = position;
  shape->m_Spatial.SetLocalTransform(transform);
  shape->UpdateTransformRoot(nullptr, 0);
  return shape;
}

class SGPolyShapeTest : public test::MeshTest {
 protected:
  /// Culls `shape` (camera at the origin) and answers how many draws reached
  /// the device, queued ones included.
  size_t CullAndCount(CSGPolyShape& shape, CSGCullContext* context) {
    Device().m_aDraws.clear();
    shape.Cull(nullptr, context);
    Device().FlushQueues(0);
    return Device().m_aDraws.size();
  }
};

TEST_F(SGPolyShapeTest, DistanceBandsHaveHysteresis) {
  struct SCase {
    bool inBand;
    float distance;
    bool staysIn;
  };
  const SCase cases[] = {{true, 5, true},  {false, 5, false},  {false, 11, true},
                         {true, 25, true}, {false, 25, false}, {true, 31, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.distance * (c.inBand ? 1 : -1));
    TSmartPtr<CSGPolyShape> shape = MakeShape({0, 0, c.distance}, MakeDrawableMesh());
    shape->m_fBand0 = 0;
    shape->m_fBand1 = 100;
    shape->m_fBand2 = 400;
    shape->m_fBand3 = 900;
    shape->m_uiFlags |= CSGPolyShape::kFlagDistanceBands | (c.inBand ? CSGPolyShape::kFlagInBand : 0);
    CSGCullContext context;
    EXPECT_EQ(CullAndCount(*shape, &context), c.staysIn ? 1u : 0u);
    EXPECT_EQ((shape->m_uiFlags & CSGPolyShape::kFlagInBand) != 0, c.staysIn);
  }
}

TEST_F(SGPolyShapeTest, FadeFollowsTheBandAndGatesSubmission) {
  TSmartPtr<CSGPolyShape> shape = MakeShape({0, 0, 11}, MakeDrawableMesh());
  shape->m_fBand1 = 100;
  shape->m_fBand2 = 400;
  shape->m_fBand3 = 900;
  shape->m_fFade = 0;
  shape->m_uiFlags |= CSGPolyShape::kFlagDistanceBands | CSGPolyShape::kFlagFade;
  CSGCullContext context;
  EXPECT_EQ(CullAndCount(*shape, &context), 0u);  // in band, but faded out
  shape->Animate(0.5f);
  EXPECT_FLOAT_EQ(shape->m_fFade, 0.5f);
  EXPECT_EQ(CullAndCount(*shape, &context), 1u);
  EXPECT_FLOAT_EQ(Device().m_aDraws[0].m_Call.m_Color.a, 0.5f);
  shape->Animate(2.0f);
  EXPECT_FLOAT_EQ(shape->m_fFade, 1.0f);

  // Without the band bit the fade bit does not cull.
  shape->m_uiFlags &= ~CSGPolyShape::kFlagDistanceBands;
  shape->m_fFade = 0;
  EXPECT_EQ(CullAndCount(*shape, &context), 1u);
}

TEST_F(SGPolyShapeTest, FacingFadeAndTint) {
  TSmartPtr<CSGPolyShape> shape = MakeShape({0, 0, 10}, MakeDrawableMesh());
  shape->m_uiFlags |= CSGPolyShape::kFlagFacingFade;
  shape->m_Colour = {1, 0.5f, 1, 0.25f};
  // Turned 120 degrees about x: the forward axis meets the way to the eye
  // (0, 0, -1) at 60 degrees.
  const float c = -0.5f;
  const float s = std::sqrt(3.0f) / 2;
  shape->m_Spatial.SetLocalTransform({{{1, 0, 0}, {0, c, s}, {0, -s, c}, {0, 0, 10}}});
  shape->UpdateTransformRoot(nullptr, 0);
  CSGCullContext context;
  context.m_Tint = {1, 1, 0.5f, 1};
  ASSERT_EQ(CullAndCount(*shape, &context), 1u);
  const Color4& colour = Device().m_aDraws[0].m_Call.m_Color;
  EXPECT_NEAR(colour.a, 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(colour.r, 0.5f);
  EXPECT_FLOAT_EQ(colour.g, 0.5f);
  EXPECT_FLOAT_EQ(colour.b, 0.25f);
  EXPECT_EQ(context.m_Tint, (Color4{1, 1, 0.5f, 1}));  // restored
  EXPECT_FLOAT_EQ(context.m_fAlpha, 1.0f);
  EXPECT_EQ(context.m_pSubmitting, nullptr);

  // Facing away: not submitted.
  shape->m_Spatial.SetLocalTransform({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 10}}});
  shape->UpdateTransformRoot(nullptr, 0);
  EXPECT_EQ(CullAndCount(*shape, &context), 0u);
}

TEST_F(SGPolyShapeTest, LayersAndCullingWithoutAContext) {
  TSmartPtr<CSGPolyShape> layered = MakeShape({0, 0, 5}, MakeDrawableMesh());
  layered->m_uiLayerMask = 0x80000000;
  layered->m_Colour = {0.5f, 0.5f, 0.5f, 0.5f};
  TSmartPtr<CSGPolyShape> plain = MakeShape({0, 0, 5}, MakeDrawableMesh());
  CSGCullContext top;
  top.m_uiLayerMask = 0x80000000;
  EXPECT_EQ(CullAndCount(*layered, &top), 1u);
  EXPECT_EQ(CullAndCount(*plain, &top), 0u);

  // No context: untinted and unfaded.
  EXPECT_EQ(CullAndCount(*layered, nullptr), 1u);
  EXPECT_EQ(Device().m_aDraws[0].m_Call.m_Color, (Color4{1, 1, 1, 1}));
  EXPECT_EQ(Device().m_aDraws[0].m_Call.m_pOwner, layered.Get());
}

TEST_F(SGPolyShapeTest, ShapesBelowANodeWorkTheirWorldSphereOutWhenAsked) {
  // Below a node the update leaves the world sphere for GetWorldSphere;
  // what it gives must be what the update would have worked out, also when
  // the local sphere is replaced before the read.
  TSmartPtr<CSGNode> node(new CSGNode());
  TSmartPtr<CSGPolyShape> shape = MakeShape({1, 2, 3}, MakeDrawableMesh());
  shape->m_Spatial.m_Local.m_Sphere = CBoundSphere(Vec3{0.5f, -0.25f, 2}, 3);
  node->AddChild(shape.Get());
  auto bits = [](const CBoundSphere& sphere) {
    return std::array<u32, 4>{std::bit_cast<u32>(sphere.m_vCentre.x), std::bit_cast<u32>(sphere.m_vCentre.y),
                              std::bit_cast<u32>(sphere.m_vCentre.z), std::bit_cast<u32>(sphere.m_fRadius)};
  };
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    Matrix43 transform = kMatrix43Identity;
    transform.SetAxes(Normalise(Quat{0.2f * static_cast<float>(step + 1), 0.5f, -0.3f, 0.8f}).ToAxes());
    transform.Translation() = Vec3{5.5f, -1.25f, 0.125f * static_cast<float>(step)};
    node->m_Spatial.SetLocalTransform(transform);
    node->UpdateTransformRoot(nullptr, 0);
    EXPECT_TRUE(shape->m_Spatial.m_bSphereStale);
    CSGSpatialBlock eager = shape->m_Spatial;
    eager.UpdateWorldSphere();
    if (step == 2) shape->GetBound();
    EXPECT_EQ(bits(shape->m_Spatial.GetWorldSphere()), bits(eager.m_World.m_Sphere));
  }
  // At the root the update works it out at once.
  shape->m_Spatial.m_bDirty = 1;
  shape->UpdateTransformRoot(nullptr, 0);
  EXPECT_FALSE(shape->m_Spatial.m_bSphereStale);
}

TEST_F(SGPolyShapeTest, OldFilesRescaleTheirBands) {
  CBytes body;
  body.Common("old", 0x2C01 | 0x1000, 0x10010);
  body.Real(0).Vec(0, 0, 0).Vec(0, 0, 0).Identity().U32(0).U32(0);  // spatial part, no controller
  body.U32(0).U32(0);                                               // no mesh
  body.Real(1).Real(0.5f).Real(0.25f).Real(0.75f);                  // r, g, b, a
  body.Real(5).Real(16384).Real(256).Real(512).Real(0.5f);          // bands, fade
  CBytes file;
  file.Record("SGPS", body);
  TSmartPtr<CSGPolyShape> shape(KindCast<CSGPolyShape>(Read(File(0x10010, file)).Get()));
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->m_uiFlags, 0x2C01u);  // the in-band bit is not stored
  EXPECT_EQ(shape->m_Colour, (Color4{0.75f, 1, 0.5f, 0.25f}));
  EXPECT_FLOAT_EQ(shape->m_fBand0, 5);
  EXPECT_FLOAT_EQ(shape->m_fBand1, 0.25f);  // / 65536
  EXPECT_FLOAT_EQ(shape->m_fBand2, 1);      // / 256
  EXPECT_FLOAT_EQ(shape->m_fBand3, 2);
  EXPECT_FLOAT_EQ(shape->m_fFade, 0.5f);
  EXPECT_FLOAT_EQ(shape->m_fFadeRate, 1);
  EXPECT_FLOAT_EQ(shape->m_fDistanceScale, 0.0625f);
}

TEST_F(SGPolyShapeTest, WritesObjectVersionOneWithClampedFarBands) {
  TSmartPtr<CSGPolyShape> shape = MakeShape({1, 2, 3}, MakeDrawableMesh());
  shape->m_fBand1 = 100000;  // b0 and b1 are not clamped (and saturate)
  shape->m_fBand2 = -100000;
  shape->m_fBand3 = 100000;
  shape->m_fFadeRate = 4;
  shape->m_fDistanceScale = 2;
  shape->GetBound();  // takes the mesh's bound, as reading does
  const Bytes file = Write(shape.Get());
  // The object stream turns versioned for the shape: marker, tag, size, 1.
  ASSERT_GE(file.size(), 28u);
  EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 16), CBytes().Tag("NFO0").U32(0).Get());
  EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 28), CBytes().U32(1).Get());
  CBytes tail;
  tail.U32(0x7FFFFFFF).U32(0x80010000).U32(0x7FFF0000).Real(1).Real(4).Real(2);
  EXPECT_EQ(Bytes(file.end() - tail.Size(), file.end()), tail.Get());

  TSmartPtr<CSGPolyShape> back(KindCast<CSGPolyShape>(Read(file).Get()));
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->m_fBand2, -32767.0f);
  EXPECT_FLOAT_EQ(back->m_fBand3, 32767.0f);
  EXPECT_FLOAT_EQ(back->m_fFadeRate, 4);
  ASSERT_TRUE(back->m_spMesh);
  EXPECT_FLOAT_EQ(back->m_Spatial.m_Local.m_Sphere.m_fRadius, 1);  // the mesh's bound
  const Bytes again = Write(back.Get());
  ASSERT_EQ(again.size(), file.size());
  for (size_t i = 0; i < file.size(); ++i) ASSERT_EQ(again[i], file[i]) << i;
}

// --- Skinning palette ------------------------------------------------------------------

glm::mat4 ToGlm(const Matrix43& m) {
  glm::mat4 out(1.0f);
  for (int c = 0; c < 4; ++c) out[c] = glm::vec4(m.rows[c].x, m.rows[c].y, m.rows[c].z, c == 3 ? 1.0f : 0.0f);
  return out;
}

TEST_F(SGPolyShapeTest, PaletteRowsEqualTheComposedMatrices) {
  TSmartPtr<CSGGroup> root(new CSGGroup());
  TSmartPtr<CSGNode> bone(new CSGNode());
  bone->SetNameFromCString("Hand");
  // A scaled, turned node.
  bone->m_Spatial.SetLocalTransform({{{0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {3, -1, 4}}});
  root->AddChild(bone.Get());

  TSmartPtr<CPolyMesh> mesh = MakeDrawableMesh();
  SMeshBone hand;
  hand.m_strName.AssignCStr("hand");
  hand.m_Offset = {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0.5f, 0.25f, -2}}};
  SMeshBone lost;
  lost.m_strName.AssignCStr("nowhere");
  mesh->m_aBones.Append(hand);
  mesh->m_aBones.Append(lost);
  // The shape: turned about y and moved (a rigid transform).
  const float c = std::cos(0.7f);
  const float s = std::sin(0.7f);
  TSmartPtr<CSGPolyShape> shape = MakeShape({0, 0, 0}, mesh);
  shape->m_Spatial.SetLocalTransform({{{c, 0, -s}, {0, 1, 0}, {s, 0, c}, {-6, 2, 1}}});
  root->AddChild(shape.Get());
  root->UpdateTransformRoot(nullptr, CSGObject::kUpdateForce);

  shape->Animate(0.0f);
  CSGCullContext context;
  shape->Submit(nullptr, &context);
  const TArray<SPaletteRow>& palette = shape->GetPalette();
  ASSERT_EQ(palette.GetCount(), 6u);

  const glm::mat4 expected = glm::inverse(ToGlm(shape->m_Spatial.m_World.m_Transform)) *
                             ToGlm(bone->m_Spatial.m_World.m_Transform) * ToGlm(hand.m_Offset);
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(palette[k].m_af[j], expected[j][k], 1e-5f) << k << "," << j;
  }
  // The bone without a node keeps the bind pose.
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(palette[3 + k].m_af[j], j == k ? 1.0f : 0.0f);
  }
  // The palette is rebuilt only after the next animation step.
  bone->m_Spatial.m_World.m_Transform.Translation() = {0, 0, 0};
  shape->Submit(nullptr, &context);
  EXPECT_NEAR(shape->GetPalette()[0].m_af[3], expected[3][0], 1e-5f);
}

// --- Mesh cache ---------------------------------------------------------------------

TEST_F(SGPolyShapeTest, AShapeThatStopsMovingDrawsFromItsCacheSlot) {
  TSmartPtr<CMeshCache> cache(new CMeshCache());
  ASSERT_TRUE(cache->CreateStreams(1, 1));
  ASSERT_TRUE(cache->GetVertexStream(0)->Create(0x1, 6, kPrimitiveTriangles, 0));
  ASSERT_TRUE(cache->GetIndexStream(0)->Create(kDataUInt16, 6, kPrimitiveTriangles, 0));
  cache->m_spMaterials = new CRenderMaterialArray();
  ASSERT_TRUE(cache->m_spMaterials->Resize(1));
  ASSERT_TRUE(cache->SetupSlots(1, 3));
  SCullRange range;
  range.m_Part = {0, 0, 3, 0, 0, 0, 0, 0};
  cache->m_aRanges.Append(range);
  cache->m_aSlots[0].m_uRangeCount = 1;

  TSmartPtr<CSGPolyShape> shape = MakeShape({0, 0, 5}, MakeDrawableMesh());
  shape->m_spMeshCache = cache;
  CSGCullContext context;
  // Just moved: a slot is taken, but the shape still draws itself.
  cache->ResetDrawLists();
  EXPECT_EQ(CullAndCount(*shape, &context), 1u);
  EXPECT_EQ(shape->m_iCacheSlot, 0);
  EXPECT_EQ(cache->m_aLists[0], nullptr);

  // Unmoved: the slot is filled and listed instead.
  shape->UpdateTransformRoot(nullptr, 0);
  cache->ResetDrawLists();
  EXPECT_EQ(CullAndCount(*shape, &context), 0u);
  EXPECT_NE(cache->m_aLists[0], nullptr);
  EXPECT_EQ(shape->m_uiFlags & CSGPolyShape::kFlagSlotStale, 0u);

  // A copy shares the cache but not the slot; the slot goes back with the
  // shape.
  TSmartPtr<CSGObject> copy = shape->Clone();
  EXPECT_EQ(static_cast<CSGPolyShape*>(copy.Get())->m_iCacheSlot, -1);
  EXPECT_EQ(static_cast<CSGPolyShape*>(copy.Get())->m_spMeshCache.Get(), cache.Get());
  shape = nullptr;
  EXPECT_EQ(cache->m_aSlots[0].m_uState, CMeshCache::kSlotFree);

  // A shape copied over while it holds a slot gives the slot back: nothing
  // would free it afterwards, and the cache would be a slot short for good.
  CSGPolyShape& holder = static_cast<CSGPolyShape&>(*copy);
  EXPECT_EQ(CullAndCount(holder, &context), 1u);
  ASSERT_EQ(holder.m_iCacheSlot, 0);
  holder.CopyFrom(CSGPolyShape(), true);
  EXPECT_EQ(holder.m_iCacheSlot, -1);
  EXPECT_EQ(cache->AllocSlot(), 0u);
}

// --- SG::ForEachMaterial ---------------------------------------------------------------

TEST_F(SGPolyShapeTest, ForEachMaterialVisitsEveryEntryOfEveryShape) {
  TSmartPtr<CSGGroup> root(new CSGGroup());
  TSmartPtr<CPolyMesh> shared = MakeDrawableMesh();
  ASSERT_TRUE(shared->m_spMaterials->Resize(2));
  root->AddChild(MakeShape({}, shared).Get());
  root->AddChild(MakeShape({}, shared).Get());
  root->AddChild(MakeShape({}, TSmartPtr<CPolyMesh>()).Get());
  root->AddChild(MakeShape({}, TSmartPtr<CPolyMesh>(new CPolyMesh())).Get());  // no materials
  std::vector<CRenderMaterial*> seen;
  SG::ForEachMaterial(
      root.Get(),
      [](CRenderMaterial* m, void* user) { static_cast<std::vector<CRenderMaterial*>*>(user)->push_back(m); }, &seen);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], shared->m_spMaterials->GetEntry(0));
  EXPECT_EQ(seen[3], shared->m_spMaterials->GetEntry(1));
  SG::ForEachMaterial(
      nullptr, [](CRenderMaterial*, void*) { FAIL(); }, nullptr);
}

}  // namespace
}  // namespace vost
