// Linear-cull meshes: the stored form at each version (the oldest with its
// skipped lists), the checks on sections and ranges, and the draw lists that
// merge ranges; mesh caches and their slots.

#include "MeshTestSupport.h"
#include "scenegraph/MeshCache.h"

#include <utility>

namespace vost {
namespace {

using test::Bytes;
using test::CBytes;
using Draws = std::vector<std::pair<u32, u32>>;

/// A linear-cull mesh made in code: one vertex stream of four float
/// vertices, `indexStreams` index streams of 64 indices, `materials`
/// current materials, no sections or ranges.
TSmartPtr<CLinearCullMesh> MakeCullMesh(u32 materials, u32 indexStreams = 1) {
  TSmartPtr<CLinearCullMesh> mesh(new CLinearCullMesh());
  EXPECT_TRUE(mesh->CreateStreams(1, indexStreams));
  EXPECT_TRUE(mesh->GetVertexStream(0)->Create(0x1, 4, kPrimitiveTriangles, 0));
  for (u32 i = 0; i < indexStreams; ++i) EXPECT_TRUE(mesh->GetIndexStream(i)->Create(kDataUInt16, 64, 5, 0));
  mesh->m_spMaterials = new CRenderMaterialArray();
  EXPECT_TRUE(mesh->m_spMaterials->Resize(materials));
  return mesh;
}

/// A section of one range.
void AddRange(CLinearCullMesh& mesh, u32 first, u32 count, u32 material = 0, u32 indexStream = 0) {
  SCullRange range;
  range.m_Part = {kPrimitiveTriangles, material, count, first, indexStream, 0, first, first + count};
  mesh.m_aRanges.Append(range);
  SCullSection section;
  section.m_uFirstRange = mesh.m_aRanges.GetCount() - 1;
  section.m_uRangeCount = 1;
  mesh.m_aSections.Append(section);
}

class LinearCullMeshTest : public test::MeshTest {
 protected:
  Draws Drawn() const {
    Draws draws;
    for (const test::SDrawRecord& d : m_Device().m_aDraws) draws.push_back({d.m_uFirst, d.m_uCount});
    return draws;
  }
  const test::CMeshRecordingDevice& m_Device() const { return const_cast<LinearCullMeshTest*>(this)->Device(); }

