/*
 * Finds each farthest point from the signs of dot products: a box or segment core gives a corner
 * or end, and a radius, where the shape has one, is added to it. Node shapes use their transform's
 * rows as axes in world space, so those rows and d must have unit length.
 */
#include "world/Support.h"

#include "world/PhysicsNode.h"
#include "world/Triangle.h"

#include <cmath>

namespace vost {

namespace {

/// The corner of the box of half extents `e` along the node's axes that lies
/// farthest along d; a zero dot product takes the negative side.
Vec3 BoxCorner(const CPhysicsNode& node, const Vec3& e, const Vec3& d) {
  Vec3 corner = node.GetPosition();
  const float extents[3] = {e.x, e.y, e.z};
  for (int a = 0; a < 3; ++a) {
    const Vec3& axis = node.m_Transform.rows[a];
    // Each axis is settled on its own: with unrotated rows at the origin, e = (1, 2, 3) and d =
    // (0.6, 0, -0.8) give (1, -2, -3).
    corner += axis * (Dot(d, axis) > 0 ? extents[a] : -extents[a]);
  }
  return corner;
}

/// p + sY.h.Y, the end of the core segment along the local Y axis farthest
/// along d.
Vec3 CoreEnd(const CPhysicsNode& node, float halfLength, const Vec3& d) {
  const Vec3& y = node.m_Transform.rows[1];
  return node.GetPosition() + y * (Dot(d, y) > 0 ? halfLength : -halfLength);
}

}  // namespace

void SupportSphere(const void* node, const Vec3& d, Vec3& out) {
  const auto& sphere = *static_cast<const CPhysicsSphere*>(node);
  out = sphere.GetPosition() + d * sphere.m_fRadius;
}

void SupportBox(const void* node, const Vec3& d, Vec3& out) {
  const auto& box = *static_cast<const CPhysicsBox*>(node);
  out = BoxCorner(box, box.m_vHalfExtents, d);
}

void SupportRoundedBox(const void* node, const Vec3& d, Vec3& out) {
  const auto& box = *static_cast<const CPhysicsRoundedBox*>(node);
  out = BoxCorner(box, box.m_vHalfExtents, d) + d * box.m_fRadius;
}

void SupportCylinder(const void* node, const Vec3& d, Vec3& out) {
  const auto& cylinder = *static_cast<const CPhysicsCylinder*>(node);
  const Vec3& y = cylinder.m_Transform.rows[1];
  out = CoreEnd(cylinder, cylinder.m_fHalfHeight, d);
  const float along = Dot(d, y);
  // The part of d across the axis picks the rim point: for Y up and d = (0.6, 0.8, 0), along is
  // 0.8 and the rest normalises to (1, 0, 0). Near the axis that rest is almost zero and its
  // direction mostly rounding, so it is left out.
  if (std::fabs(along) < 1 - 0.0001f) out += Normalise(d - y * along) * cylinder.m_fRadius;
}

void SupportCapsule(const void* node, const Vec3& d, Vec3& out) {
  const auto& capsule = *static_cast<const CPhysicsCapsule*>(node);
  out = CoreEnd(capsule, capsule.m_fHalfLength, d) + d * capsule.m_fRadius;
}

void SupportSegment(const void* segment, const Vec3& d, Vec3& out) {
  const auto& s = *static_cast<const SSegment*>(segment);
  out = Dot(d, s.m_vStart - s.m_vEnd) > 0 ? s.m_vStart : s.m_vEnd;
}

void SupportTriangle(const void* triangle, const Vec3& d, Vec3& out) {
  const auto& t = *static_cast<const CTriangle*>(triangle);
  out = t.m_vVertices[0];
  if (Dot(d, t.m_vVertices[1] - out) > 0) out = t.m_vVertices[1];
  // out may be vertex 1 by now, so this compares with the better of the first two.
  if (Dot(d, t.m_vVertices[2] - out) > 0) out = t.m_vVertices[2];
}

}  // namespace vost
