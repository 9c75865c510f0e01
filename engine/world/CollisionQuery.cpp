// The collision world's queries: gathering cells into the result lists, the
// sphere query, the segment walk and the three segment queries.

#include "world/CollisionWorld.h"

#include "world/VectorAxis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace vost {

namespace {

// One tolerance serves several measures: distance to a triangle's plane and edges, the shortest
// path that still has a direction, and the smallest direction component that counts as movement
// along an axis.
constexpr float kTolerance = 0.0001f;
constexpr float kThird = 0.33333334f;

Vec3 Centroid(const CTriangle& t) { return (t.m_vVertices[0] + t.m_vVertices[1] + t.m_vVertices[2]) * kThird; }

/// The state of a SegmentCast while it walks.
struct SSegmentCast {
  Vec3 m_vFrom;
  Vec3 m_vTo;
  bool m_bGroupA;
  bool m_bGroupB;
  SCollisionContact m_Best;
  // A fraction of the whole segment, so that it compares directly with the exit fraction the walk
  // hands to the visitor.
  float m_fBest = FLT_MAX;
};

/// The state of a DirectionalCast while it walks.
struct SCastWalk {
  SDirectionalCast* m_pCast;
  SSegment m_Segment;
  Vec3 m_vDirection;
  float m_fLength;
  // A distance along m_vDirection, not a fraction. It starts at the full length, so a hit beyond
  // the end of the cast cannot be accepted.
  float m_fBest;
  CTriangle* m_pTriangle = nullptr;
  CPhysicsNode* m_pNode = nullptr;
};

}  // namespace

// --- Gathering -------------------------------------------------------------------

void CCollisionWorld::GatherCell(SStaticCell& cell, bool groupA, bool groupB, bool nodes) {
  // Appends to the result lists without resetting them, so that several cells can add up to one
  // result. A gathered object carries a mark bit, which keeps one that lies in several cells from
  // being listed twice; the caller has to clear the marks. An object is marked just as it is
  // listed, so a full list leaves no marked object outside it.
  CTriangleArray* triangles = m_spStaticCollision ? m_spStaticCollision->GetTriangles() : nullptr;
  if (triangles) {
    const u32* indices = m_spStaticCollision->GetIndices();
    // A cell's index run holds group A first and group B right behind it, so any choice of groups
    // is one contiguous range. With first 100 and counts 8 and 4, A alone is 100 to 107, B alone
    // 108 to 111, and neither gives begin = end = 108, an empty range.
    const u32 begin = cell.m_uFirst + (groupA ? 0 : cell.m_uFirstCount);
    const u32 end = cell.m_uFirst + cell.m_uFirstCount + (groupB ? cell.m_uSecondCount : 0);
    for (u32 i = begin; i < end && m_iTriangleCount < static_cast<i32>(kMaxResults); ++i) {
      CTriangle& triangle = (*triangles)[indices[i]];
      if (triangle.m_uFlags & CTriangle::kGatheredBit) continue;
      triangle.m_uFlags |= CTriangle::kGatheredBit;
      // Tells ClearMarks that triangles of the index runs carry the bit; without it the runs need
      // not be visited.
      m_bIndexedMarks = true;
      m_pTriangleResults[m_iTriangleCount++] = &triangle;
    }
  }
  if (groupA || groupB) {
    // Extra triangles have no grouped runs; their group is read from the two lowest flag bits
    // instead.
    const u32 groups = (groupA ? 1u : 0u) | (groupB ? 2u : 0u);
    for (CTriangle* triangle : cell.m_ExtraTriangles) {
      if (m_iTriangleCount >= static_cast<i32>(kMaxResults)) break;
      if (!(triangle->m_uFlags & groups) || (triangle->m_uFlags & CTriangle::kGatheredBit)) continue;
      triangle->m_uFlags |= CTriangle::kGatheredBit;
      m_pTriangleResults[m_iTriangleCount++] = triangle;
    }
  }
  if (nodes) {
    for (SNodeLink* link = cell.m_pLinks; link && m_iNodeCount < static_cast<i32>(kMaxResults); link = link->m_pNext) {
      CPhysicsNode* node = link->m_pNode;
      if (node->m_uFlags & CPhysicsNode::kFlagCollected) continue;
      node->m_uFlags |= CPhysicsNode::kFlagCollected;
      m_pNodeResults[m_iNodeCount++] = node;
    }
  }
}