  TSmartPtr<CLinearCullMesh> ReadCull(u32 version, const CBytes& body) {
    CBytes file;
    file.Record("LICM", body);
    return TSmartPtr<CLinearCullMesh>(KindCast<CLinearCullMesh>(Read(File(version, file)).Get()));
  }
};

TEST_F(LinearCullMeshTest, RangesOfOneKeyMerge) {
  struct SCase {
    std::vector<std::pair<u32, u32>> ranges;  // first, count
    Draws drawn;
  };
  const SCase cases[] = {
      {{{0, 3}, {3, 3}}, {{0, 6}}},          // 0-2 and 3-5 meet
      {{{0, 3}, {4, 3}}, {{0, 7}}},          // a gap of one index is bridged
      {{{0, 3}, {5, 3}}, {{0, 3}, {5, 3}}},  // a wider gap stays
      {{{5, 3}, {0, 3}}, {{0, 3}, {5, 3}}},  // ... in index order
      {{{3, 3}, {0, 3}}, {{0, 6}}},          // merged from below
      {{{0, 6}, {2, 2}}, {{0, 6}}},          // inside
      {{{0, 3}, {6, 3}, {3, 3}}, {{0, 9}}},  // the middle joins both
      {{{0, 3}, {10, 2}, {20, 1}}, {{0, 3}, {10, 2}, {20, 1}}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.ranges.size() * 100 + c.ranges[0].first);
    TSmartPtr<CLinearCullMesh> mesh = MakeCullMesh(1);
    for (const auto& [first, count] : c.ranges) AddRange(*mesh, first, count);
    Device().m_aDraws.clear();
    mesh->Render(nullptr, kMatrix43Identity, nullptr);
    EXPECT_EQ(Drawn(), c.drawn);
  }
}

TEST_F(LinearCullMeshTest, ListsDrawByMaterialThenKeyAsMergedRanges) {
  TSmartPtr<CLinearCullMesh> mesh = MakeCullMesh(2, 2);
  AddRange(*mesh, 30, 3, 1, 0);
  AddRange(*mesh, 20, 3, 0, 1);
  AddRange(*mesh, 10, 3, 0, 0);
  AddRange(*mesh, 0, 3, 7, 0);        // no such material: never listed
  mesh->m_aSections[0].m_uState = 1;  // skipped until the next reset
  mesh->ResetDrawLists();
  EXPECT_EQ(mesh->m_aLists.GetCount(), 2u);
  for (u32 i = 0; i < 6; ++i) mesh->AddSection(i);  // 4 and 5 do not exist
  mesh->AddSection(1);                              // a second time changes nothing
  Matrix43 world = kMatrix43Identity;
  mesh->DrawLists(nullptr, world, nullptr);
  EXPECT_EQ(Drawn(), (Draws{{10, 3}, {20, 3}, {30, 3}}));
  ASSERT_EQ(Device().m_aDraws.size(), 3u);
  EXPECT_EQ(Device().m_aDraws[0].m_Call.m_pIndexStream, mesh->GetIndexStream(0));
  EXPECT_EQ(Device().m_aDraws[1].m_Call.m_pIndexStream, mesh->GetIndexStream(1));
  for (const test::SDrawRecord& d : Device().m_aDraws) {
    EXPECT_TRUE(d.m_Call.m_uFlags & kRecordMergedRange);
    EXPECT_EQ(d.m_uPrimitive, 0u);
    EXPECT_EQ(d.m_Call.m_pWorld, &world);
  }
  EXPECT_EQ(Device().m_aEvents.front(), "world");
  EXPECT_EQ(Device().m_aEvents.back(), "identity");
}

TEST_F(LinearCullMeshTest, AMeshWithoutSectionsDrawsNothing) {
  TSmartPtr<CLinearCullMesh> mesh = MakeCullMesh(1);
  mesh->Render(nullptr, kMatrix43Identity, nullptr);
  EXPECT_TRUE(Device().m_aDraws.empty());
}

// --- Stored form ---------------------------------------------------------------------

/// The poly mesh record of a file of `version` with no parts: one stream
/// each (counted from 0x10023), the legacy array inline before 0x10029 and a
/// tagged "RMAR" after, no bones.
CBytes MeshRecord(u32 version) {
  CBytes b;
  b.Real(1).Vec(0, 0, 0).Vec(1, 1, 1);
  if (version >= 0x10023) b.U32(1).U32(1);
  b.Append(test::FloatPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Get());
  b.Append(test::Indices16({0, 1, 2, 0, 2, 1, 0, 1, 2}).Get());
  if (version < 0x10029) {
    b.U32(1).U32(232).Append(test::LegacyEntry(version, 0).Get()).U32(1).Append(test::LegacyEntry(version, 0).Get());
  } else {
    b.Record("RMAR", test::MaterialArray(version));
  }
  b.U32(0);
  if (version >= 0x10045) b.U32(0);
  return b;
}

TEST_F(LinearCullMeshTest, ReadsTheOldestFormWithItsSkippedLists) {
  CBytes b = MeshRecord(0x10016);
  b.U32(1).U32(2).U32(2).U32(1).U32(1);     // sections, A, ranges, B, C
  b.U16(0).U16(2);                          // section: first range, count
  for (int i = 0; i < 36; ++i) b.U8(0xEE);  // its skipped tail
  b.U16(0xAAAA).U16(0xAAAA);                // A values
  b.U16(5).U16(0).U16(3).U16(0);            // primitive, first, count, material
  b.U16(5).U16(3).U16(6).U16(0);
  for (int i = 0; i < 16 + 48; ++i) b.U8(0xBB);  // B and C records
  TSmartPtr<CLinearCullMesh> mesh = ReadCull(0x10016, b);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->GetLayer(), 0u);
  ASSERT_EQ(mesh->m_aSections.GetCount(), 1u);
  EXPECT_EQ(mesh->m_aSections[0].m_uRangeCount, 2u);
  ASSERT_EQ(mesh->m_aRanges.GetCount(), 2u);
  EXPECT_EQ(mesh->m_aRanges[1].m_Part.m_uFirstIndex, 3u);
  EXPECT_EQ(mesh->m_aRanges[1].m_Part.m_uIndexCount, 6u);
  mesh->Render(nullptr, kMatrix43Identity, nullptr);
  EXPECT_EQ(Drawn(), (Draws{{0, 9}}));

