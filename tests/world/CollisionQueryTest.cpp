/*
 * Checks the collision world's segment, volume and directional queries, its cell walk and its node
 * links. The random tests build a triangle soup, work out each answer by a plain search over all
 * triangles, nodes or cells, and demand the same from the world; the small scenes use hand-placed
 * walls, spheres and capsules whose fractions and cell counts can be worked out on paper. Queries
 * leave their answer in the world's hit record or result lists, or in the cast structure itself,
 * so it has to be read before the next query. Several tests also look for marks that a query left
 * on triangles or nodes, since those would spoil later queries.
 */
#include "SoupFixtures.h"

#include <algorithm>
#include <cfloat>
#include <set>

namespace vost {
namespace {

using test::SoupGrid;
using test::SoupTriangle;

/// The one-sided crossing test the queries use, as a reference: `from` in
/// front of the plane and `to` behind it by more than 0.0001, the crossing
/// within 0.0001 of the triangle's edges.
bool Crosses(const CTriangle& t, const Vec3& from, const Vec3& to, float& fraction) {
  // Signed distances to the plane, positive on the side the normal points to. With s0 = 3 and s1 =
  // -1 the crossing lies at 3 / 4 = 0.75 of the segment.
  const float s0 = Dot(t.m_vNormal, from) + t.m_fOffset;
  const float s1 = Dot(t.m_vNormal, to) + t.m_fOffset;
  if (!(s0 > 0.0001f) || !(s1 < -0.0001f)) return false;
  const float f = s0 / (s0 - s1);
  const Vec3 q = from + (to - from) * f;
  for (int i = 0; i < 3; ++i) {
    // The edge normals point out of the triangle, so a positive value means the crossing lies
    // outside that edge.
    if (Dot(q - t.m_vVertices[i], t.m_vEdgeNormals[i]) > 0.0001f) return false;
  }
  fraction = f;
  return true;
}

/// The distance from `p` to the nearest point of the triangle.
float DistanceToTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  // Sorts the point into the region of a corner, an edge or the face by its projections on the
  // sides at a. Each corner is tested before the edges that end in it, so an edge's division is
  // reached just for points between its two ends.
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return Distance(p, a);
  const Vec3 bp = p - b;
  const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return Distance(p, b);
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return Distance(p, a + ab * (d1 / (d1 - d3)));
  const Vec3 cp = p - c;
  const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return Distance(p, c);
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return Distance(p, a + ac * (d2 / (d2 - d6)));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return Distance(p, b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
  // Here the point projects inside the face. The three values are unscaled barycentric weights,
  // and dividing by their sum makes them add up to 1.
  const float denom = 1 / (va + vb + vc);
  return Distance(p, a + ab * (vb * denom) + ac * (vc * denom));
}

/// No triangle of the collision and no node of `nodes` still carries a query's
/// mark.
void ExpectNoMarks(CStaticCollision& collision, const std::vector<CPhysicsNode*>& nodes = {}) {
  // The assertions below leave just this function when they fail, so a caller that must stop as
  // well wraps the call in ASSERT_NO_FATAL_FAILURE.
  CTriangleArray& triangles = *collision.GetTriangles();
  for (u32 i = 0; i < triangles.GetCount(); ++i) {
    ASSERT_EQ(triangles[i].m_uFlags & CTriangle::kGatheredBit, 0u) << "triangle " << i;
  }
  for (CPhysicsNode* node : nodes) ASSERT_EQ(node->m_uFlags & CPhysicsNode::kFlagCollected, 0u);
}

// A random soup around the origin with a world that holds it. Build has to run first in each test,
// since the members stay empty until then. The soup triangles and the collision's triangles share
// their indices, which lets a test look up a triangle's group in one list and its plane in the
// other.
class SoupWorld : public ::testing::Test {
 protected:
  static constexpr float kCell = 4;

  void Build(u32 count) {
    // The fixed seed gives the same soup on each run, so a trial number in a failure message can
    // be reproduced.
    std::mt19937 random(2024);
    m_Grid.bits[0] = 11;
    m_Grid.bits[1] = 10;
    m_Grid.bits[2] = 11;
    m_Grid.size = Vec3{kCell, kCell, kCell};
    // Half of each axis extent, which puts the origin mid-grid: 2048 cells of 4 span 8192, half of
    // it 4096, and 1024 cells of 4 span 4096, half of it 2048.
    m_Grid.offset = Vec3{4096, 2048, 4096};
    m_Triangles = test::RandomSoup(random, count, Vec3{-30, -6, -30}, Vec3{30, 6, 30}, 4);
    m_spCollision = test::BuildSoup(m_Grid, m_Triangles);
    m_spWorld = new CCollisionWorld();
    ASSERT_TRUE(m_spWorld->SetStaticCollision(m_spCollision.Get()));
  }
  ~SoupWorld() override {
    // The pointer is still null if a test ended before Build had made the world.
    if (m_spWorld) m_spWorld->Clear();
  }

  CTriangle& Triangle(u32 i) { return (*m_spCollision->GetTriangles())[i]; }
  // Ground triangles are filed in group A and the others in group B, so a triangle counts when its
  // own group was asked for.
  bool InGroups(u32 i, bool groupA, bool groupB) { return test::IsGround(m_Triangles[i]) ? groupA : groupB; }

