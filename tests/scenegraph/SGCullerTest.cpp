// CSGCuller: registering and unregistering children (entries from the pool
// and the heap, lights by type, culler meshes), moved entries, gathering a
// cell against planes, the linear-cull meshes' layer bits, the hidden
// culler and an entry whose world sphere its update left for later.

#include "MeshTestSupport.h"
#include "scenegraph/LinearCullMesh.h"
#include "scenegraph/MeshCache.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGCuller.h"
#include "scenegraph/SGLight.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"

namespace vost {
namespace {

/// A culler with one cell that holds every entry.
class CTestCuller : public CSGCuller {
 public:
  void OnEntryAdded(CCullerEntry* entry) override { m_Cell.m_apEntries.Append(entry); }
  void OnEntryRemoved(CCullerEntry* entry) override { m_Cell.m_apEntries.RemoveAt(m_Cell.m_apEntries.Find(entry)); }
  void OnEntryMoved(CCullerEntry*) override { ++m_iMoved; }
  void GatherVisible(CSGCamera* camera, CSGCullContext*) override {
    ++m_iGathered;
    m_apVisible.Clear();
    m_Cell.m_uFlags = 0;
    GatherCell(&m_Cell, 0, camera, m_pPlanes);
    GatherCell(&m_Cell, 0, camera, m_pPlanes);  // a second visit adds nothing
  }

  SCullCell m_Cell;
  const CSGCamera::SPlane* m_pPlanes = nullptr;
  int m_iMoved = 0;
  int m_iGathered = 0;
};

/// A spatial leaf that counts its culls.
class CCountingSpatial : public CSGSpatial {
 public:
  void Cull(CSGCamera*, CSGCullContext*) override { ++m_iCulled; }
  int m_iCulled = 0;
};

TSmartPtr<CCountingSpatial> MakeCounting(const Vec3& position, float radius = 1.0f) {
  TSmartPtr<CCountingSpatial> object(new CCountingSpatial());
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = position;
  object->m_Spatial.SetLocalTransform(transform);
  object->m_Spatial.m_Local.m_Sphere.m_fRadius = radius;
  return object;
}

TSmartPtr<CSGLight> MakeLight(u32 type) {
  TSmartPtr<CSGLight> light(new CSGLight());
  light->m_uiType = type;
  return light;
}

/// A linear-cull mesh on `layer` with one section of one range of 3 indices.
TSmartPtr<CLinearCullMesh> MakeCullMesh(u32 layer) {
  TSmartPtr<CLinearCullMesh> mesh(new CLinearCullMesh());
  EXPECT_TRUE(mesh->CreateStreams(1, 1));
  EXPECT_TRUE(mesh->GetVertexStream(0)->Create(0x1, 4, kPrimitiveTriangles, 0));
  EXPECT_TRUE(mesh->GetIndexStream(0)->Create(kDataUInt16, 64, 5, 0));
  mesh->m_spMaterials = new CRenderMaterialArray();
  EXPECT_TRUE(mesh->m_spMaterials->Resize(1));
  SCullRange range;
  range.m_Part = {kPrimitiveTriangles, 0, 3, 0, 0, 0, 0, 3};
  mesh->m_aRanges.Append(range);
  SCullSection section;
  section.m_uRangeCount = 1;
  mesh->m_aSections.Append(section);
  mesh->m_uLayer = layer;
  return mesh;
}

u32 EntryCount(const CSGCuller& culler) { return culler.m_Entries.GetCount(); }

/// Meshes need the recording device for their streams.
class SGCullerMeshTest : public test::MeshTest {};

TEST_F(SGCullerMeshTest, ChildrenAreRegisteredByKind) {
  TSmartPtr<CTestCuller> culler(new CTestCuller());
  // No spatial part: turned down and not added.
  TSmartPtr<CSGGroup> group(new CSGGroup());
  EXPECT_FALSE(culler->AddChild(group.Get()));
  EXPECT_EQ(culler->GetChildCount(), 0u);

  // One entry per object, the newest first.
  TSmartPtr<CCountingSpatial> a = MakeCounting({1, 2, 3}, 2);
  TSmartPtr<CCountingSpatial> b = MakeCounting({0, 0, 0});
  ASSERT_TRUE(culler->AddChild(a.Get()));
  EXPECT_TRUE(culler->AcceptChild(a.Get()));
  ASSERT_TRUE(culler->AddChild(b.Get()));
  EXPECT_EQ(EntryCount(*culler), 2u);
  EXPECT_EQ(culler->m_Entries.GetFirst()->m_spObject.Get(), b.Get());
  const CCullerEntry* entry = culler->FindObjectEntry(a.Get());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->m_vCentre, (Vec3{1, 2, 3}));
  EXPECT_EQ(entry->m_fRadius, 2.0f);
  EXPECT_EQ(entry->m_iCell, -1);