void CCollisionWorld::CollectCell(SStaticCell& cell, bool groupA, bool groupB, bool nodes) {
  // The counts restart but the marks stay, so during a walk an object already handed out by an
  // earlier cell is not gathered again.
  m_iTriangleCount = 0;
  m_iNodeCount = 0;
  GatherCell(cell, groupA, groupB, nodes);
}

void CCollisionWorld::CollectCastCell(SStaticCell& cell, const Vec3& from, const Vec3& to, bool groupA, bool groupB,
                                      bool nodes) {
  // Without the plane table each gathered triangle becomes a candidate for the full test.
  // Crossings are positions in the triangle list kept in 16 bits, so kMaxResults must not exceed
  // 65536.
  if (!m_pCastPlanes) {
    CollectCell(cell, groupA, groupB, nodes);
    m_iCrossingCount = 0;
    for (i32 i = 0; i < m_iTriangleCount; ++i) m_auCrossings[m_iCrossingCount++] = static_cast<u16>(i);
    return;
  }
  m_iTriangleCount = 0;
  m_iNodeCount = 0;
  m_iCrossingCount = 0;
  // The same sums as SegmentVsTriangle's, so that a triangle left out here
  // is one it would have refused.
  auto crosses = [&](const Vec3& normal, float offset) {
    return Dot(normal, from) + offset > kTolerance && Dot(normal, to) + offset < -kTolerance;
  };
  // The plane table goes with a loaded collision: from here on the collision and its triangle
  // array are used without a null check.
  CTriangleArray& triangles = *m_spStaticCollision->GetTriangles();
  const u32* indices = m_spStaticCollision->GetIndices();
  const u32 begin = cell.m_uFirst + (groupA ? 0 : cell.m_uFirstCount);
  const u32 end = cell.m_uFirst + cell.m_uFirstCount + (groupB ? cell.m_uSecondCount : 0);
  // A large level's stamps and records are not in the cache: the stamps are
  // asked for a few candidates ahead, a crossing triangle's record as soon
  // as it is known, so that the misses overlap. (The walk asked for the
  // cell's index run and planes before.)
  constexpr u32 kAhead = 8;
  for (u32 i = begin; i < end && i < begin + kAhead; ++i) __builtin_prefetch(&m_pWalkStamps[indices[i]]);
  for (u32 i = begin; i < end && m_iTriangleCount < static_cast<i32>(kMaxResults); ++i) {
    if (i + kAhead < end) __builtin_prefetch(&m_pWalkStamps[indices[i + kAhead]]);
    const u32 index = indices[i];
    // In this path the stamp takes the place of the gathered bit for indexed triangles. A new
    // stamp per walk makes the old ones stale at once, with no pass over the triangles to unmark
    // them.
    if (m_pWalkStamps[index] == m_uWalkStamp) continue;
    m_pWalkStamps[index] = m_uWalkStamp;
    CTriangle* triangle = &triangles[index];
    // Planes are stored in the order of the index run, hence i, while stamps belong to triangles,
    // hence index. The test reads the plane table alone, so a triangle that is not crossed costs
    // no access to its record.
    const SCastPlane& plane = m_pCastPlanes[i];
    if (crosses(plane.m_vNormal, plane.m_fOffset)) {
      const char* record = reinterpret_cast<const char*>(triangle);
      __builtin_prefetch(record);
      __builtin_prefetch(record + 64);
      m_auCrossings[m_iCrossingCount++] = static_cast<u16>(m_iTriangleCount);
    }
    m_pTriangleResults[m_iTriangleCount++] = triangle;
  }
  if (groupA || groupB) {
    const u32 groups = (groupA ? 1u : 0u) | (groupB ? 2u : 0u);
    for (CTriangle* triangle : cell.m_ExtraTriangles) {
      if (m_iTriangleCount >= static_cast<i32>(kMaxResults)) break;
      if (!(triangle->m_uFlags & groups) || (triangle->m_uFlags & CTriangle::kGatheredBit)) continue;
      triangle->m_uFlags |= CTriangle::kGatheredBit;
      if (crosses(triangle->m_vNormal, triangle->m_fOffset)) {
        m_auCrossings[m_iCrossingCount++] = static_cast<u16>(m_iTriangleCount);
      }
      m_pTriangleResults[m_iTriangleCount++] = triangle;
    }
  }
  // With both groups off the triangle ranges are empty, so this adds the nodes alone and leaves
  // the triangles and crossings found above as they are.
  if (nodes) GatherCell(cell, false, false, true);
}