  SoupGrid m_Grid;
  std::vector<SoupTriangle> m_Triangles;
  TSmartPtr<CStaticCollision> m_spCollision;
  TSmartPtr<CCollisionWorld> m_spWorld;
};

TEST_F(SoupWorld, SegmentQueriesEqualABruteForceSearch) {
  Build(10000);
  std::mt19937 random(99);
  std::uniform_real_distribution<float> x(-36, 36), y(-8, 8);
  int hits = 0;
  for (int trial = 0; trial < 150; ++trial) {
    const Vec3 from{x(random), y(random), x(random)};
    // Long and short segments, some along a grid axis.
    Vec3 to{x(random), y(random), x(random)};
    // Keeps a tenth of the length, so that many of these segments stay within one or two cells.
    if (trial % 3 == 1) to = from + (to - from) * 0.1f;
    if (trial % 10 == 2) to = Vec3{to.x, from.y, from.z};
    // The trials cycle through group A alone, both groups and group B alone for remainders 0, 1
    // and 2.
    const bool groupA = trial % 3 != 2;
    const bool groupB = trial % 3 != 0;

    bool any = false;
    float best = FLT_MAX;
    CTriangle* nearest = nullptr;
    for (u32 i = 0; i < m_Triangles.size(); ++i) {
      float f;
      if (!InGroups(i, groupA, groupB) || !Crosses(Triangle(i), from, to, f)) continue;
      any = true;
      if (f < best) {
        best = f;
        nearest = &Triangle(i);
      }
    }
    hits += any;

    ASSERT_EQ(m_spWorld->SegmentTest(from, to, groupA, groupB), any) << trial;
    if (any) {
      float f;
      // SegmentTest may stop at whichever crossing it meets first, so its triangle only has to be
      // crossed, not to be the nearest.
      EXPECT_TRUE(Crosses(*m_spWorld->GetHitRecord().m_pTriangle, from, to, f));
    }
    ASSERT_EQ(m_spWorld->SegmentCast(from, to, groupA, groupB), any) << trial;
    if (any) {
      const SCollisionContact& hit = m_spWorld->GetHitRecord();
      // Compared without tolerance, so the world must compute the fraction with the same
      // arithmetic as the reference; regrouping the terms on one side can break this by a rounding
      // step.
      EXPECT_EQ(hit.m_fDepth, best) << trial;
      EXPECT_EQ(hit.m_pTriangle, nearest) << trial;
      EXPECT_EQ(hit.m_vNormal, nearest->m_vNormal);
      EXPECT_EQ(hit.m_vPoint, from + (to - from) * best);
    }
  }
  // Without enough hits the loop would mostly compare misses with misses and prove little.
  EXPECT_GT(hits, 50);
  ExpectNoMarks(*m_spCollision);
}

TEST_F(SoupWorld, CastsAfterVolumeQueriesThatKeepTheirCellsEqualABruteForceSearch) {
  // A volume query marks triangles with their flag bit and may leave its
  // cells recorded; a cast marks them with its walk's stamp. Neither may
  // hide a triangle from the other or leave a mark behind.
  Build(3000);
  std::mt19937 random(17);
  std::uniform_real_distribution<float> x(-36, 36), y(-8, 8), radius(0.5f, 6);
  for (int trial = 0; trial < 60; ++trial) {
    // The flags argument alternates between 0 and 1 to run the cast after both kinds of query.
    m_spWorld->VolumeQuery(Vec3{x(random), y(random), x(random)}, true, true, false, trial % 2, false, true,
                           radius(random));
    const Vec3 from{x(random), y(random), x(random)};
    const Vec3 to{x(random), y(random), x(random)};
    float best = FLT_MAX;
    for (u32 i = 0; i < m_Triangles.size(); ++i) {
      float f;
      // A crossing's fraction never exceeds 1, so FLT_MAX can stand for no hit.
      if (Crosses(Triangle(i), from, to, f) && f < best) best = f;
    }
    ASSERT_EQ(m_spWorld->SegmentCast(from, to, true, true), best != FLT_MAX) << trial;
    if (best != FLT_MAX) {
      EXPECT_EQ(m_spWorld->GetHitRecord().m_fDepth, best) << trial;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNoMarks(*m_spCollision));
  }
}

TEST_F(SoupWorld, ACastFindsItsTriangleAfterTheWalkStampsWrapAround) {
  // The stamps are 16 bits: 65,535 or 65,536 walks after a cast the count
  // comes round to its stamp, which its triangle must no longer carry.
  Build(3000);
  std::mt19937 random(3);
  // Both x and z are drawn from -25 to 0, which keeps the chosen cast well away from the filler
  // walks at x = z = 20. Those must not touch its triangle, or they would renew the stamp under
  // test.
  std::uniform_real_distribution<float> x(-25, 0), y(-8, 8);
  Vec3 from, to;
  do {
    from = Vec3{x(random), y(random), x(random)};
    to = Vec3{x(random), y(random), x(random)};
  } while (!m_spWorld->SegmentCast(from, to, true, true));
  const SCollisionContact first = m_spWorld->GetHitRecord();
  // Both counts are tried because a 16-bit counter repeats after 65,536 steps, or after 65,535 if
  // it skips one value.
  for (u32 walks : {65535u, 65536u}) {
    ASSERT_TRUE(m_spWorld->SetStaticCollision(m_spCollision.Get()));
    ASSERT_TRUE(m_spWorld->SegmentCast(from, to, true, true));
    // Starting at 1 makes the final cast exactly the given number of walks later: for 65,535 there
    // are 65,534 fillers, and the cast itself is the last one.
    for (u32 i = 1; i < walks; ++i) m_spWorld->SegmentCast(Vec3{20, 0, 20}, Vec3{20.01f, 0, 20}, true, true);
    ASSERT_TRUE(m_spWorld->SegmentCast(from, to, true, true)) << walks;
    EXPECT_EQ(m_spWorld->GetHitRecord().m_pTriangle, first.m_pTriangle) << walks;
    EXPECT_EQ(m_spWorld->GetHitRecord().m_fDepth, first.m_fDepth) << walks;
  }
}

TEST_F(SoupWorld, VolumeQueriesEqualABruteForceSearch) {
  Build(2000);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> x(-40, 40), y(-8, 8), radius(0.3f, 1.0f);
  std::vector<CPhysicsNode*> nodes;
  for (int i = 0; i < 60; ++i) {
    CPhysicsSphere* node = new CPhysicsSphere(radius(random));
    node->SetTransform(test::Placement(Vec3{x(random), y(random), x(random)}));
    m_spWorld->AddNode(node, true);
    nodes.push_back(node);
  }
  // A filing of the soup made apart from the collision under test: each cell key maps to the
  // triangle indices of group A and of group B.
  const auto cells = test::FileSoup(m_Grid, m_Triangles);

  std::uniform_real_distribution<float> reach(0.5f, 9);
  for (int trial = 0; trial < 80; ++trial) {
    const Vec3 centre{x(random), y(random), x(random)};
    const float r = reach(random);
    const bool groupA = trial % 3 != 2;
    const bool groupB = trial % 3 != 0;

    // Coarse: every triangle of the asked groups filed in a cell of the
    // sphere's box; the nodes whose bounding spheres meet it.
    std::set<const CTriangle*> coarse;
    u32 lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      // The sum is done in double, so that rounding in float cannot push the edge of the box into
      // a neighbouring cell.
      lo[a] = test::SoupIndex(m_Grid, a, double(test::AxisValue(centre, a)) - r);
      hi[a] = test::SoupIndex(m_Grid, a, double(test::AxisValue(centre, a)) + r);
    }
    for (const auto& [key, groups] : cells) {
      // Unpacks 11 bits of x, 10 of y and 11 of z, which has to match the bits set in Build. Key
      // 2148533248 gives 1024, 512 and 1024.
      const u32 at[3] = {key >> 21, (key >> 11) & 1023, key & 2047};
      if (at[0] < lo[0] || at[0] > hi[0] || at[1] < lo[1] || at[1] > hi[1] || at[2] < lo[2] || at[2] > hi[2]) continue;
      if (groupA)
        for (u32 t : groups.first) coarse.insert(&Triangle(t));
      if (groupB)
        for (u32 t : groups.second) coarse.insert(&Triangle(t));
    }
    std::set<const CPhysicsNode*> near;
    for (CPhysicsNode* node : nodes) {
      if (Distance(node->GetPosition(), centre) <= node->m_fBoundingRadius + r) near.insert(node);
    }
    m_spWorld->VolumeQuery(centre, groupA, groupB, true, 0, false, false, r);
    std::set<const CTriangle*> found;
    for (i32 i = 0; i < m_spWorld->GetTriangleResultCount(); ++i) found.insert(m_spWorld->GetTriangleResult(i));
    std::set<const CPhysicsNode*> foundNodes;
    for (i32 i = 0; i < m_spWorld->GetNodeResultCount(); ++i) foundNodes.insert(m_spWorld->GetNodeResult(i));
    // The set drops duplicates, so it is smaller than the result count if a triangle filed in
    // several cells was gathered more than once.
    ASSERT_EQ(found.size(), size_t(m_spWorld->GetTriangleResultCount())) << "gathered twice";
    EXPECT_EQ(found, coarse) << trial;
    EXPECT_EQ(foundNodes, near) << trial;
    ASSERT_NO_FATAL_FAILURE(ExpectNoMarks(*m_spCollision, nodes));

    // Exact: the shapes meet the sphere. Within 0.001 of touching either
    // answer is right.
    const bool hit =
        m_spWorld->VolumeQuery(centre, groupA, groupB, true, CCollisionWorld::kQueryExact, false, false, r);
    found.clear();
    for (i32 i = 0; i < m_spWorld->GetTriangleResultCount(); ++i) found.insert(m_spWorld->GetTriangleResult(i));
    foundNodes.clear();
    for (i32 i = 0; i < m_spWorld->GetNodeResultCount(); ++i) foundNodes.insert(m_spWorld->GetNodeResult(i));
    for (const CTriangle* t : coarse) {
      // For a radius of 5, a triangle at 4.99 must be found and one at 5.01 must not, while one at
      // 5.0004 may go either way.
      const float d = DistanceToTriangle(centre, t->m_vVertices[0], t->m_vVertices[1], t->m_vVertices[2]);
      if (d < r - 0.001f) {
        EXPECT_TRUE(found.count(t)) << trial << " at " << d << " of " << r;
      }
      if (d > r + 0.001f) {
        EXPECT_FALSE(found.count(t)) << trial << " at " << d << " of " << r;
      }
    }
    // The exact test can only narrow the coarse result; a triangle from outside the box's cells
    // would be an error however close it is.
    for (const CTriangle* t : found) EXPECT_TRUE(coarse.count(t));
    for (CPhysicsNode* node : nodes) {
      // The distance to the node's surface, negative when the query's centre lies inside the node.
      const float d = Distance(node->GetPosition(), centre) - static_cast<CPhysicsSphere*>(node)->m_fRadius;
      if (d < r - 0.001f) {
        EXPECT_TRUE(foundNodes.count(node)) << trial;
      }
      if (d > r + 0.001f) {
        EXPECT_FALSE(foundNodes.count(node)) << trial;
      }
    }
    // The return value has to agree with the result lists, with one triangle or one node being
    // enough for true.
    EXPECT_EQ(hit, !found.empty() || !foundNodes.empty());
    ASSERT_NO_FATAL_FAILURE(ExpectNoMarks(*m_spCollision, nodes));
  }
  // The nodes were made with plain new and are still in the world, so they go before the fixture
  // clears it.
  for (CPhysicsNode* node : nodes) node->Destroy();
}

// --- Shots through walls ---------------------------------------------------------

/// Cells of size 1. A large slanted wall filed from cell x = 0 on, whose
/// crossing with the segment along x at y = z = 0.5 lies at x = 2.5, and a
/// small wall in cell x = 1 crossed at x = 1.5.
std::vector<SoupTriangle> TwoWalls() {
  SoupTriangle slanted{{{0, -2, -3}, {0, -2, 3}, {5, 3, 0}}};
  SoupTriangle near{{{1.5f, 0.1f, 0}, {1.5f, 0.1f, 1}, {1.5f, 0.9f, 0.5f}}};
  // Both face the segment's start (-x).
  for (SoupTriangle* t : {&slanted, &near}) {
    // Swapping two corners reverses the winding and with it the normal, without moving the
    // triangle.
    if (test::SoupNormal(*t).x > 0) std::swap(t->v[1], t->v[2]);
  }
  return {slanted, near};
}

TEST(CollisionWorldSegments, ANearerTriangleInALaterCellWins) {
  SoupGrid grid;
  const auto triangles = TwoWalls();
  auto collision = test::BuildSoup(grid, triangles);
  TSmartPtr<CCollisionWorld> world(new CCollisionWorld());
  ASSERT_TRUE(world->SetStaticCollision(collision.Get()));
  // The collision keeps the order in which TwoWalls returned the triangles.
  CTriangle& slanted = (*collision->GetTriangles())[0];
  CTriangle& near = (*collision->GetTriangles())[1];
  const Vec3 from{0.5f, 0.5f, 0.5f};
  const Vec3 to{3.5f, 0.5f, 0.5f};

  // The walk meets the slanted wall in cell 0, but its crossing at x = 2.5 lies beyond that cell.
  // It may not settle there, because the small wall in cell 1 is crossed at x = 1.5, a fraction of
  // (1.5 - 0.5) / 3 = 1/3.
  ASSERT_TRUE(world->SegmentCast(from, to, true, true));
  EXPECT_EQ(world->GetHitRecord().m_pTriangle, &near);
  EXPECT_FLOAT_EQ(world->GetHitRecord().m_fDepth, 1.0f / 3);

  SDirectionalCast cast{from, to, 1, 1};
  ASSERT_TRUE(world->DirectionalCast(cast));
  EXPECT_EQ(cast.m_pTriangle, &near);
  EXPECT_FLOAT_EQ(cast.m_fFraction, 1.0f / 3);

  // Without the near wall the slanted one is found from its first cell on.
  const Vec3 past{0.5f, 0.5f, 0.9f};
  ASSERT_TRUE(world->SegmentCast(past, Vec3{3.5f, 0.5f, 0.9f}, true, true));
  EXPECT_EQ(world->GetHitRecord().m_pTriangle, &slanted);
  EXPECT_FLOAT_EQ(world->GetHitRecord().m_fDepth, 2.0f / 3);

  // One-sided: from behind, or ending on the plane, nothing is crossed.
  EXPECT_FALSE(world->SegmentTest(Vec3{1.75f, 0.5f, 0.5f}, Vec3{1.25f, 0.5f, 0.5f}, true, true));
  // The end is 0.00005 behind the plane, within the 0.0001 tolerance; the next segment ends 0.0002
  // behind it and counts.
  EXPECT_FALSE(world->SegmentTest(Vec3{1.25f, 0.5f, 0.5f}, Vec3{1.50005f, 0.5f, 0.5f}, true, true));
  EXPECT_TRUE(world->SegmentTest(Vec3{1.25f, 0.5f, 0.5f}, Vec3{1.5002f, 0.5f, 0.5f}, true, true));
  world->Clear();
}

// --- Directional casts -------------------------------------------------------------

class CastWorld : public ::testing::Test {
 protected:
  CastWorld() {
    // A wall facing -x at x = 5, across y and z from -2 to 2.
    SoupTriangle wall{{{5, -2, -2}, {5, 2, -2}, {5, 0, 4}}};
    if (test::SoupNormal(wall).x > 0) std::swap(wall.v[1], wall.v[2]);
    m_spCollision = test::BuildSoup(m_Grid, {wall});
    m_spWorld = new CCollisionWorld();
    // A constructor cannot use the ASSERT macros, as they return from the function, so a failure
    // here is recorded and the test still runs.
    EXPECT_TRUE(m_spWorld->SetStaticCollision(m_spCollision.Get()));
    m_pWall = &(*m_spCollision->GetTriangles())[0];
  }
  ~CastWorld() override { m_spWorld->Clear(); }

