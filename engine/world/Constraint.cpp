/*
 * Splits a constraint's work between two bodies by mass and wraps each solve so that the change
 * from the previous result is added to the bodies' measures.
 */
#include "world/Constraint.h"

#include "world/Rigidbody.h"

namespace vost {

VOST_DEFINE_RTTI(CConstraint, "CConstraint", IObject);

void CConstraint::SetBodies(CRigidbody* a, CRigidbody* b) {
  m_pBodyA = a;
  m_pBodyB = b;
  // With either body null, the shares keep their earlier values.
  if (!a || !b) return;
  const float total = a->m_fMass + b->m_fMass;
  const float s = total != 0 ? 1 / total : 0;
  // Each share uses the other body's mass, so the lighter one takes more: masses 1 and 3 give 0.75
  // and 0.25.
  m_fShareA = b->m_fMass * s;
  m_fShareB = a->m_fMass * s;
}

const SConstraintCorrection* CConstraint::GetCorrection(const CRigidbody* body) const {
  // Without the null test, a null argument would match an empty slot.
  if (body && body == m_pBodyA) return &m_A;
  if (body && body == m_pBodyB) return &m_B;
  return nullptr;
}

void CConstraint::RunRotationPass() {
  for (SConstraintCorrection* c : {&m_A, &m_B}) {
    c->m_vPreviousRotation = c->m_vRotation;
    c->m_vRotation = Vec3{};
  }
  SolveRotation();
  CRigidbody* bodies[2] = {m_pBodyA, m_pBodyB};
  SConstraintCorrection* corrections[2] = {&m_A, &m_B};
  for (int i = 0; i < 2; ++i) {
    if (!bodies[i]) continue;
    SConstraintCorrection& c = *corrections[i];
    c.m_vRotationChange = c.m_vRotation - c.m_vPreviousRotation;
    c.m_fRotationChange = c.m_vRotationChange.Length();
    bodies[i]->m_fRotationMeasure += c.m_fRotationChange;
  }
}

void CConstraint::RunPositionPass() {
  for (SConstraintCorrection* c : {&m_A, &m_B}) {
    // Only half is carried over, so a repeated result of length 4 still measures 2, where the
    // rotation pass measures 0.
    c->m_vPreviousPosition = c->m_vPosition * 0.5f;
    c->m_vPosition = Vec3{};
  }
  SolvePosition();
  CRigidbody* bodies[2] = {m_pBodyA, m_pBodyB};
  SConstraintCorrection* corrections[2] = {&m_A, &m_B};
  for (int i = 0; i < 2; ++i) {
    if (!bodies[i]) continue;
    SConstraintCorrection& c = *corrections[i];
    c.m_vPositionChange = c.m_vPosition - c.m_vPreviousPosition;
    c.m_fPositionChange = c.m_vPositionChange.Length();
    bodies[i]->m_fPositionMeasure += c.m_fPositionChange;
  }
}

}  // namespace vost