void CCollisionWorld::RecordCell(SStaticCell* cell) {
  // A cell that does not fit is dropped silently, and ClearMarks would then miss its marks.
  // VisitWalkCell therefore empties a full list before it records.
  if (m_iCellCount < static_cast<i32>(kMaxResults)) m_pCellResults[m_iCellCount++] = cell;
}

void CCollisionWorld::CollectCellAt(u32 x, u32 y, u32 z, bool groupA, bool groupB, bool nodes, bool createCells,
                                    bool recordCells) {
  CStaticCollision& collision = *m_spStaticCollision;
  SStaticCell* cell = collision.FindCell(collision.ComposeKey(x, y, z));
  if (!cell) {
    if (!createCells) return;
    // A cell created here is recorded but not gathered from, and creation may yield null.
    cell = collision.GetOrCreateCell(x, y, z);
    if (cell && recordCells) RecordCell(cell);
    return;
  }
  GatherCell(*cell, groupA, groupB, nodes);
  if (recordCells) RecordCell(cell);
}

void CCollisionWorld::ClearMarks() {
  // Goes by the recorded cells, not by the result lists, because a walk restarts those lists at
  // each cell and they no longer name what earlier cells marked. Both groups of a run are cleared,
  // whichever were asked for.
  CTriangleArray* triangles = m_spStaticCollision ? m_spStaticCollision->GetTriangles() : nullptr;
  const u32* indices = m_spStaticCollision ? m_spStaticCollision->GetIndices() : nullptr;
  for (i32 c = 0; c < m_iCellCount; ++c) {
    SStaticCell& cell = *m_pCellResults[c];
    const u32 end = cell.m_uFirst + cell.m_uFirstCount + cell.m_uSecondCount;
    for (u32 i = cell.m_uFirst; m_bIndexedMarks && triangles && i < end; ++i)
      (*triangles)[indices[i]].m_uFlags &= ~CTriangle::kGatheredBit;
    for (CTriangle* triangle : cell.m_ExtraTriangles) triangle->m_uFlags &= ~CTriangle::kGatheredBit;
    for (SNodeLink* link = cell.m_pLinks; link; link = link->m_pNext) {
      link->m_pNode->m_uFlags &= ~CPhysicsNode::kFlagCollected;
    }
  }
  m_iCellCount = 0;
  m_bIndexedMarks = false;
}

// --- Sphere query ----------------------------------------------------------------