  SoupGrid m_Grid;
  TSmartPtr<CStaticCollision> m_spCollision;
  TSmartPtr<CCollisionWorld> m_spWorld;
  CTriangle* m_pWall;
};

TEST_F(CastWorld, CastsReportTheFractionAlongTheSegment) {
  SDirectionalCast cast{{0, 0.5f, 0.5f}, {10, 0.5f, 0.5f}, 1, 1, 1, 0};
  cast.m_uNodeMask = 1;
  ASSERT_TRUE(m_spWorld->DirectionalCast(cast));
  EXPECT_EQ(cast.m_pTriangle, m_pWall);
  EXPECT_EQ(cast.m_pNode, nullptr);
  EXPECT_FLOAT_EQ(cast.m_fFraction, 0.5f);

  // A segment of no length is turned down with its result fields untouched, so the 7 survives. A
  // real miss, as below, overwrites the fraction with FLT_MAX.
  SDirectionalCast empty{{1, 1, 1}, {1, 1, 1}};
  empty.m_fFraction = 7;
  EXPECT_FALSE(m_spWorld->DirectionalCast(empty));
  EXPECT_EQ(empty.m_fFraction, 7);

  SDirectionalCast miss{{0, 0.5f, 0.5f}, {4, 0.5f, 0.5f}, 1, 1};
  EXPECT_FALSE(m_spWorld->DirectionalCast(miss));
  EXPECT_EQ(miss.m_fFraction, FLT_MAX);
  EXPECT_EQ(miss.m_pTriangle, nullptr);
}

TEST_F(CastWorld, CastsFindNodesAheadAndNodesAroundTheStart) {
  auto node = test::MakeNode<CPhysicsSphere>(1.0f);
  node->SetTransform(test::Placement(Vec3{2, 0.5f, 0.5f}));
  m_spWorld->AddNode(node.get(), true);

  SDirectionalCast cast{{0, 0.5f, 0.5f}, {10, 0.5f, 0.5f}, 1, 1, 1, 0};
  cast.m_uNodeMask = 1;
  // Aimed at the centre, the cast enters at the sphere's near pole.
  ASSERT_TRUE(m_spWorld->DirectionalCast(cast));
  EXPECT_EQ(cast.m_pNode, node.get());
  EXPECT_EQ(cast.m_pTriangle, nullptr);
  EXPECT_FLOAT_EQ(cast.m_fFraction, 0.1f);
  // Off the centre, at its nearest point along the cast; beside it, not at
  // all.
  for (float offset : {0.3f, 0.6f, 0.95f, 1.05f}) {
    cast.m_vFrom.y = cast.m_vTo.y = 0.5f + offset;
    m_spWorld->DirectionalCast(cast);
    EXPECT_EQ(cast.m_pNode != nullptr, offset < 1) << offset;
    if (offset < 1) {
      EXPECT_FLOAT_EQ(cast.m_fFraction, 0.1f);
    }
  }
  cast.m_vFrom.y = cast.m_vTo.y = 0.5f;

  struct Case {
    Vec3 from;
    u8 aheadOnly;
    u32 mask;
    u32 flags;
    bool atStart;  // the node at fraction 0
    bool wall;     // the wall behind it instead
  } cases[] = {
      {{1.5f, 0.5f, 0.5f}, 0, 1, 0x50, true, false},  // inside
      {{1.5f, 0.5f, 0.5f}, 1, 1, 0x50, true, false},  // inside, centre ahead
      {{2.5f, 0.5f, 0.5f}, 0, 1, 0x50, true, false},  // inside, centre behind
      {{1.5f, 0.5f, 0.5f}, 0, 2, 0x50, false, true},  // masked out
      {{1.5f, 0.5f, 0.5f}, 0, 1, 0x70, false, true},  // disabled
  };
  // The sphere covers x from 1 to 3 around its centre at 2, so a start at 1.5 or 2.5 is inside it.
  // When the node is passed over, the cast must go on to the wall at x = 5.
  for (const Case& c : cases) {
    node->m_uFlags = c.flags;
    SDirectionalCast from{c.from, {10, 0.5f, 0.5f}, 1, 1, 1, c.aheadOnly};
    from.m_uNodeMask = c.mask;
    ASSERT_TRUE(m_spWorld->DirectionalCast(from));
    EXPECT_EQ(from.m_pNode != nullptr && from.m_fFraction == 0, c.atStart) << c.from.x << " " << int(c.aheadOnly);
    EXPECT_EQ(from.m_pTriangle == m_pWall, c.wall) << c.from.x;
  }
  // With aheadOnly a node around the start whose centre lies behind does not
  // stop the cast there.
  node->m_uFlags = 0x50;
  SDirectionalCast behind{{2.5f, 0.5f, 0.5f}, {10, 0.5f, 0.5f}, 1, 1, 1, 1};
  behind.m_uNodeMask = 1;
  ASSERT_TRUE(m_spWorld->DirectionalCast(behind));
  // The node may still be reported further along the cast, so only a hit at fraction 0 is ruled
  // out.
  EXPECT_FALSE(behind.m_pNode && behind.m_fFraction == 0);
  ExpectNoMarks(*m_spCollision, {node.get()});
}

// --- The cell walk -----------------------------------------------------------------

/// Walks segments through a block of existing cells and checks that the cells
/// visited are, in order, those whose boxes the segment passes through.
class WalkCheck {
 public:
  WalkCheck(CCollisionWorld& world, CStaticCollision& collision, const u32 lo[3], const u32 hi[3])
      : m_World(world), m_Collision(collision) {
    for (int a = 0; a < 3; ++a) {
      m_uLo[a] = lo[a];
      m_uHi[a] = hi[a];
    }
  }

