// The collision world's contact generation: the sweep of moved nodes and the
// narrow phase of a node against a triangle and against another node.

#include "world/CollisionWorld.h"

#include <cmath>

namespace vost {

namespace {

constexpr float kTolerance = 0.0001f;
constexpr float kThird = 0.33333334f;

enum class ECandidate { kNone, kSum, kEdge };

Vec3 Centroid(const CTriangle& t) { return (t.m_vVertices[0] + t.m_vVertices[1] + t.m_vVertices[2]) * kThird; }

/// The outward normal of the edge of `t` that joins `a` and `b` (in either
/// direction), or null when `t` has no such edge.
const Vec3* SharedEdgeNormal(const CTriangle& t, const Vec3& a, const Vec3& b) {
  for (int k = 0; k < 3; ++k) {
    if (CStaticCollision::IsSameEdge(t.m_vVertices[k], t.m_vVertices[(k + 1) % 3], a, b)) return &t.m_vEdgeNormals[k];
  }
  return nullptr;
}

}  // namespace

void CCollisionWorld::Report(CPhysicsNode& node, CPhysicsNode* other, SCollisionContact* contact) {
  m_ContactEvent.Fire(SCollisionEvent{&node, other, contact});
}

// --- Moved nodes -----------------------------------------------------------------

void CCollisionWorld::ProcessMoved() {
  m_bProcessing = 1;
  // Handling a node takes it off the list (AddNode); taking the first each
  // time also copes with a handled node that takes its chain off with it.
  while (CPhysicsNode* node = m_MovedList.GetFirst()) {
    if (!(node->m_uFlags & CPhysicsNode::kFlagDisabled)) SweepNode(*node);
    AddNode(node, false);
    m_MovedList.Remove(node);
  }
  m_bProcessing = 0;
}

void CCollisionWorld::SweepNode(CPhysicsNode& node) {
  const Vec3 p0 = node.m_vInsertedPosition;
  const Vec3 p1 = node.GetPosition();
  const u32 flags = node.m_uFlags;
  VolumeQuery((p0 + p1) * 0.5f, (flags & CPhysicsNode::kFlagTestGround) != 0,
              (flags & CPhysicsNode::kFlagTestWalls) != 0, (flags & CPhysicsNode::kFlagTestNodes) != 0, 0, true, true,
              node.m_fBoundingRadius + (p1 - p0).Length() * 0.5f);
  m_iSweepTriangleCount = m_iTriangleCount;
  m_iSweepNodeCount = m_iNodeCount;
  for (i32 i = 0; i < m_iTriangleCount; ++i) m_pSweepTriangles[i] = m_pTriangleResults[i];
  for (i32 i = 0; i < m_iNodeCount; ++i) m_pSweepNodes[i] = m_pNodeResults[i];

  for (i32 i = 0; i < m_iSweepTriangleCount; ++i) CollideTriangle(node, *m_pSweepTriangles[i]);
  for (i32 i = 0; i < m_iSweepNodeCount; ++i) {
    CPhysicsNode& other = *m_pSweepNodes[i];
    if (!(other.m_uFlags & CPhysicsNode::kFlagTestNodes) || (other.m_uFlags & CPhysicsNode::kFlagDisabled)) continue;
    // A node still waiting meets this one when its own turn comes.
    if (other.GetList() == &m_MovedList) continue;
    if ((node.m_uFlags & CPhysicsNode::kFlagStatic) && (other.m_uFlags & CPhysicsNode::kFlagStatic)) continue;
    if (!((node.m_uFlags | other.m_uFlags) & CPhysicsNode::kFlagOverlapOnly)) {
      CollideNodes(node, other);
    } else if (TestNodeOverlap(node, other)) {
      Report(node, &other, nullptr);
    }
  }
}

// --- Node pairs --------------------------------------------------------------------

void CCollisionWorld::CollideNodes(CPhysicsNode& node, CPhysicsNode& other) {
  if (!ComputeNodeContact(node, other)) return;
  // The hit record is scratch that a listener's query would overwrite.
  SCollisionContact contact = m_HitRecord;
  if ((node.m_uFlags | other.m_uFlags) & CPhysicsNode::kFlagContactEvent) Report(node, &other, nullptr);
  Report(node, &other, &contact);
}

bool CCollisionWorld::ComputeNodeContact(const CPhysicsNode& a, const CPhysicsNode& b) {
  if (&a == &b || (a.m_pOwner && a.m_pOwner == b.m_pOwner)) return false;
  const Vec3 between = a.GetPosition() - b.GetPosition();
  const float distance = between.Length();
  if (!(distance < a.m_fBoundingRadius + b.m_fBoundingRadius)) return false;
  if (distance <= kTolerance) {
    m_HitRecord = SCollisionContact{a.GetPosition(), Vec3{1, 0, 0}, a.m_fBoundingRadius, 0, nullptr};
    return true;
  }
  SupportFunction supportA = GetSupport(a.m_uShapeKind);
  SupportFunction supportB = GetSupport(b.m_uShapeKind);
  if (!m_pPortalScratch || !supportA || !supportB) return false;
  const SMprResult& scratch = *m_pPortalScratch;
  if (MprCollide(*m_pPortalScratch, &a, &b, between * (1 / distance), supportA, supportB) == 0) return false;
  m_HitRecord = SCollisionContact{(scratch.m_vPointA + scratch.m_vPointB) * 0.5f, scratch.m_vNormal, scratch.m_fDepth,
                                  0, nullptr};
  return true;
}

// --- Node against triangle ---------------------------------------------------------

i32 CCollisionWorld::TestAlong(CPhysicsNode& node, CTriangle& triangle, const Vec3& axis, SCollisionContact& out) {
  const SMprResult& scratch = *m_pPortalScratch;
  const i32 result =
      MprCollide(*m_pPortalScratch, &node, &triangle, axis, GetSupport(node.m_uShapeKind), &SupportTriangle);
  out.m_vPoint = scratch.m_vPointB;
  out.m_vNormal = scratch.m_vNormal;
  out.m_fDepth = scratch.m_fDepth;
  return result;
}

void CCollisionWorld::CollideTriangle(CPhysicsNode& node, CTriangle& triangle) {
  CStaticCollision* collision = m_spStaticCollision.Get();
  if (!collision || !m_pPortalScratch || !GetSupport(node.m_uShapeKind)) return;
  const Vec3& n = triangle.m_vNormal;
  const float r = node.m_fBoundingRadius;
  const Vec3 p1 = node.GetPosition();
  Vec3 p0 = node.m_vInsertedPosition;

  const float s1 = Dot(n, p1) + triangle.m_fOffset;
  if (std::fabs(s1) > r) return;
  for (int j = 0; j < 3; ++j) {
    if (Dot(p1 - triangle.m_vVertices[j], triangle.m_vEdgeNormals[j]) > r) return;
  }
  float s0 = Dot(n, p0) + triangle.m_fOffset;
  if (s1 <= 0 && s0 <= 0) return;  // behind the face at both ends
  const float m = Dot(p1 - p0, n);
  if ((s1 <= 0 || s0 <= 0) && m > 0) return;  // leaving from behind
  if (m > 0) {
    // Moving away from the face: judged where the node is now.
    p0 = p1;
    s0 = s1;
  }

  SCollisionContact first;
  const i32 r1 = TestAlong(node, triangle, n, first);
  if (r1 == 0) return;
  const Vec3 centroid = Centroid(triangle);
  const Vec3 c = (s0 > 0 ? p0 : p1) - centroid;

  SCollisionContact second;
  if (r1 == 1 && Dot(c, n) > 0.1f) {
    // From clearly in front: the nearest edge decides whether the contact
    // leans over it.
    const Vec3 q = first.m_vPoint;
    float best = 1000;
    ECandidate kind = ECandidate::kNone;
    Vec3 direction;
    for (int j : {2, 0, 1}) {
      const Vec3& a = triangle.m_vVertices[j];
      const Vec3& b = triangle.m_vVertices[(j + 1) % 3];
      const Vec3 edge = b - a;
      const float edgeSquared = edge.LengthSquared();
      const float u = Dot(edge, q - a);
      const Vec3 closest = edgeSquared > 0 ? a + edge * (u / edgeSquared) : a;
      const float distanceSquared = (closest - q).LengthSquared();
      if (!(distanceSquared <= best + 0.001f)) continue;
      best = distanceSquared;
      const Vec3& outward = triangle.m_vEdgeNormals[j];
      const CTriangle* neighbour =
          triangle.m_iNeighbours[j] < 0 || !collision->GetTriangles()
              ? nullptr
              : collision->GetTriangles()->GetTriangle(static_cast<u32>(triangle.m_iNeighbours[j]));
      if (!neighbour) {
        direction = outward;
        kind = ECandidate::kEdge;
        continue;
      }
      if (Dot(neighbour->m_vNormal, outward) >= 0.001f) {
        // The surface bends away across the edge.
        kind = ECandidate::kSum;
        if (std::fabs(u) < 0.001f) {
          direction = a - centroid;
          break;
        }
        if (std::fabs(u - edgeSquared) < 0.001f) {
          direction = b - centroid;
          break;
        }
        direction = n + neighbour->m_vNormal;
        continue;
      }
      const Vec3* shared = SharedEdgeNormal(*neighbour, a, b);
      if (Dot(first.m_vNormal, outward) > 0.1f || (shared && Dot(*shared, first.m_vNormal) > 0.1f)) {
        direction = outward;
        kind = ECandidate::kEdge;
      }
    }
    if (kind == ECandidate::kNone) {
      first.m_vNormal = n;
    } else {
      const Vec3 axis = kind == ECandidate::kSum ? Normalise(direction) : direction;
      const i32 r2 = TestAlong(node, triangle, axis, second);
      if (r2 == 0) return;
      if (r2 == 1 && first.m_fDepth > second.m_fDepth) {
        if (kind == ECandidate::kEdge) second.m_vNormal = n;
        first = second;
      }
    }
  } else {
    // Undecided, or beside the face: tested along the way from its middle to
    // the node.
    const Vec3 axis = c.LengthSquared() > kTolerance * kTolerance ? Normalise(c) : n;
    const i32 r2 = TestAlong(node, triangle, axis, second);
    if (r2 == 0 || (r1 == -1 && r2 == -1)) return;
    if (r1 == -1 || second.m_fDepth < first.m_fDepth - kTolerance) first = second;
  }

  first.m_uTriangleId = triangle.m_uId & ~CTriangle::kGatheredBit;
  first.m_pTriangle = &triangle;
  Report(node, nullptr, &first);
}

}  // namespace vost