bool CCollisionWorld::VolumeQuery(const Vec3& centre, bool groupA, bool groupB, bool nodes, u32 mode, bool createCells,
                                  bool recordCells, float radius) {
  // Gathers the cells that the sphere's bounds touch, then filters. Without kQueryExact the
  // triangles stay unfiltered, as the cells hold them, and nodes are kept by bounding sphere; with
  // it both are tested against the probe sphere. Either way the marks are removed through the
  // result lists, which here still hold everything that was marked.
  m_iTriangleCount = 0;
  m_iNodeCount = 0;
  m_iCellCount = 0;
  if (!m_spStaticCollision) return false;
  u32 range[6];
  m_spStaticCollision->GetCellRange(centre, radius, range);
  bool full = false;
  for (u32 x = range[0]; x <= range[1] && !full; ++x) {
    for (u32 y = range[2]; y <= range[3] && !full; ++y) {
      for (u32 z = range[4]; z <= range[5]; ++z) {
        CollectCellAt(x, y, z, groupA, groupB, nodes, createCells, recordCells);
        // The cell count grows only with recordCells, so a query that does not record visits its
        // whole range. Full triangle or node lists do not end the loops, as later cells may still
        // have to be created or recorded.
        full = m_iCellCount >= static_cast<i32>(kMaxResults);
        // The top of an axis may be the top of its key range, where ++ wraps.
        if (full || z == range[5]) break;
      }
      if (y == range[3]) break;
    }
    if (x == range[1]) break;
  }

  if (!(mode & kQueryExact)) {
    for (i32 i = 0; i < m_iTriangleCount; ++i) m_pTriangleResults[i]->m_uFlags &= ~CTriangle::kGatheredBit;
    for (i32 i = 0; i < m_iNodeCount;) {
      CPhysicsNode* node = m_pNodeResults[i];
      node->m_uFlags &= ~CPhysicsNode::kFlagCollected;
      // Bounding spheres, compared squared to spare the root: a node radius of 2 and a query
      // radius of 3 reach 5, so a squared distance of 26 is dropped and 25 is kept.
      const float reach = node->m_fBoundingRadius + radius;
      if ((node->GetPosition() - centre).LengthSquared() > reach * reach) {
        // The last node takes the freed place and i stays, so that the moved node is also unmarked
        // and tested. The order of the results is not kept.
        m_pNodeResults[i] = m_pNodeResults[--m_iNodeCount];
        continue;
      }
      ++i;
    }
    m_bIndexedMarks = false;
    return m_iTriangleCount != 0 || m_iNodeCount != 0;
  }

  // The shared probe takes on the query's sphere. Position and radius are each stored twice in it,
  // and both copies must agree for the tests that follow.
  m_pProbeSphere->m_Transform.rows[3] = centre;
  m_pProbeSphere->m_vInsertedPosition = centre;
  m_pProbeSphere->m_fRadius = radius;
  m_pProbeSphere->m_fBoundingRadius = radius;
  KeepExactTriangles(centre);
  for (i32 i = 0; i < m_iNodeCount;) {
    CPhysicsNode* node = m_pNodeResults[i];
    node->m_uFlags &= ~CPhysicsNode::kFlagCollected;
    if (!TestNodeOverlap(*m_pProbeSphere, *node)) {
      m_pNodeResults[i] = m_pNodeResults[--m_iNodeCount];
      continue;
    }
    ++i;
  }
  // Every gathered triangle was unmarked above.
  m_bIndexedMarks = false;
  return m_iTriangleCount != 0 || m_iNodeCount != 0;
}

void CCollisionWorld::KeepExactTriangles(const Vec3& centre) {
  const CPhysicsSphere& probe = *m_pProbeSphere;
  for (i32 i = 0; i < m_iTriangleCount;) {
    CTriangle* triangle = m_pTriangleResults[i];
    triangle->m_uFlags &= ~CTriangle::kGatheredBit;
    // The portal test needs a unit direction, taken from the triangle's centroid to the sphere's
    // centre. When the two coincide within the tolerance there is none to normalise; the centre
    // then lies on the triangle, which is kept untested.
    const Vec3 toCentre = centre - Centroid(*triangle);
    const float distance = toCentre.Length();
    if (distance > kTolerance &&
        MprSweptSphereTriangle(*m_pPortalScratch, probe, *triangle, toCentre * (1 / distance)) == 0) {
      m_pTriangleResults[i] = m_pTriangleResults[--m_iTriangleCount];
      continue;
    }
    ++i;
  }
}

// --- Segment walk ----------------------------------------------------------------

