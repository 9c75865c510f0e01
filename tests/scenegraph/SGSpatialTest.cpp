// Spatial objects and nodes: world transforms and bounds through the update,
// hidden and billboard objects, the frustum cull, and the spatial stored
// part with its controller reference.

#include "SGTestSupport.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGLight.h"
#include "scenegraph/SGPolyShape.h"

#include <cmath>
#include <cstdint>

namespace vost {
namespace {

using test::Bytes;
using test::CBytes;
using test::MakeSpatial;
using test::SceneGraphTest;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// A node at (10, 0, 0) turned a quarter about +y: its x axis points to -z.
TSmartPtr<CSGNode> TurnedNode() {
  TSmartPtr<CSGNode> node(new CSGNode());
  node->m_Spatial.SetLocalTransform({{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {10, 0, 0}}});
  return node;
}

TEST(SGSpatial, WorldTransformsAndBoundsComposeDownTheTree) {
  TSmartPtr<CSGNode> node = TurnedNode();
  TSmartPtr<CSGSpatial> leaf = MakeSpatial("leaf", {1, 0, 0}, 2);
  leaf->m_Spatial.m_Local.m_Sphere.m_vCentre = {0, 1, 0};
  node->AddChild(leaf.Get());

  // The node was dirty: its children are forced and report it.
  EXPECT_EQ(node->UpdateTransform(nullptr, 0), 1u);
  const CBoundVolume& world = leaf->m_Spatial.m_World;
  ExpectNear(world.m_Transform.Translation(), {10, 0, -1});
  ExpectNear(world.m_Transform.rows[0], {0, 0, -1});
  ExpectNear(world.m_Sphere.m_vCentre, {10, 1, -1});
  EXPECT_EQ(world.m_Sphere.m_fRadius, 2.0f);
  EXPECT_FALSE(world.m_bIdentity);
  EXPECT_EQ(leaf->m_Spatial.m_bDirty, 0);
  // The node's bound: the leaf's sphere in the node's space, then the world.
  ExpectNear(node->m_Spatial.m_Local.m_Sphere.m_vCentre, {1, 1, 0});
  ExpectNear(node->m_Spatial.m_World.m_Sphere.m_vCentre, {10, 1, -1});

  // Nothing moved since: nothing to report.
  EXPECT_EQ(node->UpdateTransform(nullptr, 0), 0u);
}

TEST(SGSpatial, ANodeBelowANodeWorksOutItsWorldSphereWhenAsked) {
  TSmartPtr<CSGNode> root(new CSGNode());
  Matrix43 raised = kMatrix43Identity;
  raised.Translation() = {0, 5, 0};
  root->m_Spatial.SetLocalTransform(raised);
  TSmartPtr<CSGNode> inner = TurnedNode();
  TSmartPtr<CSGSpatial> leaf = MakeSpatial("leaf", {1, 0, 0}, 2);
  inner->AddChild(leaf.Get());
  root->AddChild(inner.Get());
  root->UpdateTransform(nullptr, 0);

  // Nothing culls the inner node: the update leaves its sphere for later.
  EXPECT_EQ(inner->m_Spatial.m_bSphereStale, 1);
  EXPECT_EQ(root->m_Spatial.m_bSphereStale, 0);
  const CBoundSphere& sphere = inner->m_Spatial.GetWorldSphere();
  ExpectNear(sphere.m_vCentre, {10, 5, -1});
  EXPECT_EQ(sphere.m_fRadius, 2.0f);
  EXPECT_EQ(inner->m_Spatial.m_bSphereStale, 0);
}

TEST(SGSpatial, DirtyHiddenLeafWaitsUntilHiddenObjectsAreAskedFor) {
  TSmartPtr<CSGSpatial> leaf = MakeSpatial("a", {5, 0, 0});
  leaf->m_uiFlags = CSGObject::kFlagHidden | CSGObject::kFlagVisible;
  EXPECT_EQ(leaf->UpdateTransform(nullptr, 0), 0u);
  EXPECT_EQ(leaf->m_Spatial.m_bDirty, 1);
  EXPECT_EQ(leaf->m_Spatial.m_World.m_Transform.Translation(), (Vec3{0, 0, 0}));
  EXPECT_TRUE(leaf->IsVisible());

  leaf->UpdateTransform(nullptr, CSGObject::kUpdateClearVisible);
  EXPECT_FALSE(leaf->IsVisible());
  EXPECT_EQ(leaf->m_Spatial.m_bDirty, 1);

  leaf->UpdateTransform(nullptr, CSGObject::kUpdateHidden);
  EXPECT_EQ(leaf->m_Spatial.m_bDirty, 0);
  EXPECT_EQ(leaf->m_Spatial.m_World.m_Transform.Translation(), (Vec3{5, 0, 0}));
}

TEST(SGSpatial, VisibleBillboardFacesTheCamera) {
  CSGCamera camera;
  camera.LookAt({0, 5, 30}, {0, 0, 0});
  camera.UpdateTransform(nullptr, 0);

  TSmartPtr<CSGNode> node = TurnedNode();
  TSmartPtr<CSGSpatial> sign = MakeSpatial("sign", {1, 2, 0});
  sign->m_Spatial.m_uiBillboard = CSGSpatialBlock::kBillboardFacing;
  node->AddChild(sign.Get());
  node->UpdateTransform(&camera, 0);
  const Matrix43 before = sign->m_Spatial.m_World.m_Transform;

  // Not visible in the last cull: updated only because it was dirty, and
  // then it faces the camera as every billboard update does.
  const Vec3 position = sign->m_Spatial.GetWorldPosition();
  ExpectNear(position, {10, 2, -1});
  ExpectNear(before.rows[2], Normalise(Vec3{0, 5, 30} - position));

  // The camera moves; an invisible billboard is left as it was.
  camera.LookAt({30, 5, 0}, {0, 0, 0});
  camera.UpdateTransform(nullptr, 0);
  EXPECT_EQ(node->UpdateTransform(&camera, 0), 0u);
  EXPECT_EQ(sign->m_Spatial.m_World.m_Transform, before);

  // Visible, it turns on every update and reports it.
  sign->m_uiFlags |= CSGObject::kFlagVisible;
  EXPECT_EQ(node->UpdateTransform(&camera, 0), 1u);
  const Matrix43& world = sign->m_Spatial.m_World.m_Transform;
  ExpectNear(world.rows[2], Normalise(Vec3{30, 5, 0} - position));
  // The local axes were rewritten so that local times parent is the facing.
  Matrix33 composed = sign->m_Spatial.m_Local.m_Transform.GetAxes();
  composed.MultiplyInPlace(node->m_Spatial.m_World.m_Transform.GetAxes());
  for (int r = 0; r < 3; ++r) ExpectNear(composed.rows[r], world.rows[r]);
}

TEST(SGNode, BoundOfHiddenChildrenIsEmpty) {
  TSmartPtr<CSGNode> node(new CSGNode());
  TSmartPtr<CSGSpatial> a = MakeSpatial("a", {1, 0, 0}, 1);
  TSmartPtr<CSGSpatial> b = MakeSpatial("b", {-3, 0, 0}, 1);
  node->AddChild(a.Get());
  node->AddChild(b.Get());
  CBoundSphere bound = node->GetBound();
  EXPECT_NEAR(bound.m_fRadius, 3.0f, 1e-5f);
  ExpectNear(bound.m_vCentre, {-1, 0, 0});

  a->SetHidden(true);
  b->SetHidden(true);
  EXPECT_EQ(node->GetBound().m_fRadius, 0.0f);
  EXPECT_EQ(node->m_Spatial.m_Local.m_Sphere.m_fRadius, 0.0f);
}

TEST(SGSpatial, CullTestsTheFrustumUnlessAlwaysInside) {
  CSGCamera camera;
  camera.LookAt({0, 0, 0}, {0, 0, 10});
  camera.UpdateTransform(nullptr, 0);
  CSGCullContext context;

  TSmartPtr<CSGSpatial> ahead = MakeSpatial("ahead", {0, 0, 20}, 1);
  TSmartPtr<CSGSpatial> behind = MakeSpatial("behind", {0, 0, -20}, 1);
  TSmartPtr<CSGSpatial> pinned = MakeSpatial("pinned", {0, 0, -20}, 1);
  pinned->m_uiFlags |= CSGObject::kFlagAlwaysInside;
  for (CSGSpatial* object : {ahead.Get(), behind.Get(), pinned.Get()}) object->Cull(&camera, &context);
  EXPECT_TRUE(ahead->IsVisible());
  EXPECT_FALSE(behind->IsVisible());
  EXPECT_TRUE(pinned->IsVisible());

  // Without a camera nothing can be tested: only pinned objects pass.
  ahead->Cull(nullptr, &context);
  EXPECT_FALSE(ahead->IsVisible());
}

// --- Stored form ------------------------------------------------------------------

/// A spatial record of `version` at translation (1, 2, 3) with the
/// controller record `animation`.
CBytes SpatialRecord(u32 version, const CBytes& animation, u8 billboard = 1) {
  CBytes body;
  body.Common("s", 0, version).Real(2.5f).Vec(0, 1, 0).Vec(4, 5, 6);
  body.Vec(1, 0, 0).Vec(0, 1, 0).Vec(0, 0, 1).Vec(1, 2, 3);
  if (version >= 0x10028) body.U8(billboard);
  body.Append(animation.Get());
  CBytes record;
  record.Record("SGSP", body);
  return record;
}

CBytes NoAnimation() {
  CBytes record;
  record.Record("#RES", CBytes());
  return record;
}

TEST_F(SceneGraphTest, SpatialPartReadsDirtyWithBillboardFromVersion10028) {
  for (u32 version : {0x10027u, 0x10028u}) {
    TSmartPtr<CSerializable> read = Read(File(version, SpatialRecord(version, NoAnimation())));
    CSGSpatial* spatial = KindCast<CSGSpatial>(read.Get());
    ASSERT_TRUE(spatial) << std::hex << version;
    const CSGSpatialBlock& block = spatial->m_Spatial;
    EXPECT_EQ(block.m_uiBillboard, version >= 0x10028 ? 1u : 0u);
    EXPECT_EQ(block.m_bDirty, 1);
    EXPECT_FALSE(block.m_Local.m_bIdentity);
    EXPECT_EQ(block.m_Local.m_Sphere.m_fRadius, 2.5f);
    EXPECT_EQ(block.m_Box.m_vMin, (Vec3{0, 1, 0}));
    EXPECT_EQ(block.m_Box.m_vMax, (Vec3{4, 5, 6}));
    EXPECT_EQ(block.m_Local.m_Transform.Translation(), (Vec3{1, 2, 3}));
    EXPECT_FALSE(spatial->m_spAnimation);
  }
}

TEST_F(SceneGraphTest, ControllerReferenceKeepsOnlyControllers) {
  CBytes controller;
  controller.Record("ANIM", CBytes());
  TSmartPtr<CSerializable> read = Read(File(0x10045, SpatialRecord(0x10045, controller)));
  CSGSpatial* spatial = KindCast<CSGSpatial>(read.Get());
  ASSERT_TRUE(spatial);
  ASSERT_TRUE(spatial->m_spAnimation);
  EXPECT_EQ(spatial->m_spAnimation->GetNode(), spatial);

  // Another class in its place is no error; the object has no controller.
  CBytes other;
  other.Record("SGOB", CBytes().Common("x", 0, 0x10045));
  read = Read(File(0x10045, SpatialRecord(0x10045, other)));
  ASSERT_TRUE(KindCast<CSGSpatial>(read.Get()));
  EXPECT_FALSE(KindCast<CSGSpatial>(read.Get())->m_spAnimation);

  // A registry that belongs to no resource factory cannot read it at all.
  CObjectRegistry plain(CFactoryContext::kFileTag, CFactoryContext::kVersion, CFactoryContext::kMinVersion);
  plain.Insert(&CSGSpatial::ms_ClassRecord);
  Bytes file = File(0x10045, SpatialRecord(0x10045, NoAnimation()));
  CStream stream(file.data(), static_cast<u32>(file.size()), false);
  EXPECT_EQ(CObjectStream::ReadRoot(&plain, &stream), nullptr);
}

TEST_F(SceneGraphTest, CopiesHaveNoController) {
  TSmartPtr<CSGNode> node(new CSGNode());
  node->m_spAnimation = new CAnimation();
  node->m_Spatial.m_uiBillboard = 2;
  TSmartPtr<CSGObject> copy = node->Clone();
  CSGNode* copied = KindCast<CSGNode>(copy.Get());
  ASSERT_TRUE(copied);
  EXPECT_FALSE(copied->m_spAnimation);
  EXPECT_EQ(copied->m_Spatial.m_uiBillboard, 2u);

  // Written, the controller comes back from the file.
  node->m_Spatial.m_bDirty = 0;
  TSmartPtr<CSerializable> read = Read(Write(node.Get()));
  EXPECT_EQ(node->m_Spatial.m_bDirty, 1);
  ASSERT_TRUE(KindCast<CSGNode>(read.Get()));
  EXPECT_TRUE(KindCast<CSGNode>(read.Get())->m_spAnimation);
}

bool StartsALine(const CSGObject* object) {
  return object && object->GetSpatial() && reinterpret_cast<std::uintptr_t>(object->GetSpatial()) % 64 == 0;
}

TEST_F(SceneGraphTest, EveryTransformBlockStartsALine) {
  // Composing a node touches the block's last two lines only while the
  // block starts a line: however a spatial object is made, it does.
  const TSmartPtr<CSGObject> kinds[] = {new CSGNode(), new CSGSpatial(), new CSGPolyShape(), new CSGCamera(),
                                        new CSGLight()};
  for (const TSmartPtr<CSGObject>& object : kinds) {
    EXPECT_TRUE(StartsALine(object.Get()));
    EXPECT_TRUE(StartsALine(object->CreateInstance().Get()));
    EXPECT_TRUE(StartsALine(object->Clone().Get()));
    TSmartPtr<CSerializable> read = Read(Write(object.Get()));
    EXPECT_TRUE(StartsALine(KindCast<CSGObject>(read.Get())));
  }
}

}  // namespace
}  // namespace vost
