#include "CollisionFixtures.h"

#include "world/VectorAxis.h"

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace vost {
namespace {

TEST(StaticCollisionGrid, SetupOverTheWorldsDefaultBox) {
  CStaticCollision collision;
  ASSERT_TRUE(collision.Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
  // 29, 29 and 12 cells take 6, 6 and 5 bits; the 15 spare go Y, Z, X, ...
  EXPECT_EQ(collision.GetAxisBits(0), 11u);
  EXPECT_EQ(collision.GetAxisBits(1), 11u);
  EXPECT_EQ(collision.GetAxisBits(2), 10u);
  EXPECT_EQ(collision.GetAxisShift(0), 21u);
  EXPECT_EQ(collision.GetAxisMask(1), 0x7FFu << 10);
  EXPECT_EQ(collision.GetOffset(), (Vec3{7168, 7168, 3584}));
  EXPECT_EQ(collision.GetBucketCount(), 16384u);  // from 9329 cells
  EXPECT_EQ(collision.GetCellIndex(0, 0.5f), 1024u);
  EXPECT_EQ(collision.GetCellIndex(0, -0.5f), 1023u);
}

TEST(StaticCollisionGrid, BucketCountIsAChainACellWithinTheReadersLimit) {
  const struct {
    u64 cells;
    u32 buckets;
  } cases[] = {{0, 1}, {1, 1}, {3, 4}, {64, 64}, {12034, 16384}, {32768, 32768}, {200000, 32768}};
  for (const auto& c : cases) EXPECT_EQ(CStaticCollision::BucketCountFor(c.cells), c.buckets) << c.cells;
}

TEST(StaticCollisionGrid, SetupGrowsTheCellSizeUntilTheKeyFits) {
  CStaticCollision collision;
  ASSERT_TRUE(collision.Setup(Vec3{1, 1, 1}, Vec3{-1e6f, -1e6f, -1e6f}, Vec3{1e6f, 1e6f, 1e6f}));
  // 1.5^21 is the first size at which 2e6 / size cells fit 10 bits a side.
  EXPECT_NEAR(collision.GetCellSize().x, std::pow(1.5, 21), 1e-2);
  EXPECT_EQ(collision.GetAxisBits(0), 10u);
  EXPECT_EQ(collision.GetAxisBits(1), 11u);
  EXPECT_EQ(collision.GetAxisBits(2), 11u);
  EXPECT_FALSE(collision.Setup(Vec3{0, 1, 1}, Vec3{}, Vec3{1, 1, 1}));
}

TEST(StaticCollisionGrid, PointsBeyondTheGridMapToItsEdgeCells) {
  CStaticCollision collision;
  ASSERT_TRUE(collision.Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
  u32 index[3];
  float fraction[3];
  collision.PointToCell(Vec3{1e9f, -1e9f, 3.5f}, index, fraction);
  EXPECT_EQ(index[0], 2047u);
  EXPECT_EQ(index[1], 0u);
  EXPECT_EQ(index[2], 512u);
  EXPECT_NEAR(fraction[2], 0.5f, 1e-4);
  const u32 key = collision.ComposeKey(2047, 0, 512);
  EXPECT_EQ(collision.DecodeKey(key, 0), 2047u);
  EXPECT_EQ(collision.DecodeKey(key, 2), 512u);
  EXPECT_EQ(collision.GetCellIndex(0, std::nanf("")), 0u);
}

TEST(StaticCollisionGrid, CellsMadeAtRunTimeMoveToTheFrontAndAreReleased) {
  CStaticCollision collision;
  ASSERT_TRUE(collision.Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
  EXPECT_EQ(collision.GetOrCreateCell(4096, 0, 0), nullptr);  // beyond 11 bits
  // Keys 16384 apart share a bucket of the 16384.
  SStaticCell* a = collision.GetOrCreateCell(0, 16, 0);
  SStaticCell* b = collision.GetOrCreateCell(0, 32, 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(collision.GetChainLength(a->m_uKey & 16383), 2u);
  EXPECT_EQ(collision.GetOrCreateCell(0, 16, 0), a);
  EXPECT_EQ(a->m_pNext, b);  // found, so moved to the head
  EXPECT_EQ(collision.GetRunTimeCellCount(), 2u);
  collision.ReleaseLinks();
  EXPECT_EQ(collision.GetRunTimeCellCount(), 0u);
  EXPECT_EQ(collision.FindCell(collision.ComposeKey(0, 16, 0)), nullptr);
  EXPECT_EQ(collision.GetChainLength(0), 0u);
}

TEST(StaticCollisionGrid, LookupsAnswerAsAFullSearchThroughMakingAndReleasingCells) {
  // One bucket: every cell shares the chain, and the 64000 keys share the
  // table of recent answers many times over, so that answers are displaced,
  // repeated, turned from missing to found and dropped with the cells.
  CStaticCollision collision;
  ASSERT_TRUE(collision.Setup(Vec3{7, 7, 7}, Vec3{0, 0, 0}, Vec3{1, 1, 1}));
  ASSERT_EQ(collision.GetBucketCount(), 1u);
  std::map<u32, SStaticCell*> made;
  std::mt19937 random(28);
  std::uniform_int_distribution<u32> index(0, 39);
  std::uniform_int_distribution<u32> action(0, 99);
  for (int step = 0; step < 20000; ++step) {
    const u32 x = index(random), y = index(random), z = index(random);
    const u32 key = collision.ComposeKey(x, y, z);
    const u32 what = action(random);
    if (what == 0) {
      collision.ReleaseLinks();
      made.clear();
    } else if (what < 30) {
      SStaticCell* cell = collision.GetOrCreateCell(x, y, z);
      ASSERT_NE(cell, nullptr);
      ASSERT_EQ(cell->m_uKey, key);
      const auto at = made.emplace(key, cell).first;
      ASSERT_EQ(at->second, cell) << step;
    } else {
      const auto at = made.find(key);
      ASSERT_EQ(collision.FindCell(key), at == made.end() ? nullptr : at->second) << step;
    }
  }
  EXPECT_EQ(collision.GetChainLength(0), made.size());
  ASSERT_FALSE(made.empty());
  // A new grid holds none of the cells, whatever was looked up before.
  ASSERT_TRUE(collision.Setup(Vec3{7, 7, 7}, Vec3{0, 0, 0}, Vec3{1, 1, 1}));
  for (const auto& [key, cell] : made) EXPECT_EQ(collision.FindCell(key), nullptr);
}

TEST(StaticCollisionGrid, SegmentsAreClippedToTheOccupiedBox) {
  CStaticCollision collision;
  ASSERT_TRUE(collision.Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
  Vec3 from{-7, 3, 3};
  Vec3 to{21, 3, 3};
  EXPECT_FALSE(collision.ClipSegment(from, to));  // nothing occupied yet
  // Cells over x, z = 0 .. 14, y = 0 .. 7.
  for (const Vec3& p : {Vec3{1, 1, 1}, Vec3{13, 1, 13}}) {
    ASSERT_TRUE(collision.GetOrCreateCell(collision.GetCellIndex(0, p.x), collision.GetCellIndex(1, p.y),
                                          collision.GetCellIndex(2, p.z)));
  }
  EXPECT_EQ(collision.GetOccupiedMin(), (Vec3{0, 0, 0}));
  EXPECT_EQ(collision.GetOccupiedMax(), (Vec3{14, 7, 14}));
  struct Case {
    Vec3 from, to;
    bool kept;
    Vec3 clippedFrom, clippedTo;
  } cases[] = {
      {{-7, 3, 3}, {21, 3, 3}, true, {0, 3, 3}, {14, 3, 3}},
      {{21, 3, 3}, {-7, 3, 3}, true, {14, 3, 3}, {0, 3, 3}},
      {{2, 1, 2}, {5, 6, 5}, true, {2, 1, 2}, {5, 6, 5}},
      {{20, 1, 1}, {30, 5, 5}, false, {}, {}},
      {{1, 8, 1}, {5, 20, 5}, false, {}, {}},
      {{1, 1, -3}, {1, 1, -1}, false, {}, {}},
  };
  for (const Case& c : cases) {
    Vec3 f = c.from;
    Vec3 t = c.to;
    EXPECT_EQ(collision.ClipSegment(f, t), c.kept);
    if (!c.kept) continue;
    EXPECT_NEAR(Distance(f, c.clippedFrom), 0, 1e-4);
    EXPECT_NEAR(Distance(t, c.clippedTo), 0, 1e-4);
  }
}

TEST(StaticCollisionGrid, GatheringStopsAtExactly1024AndLeavesNoMarks) {
  // 35 x 35 small floor triangles over 0 .. 14; many straddle the cell
  // borders at 7 and are filed in two or four cells.
  std::string spec = std::string("{") + test::kWorldGrid + R"(, "triangles": [)";
  for (int i = 0; i < 35; ++i) {
    for (int j = 0; j < 35; ++j) {
      const double x = i * 0.4;
      const double z = j * 0.4;
      char tri[160];
      std::snprintf(tri, sizeof tri, "%s[[%g, 0, %g], [%g, 0, %g], [%g, 0, %g]]", i + j ? "," : "", x, z, x, z + 1,
                    x + 1, z);
      spec += tri;
    }
  }
  spec += "]}";
  TSmartPtr<CStaticCollision> collision = test::LoadCollision(test::WriteWithPython(spec));
  ASSERT_TRUE(collision);
  const CTriangleArray& triangles = *collision->GetTriangles();

  ASSERT_TRUE(collision->GatherTriangles(Vec3{7, 0, 7}, true, true, 10));
  EXPECT_EQ(collision->GetCandidateCount(), 1024u);
  std::set<u32> distinct(collision->GetCandidates(), collision->GetCandidates() + 1024);
  EXPECT_EQ(distinct.size(), 1024u);
  for (u32 t = 0; t < triangles.GetCount(); ++t) ASSERT_EQ(triangles[t].m_uFlags, 1u) << t;

  // One cell alone: every triangle reaching x, z in 0 .. 7 once.
  ASSERT_TRUE(collision->GatherTriangles(Vec3{3, 0, 3}, true, false, 0.5f));
  u32 expected = 0;
  for (u32 t = 0; t < triangles.GetCount(); ++t)
    expected += triangles[t].m_vVertices[0].x < 7 && triangles[t].m_vVertices[0].z < 7;
  EXPECT_EQ(collision->GetCandidateCount(), expected);
  EXPECT_FALSE(collision->GatherTriangles(Vec3{3, 0, 3}, false, true, 0.5f));  // no walls there
  EXPECT_FALSE(collision->GatherTriangles(Vec3{50, 0, 50}, true, true, 1));
}

TEST(StaticCollisionGrid, CellBoxesOfTheDefaultGridTakeTheirHeightFromTheTriangles) {
  TSmartPtr<CStaticCollision> collision =
      test::LoadCollision(test::WriteWithPython(std::string(R"({"version": 65568, )") + test::kFloorAndWall + "}"));
  ASSERT_TRUE(collision);
  ASSERT_EQ(collision->GetCellCount(), 1u);
  Vec3 centre;
  Vec3 half;
  collision->GetCellBox(*collision->GetCell(0), centre, half);
  EXPECT_NEAR(centre.x, 6.5f, 1e-3);
  EXPECT_EQ(centre.y, 2.5f);
  EXPECT_EQ(half.y, 2.5f);
  EXPECT_EQ(half.x, 10.5f);

  // Every height falls into the same column; a column without triangles has
  // no height.
  EXPECT_EQ(collision->GetCellIndex(1, 1e6f), 0u);
  SStaticCell* empty = collision->GetOrCreateCell(0, 0, 0);
  ASSERT_TRUE(empty);
  collision->GetCellBox(*empty, centre, half);
  EXPECT_EQ(centre.y, 0.0f);
  EXPECT_EQ(half.y, 0.0f);
}

// A moving node keeps its links while it stays inside the span of positions
// at which its cell range holds, so every position inside the span must give
// that range; and the span should end close to where the range changes, or it
// saves nothing.
TEST(StaticCollisionGrid, ARangeSpanHoldsItsRangeThroughoutAndEndsAtTheNextCell) {
  CStaticCollision fine, coarse, flat;
  ASSERT_TRUE(fine.Setup(Vec3{2, 2, 2}, Vec3{-20, -20, -20}, Vec3{20, 20, 20}));
  ASSERT_TRUE(coarse.Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
  flat.SetCellSize(Vec3{4, 4, 4});  // the default grid: Y is not gridded
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  std::mt19937 random(11);
  // Beyond the fine grid's box as well, where its edge cells reach on.
  std::uniform_real_distribution<float> place(-40.0f, 40.0f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float radii[] = {0.0f, 0.3f, 0.95f, 1.0f, 2.5f, 9.0f};
  u32 finiteEnds = 0;
  for (const CStaticCollision* c : {&fine, &coarse, &flat}) {
    for (u32 n = 0; n < 3000; ++n) {
      const float radius = radii[n % std::size(radii)];
      Vec3 centre{place(random), place(random), place(random)};
      // A third of the boxes start on an even coordinate, a border of the
      // fine and the flat grids.
      if (n % 3 == 0) centre.x = 2.0f * std::round(centre.x / 2.0f) + radius;
      u32 range[6];
      c->GetCellRange(centre, radius, range);
      float span[6];
      c->GetRangeSpan(centre, radius, range, span);
      for (int a = 0; a < 3; ++a) {
        const float v = AxisOf(centre, a);
        const float lo = span[a * 2];
        const float hi = span[a * 2 + 1];
        ASSERT_LE(lo, v);
        ASSERT_GE(hi, v);
        const auto keeps = [&](float at) {
          Vec3 moved = centre;
          AxisOf(moved, a) = at;
          u32 other[6];
          c->GetCellRange(moved, radius, other);
          return other[a * 2] == range[a * 2] && other[a * 2 + 1] == range[a * 2 + 1];
        };
        const float first = std::isfinite(lo) ? lo : v - 1e6f;
        const float last = std::isfinite(hi) ? hi : v + 1e6f;
        std::vector<float> probes{lo, hi, std::nextafter(lo, v), std::nextafter(hi, v), first, last};
        for (int i = 0; i < 8; ++i) probes.push_back(first + (last - first) * unit(random));
        for (const float at : probes) ASSERT_TRUE(keeps(at)) << "axis " << a << " at " << at << " of " << v;
        // A quarter of the margin the span keeps inside the cell bounds
        // beyond an end, the range has changed.
        const float step = AxisOf(c->GetCellSize(), a) / 256;
        if (std::isfinite(lo)) {
          EXPECT_FALSE(keeps(lo - step)) << "axis " << a << " below " << v;
          ++finiteEnds;
        }
        if (std::isfinite(hi)) {
          EXPECT_FALSE(keeps(hi + step)) << "axis " << a << " above " << v;
          ++finiteEnds;
        }
        if (c == &flat && a == 1) {
          EXPECT_TRUE(lo == -kInfinity && hi == kInfinity);
        }
      }
    }
  }
  EXPECT_GT(finiteEnds, 30000u);
}

}  // namespace
}  // namespace vost