SStaticCell* CCollisionWorld::FindWalkCell(const u32 index[3]) {
  CStaticCollision& collision = *m_spStaticCollision;
  SStaticCell* cell = collision.FindCell(collision.ComposeKey(index[0], index[1], index[2]));
  if (cell && cell->m_uFirstCount + cell->m_uSecondCount != 0) {
    // The prefetches are hints and do not change the result. Sixteen 4-byte indices fill 64 bytes,
    // so a count of 40 asks at 0, 16 and 32; kRunAhead bounds what a crowded cell may request.
    const u32 count = std::min<u32>(cell->m_uFirstCount + cell->m_uSecondCount, kRunAhead);
    const u32* run = collision.GetIndices() + cell->m_uFirst;
    for (u32 i = 0; i < count; i += 16) __builtin_prefetch(run + i);
    if (m_pCastPlanes) {
      for (u32 i = 0; i < count; i += 4) __builtin_prefetch(&m_pCastPlanes[cell->m_uFirst + i]);
    }
  }
  return cell;
}

bool CCollisionWorld::VisitWalkCell(SStaticCell* cell, float exitFraction, CellVisitor visit, void* context) {
  // True ends the walk. An absent cell has nothing to visit, and the walk goes on through the gap.
  if (!cell) return false;
  // A walk longer than the cell list starts a new list; the triangles of the
  // cells before are then unmarked and may be gathered once more.
  if (m_iCellCount >= static_cast<i32>(kMaxResults)) {
    ClearMarks();
    // ClearMarks takes the bits off extra triangles and nodes; the stamped triangles need the new
    // stamp to be forgotten as well.
    NextWalkStamp();
  }
  // Recorded before the visit, so that the marks the visitor sets are cleared even when it ends
  // the walk here.
  RecordCell(cell);
  return visit(*this, *cell, exitFraction, context);
}

