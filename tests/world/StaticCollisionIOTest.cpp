/*
 * Checks that static collision survives loading and saving, with a separate Python reader and
 * writer as the second opinion. The round-trip tests turn a text spec into file bytes, load those
 * into a CStaticCollision, then compare its saved bytes and its dump with what Python makes of the
 * same data. The others cover values that older versions leave to the loader, input that must be
 * refused, a collision with no triangles, and plane computation over a whole array against one
 * triangle at a time.
 */
#include "CollisionFixtures.h"

#include <cstring>
#include <random>

namespace vost {
namespace {

using test::Bytes;
using test::Dump;
using test::LoadCollision;
using test::ReadWithPython;
using test::WriteWithPython;

void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
  EXPECT_NEAR(a.z, b.z, 1e-3);
}

// `fields` must hold at least one field and no outer braces, since a comma is always put before
// it.
std::string Spec(const std::string& fields) { return std::string("{") + test::kFloorAndWall + ", " + fields + "}"; }

// Copies the bytes, so `at` needs no alignment; the caller must keep at + 4 within the buffer.
u32 WordAt(const Bytes& b, size_t at) {
  u32 w;
  std::memcpy(&w, b.data() + at, 4);
  return w;
}

TEST(StaticCollisionIO, NewestFormMatchesTheIndependentWriterAndReader) {
  const Bytes file = WriteWithPython(Spec(std::string(test::kWorldGrid) + ", " + test::kFloorAndWallNeighbours));
  TSmartPtr<CStaticCollision> collision = LoadCollision(file);
  ASSERT_TRUE(collision);
  EXPECT_EQ(collision->GetCellCount(), 4u);  // the floor spans 2 x 2 cells of size 7
  EXPECT_EQ(collision->GetTriangles()->GetCount(), 3u);
  EXPECT_EQ((*collision->GetTriangles())[2].m_vNormal, (Vec3{-1, 0, 0}));

  const Bytes written = test::SaveCollision(*collision);
  // Comparing bytes also catches changes in field order or derived values that a reload would
  // hide.
  EXPECT_EQ(written, file);
  // The layout's fixed offsets: counts, grid, then the bucket table at 48.
  const size_t body = 16;
  EXPECT_EQ(WordAt(written, body + 0), 4u);
  EXPECT_EQ(WordAt(written, body + 8), 8u);
  EXPECT_EQ(WordAt(written, body + 12), 11u);
  // The upper 16 bits hold the 7, so the word reads 7 * 65536 = 458752.
  EXPECT_EQ(WordAt(written, body + 24), 7u << 16);
  EXPECT_EQ(WordAt(written, body + 36), 7168u << 16);
  EXPECT_EQ(ReadWithPython(written, false), Dump(*collision, true, true));
}

TEST(StaticCollisionIO, RawFormMatchesTheIndependentWriterAndReader) {
  const std::string fields = std::string(test::kWorldGrid) + ", " + test::kFloorAndWallNeighbours;
  TSmartPtr<CStaticCollision> collision = LoadCollision(WriteWithPython(Spec(fields)));
  ASSERT_TRUE(collision);
  const Bytes raw = test::SaveRaw(*collision);
  EXPECT_EQ(raw, WriteWithPython(Spec(fields + R"(, "raw": true, "version": 0)")));
  EXPECT_EQ(ReadWithPython(raw, true), Dump(*collision, true, true));

  // A fresh object, so that nothing from the first load can stand in for a value the raw form
  // failed to carry.
  TSmartPtr<CStaticCollision> again(new CStaticCollision());
  ASSERT_TRUE(test::LoadRaw(*again, raw));
  EXPECT_EQ(test::SaveRaw(*again), raw);
  EXPECT_EQ(Dump(*again, true, true), Dump(*collision, true, true));
}

TEST(StaticCollisionIO, OlderVersionsBuildNeighboursAndComputeBounds) {
  // Three entries per triangle, one per edge, -1 for none. Triangle 1, edge 2 is entry 1 * 3 + 2 =
  // 5, which names triangle 2.
  const std::vector<i32> built = {-1, 1, -1, 0, -1, 2, 1, -1, -1};
  struct Case {
    u32 version;
    const char* grid;
    bool storedNeighbours;
    bool storedBounds;
  } cases[] = {
      {0x10020, "\"size\": [7]", false, false},  // before any cell size: the default grid
      {0x10025, "\"size\": [7]", true, false},
      {0x10035, test::kWorldGrid, true, false},
      {0x10036, test::kWorldGrid, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Stored neighbours are written as -1 so that a build would show.
    const std::string spec = Spec(std::string(c.grid) + ", \"version\": " + std::to_string(c.version));
    TSmartPtr<CStaticCollision> collision = LoadCollision(WriteWithPython(spec));
    ASSERT_TRUE(collision);
    const CTriangleArray& triangles = *collision->GetTriangles();
    for (u32 t = 0; t < 3; ++t) {
      for (int j = 0; j < 3; ++j) EXPECT_EQ(triangles[t].m_iNeighbours[j], c.storedNeighbours ? -1 : built[t * 3 + j]);
    }
    // Version 0x10025 takes none of these branches; only its neighbours are compared.
    if (c.storedBounds) {
      // Bounds computed from the grid would begin at -7, so this value can only come from the
      // file.
      EXPECT_EQ(collision->GetBoundsMin(), (Vec3{-1, -2, -3}));
    } else if (c.version < 0x10022) {
      // One column of the default grid (cell size 21) from x, z = -4 to 17;
      // its height comes from the triangles; widened by a cell each side.
      ExpectNear(collision->GetBoundsMin(), Vec3{-25, -21, -25});
      // In height the triangles span 0 to 5, hence 0 - 21 = -21 and 5 + 21 = 26.
      ExpectNear(collision->GetBoundsMax(), Vec3{38, 26, 38});
    } else if (c.version >= 0x10035) {
      // Two cells of 7 along x and z give 0 to 14, and one along y gives 0 to 7; a cell added each
      // side makes -7 to 21 and -7 to 14.
      EXPECT_EQ(collision->GetBoundsMin(), (Vec3{-7, -7, -7}));
      EXPECT_EQ(collision->GetBoundsMax(), (Vec3{21, 14, 21}));
    }
  }
}

TEST(StaticCollisionIO, NeighbourIsTheMostOpposedOfTwoSharingAnEdge) {
  // Triangle 0's edge 1 runs (0,0,10) -> (10,0,0); three others run it the
  // other way: a flat continuation, a slope rising beyond it (normal most
  // against the edge's outward normal) and one falling away.
  const Bytes file = WriteWithPython(R"({"version": 65568, "triangles": [
      [[0, 0, 0], [0, 0, 10], [10, 0, 0]],
      [[10, 0, 0], [0, 0, 10], [10, 0, 10]],
      [[10, 0, 0], [0, 0, 10], [10, 10, 10]],
      [[10, 0, 0], [0, 0, 10], [10, -10, 10]]]})");
  // Version 65568 is 0x10020, for which the loader builds the neighbours itself.
  TSmartPtr<CStaticCollision> collision = LoadCollision(file);
  ASSERT_TRUE(collision);
  const CTriangleArray& triangles = *collision->GetTriangles();
  // The edge's outward direction is (1, 0, 1) / sqrt(2). Its dot product with the unit normals of
  // triangles 1, 2 and 3 is 0, about -0.82 and about 0.82, so the lowest, triangle 2, wins.
  EXPECT_EQ(triangles[0].m_iNeighbours[1], 2);
  // The link need not be mutual: all three name triangle 0, though it names only one of them back.
  for (u32 t = 1; t < 4; ++t) EXPECT_EQ(triangles[t].m_iNeighbours[0], 0) << t;
  EXPECT_EQ(triangles[0].m_iNeighbours[0], -1);
  EXPECT_EQ(triangles[0].m_iNeighbours[2], -1);
}