  // A poly shape with a linear-cull mesh hands it over and gets no entry; one
  // with an ordinary mesh is an entry like any spatial object.
  TSmartPtr<CSGPolyShape> shape(new CSGPolyShape());
  shape->m_spMesh = MakeCullMesh(0);
  TSmartPtr<CSGPolyShape> cached(new CSGPolyShape());
  cached->m_spMesh = new CMeshCache();
  TSmartPtr<CSGPolyShape> plain(new CSGPolyShape());
  plain->m_spMesh = new CPolyMesh();
  ASSERT_TRUE(culler->AddChild(shape.Get()));
  ASSERT_TRUE(culler->AddChild(cached.Get()));
  ASSERT_TRUE(culler->AddChild(plain.Get()));
  EXPECT_EQ(culler->m_apLinearCullMeshes.GetCount(), 1u);
  EXPECT_EQ(culler->m_apMeshCaches.GetCount(), 1u);
  EXPECT_EQ(EntryCount(*culler), 3u);
  culler->Cull(nullptr, nullptr);  // the cache's lists are reset and drawn
  culler->RemoveChild(shape.Get());
  culler->RemoveChild(cached.Get());
  culler->RemoveChild(a.Get());
  EXPECT_TRUE(culler->m_apLinearCullMeshes.IsEmpty());
  EXPECT_TRUE(culler->m_apMeshCaches.IsEmpty());
  EXPECT_EQ(EntryCount(*culler), 2u);
  EXPECT_EQ(culler->m_Cell.m_apEntries.GetCount(), 2u);
  EXPECT_EQ(culler->FindObjectEntry(a.Get()), nullptr);
}

TEST(SGCuller, AnEntryBelowANodeIsCulledWithItsMovedSphere) {
  TSmartPtr<CSGNode> root(new CSGNode());
  TSmartPtr<CTestCuller> culler(new CTestCuller());
  TSmartPtr<CSGNode> inner(new CSGNode());
  Matrix43 placed = kMatrix43Identity;
  placed.Translation() = {4, 0, 0};
  inner->m_Spatial.SetLocalTransform(placed);
  TSmartPtr<CSGSpatial> leaf = test::MakeSpatial("leaf", {0, 1, 0}, 3);
  inner->AddChild(leaf.Get());
  ASSERT_TRUE(culler->AddChild(inner.Get()));
  const CCullerEntry* entry = culler->FindObjectEntry(inner.Get());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->m_vCentre, (Vec3{4, 1, 0}));
  EXPECT_EQ(entry->m_fRadius, 3.0f);
  root->AddChild(culler.Get());

  // The node's update, from above the culler, leaves the entry's world
  // sphere for later; the cull still sees where it went.
  placed.Translation() = {9, 0, 0};
  inner->m_Spatial.SetLocalTransform(placed);
  root->UpdateTransform(nullptr, 0);
  culler->Cull(nullptr, nullptr);
  EXPECT_EQ(culler->m_iMoved, 1);
}