// Steps from cell to cell along the segment, in order from start to end, and calls the visitor for
// each existing cell until it returns true. The segment is first clipped to the grid; if nothing
// is left, the visitor is not called. The marks set on the way are cleared before returning.
void CCollisionWorld::WalkSegment(const Vec3& from, const Vec3& to, CellVisitor visit, void* context) {
  CStaticCollision* collision = m_spStaticCollision.Get();
  if (!collision) return;
  Vec3 start = from;
  Vec3 end = to;
  if (!collision->ClipSegment(start, end)) return;
  // A recording VolumeQuery leaves its cells listed but has already removed their marks, so the
  // old list can simply be dropped.
  m_iCellCount = 0;
  NextWalkStamp();

  // Exits are handed on as fractions of the whole segment, whose crossings
  // the visitors compare with them.
  const Vec3 whole = to - from;
  const float wholeSquared = whole.LengthSquared();
  // A projection onto the unclipped segment: with from at x = 0, to at x = 10 and p at x = 4 it
  // gives 40 / 100 = 0.4. A segment of no length counts as finished, 1.
  auto fractionAt = [&](const Vec3& p) { return wholeSquared > 0 ? Dot(p - from, whole) / wholeSquared : 1.0f; };

  u32 cell[3];
  float fraction[3] = {0, 0, 0};
  collision->PointToCell(start, cell, fraction);
  const Vec3 path = end - start;
  const float length = path.Length();
  // Too short to give a direction: the start cell is the whole walk.
  if (length < kTolerance) {
    VisitWalkCell(FindWalkCell(cell), fractionAt(end), visit, context);
    ClearMarks();
    return;
  }

  u32 last[3];
  float unused[3];
  collision->PointToCell(end, last, unused);
  const Vec3 d = path * (1 / length);
  // Per axis: the step, the distance along the path between two borders and
  // the distance to the next border. An axis that is not gridded never steps;
  // an axis that reached the end cell steps no more, so that rounding cannot
  // walk past it.
  constexpr float kDone = std::numeric_limits<float>::infinity();
  int step[3];
  float delta[3];
  float next[3];
  u32 remaining[3];
  for (int a = 0; a < 3; ++a) {
    step[a] = 0;
    delta[a] = FLT_MAX;
    next[a] = FLT_MAX;
    remaining[a] = 0;
    if (collision->GetAxisBits(a) == 0) continue;
    const float da = std::fabs(AxisOf(d, a));
    // With a cell size of 10 and a direction component of 0.5, borders are 20 apart along the
    // path. Starting a quarter into the cell, the first one is 20 * 0.75 = 15 away going up and 20
    // * 0.25 = 5 going down. An almost still axis keeps FLT_MAX, which is still below kDone.
    if (da > kTolerance) delta[a] = AxisOf(collision->GetCellSize(), a) / da;
    if (AxisOf(end, a) > AxisOf(start, a)) {
      step[a] = 1;
      next[a] = delta[a] * (1 - fraction[a]);
      // The comparison guards the unsigned subtraction: an end cell that rounding puts on the
      // wrong side gives 0 steps instead of a huge count.
      remaining[a] = last[a] > cell[a] ? last[a] - cell[a] : 0;
    } else if (AxisOf(end, a) < AxisOf(start, a)) {
      step[a] = -1;
      next[a] = delta[a] * fraction[a];
      remaining[a] = cell[a] > last[a] ? cell[a] - last[a] : 0;
    }
  }
  auto border = [&](int a) { return remaining[a] ? next[a] : kDone; };
  auto exitFraction = [&]() {
    // In the last cell all three borders are infinite, so the limit to the path's length makes the
    // exit the clipped end point.
    const float exit = std::fmin(std::fmin(border(0), border(1)), border(2));
    return fractionAt(start + d * std::fmin(exit, length));
  };

  // The walk runs a few cells ahead of its visitor: a large level's cells,
  // buckets and index runs are not in the cache, so the bucket of the cell
  // four steps ahead is asked for, the cell three ahead, and the cell two
  // ahead is found (and its index run asked for) while the visitor works.
  struct SStep {
    u32 index[3];
    u32 key;
    float exit;
    SStaticCell* cell;
    // Kept apart from the pointer because null is a valid answer: a lookup that found no cell must
    // not be repeated.
    bool found;
  };
  constexpr u32 kSteps = 5;
  SStep steps[kSteps];
  u32 first = 0;
  u32 count = 0;
  auto push = [&]() {
    // The steps form a ring of kSteps entries starting at first. The index is copied because the
    // walk's own cell moves on before this step is visited, and the exit is taken now, while the
    // borders still belong to this cell.
    SStep& s = steps[(first + count++) % kSteps];
    for (int a = 0; a < 3; ++a) s.index[a] = cell[a];
    s.key = collision->ComposeKey(cell[0], cell[1], cell[2]);
    s.exit = exitFraction();
    s.cell = nullptr;
    s.found = false;
    collision->PrefetchBucket(s.key);
  };
  auto advance = [&]() {
    if (remaining[0] + remaining[1] + remaining[2] == 0) return false;
    const float tx = border(0);
    const float ty = border(1);
    const float tz = border(2);
    // The nearest border decides the axis. On a tie the later axis goes first, and the other
    // follows as a separate step, so a path through an edge also visits a cell between the two
    // diagonal ones.
    const int a = tx < ty ? (tx < tz ? 0 : 2) : (ty < tz ? 1 : 2);
    // A step of -1 becomes the largest u32, and the wrapping addition then subtracts one.
    cell[a] += static_cast<u32>(step[a]);
    next[a] += delta[a];
    --remaining[a];
    push();
    return true;
  };
  auto find = [&](SStep& s) {
    if (s.found) return;
    s.cell = FindWalkCell(s.index);
    s.found = true;
  };
  push();
  while (count < kSteps && advance()) {
  }
  // The loop looks up the cell two ahead, which would leave the second step to be found only on
  // its own turn.
  if (count > 1) find(steps[1]);
  while (count != 0) {
    SStep& current = steps[first];
    find(current);
    if (count > 2) find(steps[(first + 2) % kSteps]);
    if (count > 3) collision->PrefetchChainHead(steps[(first + 3) % kSteps].key);
    if (VisitWalkCell(current.cell, current.exit, visit, context)) break;
    first = (first + 1) % kSteps;
    // The slot must be released before advancing: with five steps still counted, the new one would
    // overwrite the entry at first.
    --count;
    advance();
  }
  ClearMarks();
}

// --- Segment queries -------------------------------------------------------------