  /// False when the segment grazes a cell edge too closely for a reference.
  bool Check(const Vec3& from, const Vec3& to) {
    // Each expected cell is stored with the fraction at which the segment enters it, so sorting
    // the pairs gives the order of the walk.
    std::vector<std::pair<double, u32>> expected;
    const double f[3] = {from.x, from.y, from.z};
    const double d[3] = {double(to.x) - from.x, double(to.y) - from.y, double(to.z) - from.z};
    u32 i[3];
    for (i[0] = m_uLo[0]; i[0] <= m_uHi[0]; ++i[0]) {
      for (i[1] = m_uLo[1]; i[1] <= m_uHi[1]; ++i[1]) {
        for (i[2] = m_uLo[2]; i[2] <= m_uHi[2]; ++i[2]) {
          double enter = 0, exit = 1;
          for (int a = 0; a < 3; ++a) {
            // An axis without bits has no cell borders and therefore cannot limit the segment.
            if (m_Collision.GetAxisBits(a) == 0) continue;
            const double size = test::AxisValue(m_Collision.GetCellSize(), a);
            const double low = i[a] * size - test::AxisValue(m_Collision.GetOffset(), a);
            const double high = low + size;
            if (std::fabs(d[a]) < 1e-12) {
              // The segment runs parallel to this pair of faces and lies outside them. An exit of
              // -1 stays below any entry, so the cell is not listed.
              if (f[a] < low || f[a] > high) exit = -1;
              continue;
            }
            // The fractions at which the segment meets the two faces. Going from x = 0.5 to 2.5
            // through the cell from 1 to 2, they are 0.25 and 0.75; on a segment running backwards
            // they come out reversed and are swapped.
            double t0 = (low - f[a]) / d[a], t1 = (high - f[a]) / d[a];
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            exit = std::min(exit, t1);
          }
          // Entry and exit nearly coincide at a corner or edge, where rounding decides whether the
          // cell counts, so the whole segment is given up.
          if (std::fabs(exit - enter) < 1e-4) return false;
          if (exit > enter) expected.push_back({enter, m_Collision.ComposeKey(i[0], i[1], i[2])});
        }
      }
    }
    std::sort(expected.begin(), expected.end());
    std::vector<u32> keys;
    for (const auto& e : expected) keys.push_back(e.second);

    m_Visited.clear();
    m_World.WalkSegment(from, to, &Record, this);
    EXPECT_EQ(m_Visited, keys) << from.x << " " << from.y << " " << from.z << " -> " << to.x << " " << to.y << " "
                               << to.z;
    // The walk hands its cells to the callback and must leave none in the world's result list.
    EXPECT_EQ(m_World.GetCellResultCount(), 0);
    return true;
  }