TEST(StaticCollisionIO, BrokenFilesAreRefusedWhole) {
  const std::string grid = std::string(test::kWorldGrid) + ", ";
  const char* cases[] = {
      R"("corrupt": {"run": 2})",
      R"("corrupt": {"index": 3})",
      R"("neighbours": [[-1, 1, -1], [0, -1, 3], [1, -1, -1]])",
      R"("neighbours": [[-1, 1, -1], [0, -2, 2], [1, -1, -1]])",
      R"("count": 0)",
      R"("stride": 23)",
      R"("stride": 1025)",
      R"("size": [0, 7, 7])",
      R"("bits": [20, 11, 10])",
  };
  std::vector<std::string> specs;
  // Each case adds two specs, object form then raw form, so case k ends up in files 2k and 2k + 1.
  for (const char* fields : cases) {
    specs.push_back(Spec(grid + fields));
    specs.push_back(Spec(grid + fields + R"(, "raw": true)"));
  }
  specs.push_back(Spec(grid + test::kFloorAndWallNeighbours));
  const std::vector<Bytes> files = test::WriteManyWithPython(specs);
  // The good file comes last and has no partner, so the condition stops before it: with 19 files
  // the last pair starts at 16.
  for (size_t i = 0; i + 1 < files.size(); i += 2) {
    SCOPED_TRACE(cases[i / 2]);
    EXPECT_FALSE(LoadCollision(files[i]));
    CStaticCollision raw;
    EXPECT_FALSE(test::LoadRaw(raw, files[i + 1]));
    // A refused load must leave no half-read grid or triangles behind.
    EXPECT_EQ(raw.GetCellCount(), 0u);
    EXPECT_EQ(raw.GetTriangles(), nullptr);
  }

  // Every cut of a good file fails cleanly, wherever it falls.
  const Bytes& good = files.back();
  // Steps of 3 shift the cut against 4-byte words: 8, 11, 14 and 17 leave remainders 0, 3, 2 and
  // 1.
  for (size_t length = 8; length < good.size(); length += 3) {
    Bytes cut(good.begin(), good.begin() + length);
    EXPECT_FALSE(LoadCollision(cut)) << length;
  }
}