  CBytes tooManyA = MeshRecord(0x10016);
  tooManyA.U32(0).U32(50001).U32(0).U32(0).U32(0);
  EXPECT_FALSE(ReadCull(0x10016, tooManyA));
}

TEST_F(LinearCullMeshTest, ReadsLayersAndWideWordsByVersion) {
  for (u32 version : {0x1001Fu, 0x10020u, 0x10025u, 0x10042u, 0x10043u, 0x10045u}) {
    SCOPED_TRACE(version);
    const bool wide = version >= 0x10043;
    CBytes b = MeshRecord(version);
    if (version >= 0x10020) b.U32(3);
    b.U32(1).U32(1);  // sections, ranges
    auto word = [&](u32 v) { wide ? b.U32(v) : b.U16(static_cast<u16>(v)); };
    word(0);
    word(1);
    for (u32 v : {5u, 2u, 4u, 0u}) word(v);  // primitive, first, count, material
    if (version >= 0x10023) {
      word(0);
      word(0);
    }
    if (version >= 0x10025) {
      word(2);
      word(6);
    }
    TSmartPtr<CLinearCullMesh> mesh = ReadCull(version, b);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetLayer(), version >= 0x10020 ? 3u : 0u);
    const SMeshPart& part = mesh->m_aRanges[0].m_Part;
    EXPECT_EQ(part.m_uFirstIndex, 2u);
    EXPECT_EQ(part.m_uIndexCount, 4u);
    EXPECT_EQ(part.m_uRangeHigh, version >= 0x10025 ? 6u : 0u);

    // Written in the newest form, which reads back to the same bytes.
    const Bytes written = Body(*mesh);
    TSmartPtr<CLinearCullMesh> again = ReadCull(CFactoryContext::kVersion, CBytes().Append(written));
    ASSERT_TRUE(again);
    EXPECT_EQ(Body(*again), written);
  }
}

TEST_F(LinearCullMeshTest, SectionsAndRangesMustLieInsideTheirTables) {
  auto mesh = [](u32 firstRange, u32 rangeCount, u32 firstIndex, u32 indexCount, u32 sections = 1) {
    CBytes b = MeshRecord(0x10045);
    b.U32(0).U32(sections).U32(1);
    for (u32 i = 0; i < sections; ++i) b.U32(firstRange).U32(rangeCount);
    b.U32(5).U32(firstIndex).U32(indexCount).U32(0).U32(0).U32(0).U32(0).U32(0);
    return b;
  };
  EXPECT_TRUE(ReadCull(0x10045, mesh(0, 1, 3, 6)));
  EXPECT_FALSE(ReadCull(0x10045, mesh(0, 2, 3, 6)));  // runs past the range table
  EXPECT_FALSE(ReadCull(0x10045, mesh(1, 1, 3, 6)));
  EXPECT_FALSE(ReadCull(0x10045, mesh(0, 1, 0, 1, 64001)));
  // A range past the nine indices reads, and goes to the device as it is:
  // the device draws the indices there are.
  for (const u32 first : {4u, 0xFFFFFFFFu}) {
    TSmartPtr<CLinearCullMesh> far = ReadCull(0x10045, mesh(0, 1, first, 6));
    ASSERT_TRUE(far) << first;
    far->Render(nullptr, kMatrix43Identity, nullptr);
    ASSERT_FALSE(Device().m_aDraws.empty());
    EXPECT_EQ(Device().m_aDraws.back().m_uFirst, first);
    EXPECT_EQ(Device().m_aDraws.back().m_uCount, 6u);
  }
}