 private:
  static bool Record(CCollisionWorld&, SStaticCell& cell, float, void* context) {
    static_cast<WalkCheck*>(context)->m_Visited.push_back(cell.m_uKey);
    // False lets the walk go on to the next cell; the comparison in Check needs the complete list.
    return false;
  }

  CCollisionWorld& m_World;
  CStaticCollision& m_Collision;
  u32 m_uLo[3];
  u32 m_uHi[3];
  std::vector<u32> m_Visited;
};

void WalkRandomSegments(CCollisionWorld& world, CStaticCollision& collision, const Vec3& lo, const Vec3& hi) {
  u32 first[3], last[3];
  for (int a = 0; a < 3; ++a) {
    first[a] = collision.GetCellIndex(a, test::AxisValue(lo, a));
    last[a] = collision.GetCellIndex(a, test::AxisValue(hi, a));
  }
  // Creates each cell of the block, empty ones included, because the reference assumes that they
  // all exist.
  for (u32 x = first[0]; x <= last[0]; ++x) {
    for (u32 y = first[1]; y <= last[1]; ++y) {
      for (u32 z = first[2]; z <= last[2]; ++z) ASSERT_TRUE(collision.GetOrCreateCell(x, y, z));
    }
  }
  WalkCheck check(world, collision, first, last);
  std::mt19937 random(17);
  // Some segments start or end beyond the block and are clipped to it.
  std::uniform_real_distribution<float> x(lo.x - 2, hi.x + 2), y(lo.y, hi.y), z(lo.z - 2, hi.z + 2);
  int checked = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const Vec3 from{x(random), y(random), z(random)};
    Vec3 to{x(random), y(random), z(random)};
    // Out of every eight trials one runs along X, one along Z and one is cut to a twentieth of its
    // length, often staying inside a single cell.
    if (trial % 8 == 1) to = Vec3{to.x, from.y, from.z};
    if (trial % 8 == 2) to = Vec3{from.x, from.y, to.z};
    if (trial % 8 == 3) to = from + (to - from) * 0.05f;
    checked += check.Check(from, to);
  }
  // At most 39 of the 400 segments may be given up as too close to a cell edge.
  EXPECT_GT(checked, 360);
}