TEST(StaticCollisionIO, ACollisionWithoutTrianglesIsNotWritten) {
  CStaticCollision collision;
  ASSERT_TRUE(collision.Setup(Vec3{7, 7, 7}, Vec3{-10, -10, -10}, Vec3{10, 10, 10}));
  test::CollisionRegistry registry;
  CMemoryStream stream;
  EXPECT_FALSE(CObjectStream::WriteRoot(&registry, &collision, &stream));
  CChunkWriter writer;
  writer.Attach(&stream);
  EXPECT_FALSE(collision.WriteRaw(writer));
}

TEST(StaticCollisionIO, PlanesOfAWholeArrayAreThoseOfOneTriangleAtATime) {
  // Random triangles, some flat or tiny enough that a normal is zero; a
  // count that leaves some over after the batches of four.
  std::mt19937 random(65);
  std::uniform_real_distribution<float> coordinate(-500, 500), small(-1e-7f, 1e-7f);
  CTriangleArray batch;
  // 259 triangles: 64 batches of four and three left over.
  ASSERT_TRUE(batch.SetSize(4 * 64 + 3));
  for (u32 i = 0; i < batch.GetCount(); ++i) {
    CTriangle& t = batch[i];
    for (Vec3& v : t.m_vVertices) v = Vec3{coordinate(random), coordinate(random), coordinate(random)};
    // The third vertex is the midpoint of the first edge, so the triangle has no area beyond
    // rounding.
    if (i % 7 == 3) t.m_vVertices[2] = t.m_vVertices[0] + (t.m_vVertices[1] - t.m_vVertices[0]) * 0.5f;
    // Near a coordinate of 100, floats lie about 7.6e-6 apart, so an offset this small mostly
    // rounds away.
    if (i % 11 == 5) t.m_vVertices[1] = t.m_vVertices[0] + Vec3{small(random), small(random), 0};
    if (i % 13 == 6) t.m_vVertices[1] = t.m_vVertices[2] = t.m_vVertices[0];
  }
  // Recomputes on a copy, leaving the array as the batch made it, and compares bits, so even 0 and
  // -0 count as different.
  auto expectSame = [&batch](bool plane) {
    for (u32 i = 0; i < batch.GetCount(); ++i) {
      CTriangle one = batch[i];
      if (plane) {
        one.ComputePlane();
      } else {
        one.ComputeEdgeNormals();
      }
      const CTriangle& t = batch[i];
      EXPECT_EQ(std::memcmp(&one.m_vNormal, &t.m_vNormal, sizeof(Vec3)), 0) << i;
      EXPECT_EQ(std::memcmp(&one.m_fOffset, &t.m_fOffset, sizeof(float)), 0) << i;
      EXPECT_EQ(std::memcmp(one.m_vEdgeNormals, t.m_vEdgeNormals, sizeof one.m_vEdgeNormals), 0) << i;
    }
  };
  batch.ComputePlanes();
  expectSame(true);
  // The raw form's edge normals come from a stored plane: another one.
  for (u32 i = 0; i < batch.GetCount(); ++i) batch[i].m_vNormal = batch[(i + 1) % batch.GetCount()].m_vNormal;
  // Each normal now comes from another array entry, so the batch must use the stored normal and
  // not derive one from the vertices.
  batch.ComputeEdgeNormals();
  expectSame(false);
}

}  // namespace
}  // namespace vost