TEST_F(LinearCullMeshTest, WaterMeshesAreLinearCullMeshesOfTheirOwnKind) {
  CBytes b = MeshRecord(0x10045);
  b.U32(0).U32(0).U32(0);
  CBytes file;
  file.Record("WATM", b);
  TSmartPtr<CSerializable> water = Read(File(0x10045, file));
  ASSERT_TRUE(water);
  EXPECT_TRUE(IsKindOf<CWaterMesh>(water.Get()));
  EXPECT_TRUE(IsKindOf<CLinearCullMesh>(water.Get()));
}

// --- Mesh caches --------------------------------------------------------------------------

TEST(MeshCacheSlots, AllocateAndGiveBack) {
  CMeshCache cache;
  ASSERT_TRUE(cache.SetupSlots(3, 4));
  EXPECT_EQ(cache.AllocSlot(), 0u);
  EXPECT_EQ(cache.AllocSlot(), 1u);
  EXPECT_EQ(cache.AllocSlot(), 2u);
  EXPECT_EQ(cache.AllocSlot(), CMeshCache::kNoSlot);
  cache.FreeSlot(1);
  cache.FreeSlot(1);  // twice: ignored
  cache.FreeSlot(7);
  EXPECT_EQ(cache.m_aSlots[1].m_uState, CMeshCache::kSlotFree);
  EXPECT_EQ(cache.AllocSlot(), 1u);
  EXPECT_EQ(cache.AllocSlot(), CMeshCache::kNoSlot);
}

class MeshCacheTest : public test::MeshTest {};

/// A vertex of format 0x10: fixed position and fixed normal.
struct SFixedVertex {
  i32 position[3];
  i32 normal[3];
};

TEST_F(MeshCacheTest, CopySlotTransformsFixedVerticesProductByProduct) {
  TSmartPtr<CPolyMesh> source(new CPolyMesh());
  ASSERT_TRUE(source->CreateStreams(1, 0));
  ASSERT_TRUE(source->GetVertexStream(0)->Create(0x10, 2, kPrimitiveTriangles, 0));
  auto* in = static_cast<SFixedVertex*>(source->GetVertexStream(0)->Lock(0, 2));
  ASSERT_NE(in, nullptr);
  in[0] = {{65536, 0, 0}, {65536, 0, 0}};
  in[1] = {{1, 1, 0}, {0, 0, 65536}};
  source->GetVertexStream(0)->Unlock();

  CMeshCache cache;
  ASSERT_TRUE(cache.CreateStreams(1, 1));
  ASSERT_TRUE(cache.GetVertexStream(0)->Create(0x10, 6, kPrimitiveTriangles, 0));
  ASSERT_TRUE(cache.SetupSlots(3, 2));
  // A quarter turn about z, scaled by a half, moved by (1, 2, 3).
  const Matrix43 transform{{{0, 0.5f, 0}, {-0.5f, 0, 0}, {0, 0, 1}, {1, 2, 3}}};
  cache.CopySlot(1, *source, transform);

  auto* out = static_cast<SFixedVertex*>(cache.GetVertexStream(0)->Lock(2, 2));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0].position[0], 65536);
  EXPECT_EQ(out[0].position[1], 32768 + 2 * 65536);
  EXPECT_EQ(out[0].position[2], 3 * 65536);
  EXPECT_EQ(out[0].normal[1], 32768);  // turned, not moved
  EXPECT_EQ(out[0].normal[0], 0);
  // (1, 1) in 16.16 units: each half-product shifts on its own, y x -0.5
  // to -1 (an arithmetic shift), x x 0.5 to 0.
  EXPECT_EQ(out[1].position[0], 65535);
  EXPECT_EQ(out[1].position[1], 2 * 65536);
  EXPECT_EQ(out[1].normal[2], 65536);
  cache.GetVertexStream(0)->Unlock();

  // Other formats, too few vertices or a slot past the stream copy nothing.
  CMeshCache floats;
  ASSERT_TRUE(floats.CreateStreams(1, 0));
  ASSERT_TRUE(floats.GetVertexStream(0)->Create(0x1, 6, kPrimitiveTriangles, 0));
  ASSERT_TRUE(floats.SetupSlots(3, 2));
  floats.CopySlot(0, *source, transform);
  const auto* untouched = static_cast<const i32*>(floats.GetVertexStream(0)->Lock(0, 1));
  EXPECT_EQ(untouched[0], 0);
  floats.GetVertexStream(0)->Unlock();
  ASSERT_TRUE(cache.SetupSlots(4, 2));
  cache.CopySlot(3, *source, transform);  // slot 3 would end at vertex 8 of 6
}