bool CCollisionWorld::SegmentVsTriangle(const Vec3& from, const Vec3& to, CTriangle& triangle) {
  // One-sided: the segment has to start in front of the plane and end behind it, each by more than
  // the tolerance. Distances of 3 and -1 give t = 3 / 4 = 0.75. The signs also keep the divisor
  // above zero. The edge normals point outward, so a point beyond any edge is refused. The hit
  // record is written on a hit alone, with t as its depth.
  const float s0 = Dot(triangle.m_vNormal, from) + triangle.m_fOffset;
  const float s1 = Dot(triangle.m_vNormal, to) + triangle.m_fOffset;
  if (!(s0 > kTolerance) || !(s1 < -kTolerance)) return false;
  const float t = s0 / (s0 - s1);
  const Vec3 q = from + (to - from) * t;
  for (int i = 0; i < 3; ++i) {
    if (Dot(q - triangle.m_vVertices[i], triangle.m_vEdgeNormals[i]) > kTolerance) return false;
  }
  m_HitRecord.m_vPoint = q;
  m_HitRecord.m_vNormal = triangle.m_vNormal;
  m_HitRecord.m_fDepth = t;
  m_HitRecord.m_pTriangle = &triangle;
  return true;
}

bool CCollisionWorld::SegmentTestCell(CCollisionWorld& world, SStaticCell& cell, float, void* context) {
  const auto& segment = *static_cast<const SSegmentCast*>(context);
  world.CollectCastCell(cell, segment.m_vFrom, segment.m_vTo, segment.m_bGroupA, segment.m_bGroupB, false);
  for (i32 i = 0; i < world.m_iCrossingCount; ++i) {
    CTriangle& triangle = *world.m_pTriangleResults[world.m_auCrossings[i]];
    // Any crossing answers the query, so the walk ends at once without regard to the exit
    // fraction; the recorded hit need not be the nearest.
    if (world.SegmentVsTriangle(segment.m_vFrom, segment.m_vTo, triangle)) return true;
  }
  return false;
}

bool CCollisionWorld::SegmentTest(const Vec3& from, const Vec3& to, bool groupA, bool groupB) {
  m_HitRecord.m_pTriangle = nullptr;
  SSegmentCast segment{from, to, groupA, groupB, {}};
  WalkSegment(from, to, &SegmentTestCell, &segment);
  return m_HitRecord.m_pTriangle != nullptr;
}

bool CCollisionWorld::SegmentCastCell(CCollisionWorld& world, SStaticCell& cell, float exitFraction, void* context) {
  auto& cast = *static_cast<SSegmentCast*>(context);
  world.CollectCastCell(cell, cast.m_vFrom, cast.m_vTo, cast.m_bGroupA, cast.m_bGroupB, false);
  for (i32 i = 0; i < world.m_iCrossingCount; ++i) {
    CTriangle& triangle = *world.m_pTriangleResults[world.m_auCrossings[i]];
    if (!world.SegmentVsTriangle(cast.m_vFrom, cast.m_vTo, triangle)) continue;
    if (world.m_HitRecord.m_fDepth < cast.m_fBest) {
      cast.m_fBest = world.m_HitRecord.m_fDepth;
      // The record is copied whole, since the next triangle that passes the test overwrites the
      // world's one.
      cast.m_Best = world.m_HitRecord;
    }
  }
  // A triangle gathered here may cross beyond this cell while a nearer one
  // waits in the next: only a crossing inside the cells walked so far is
  // final.
  return cast.m_Best.m_pTriangle && cast.m_fBest <= exitFraction;
}

bool CCollisionWorld::SegmentCast(const Vec3& from, const Vec3& to, bool groupA, bool groupB) {
  m_HitRecord.m_pTriangle = nullptr;
  SSegmentCast cast{from, to, groupA, groupB, {}};
  WalkSegment(from, to, &SegmentCastCell, &cast);
  // The world's record holds the last crossing tested, which may be farther than the best. Without
  // a best, no test has written it and its triangle is still the null set above.
  if (cast.m_Best.m_pTriangle) m_HitRecord = cast.m_Best;
  return m_HitRecord.m_pTriangle != nullptr;
}