TEST(SGCuller, LightsAreFiledByType) {
  TSmartPtr<CSGCuller> culler(new CSGCuller());
  TSmartPtr<CSGLight> untyped = MakeLight(0);
  TSmartPtr<CSGLight> first = MakeLight(5);
  TSmartPtr<CSGLight> second = MakeLight(5);
  culler->AddChild(untyped.Get());
  culler->AddChild(first.Get());
  culler->AddChild(second.Get());
  EXPECT_EQ(EntryCount(*culler), 3u);
  EXPECT_EQ(culler->m_Lights.GetCount(), 2u);
  EXPECT_EQ(culler->FindLight(0), nullptr);
  EXPECT_EQ(culler->FindLight(5), second.Get());
  // A type never filed answers null and leaves an empty entry behind.
  EXPECT_EQ(culler->FindLight(9), nullptr);
  EXPECT_EQ(culler->m_Lights.GetCount(), 4u);
  // Removing a light takes only its own entry out.
  culler->RemoveChild(second.Get());
  EXPECT_EQ(culler->FindLight(5), first.Get());
  culler->RemoveChild(first.Get());
  EXPECT_EQ(culler->FindLight(5), nullptr);
  EXPECT_EQ(EntryCount(*culler), 1u);
}

TEST(SGCuller, ThePoolServesTheFirst1024Entries) {
  TSmartPtr<CSGCuller> culler(new CSGCuller());
  std::vector<TSmartPtr<CSGSpatial>> objects;
  for (u32 i = 0; i < CSGCuller::kPoolSize + 1; ++i) {
    objects.push_back(TSmartPtr<CSGSpatial>(new CSGSpatial()));
    ASSERT_TRUE(culler->AddChild(objects.back().Get()));
  }
  EXPECT_EQ(culler->m_uPoolUsed, 1024u);
  EXPECT_TRUE(culler->IsPoolEntry(culler->FindObjectEntry(objects[1023].Get())));
  EXPECT_FALSE(culler->IsPoolEntry(culler->FindObjectEntry(objects[1024].Get())));

  // The heap entry is deleted (ASan would see it leak otherwise); a pool
  // entry goes back on the free stack and serves the next object.
  culler->RemoveChild(objects[1024].Get());
  EXPECT_EQ(culler->m_uPoolUsed, 1024u);
  EXPECT_TRUE(culler->m_apFreeEntries.IsEmpty());
  CCullerEntry* pooled = culler->FindObjectEntry(objects[7].Get());
  culler->RemoveChild(objects[7].Get());
  EXPECT_EQ(culler->m_uPoolUsed, 1023u);
  ASSERT_EQ(culler->m_apFreeEntries.GetCount(), 1u);
  culler->AddChild(objects[1024].Get());
  EXPECT_EQ(culler->FindObjectEntry(objects[1024].Get()), pooled);
}

TEST(SGCuller, MovesAreChangesBeyondTheTolerances) {
  struct SCase {
    float radius0, radius1;
    Vec3 shift;
    bool moved;
  };
  const SCase cases[] = {
      {1, 1, {0, 0, 0}, false},           {0, 0.1f, {0, 0, 0}, false},  // exactly 0.1 is not a move
      {1.0f, 1.1f, {0, 0, 0}, true},                                    // 1.1f - 1.0f is just above 0.1f
      {1, 1, {0.005f, 0.004f, 0}, false}, {1, 1, {0.006f, 0, -0.006f}, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.radius0 << " " << c.radius1 << " " << c.shift.x);
    TSmartPtr<CTestCuller> culler(new CTestCuller());
    TSmartPtr<CCountingSpatial> object = MakeCounting({5, 5, 5}, c.radius0);
    culler->AddChild(object.Get());
    object->m_Spatial.m_Local.m_Sphere.m_fRadius = c.radius1;
    Matrix43 transform = object->m_Spatial.m_Local.m_Transform;
    transform.Translation() += c.shift;
    object->m_Spatial.SetLocalTransform(transform);
    culler->Cull(nullptr, nullptr);
    EXPECT_EQ(culler->m_iMoved, c.moved ? 1 : 0);
  }
}