TEST(CollisionWorldWalk, VisitsTheCellsASegmentPassesInOrder) {
  // Cells longer in Y than in X, shorter in Z.
  TSmartPtr<CStaticCollision> collision(new CStaticCollision());
  ASSERT_TRUE(collision->Setup(Vec3{1, 2, 0.5f}, Vec3{-20, -20, -20}, Vec3{20, 20, 20}));
  TSmartPtr<CCollisionWorld> world(new CCollisionWorld());
  ASSERT_TRUE(world->SetStaticCollision(collision.Get()));
  WalkRandomSegments(*world, *collision, Vec3{-5.5f, -5.5f, -3.2f}, Vec3{5.5f, 5.5f, 3.2f});
  world->Clear();
}

TEST(CollisionWorldWalk, AnAxisWithoutCellsTakesNoSteps) {
  SoupGrid grid;
  // With no bits for Y the heights from -30 to 30 below cross no border, although the size given
  // for that axis is 1.
  grid.bits[1] = 0;
  grid.size = Vec3{1.5f, 1, 0.75f};
  grid.offset = Vec3{1536, 0, 768};
  auto collision = test::BuildSoup(grid, {SoupTriangle{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}}});
  TSmartPtr<CCollisionWorld> world(new CCollisionWorld());
  ASSERT_TRUE(world->SetStaticCollision(collision.Get()));
  WalkRandomSegments(*world, *collision, Vec3{-6, -30, -4}, Vec3{6, 30, 4});
  world->Clear();
}

