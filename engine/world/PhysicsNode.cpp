/*
 * Places collision nodes, moves them in and out of their world and tests points against their
 * shapes. Each placement hands the given transform to the chain first, then passes it through the
 * node's own override, and differs in what it does with the previous position and the world. The
 * shape constructors set the kind that PointInside switches on and the bounding radius.
 */
#include "world/PhysicsNode.h"

#include "foundation/Bounds.h"
#include "world/CollisionWorld.h"
#include "world/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace vost {

bool CPhysicsNode::SetTransformOverride(const Matrix43& local) {
  m_TransformOverride = local;
  m_bTransformOverride = true;
  return true;
}

// The chain receives `m` itself, not the product made here, so each node applies only its own
// override.
void CPhysicsNode::ApplyTransform(const Matrix43& m) {
  if (!m_bTransformOverride) {
    m_Transform = m;
    return;
  }
  // Multiplied again whether or not `m` is the transform given before (a
  // character standing): holding that one to compare would cost the node a
  // line more than the products do.
  ComposeTransform(m, m_TransformOverride, m_Transform);
}

void CPhysicsNode::SetTransform(const Matrix43& m) {
  if (m_pChain) m_pChain->SetTransform(m);
  ApplyTransform(m);
  m_vPreviousPosition = GetPosition();
}

void CPhysicsNode::MoveTo(const Matrix43& m) {
  if (m_pChain) m_pChain->MoveTo(m);
  // Read before the transform changes, unlike in SetTransform. Moved from x = 0 to 1 and then to
  // 2, the node has a previous x of 1.
  m_vPreviousPosition = GetPosition();
  ApplyTransform(m);
  if (m_pWorld) m_pWorld->MarkMoved(this);
}

void CPhysicsNode::Reinsert(const Matrix43& m) {
  if (m_pChain) m_pChain->Reinsert(m);
  // Held in a local because leaving the world clears m_pWorld.
  CCollisionWorld* world = m_pWorld;
  ApplyTransform(m);
  m_vPreviousPosition = GetPosition();
  // A node that stays in the cells it is linked into (a character standing,
  // every tick) is relinked where it is: the cell query is most of the cost.
  if (world && world->RelinkInPlace(this)) return;
  RemoveFromWorld();
  if (world) world->AddNode(this, true);
}

void CPhysicsNode::RemoveFromWorld() {
  if (m_pChain) m_pChain->RemoveFromWorld();
  RemoveFromWorldSelf();
}

void CPhysicsNode::RemoveFromWorldSelf() {
  CCollisionWorld* world = m_pWorld;
  if (!world) return;
  // Cleared before the call, so that a second removal started from inside RemoveNode returns at
  // once.
  m_pWorld = nullptr;
  world->RemoveNode(this);
}

void CPhysicsNode::Destroy() {
  if (m_pChain) m_pChain->Destroy();
  // The chain is deleted by now; RemoveFromWorld would otherwise still call into it.
  m_pChain = nullptr;
  RemoveFromWorld();
  // Dropped only after leaving the world, because a listener told of the removal finds the rigid
  // body through the owner.
  m_pOwner = nullptr;
  delete this;
}

IObject* CPhysicsNode::GetOwnerObject(const CPhysicsNode* node) {
  if (!node) return nullptr;
  if (const CRigidbody* body = KindCast<CRigidbody>(node->m_pOwner)) return body->m_pObject;
  return node->m_pOwner;
}

bool CPhysicsNode::PointInside(const Vec3& q) const {
  const Vec3 v = q - GetPosition();
  const Vec3& x = m_Transform.rows[0];
  const Vec3& y = m_Transform.rows[1];
  const Vec3& z = m_Transform.rows[2];
  // The dot products undo the rotation only while the rows are unit length and at right angles.
  const Vec3 local{Dot(v, x), Dot(v, y), Dot(v, z)};
  switch (m_uShapeKind) {
    case kShapeSphere: {
      const float r = static_cast<const CPhysicsSphere*>(this)->m_fRadius;
      return v.LengthSquared() < r * r;
    }
    case kShapeBox: {
      const Vec3& e = static_cast<const CPhysicsBox*>(this)->m_vHalfExtents;
      return std::fabs(local.x) < e.x && std::fabs(local.y) < e.y && std::fabs(local.z) < e.z;
    }
    case kShapeRoundedBox: {
      const auto* box = static_cast<const CPhysicsRoundedBox*>(this);
      const Vec3& e = box->m_vHalfExtents;
      // How far the point lies outside the core on each axis. With core extents of 1 and a radius
      // of 0.5, (1.3, 1.3, 0) gives 0.18 < 0.25 and is inside; (1.4, 1.4, 0) gives 0.32 and is
      // outside.
      const Vec3 excess{std::max(std::fabs(local.x) - e.x, 0.0f), std::max(std::fabs(local.y) - e.y, 0.0f),
                        std::max(std::fabs(local.z) - e.z, 0.0f)};
      return excess.LengthSquared() < box->m_fRadius * box->m_fRadius;
    }
    case kShapeCylinder: {
      const auto* cylinder = static_cast<const CPhysicsCylinder*>(this);
      const float r = cylinder->m_fRadius;
      return std::fabs(local.y) <= cylinder->m_fHalfHeight && local.x * local.x + local.z * local.z < r * r;
    }
    case kShapeCapsule: {
      const auto* capsule = static_cast<const CPhysicsCapsule*>(this);
      // The nearest point of the core segment. Beyond an end it stays at that end, which makes the
      // round caps.
      const float t = std::clamp(local.y, -capsule->m_fHalfLength, capsule->m_fHalfLength);
      const float r = capsule->m_fRadius;
      return (q - (GetPosition() + y * t)).LengthSquared() < r * r;
    }
    default:
      return false;
  }
}

// --- Shapes --------------------------------------------------------------------

CPhysicsSphere::CPhysicsSphere(float radius) : CPhysicsNode(kShapeSphere), m_fRadius(radius) {
  m_fBoundingRadius = radius;
}

CPhysicsBox::CPhysicsBox(const Vec3& halfExtents) : CPhysicsNode(kShapeBox), m_vHalfExtents(halfExtents) {
  m_fBoundingRadius = halfExtents.Length();
}

// The rounding must not exceed the smallest half extent, or the core's extent turns negative.
CPhysicsRoundedBox::CPhysicsRoundedBox(const Vec3& halfExtents, float rounding)
    : CPhysicsNode(kShapeRoundedBox),
      m_vHalfExtents(halfExtents - Vec3{rounding, rounding, rounding}),
      m_fRadius(rounding) {
  m_fBoundingRadius = halfExtents.Length() + rounding;
}

CPhysicsCylinder::CPhysicsCylinder(float radius, float halfHeight)
    : CPhysicsNode(kShapeCylinder), m_fRadius(radius), m_fHalfHeight(halfHeight) {
  // The rim is the furthest part: radius 3 and half height 4 give 5.
  m_fBoundingRadius = std::sqrt(radius * radius + halfHeight * halfHeight);
}

CPhysicsCapsule::CPhysicsCapsule(float radius, float halfLength)
    : CPhysicsNode(kShapeCapsule), m_fRadius(radius), m_fHalfLength(halfLength) {
  m_fBoundingRadius = radius + halfLength;
}

}  // namespace vost