bool CCollisionWorld::DirectionalCastCell(CCollisionWorld& world, SStaticCell& cell, float exitFraction,
                                          void* context) {
  auto& walk = *static_cast<SCastWalk*>(context);
  const SDirectionalCast& cast = *walk.m_pCast;
  world.CollectCastCell(cell, cast.m_vFrom, cast.m_vTo, cast.m_bGroupA, cast.m_bGroupB, cast.m_bTestNodes);
  for (i32 i = 0; i < world.m_iCrossingCount; ++i) {
    CTriangle* triangle = world.m_pTriangleResults[world.m_auCrossings[i]];
    if (!world.SegmentVsTriangle(cast.m_vFrom, cast.m_vTo, *triangle)) continue;
    const float distance = world.m_HitRecord.m_fDepth * walk.m_fLength;
    if (distance <= walk.m_fBest) {
      walk.m_fBest = distance;
      walk.m_pTriangle = triangle;
    }
  }
  for (i32 i = 0; i < world.m_iNodeCount; ++i) {
    CPhysicsNode* node = world.m_pNodeResults[i];
    if ((node->m_uFlags & CPhysicsNode::kFlagDisabled) || !(node->m_uCollisionMask & cast.m_uNodeMask)) continue;
    // A cast starting inside a node hits it at distance 0, which nothing can beat, so the walk
    // ends. With m_bAheadOnly this holds only for a node whose position lies ahead; others go on
    // to the portal test.
    if (node->PointInside(cast.m_vFrom) &&
        (!cast.m_bAheadOnly || Dot(node->GetPosition() - cast.m_vFrom, walk.m_vDirection) > 0)) {
      walk.m_fBest = 0;
      walk.m_pTriangle = nullptr;
      walk.m_pNode = node;
      return true;
    }
    SupportFunction support = world.GetSupport(node->m_uShapeKind);
    if (!support) continue;
    SMprResult& scratch = *world.m_pPortalScratch;
    const i32 result = MprCollide(scratch, node, &walk.m_Segment, walk.m_vDirection, support, &SupportSegment);
    if (result == 0) continue;
    Vec3 entry = scratch.m_vPointA;
    if (result == -1) {
      // The refinement gives up on round nodes (a sphere always) even when
      // the cast passes through them: the boolean test decides, and the
      // node's nearest point along the cast stands for where it enters.
      if (MprOverlap(scratch, node, &walk.m_Segment, walk.m_vDirection, support, &SupportSegment) == 0) continue;
      // The support point against the cast's direction is the node's foremost one: a sphere of
      // radius 2 centred 10 ahead on the line is entered at 8.
      support(node, -walk.m_vDirection, entry);
    }
    // Measured along the cast, so an entry point behind the start comes out negative and is
    // refused.
    const float distance = Dot(entry - cast.m_vFrom, walk.m_vDirection);
    if (distance >= 0 && distance <= walk.m_fBest) {
      walk.m_fBest = distance;
      walk.m_pNode = node;
      walk.m_pTriangle = nullptr;
    }
  }
  return (walk.m_pTriangle || walk.m_pNode) && walk.m_fBest <= exitFraction * walk.m_fLength;
}

bool CCollisionWorld::DirectionalCast(SDirectionalCast& cast) {
  const Vec3 along = cast.m_vTo - cast.m_vFrom;
  const float length = along.Length();
  // Too short for a direction: returns without touching the cast's result fields, so callers must
  // go by the return value.
  if (length < kTolerance) return false;
  SCastWalk walk{&cast, {cast.m_vFrom, cast.m_vTo}, along * (1 / length), length, length};
  // Without the portal scratch no cell is walked and the cast reports a miss.
  if (m_pPortalScratch) WalkSegment(cast.m_vFrom, cast.m_vTo, &DirectionalCastCell, &walk);
  const bool hit = walk.m_pTriangle || walk.m_pNode;
  // The distance goes back to a fraction of the cast: 3 along a length of 12 is 0.25. A miss gives
  // FLT_MAX, which compares as farther than any hit.
  cast.m_fFraction = hit ? walk.m_fBest / length : FLT_MAX;
  cast.m_pTriangle = walk.m_pTriangle;
  cast.m_pNode = walk.m_pNode;
  return hit;
}

}  // namespace vost