// --- Node links ----------------------------------------------------------------------

/// How many cells of the block hold a link to `node`.
u32 CellsHolding(CStaticCollision& collision, const CPhysicsNode* node, float lo, float hi) {
  u32 count = 0;
  for (u32 x = collision.GetCellIndex(0, lo); x <= collision.GetCellIndex(0, hi); ++x) {
    for (u32 y = collision.GetCellIndex(1, lo); y <= collision.GetCellIndex(1, hi); ++y) {
      for (u32 z = collision.GetCellIndex(2, lo); z <= collision.GetCellIndex(2, hi); ++z) {
        SStaticCell* cell = collision.FindCell(collision.ComposeKey(x, y, z));
        for (SNodeLink* link = cell ? cell->m_pLinks : nullptr; link; link = link->m_pNext) {
          // Counts links rather than cells, so a node linked twice into one cell would show up as
          // a surplus.
          count += link->m_pNode == node;
        }
      }
    }
  }
  return count;
}

TEST(CollisionWorldLinks, ANodeOverElevenCellsIsLinkedOnlyWhereItsShapeReaches) {
  // Columns 1 wide in X and 20 deep in Z, unbounded in Y.
  SoupGrid grid;
  grid.bits[1] = 0;
  grid.size = Vec3{1, 1, 20};
  grid.offset = Vec3{1024, 0, 20480};
  auto collision = test::BuildSoup(grid, {SoupTriangle{{{0, 0, 50}, {0, 0, 51}, {1, 0, 50}}}});
  TSmartPtr<CCollisionWorld> world(new CCollisionWorld());
  ASSERT_TRUE(world->SetStaticCollision(collision.Get()));
  auto linkedCells = [&](const CPhysicsNode* node) {
    u32 count = 0;
    for (u32 x = 1010; x < 1040; ++x) {
      // A node at z = 10 falls in Z cell 1024, since (10 + 20480) / 20 is 1024.5. X cell 1024
      // starts at x = 0, so the loop covers x from -14 to 16, wider than either bounding sphere.
      SStaticCell* cell = collision->FindCell(collision->ComposeKey(x, 0, 1024));
      for (SNodeLink* link = cell ? cell->m_pLinks : nullptr; link; link = link->m_pNext)
        count += link->m_pNode == node;
    }
    return count;
  };
  // Upright capsules, 0.6 thick, in cell x = 0..1: bounding spheres of 4.5
  // and 4.95 reach x = -3.9 .. 5.1 (10 cells) and -4.35 .. 5.55 (11 cells).
  auto ten = test::MakeNode<CPhysicsCapsule>(0.3f, 4.2f);
  auto eleven = test::MakeNode<CPhysicsCapsule>(0.3f, 4.65f);
  for (CPhysicsNode* node : {static_cast<CPhysicsNode*>(ten.get()), static_cast<CPhysicsNode*>(eleven.get())}) {
    node->SetTransform(test::Placement(Vec3{0.6f, 0, 10}));
    world->AddNode(node, true);
  }
  EXPECT_EQ(linkedCells(ten.get()), 10u);
  // At 11 cells the bounding sphere no longer decides. The capsule itself covers just x from 0.3
  // to 0.9, which is one cell.
  EXPECT_EQ(linkedCells(eleven.get()), 1u);
  EXPECT_EQ(world->GetPoolUsed(), 11u);
  ten->RemoveFromWorld();
  eleven->RemoveFromWorld();
  EXPECT_EQ(world->GetPoolUsed(), 0u);
  world->Clear();
}