TEST_F(MeshCacheTest, FloatPositionsAreCopiedAsTheyAre) {
  TSmartPtr<CPolyMesh> source(new CPolyMesh());
  ASSERT_TRUE(source->CreateStreams(1, 0));
  ASSERT_TRUE(source->GetVertexStream(0)->Create(0x1, 1, kPrimitiveTriangles, 0));
  *static_cast<Vec3*>(source->GetVertexStream(0)->Lock(0, 1)) = {1, 2, 3};
  source->GetVertexStream(0)->Unlock();
  CMeshCache cache;
  ASSERT_TRUE(cache.CreateStreams(1, 0));
  ASSERT_TRUE(cache.GetVertexStream(0)->Create(0x1, 2, kPrimitiveTriangles, 0));
  ASSERT_TRUE(cache.SetupSlots(2, 1));
  Matrix43 moved = kMatrix43Identity;
  moved.Translation() = {5, 5, 5};
  cache.CopySlot(1, *source, moved);
  EXPECT_EQ(*static_cast<Vec3*>(cache.GetVertexStream(0)->Lock(1, 1)), (Vec3{1, 2, 3}));
  cache.GetVertexStream(0)->Unlock();
}

TEST_F(MeshCacheTest, SlotsDrawAsMergedRangesOfTheFirstStreams) {
  CMeshCache cache;
  ASSERT_TRUE(cache.CreateStreams(1, 1));
  ASSERT_TRUE(cache.GetVertexStream(0)->Create(0x1, 8, kPrimitiveTriangles, 0));
  ASSERT_TRUE(cache.GetIndexStream(0)->Create(kDataUInt16, 24, kPrimitiveTriangles, 0));
  cache.m_spMaterials = new CRenderMaterialArray();
  ASSERT_TRUE(cache.m_spMaterials->Resize(1));
  ASSERT_TRUE(cache.SetupSlots(2, 4));
  for (u32 slot = 0; slot < 2; ++slot) {
    SCullRange range;
    // Stream numbers are ignored: a cache has one pair.
    range.m_Part = {0, 0, 6, slot * 6, 3, 5, 0, 0};
    cache.m_aRanges.Append(range);
    cache.m_aSlots[slot].m_uFirstRange = slot;
    cache.m_aSlots[slot].m_uRangeCount = 1;
    cache.AllocSlot();
  }
  cache.ResetDrawLists();
  cache.AddSlot(1);
  cache.AddSlot(0);
  cache.AddSlot(9);
  cache.DrawLists(nullptr, kMatrix43Identity, nullptr);
  ASSERT_EQ(Device().m_aDraws.size(), 1u);
  EXPECT_EQ(Device().m_aDraws[0].m_uFirst, 0u);
  EXPECT_EQ(Device().m_aDraws[0].m_uCount, 12u);
  EXPECT_EQ(Device().m_aDraws[0].m_Call.m_pVertexStream, cache.GetVertexStream(0));
  EXPECT_EQ(Device().m_aDraws[0].m_Call.m_pIndexStream, cache.GetIndexStream(0));
}

}  // namespace
}  // namespace vost
