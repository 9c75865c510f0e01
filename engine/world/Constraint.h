#pragma once

// CConstraint: links one rigid body to static geometry (no body B) or two
// bodies to each other, and once per sub-step computes a rotation and a
// position correction for each of its bodies, which the bodies add up over
// all their constraints and apply (CRigidbody). The engine's only kind is the
// contact cluster (ContactCluster.h); the base solves nothing.
//
// A constraint is an item of one of its bookkeeping's lists (world clusters,
// pair clusters or parked) and is listed in the constraint arrays of its
// bodies. It is owned by the bookkeeping (PhysicsContacts.h), which deletes
// it. Main thread only.
//
// Internal to the world library: the physics world's solver.

#include "foundation/LinkedList.h"
#include "foundation/Object.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CPhysicsContacts;
class CRigidbody;

/// The corrections of a constraint for one of its bodies.
struct SConstraintCorrection {
  Vec3 m_vPreviousRotation;
  Vec3 m_vPreviousPosition;
  Vec3 m_vRotation;
  Vec3 m_vPosition;
  Vec3 m_vRotationChange;
  float m_fRotationChange = 0;
  Vec3 m_vPositionChange;
  float m_fPositionChange = 0;
};

class CConstraint : public IObject, public TLinkedListNode<CConstraint> {
  VOST_DECLARE_RTTI()

 public:
  explicit CConstraint(CPhysicsContacts* owner) : m_pOwner(owner) {}
  CConstraint(const CConstraint&) = delete;
  CConstraint& operator=(const CConstraint&) = delete;
  ~CConstraint() override = default;

  /// Refreshes the constraint once per sub-step, before the contacts.
  virtual void Update() {}
  /// Adds to the bodies' rotation corrections.
  virtual void SolveRotation() {}
  /// Adds to the bodies' position corrections.
  virtual void SolvePosition() {}
  /// Stores the bodies and, with two, their mass shares: each body takes the
  /// other's share of the total mass.
  virtual void SetBodies(CRigidbody* a, CRigidbody* b);
  /// The body was placed anew.
  virtual void OnBodyReset(CRigidbody&) {}
  virtual void PostSolve() {}

  /// Resets the rotation corrections, solves and measures the change.
  void RunRotationPass();
  /// Halves the position corrections into the previous ones, solves and
  /// measures the change.
  void RunPositionPass();

  /// The correction block of `body` (A's or B's); null for another body.
  const SConstraintCorrection* GetCorrection(const CRigidbody* body) const;

  CRigidbody* m_pBodyA = nullptr;
  /// Null against static geometry.
  CRigidbody* m_pBodyB = nullptr;
  float m_fShareA = 0;
  float m_fShareB = 0;
  SConstraintCorrection m_A;
  SConstraintCorrection m_B;
  CPhysicsContacts* m_pOwner;
};

}  // namespace vost
