/*
 * Joins the cell grid's faces to the engine's collision queries. Segment and directional casts ask
 * both the grid and the engine, and volume queries append grid faces to the engine's triangle
 * results. Grid faces become triangles in a pool shared by the queries: a cast fills index 0 and a
 * volume query fills from 0 upward, so pool pointers hold their contents only until the next such
 * query. DirectionalCast also leaves the hit object and grid hit in members, which the next cast
 * resets.
 */
#include "gameworld/GameCollisionWorld.h"

#include "gameworld/GameWorld.h"
#include "world/PhysicsNode.h"
#include "world/WorldObject.h"

#include <cfloat>
#include <cmath>

namespace vost {

namespace {

constexpr float kEpsilon = 0.0001f;
/// The pool triangles' words that no query rewrites.
constexpr u32 kPoolValue = 0xFFFFFFFFu;
constexpr u32 kPoolFlags = 8;
constexpr u32 kPoolId = 0x80000000u;
/// A volume query stops before a face once the next pool index or the
/// triangle result count is above this.
constexpr u32 kLastPair = 1022;

i32 Sign(i32 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

/// The unit vector along a vector that runs along one of the world's axes
/// (zero for zero).
Vec3 AxisUnit(const Vec3& v) { return Vec3{Sign(v.x), Sign(v.y), Sign(v.z)}; }

/// The half side, in cells, of the square of cells a volume query visits
/// around its centre's cell; the grid's keys wrap beyond 65536 cells.
i32 ReachInCells(float radius) {
  const float reach = radius + 1;
  // Written so that a NaN or negative radius gives 0, the centre's cell alone. A radius of 2.3
  // gives 3.3, cut to 3: seven by seven cells. The cap also keeps the conversion to i32 in range.
  if (!(reach >= 1)) return 0;
  return reach >= 32768.0f ? 32768 : static_cast<i32>(reach);
}

CWorldObject* OwnerOf(const CPhysicsNode* node) { return KindCast<CWorldObject>(CPhysicsNode::GetOwnerObject(node)); }

bool Contains(const TArray<CWorldObject*>& list, const CWorldObject* object) {
  for (const CWorldObject* listed : list) {
    if (listed == object) return true;
  }
  return false;
}

}  // namespace

// --- The ignore guard ------------------------------------------------------------------

void SAttachmentGuard::Hide(CPhysicsNode* const nodes[2]) {
  for (u32 i = 0; i < 2; ++i) {
    CPhysicsNode* node = nodes[i];
    // Only a node this guard itself disabled is marked, so Restore leaves off one that was off
    // before. A second Hide without a Restore between them would find the nodes disabled and lose
    // the marks.
    m_abHidden[i] = node && !(node->m_uFlags & CPhysicsNode::kFlagDisabled);
    if (node) node->m_uFlags |= CPhysicsNode::kFlagDisabled;
  }
}

void SAttachmentGuard::Restore(CPhysicsNode* const nodes[2]) {
  for (u32 i = 0; i < 2; ++i) {
    // The marks go by position, so the same nodes must be passed in the same order as to Hide.
    if (nodes[i] && m_abHidden[i]) nodes[i]->m_uFlags &= ~CPhysicsNode::kFlagDisabled;
    m_abHidden[i] = 0;
  }
}

// --- The world -----------------------------------------------------------------------------

CGameCollisionWorld::CGameCollisionWorld(CGameWorld& world) : m_pWorld(&world) {
  // Without a pool the object still exists; DirectionalCast and VolumeQuery check the pool's count
  // before they take a triangle.
  if (!m_Pool.SetSize(kPoolTriangles)) return;
  for (u32 i = 0; i < kPoolTriangles; ++i) {
    CAppTriangle& t = m_Pool.At(i);
    for (Vec3& normal : t.m_vEdgeNormals) normal = Vec3{0, 1, 0};
    t.m_vNormal = Vec3{0, 1, 0};
    t.m_uValue = kPoolValue;
    t.m_uFlags = kPoolFlags;
    t.m_uId = kPoolId;
  }
}

CGameCollisionWorld::~CGameCollisionWorld() { m_Pool.Clear(); }

// Builds the half of a square face whose right angle is at `corner`. Corner 0 uses corners 0, 1
// and 3, corner 2 uses 2, 3 and 1, so the two together cover the face along a shared diagonal. The
// index must be below the pool's count, and whatever the triangle held is overwritten.
CAppTriangle& CGameCollisionWorld::MakeTriangle(u32 index, const SGridFace& face, u32 corner) {
  CAppTriangle& t = m_Pool.At(index);
  const Vec3 v0 = CGridQueries::GetFaceCorner(face, corner);
  const Vec3 v1 = CGridQueries::GetFaceCorner(face, (corner + 1) & 3);
  const Vec3 v2 = CGridQueries::GetFaceCorner(face, (corner + 3) & 3);
  t.m_vVertices[0] = v0;
  t.m_vVertices[1] = v1;
  t.m_vVertices[2] = v2;
  t.m_vNormal = SGridFace::Normal(face.m_uOrientation);
  // The plane is Dot(normal, point) + offset = 0: an upward face centred at height 2 has offset
  // -2.
  t.m_fOffset = -Dot(t.m_vNormal, face.m_vCentre);
  for (i32& neighbour : t.m_iNeighbours) neighbour = -1;
  // The outward normals of the edges, as the engine's crossing test reads
  // them. The right angle is at v0 and both legs run along the world's axes:
  // each leg's normal points away from the other leg's end, the hypotenuse's
  // away from v0.
  const Vec3 p = v1 - v0;
  const Vec3 q = v2 - v0;
  t.m_vEdgeNormals[0] = -AxisUnit(q);
  // Weighting each leg by the other's squared length makes the sum perpendicular to the
  // hypotenuse. For p = (1,0,0) and q = (0,0,2) it is (4,0,2), whose dot product with q - p =
  // (-1,0,2) is 0.
  t.m_vEdgeNormals[1] = Normalise(p * q.LengthSquared() + q * p.LengthSquared());
  t.m_vEdgeNormals[2] = -AxisUnit(p);
  return t;
}

bool CGameCollisionWorld::SegmentTest(const Vec3& from, const Vec3& to, bool groupA, bool groupB) {
  const Vec3 d = to - from;
  const float length = d.Length();
  // Too short a segment has no usable direction, and the division by length below depends on this
  // test.
  if (!(length > kEpsilon)) return false;
  SGridHit hit;
  // A grid hit settles the answer, so the engine is asked only when the grid finds nothing.
  if (m_pWorld->m_GridQueries.RayCastGrid(from, d * (1 / length), hit, kGridMaskCollision, length)) return true;
  return CCollisionWorld::SegmentTest(from, to, groupA, groupB);
}

bool CGameCollisionWorld::SegmentCast(const Vec3& from, const Vec3& to, bool groupA, bool groupB) {
  SDirectionalCast cast;
  cast.m_vFrom = from;
  cast.m_vTo = to;
  cast.m_bGroupA = groupA;
  cast.m_bGroupB = groupB;
  cast.m_uNodeMask = 1;
  SCollisionContact& record = GetHitRecordToWrite();
  // Cleared before the cast so that a miss does not leave an earlier triangle in the record.
  record.m_pTriangle = nullptr;
  if (!DirectionalCast(cast)) return false;
  record.m_pTriangle = cast.m_pTriangle;
  record.m_vPoint = from + (to - from) * cast.m_fFraction;
  // A hit without a triangle leaves the record's normal as it was; m_fDepth takes the fraction
  // along the segment, not a distance.
  if (cast.m_pTriangle) record.m_vNormal = cast.m_pTriangle->m_vNormal;
  record.m_fDepth = cast.m_fFraction;
  return true;
}

bool CGameCollisionWorld::DirectionalCast(SDirectionalCast& cast) {
  // Reset before the length test, so that a cast that ends early does not report the previous hit.
  m_pHitObject = nullptr;
  m_pGridHit = nullptr;
  const Vec3 d = cast.m_vTo - cast.m_vFrom;
  const float length = d.Length();
  if (!(length > kEpsilon)) return false;

  bool gridHit = false;
  float fraction = 0;
  if ((cast.m_bGroupA || cast.m_bGroupB) && m_Pool.GetCount() > 0) {
    gridHit =
        m_pWorld->m_GridQueries.RayCastGrid(cast.m_vFrom, d * (1 / length), m_GridHit, kGridMaskCollision, length);
    // The ray's direction has unit length, so m_fT is a distance: 1 along a segment of length 4 is
    // the fraction 0.25, comparable with the engine's.
    fraction = m_GridHit.m_fT / length;
  }
  const bool engineHit = CCollisionWorld::DirectionalCast(cast);

  // Both casts have run, and the nearer hit wins; at equal fractions the engine's stands.
  if (gridHit && (!engineHit || fraction < cast.m_fFraction)) {
    const SGridFace& face = m_GridHit.m_Face;
    // The signs of u and v pick the quarter of the face: u = -0.3 with v = 0.2 gives corner 1, and
    // the triangle uses corners 1, 2 and 0.
    const float u = m_GridHit.m_fU;
    const float v = m_GridHit.m_fV;
    // The corner the hit lies toward, with its two neighbours.
    MakeTriangle(0, face, u < 0 ? (v < 0 ? 0 : 1) : (v > 0 ? 2 : 3));
    // Clearing the node keeps the last step from replacing the cell's occupant with the owner of a
    // farther node.
    cast.m_pNode = nullptr;
    cast.m_pTriangle = &m_Pool[0];
    cast.m_fFraction = fraction;
    m_pGridHit = &m_GridHit;
    if ((face.m_uFlags & kGridLowBits) == SGridFace::kKindOccupant) {
      m_pHitObject = m_pWorld->m_Grid.FindCell(face.m_uCellKey).m_Occupant.Get();
    }
  }
  if (cast.m_pNode) m_pHitObject = OwnerOf(cast.m_pNode);
  return engineHit || gridHit;
}

bool CGameCollisionWorld::VolumeQuery(const Vec3& centre, bool groupA, bool groupB, bool nodes, u32 mode,
                                      bool createCells, bool recordCells, float radius) {
  const bool found =
      CCollisionWorld::VolumeQuery(centre, groupA, groupB, nodes, mode, createCells, recordCells, radius);
  // Grid faces count as triangles, so a query for nodes alone ends with the engine's answer.
  if (!groupA && !groupB) return found;
  CWorldGrid& grid = m_pWorld->m_Grid;
  const i32 reach = ReachInCells(radius);
  const u32 middle = CWorldGrid::KeyFromPoint(centre.x, centre.z);
  u32 next = 0;
  for (i32 dz = -reach; dz <= reach; ++dz) {
    for (i32 dx = -reach; dx <= reach; ++dx) {
      const SGridFaceList& faces = grid.GetFaces(CWorldGrid::StepKey(middle, dx, dz), Sign(dx), Sign(dz));
      for (u32 i = 0; i < faces.GetCount(); ++i) {
        const SGridFace& face = faces.GetFace(i);
        if ((face.m_uFlags & SGridFace::kLedge) && !groupA) continue;
        // Faces take pool triangles in pairs, so the last pair is 1022 and 1023. Stopping here
        // leaves the remaining faces out of the results.
        if (next > kLastPair || GetTriangleResultCount() > static_cast<i32>(kLastPair) || next >= m_Pool.GetCount()) {
          return true;
        }
        // Faces are taken by cell, without a distance test, so some may lie outside the radius.
        AppendTriangleResult(&MakeTriangle(next, face, 0));
        AppendTriangleResult(&MakeTriangle(next + 1, face, 2));
        next += 2;
      }
    }
  }
  return GetTriangleResultCount() != 0 || found;
}

void CGameCollisionWorld::CollectObjectsInRadius(const Vec3& centre, u32 mask, TArray<CWorldObject*>& out,
                                                 float radius) {
  // The base query is called with both groups off, as only nodes are wanted; the pool is left
  // alone.
  CCollisionWorld::VolumeQuery(centre, false, false, true, kQueryExact, false, false, radius);
  for (i32 i = 0; i < GetNodeResultCount(); ++i) {
    const CPhysicsNode* node = GetNodeResult(i);
    if (!(node->m_uCollisionMask & mask)) continue;
    CWorldObject* owner = OwnerOf(node);
    // `out` is not cleared: objects the caller put there stay and are not added twice.
    if (owner && !Contains(out, owner)) out.Append(owner);
  }

  CWorldGrid& grid = m_pWorld->m_Grid;
  const i32 reach = ReachInCells(radius);
  // The key ignores height, so FaceTouchesSphere below decides whether a face is near enough
  // vertically.
  const u32 middle = CWorldGrid::KeyFromPoint(centre.x, centre.z);
  for (i32 dz = -reach; dz <= reach; ++dz) {
    for (i32 dx = -reach; dx <= reach; ++dx) {
      const SGridFaceList& faces = grid.GetFaces(CWorldGrid::StepKey(middle, dx, dz), Sign(dx), Sign(dz));
      for (u32 i = 0; i < faces.GetCount(); ++i) {
        const SGridFace& face = faces.GetFace(i);
        if ((face.m_uFlags & kGridLowBits) != SGridFace::kKindOccupant) continue;
        // `mask` is not applied to occupants; it filters physics nodes only.
        CWorldObject* occupant = grid.FindCell(face.m_uCellKey).m_Occupant.Get();
        // Every face of an occupant not listed yet is tried: its top may lie
        // out of reach while a side does not.
        if (!occupant || Contains(out, occupant)) continue;
        if (CGridQueries::FaceTouchesSphere(face, centre, radius)) out.Append(occupant);
      }
    }
  }
}

}  // namespace vost
