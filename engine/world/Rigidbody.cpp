/*
 * Implements the parts of a rigid body that do not depend on its class: placing it, applying
 * constraint corrections, and computing energy, friction and turning response. m_State holds
 * position and orientation both on their own and as m_Transform, so a method that changes one form
 * updates the other and brings the collision node along. ResetState is the one path that also
 * drops contacts and clears motion; Freeze goes through it.
 */
#include "world/Rigidbody.h"

#include "world/CollisionWorld.h"
#include "world/Constraint.h"
#include "world/PhysicsContacts.h"
#include "world/PhysicsWorld.h"
#include "world/Triangle.h"

#include <algorithm>

namespace vost {

VOST_DEFINE_RTTI(CRigidbody, "CRigidbody", IObject);

CRigidbody::~CRigidbody() {
  if (m_pPhysicsWorld && m_pPhysicsWorld->GetContacts()) m_pPhysicsWorld->GetContacts()->DropBodyClusters(this);
}

Vec3 CRigidbody::ToLocal(const Matrix43& transform, const Vec3& point) {
  // Projecting on the three axes undoes the rotation without a matrix inverse, which holds while
  // the rows are perpendicular and of unit length.
  const Vec3 v = point - transform.rows[3];
  return {Dot(v, transform.rows[0]), Dot(v, transform.rows[1]), Dot(v, transform.rows[2])};
}

Vec3 CRigidbody::ToWorld(const Matrix43& transform, const Vec3& local) { return transform.TransformPoint(local); }

void CRigidbody::MoveNode() {
  if (m_pNode) m_pNode->MoveTo(m_State.m_Transform);
}

// Freeze passes references to m_State's own position and orientation, so neither may be given
// another value before its last use here.
void CRigidbody::ResetState(const Vec3& position, const Quat& orientation) {
  m_State.m_vPosition = position;
  m_State.m_qOrientation = orientation;
  m_State.m_Transform.SetAxes(orientation.ToAxes());
  m_State.m_Transform.rows[3] = position;
  if (m_pNode) {
    if (m_pPhysicsWorld && m_pPhysicsWorld->GetContacts()) m_pPhysicsWorld->GetContacts()->DropBodyClusters(this);
    m_pNode->RemoveFromWorld();
    m_pNode->SetTransform(m_State.m_Transform);
    CCollisionWorld* world = m_pPhysicsWorld ? m_pPhysicsWorld->GetCollisionWorld() : nullptr;
    if (world) world->AddNode(m_pNode, false);
  }
  std::fill(std::begin(m_State.m_afMotion), std::end(m_State.m_afMotion), 0.0f);
  m_vSleepPosition = position;
  m_qSleepOrientation = orientation;
  m_fSleepTimer = 0;
  m_PreviousState = m_State;
  // A constraint may take itself out of the array when told.
  for (u32 i = m_aConstraints.GetCount(); i-- > 0;) {
    if (i < m_aConstraints.GetCount()) m_aConstraints[i]->OnBodyReset(*this);
  }
}

void CRigidbody::Freeze() {
  if (m_pPhysicsWorld) m_pPhysicsWorld->Deactivate(this);
  ResetState(m_State.m_vPosition, m_State.m_qOrientation);
}

void CRigidbody::ApplyRotationCorrection() {
  m_fRotationMeasure = 0;
  if (m_aConstraints.IsEmpty()) return;
  Vec3 w;
  for (const CConstraint* constraint : m_aConstraints) {
    if (const SConstraintCorrection* correction = constraint->GetCorrection(this)) w += correction->m_vRotation;
  }
  // Adds the quaternion product of (w, 0) and q to q. From the identity, w = (0.1, 0, 0) gives
  // (0.1, 0, 0, 1), a turn of about 0.2 radians: w counts as half the rotation angle.
  const Quat& q = m_State.m_qOrientation;
  const Quat turned{q.x + (w.x * q.w + w.y * q.z - w.z * q.y), q.y + (w.y * q.w + w.z * q.x - w.x * q.z),
                    q.z + (w.z * q.w + w.x * q.y - w.y * q.x), q.w - (w.x * q.x + w.y * q.y + w.z * q.z)};
  m_State.m_qOrientation = Normalise(turned);
  m_State.m_Transform.SetAxes(m_State.m_qOrientation.ToAxes());
  MoveNode();
}

void CRigidbody::ApplyPositionCorrection() {
  for (const CConstraint* constraint : m_aConstraints) {
    if (const SConstraintCorrection* correction = constraint->GetCorrection(this)) {
      m_State.m_vPosition += correction->m_vPosition;
    }
  }
  m_State.m_Transform.rows[3] = m_State.m_vPosition;
  MoveNode();
  m_fPositionMeasure = 0;
}

float CRigidbody::GetKineticEnergy(const Vec3& extra) const {
  const Vec3 moved = m_State.m_vPosition - m_PreviousState.m_vPosition + extra;
  return std::max(0.0f, 0.5f * m_fMass * moved.LengthSquared() - m_fEnergyAllowance);
}

float CRigidbody::GetFriction(const CTriangle* triangle) const {
  return triangle && (triangle->m_uFlags & 0x1) ? m_fMarkedFriction : m_fFriction;
}

void CRigidbody::GetRotationResponse(const Vec3& point, const Vec3& direction, Vec3& out, float amount) const {
  const Vec3 r = point - m_State.m_vPosition;
  const Vec3 a = m_State.m_InverseInertia.Transform(Cross(r, direction));
  // k is how far the point gives way along direction per unit of push, by moving and by turning.
  // With inverse mass 1, an identity inverse inertia, r = (1, 0, 0) and direction (0, 1, 0), k is
  // 1 + 1 = 2, so an amount of 0.1 gives a turn of 0.05 about z.
  const float k = m_fInverseMass + Dot(direction, Cross(a, r));
  if (k > 0.0001f) out = a * (amount / k);
}

}  // namespace vost