class LinkWorld : public ::testing::Test {
 protected:
  LinkWorld() {
    m_spCollision = new CStaticCollision();
    EXPECT_TRUE(m_spCollision->Setup(Vec3{1, 1, 1}, Vec3{-50, -50, -50}, Vec3{50, 50, 50}));
    m_spWorld = new CCollisionWorld();
    EXPECT_TRUE(m_spWorld->SetStaticCollision(m_spCollision.Get()));
  }
  ~LinkWorld() override { m_spWorld->Clear(); }

  TSmartPtr<CStaticCollision> m_spCollision;
  TSmartPtr<CCollisionWorld> m_spWorld;
};

TEST_F(LinkWorld, TheLinkPoolRunsOutAndIsReused) {
  // Spheres at cell corners reach 8 cells each: 512 of them take all 4096
  // links.
  std::vector<CPhysicsNode*> nodes;
  for (int i = 0; i < 512; ++i) {
    CPhysicsNode* node = new CPhysicsSphere(0.4f);
    // Positions two units apart on a block of 16 by 8 by 4, so no two spheres share a place. With
    // a radius of 0.4 around a cell corner each one reaches two cells per axis, 8 in all.
    node->SetTransform(test::Placement(Vec3{float(i % 16) * 2, float(i / 16 % 8) * 2, float(i / 128) * 2}));
    m_spWorld->AddNode(node, true);
    nodes.push_back(node);
  }
  EXPECT_EQ(m_spWorld->GetPoolUsed(), 4096u);
  auto late = test::MakeNode<CPhysicsSphere>(0.4f);
  late->SetTransform(test::Placement(Vec3{-10, -10, -10}));
  m_spWorld->AddNode(late.get(), true);
  // With the pool empty the node still joins the world but gets no links, which is why the query
  // at its own centre does not find it.
  EXPECT_EQ(late->m_pWorld, m_spWorld.Get());
  EXPECT_FALSE(m_spWorld->VolumeQuery(Vec3{-10, -10, -10}, false, false, true, 0, false, false, 0.1f));

  for (int i = 0; i < 2; ++i) {
    nodes.back()->Destroy();
    nodes.pop_back();
  }
  EXPECT_EQ(m_spWorld->GetPoolUsed(), 4080u);
  // Two destroyed spheres gave back 16 links, and entering again takes 8 of them: 4096 - 16 + 8 =
  // 4088.
  late->Reinsert(test::Placement(Vec3{-10, -10, -10}));
  EXPECT_EQ(m_spWorld->GetPoolUsed(), 4088u);
  EXPECT_TRUE(m_spWorld->VolumeQuery(Vec3{-10, -10, -10}, false, false, true, 0, false, false, 0.1f));
  EXPECT_EQ(m_spWorld->GetNodeResult(0), late.get());
  for (CPhysicsNode* node : nodes) node->Destroy();
  late->RemoveFromWorld();
  EXPECT_EQ(m_spWorld->GetPoolUsed(), 0u);
}

TEST_F(LinkWorld, ANodeLeavesTheCellsItEnteredAfterItsRadiusOrPlaceChanged) {
  auto node = test::MakeNode<CPhysicsSphere>(1.2f);
  node->SetTransform(test::Placement(Vec3{0.5f, 0.5f, 0.5f}));
  m_spWorld->AddNode(node.get(), true);
  // The sphere covers -0.7 to 1.7 on each axis, touching cells -1, 0 and 1, so 3 x 3 x 3 = 27
  // cells.
  EXPECT_EQ(CellsHolding(*m_spCollision, node.get(), -5, 5), 27u);
  // Changed behind the world's back: neither the radius nor the place finds
  // those cells again.
  node->m_fBoundingRadius = 0.1f;
  node->m_vInsertedPosition = Vec3{3.5f, 3.5f, 3.5f};
  // Removal has to go by the links made on entry. Cells worked out again from the changed values
  // would be around 3.5, leaving the 27 old links pointing at a node that has left.
  node->RemoveFromWorld();
  EXPECT_EQ(CellsHolding(*m_spCollision, node.get(), -5, 5), 0u);
  EXPECT_EQ(m_spWorld->GetPoolUsed(), 0u);
}

}  // namespace
}  // namespace vost