TEST(SGCuller, GatheredCellsCullTheirShownObjectsInsideThePlanes) {
  TSmartPtr<CTestCuller> culler(new CTestCuller());
  TSmartPtr<CCountingSpatial> inside = MakeCounting({0, 0, 0});
  TSmartPtr<CCountingSpatial> outside = MakeCounting({0, 0, -5});
  TSmartPtr<CCountingSpatial> hidden = MakeCounting({0, 0, 0});
  hidden->SetHidden(true);
  for (CCountingSpatial* o : {inside.Get(), outside.Get(), hidden.Get()}) culler->AddChild(o);
  // Six planes keeping z >= -1 (and nothing else out).
  CSGCamera::SPlane planes[CSGCamera::kPlaneCount];
  for (CSGCamera::SPlane& plane : planes) plane = {{0, 0, 1}, 1000};
  planes[0] = {{0, 0, 1}, 1};
  culler->m_pPlanes = planes;
  outside->m_uiFlags |= CSGObject::kFlagVisible;
  culler->Cull(nullptr, nullptr);
  EXPECT_EQ(inside->m_iCulled, 1);
  EXPECT_TRUE(inside->IsVisible());
  EXPECT_EQ(outside->m_iCulled, 0);
  EXPECT_FALSE(outside->IsVisible());
  EXPECT_EQ(hidden->m_iCulled, 0);
  EXPECT_EQ(culler->m_apVisible.GetCount(), 1u);
  EXPECT_EQ(culler->m_Cell.m_uFlags & 1, 1u);
}

TEST_F(SGCullerMeshTest, LinearCullMeshesDrawByTheirLayerBit) {
  struct SCase {
    bool context;
    u32 mask;
    bool drawn;
  };
  const SCase cases[] = {{true, 1u << 3, true}, {true, 0, false}, {true, 1u << 2, false}, {false, 0, true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.context << " " << c.mask);
    TSmartPtr<CTestCuller> culler(new CTestCuller());
    TSmartPtr<CSGPolyShape> shape(new CSGPolyShape());
    TSmartPtr<CLinearCullMesh> mesh = MakeCullMesh(3);
    shape->m_spMesh = mesh;
    culler->AddChild(shape.Get());
    mesh->ResetDrawLists();
    Device().m_aDraws.clear();
    CSGCullContext context;
    context.m_uiLayerMask = c.mask;
    culler->Cull(nullptr, c.context ? &context : nullptr);
    EXPECT_EQ(Device().m_aDraws.size(), c.drawn ? 1u : 0u);
    EXPECT_EQ(context.m_pSubmitting, nullptr);
  }
}

TEST_F(SGCullerMeshTest, AHiddenCullerDoesNothing) {
  TSmartPtr<CTestCuller> culler(new CTestCuller());
  TSmartPtr<CSGPolyShape> shape(new CSGPolyShape());
  TSmartPtr<CLinearCullMesh> mesh = MakeCullMesh(0);
  shape->m_spMesh = mesh;
  TSmartPtr<CCountingSpatial> object = MakeCounting({0, 0, 0});
  culler->AddChild(shape.Get());
  culler->AddChild(object.Get());
  mesh->ResetDrawLists();
  culler->m_Entries.GetFirst()->m_uFlags = CCullerEntry::kGathered;
  object->m_uiFlags |= CSGObject::kFlagVisible;
  culler->SetHidden(true);
  culler->CullFromRoot(nullptr, nullptr);
  EXPECT_EQ(culler->m_iGathered, 0);
  EXPECT_TRUE(Device().m_aDraws.empty());
  EXPECT_EQ(culler->m_Entries.GetFirst()->m_uFlags, CCullerEntry::kGathered);
  EXPECT_TRUE(object->IsVisible());
  EXPECT_EQ(object->m_iCulled, 0);
}

}  // namespace
}  // namespace vost
