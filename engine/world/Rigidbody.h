#pragma once

// CRigidbody: the engine's rigid-body type, as far as the physics world, the
// contact bookkeeping and the world's contact callbacks use it.
//
// A body class derives from it and provides Integrate, which advances the
// body's state by one sub-step (velocities, gravity, forces: all of it the
// body's own business), keeps the previous state and moves the body's node.
// The physics side only reads the fields below, adds the corrections of the
// body's constraints (ApplyRotationCorrection, ApplyPositionCorrection) and
// resets the body when it falls asleep (Freeze, ResetState). A body enters its
// physics world's active list through its own code; nothing here wakes it.
//
// Ownership: the body owns nothing here. Its node is made and destroyed by
// the body class; its constraints belong to the contact bookkeeping, which
// lists them in the body's array. The physics world's lists do not own
// bodies. Main thread only.

#include "foundation/Array.h"
#include "foundation/LinkedList.h"
#include "foundation/Matrix.h"
#include "foundation/Object.h"
#include "foundation/Quaternion.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CConstraint;
class CPhysicsNode;
class CPhysicsWorld;
class CTriangle;

struct SRigidbodyState {
  static constexpr int kMotionValues = 11;

  /// Rotation rows are the body's axes, the last row its position.
  Matrix43 m_Transform{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
  Matrix33 m_InverseInertia;
  Vec3 m_vPosition;
  Quat m_qOrientation;
  /// Velocities and accumulators of the integration; the first three are the
  /// linear velocity.
  float m_afMotion[kMotionValues] = {};

  Vec3 GetLinearVelocity() const { return {m_afMotion[0], m_afMotion[1], m_afMotion[2]}; }
};

class CRigidbody : public IObject, public TLinkedListNode<CRigidbody> {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kFlagNeverDeactivate = 0x1;
  /// Maintained by the physics world: the last ground probe found nothing.
  static constexpr u32 kFlagNoGround = 0x2;
  static constexpr u32 kFlagNoStaticContacts = 0x4;
  static constexpr u32 kFlagNoBodyContacts = 0x8;

  CRigidbody() = default;
  CRigidbody(const CRigidbody&) = delete;
  CRigidbody& operator=(const CRigidbody&) = delete;
  /// Leaves its physics world's lists and destroys its contact clusters.
  ~CRigidbody() override;

  /// Advances the state by one sub-step of `step` seconds.
  virtual void Integrate(float step) = 0;

  /// Places the body at rest: transform from `position` and `orientation`,
  /// its node (when it has one) re-inserted there with its contact clusters
  /// dropped, motion cleared, sleep reference taken, previous state = state,
  /// and every constraint told.
  void ResetState(const Vec3& position, const Quat& orientation);
  /// Deactivates the body and resets it where it is.
  void Freeze();
  /// Turns the body by the sum of its constraints' rotation corrections.
  void ApplyRotationCorrection();
  /// Moves the body by the sum of its constraints' position corrections.
  void ApplyPositionCorrection();
  /// Half mass times the squared length of the last step's displacement plus
  /// `extra`, less the energy allowance; never below 0.
  float GetKineticEnergy(const Vec3& extra) const;
  /// The friction against `triangle` (the marked-triangle friction when its
  /// flags have bit 0).
  float GetFriction(const CTriangle* triangle) const;
  /// The rotation that moves `point` by `amount` along `direction`, into
  /// `out`; `out` is left alone when the body cannot be turned that way.
  void GetRotationResponse(const Vec3& point, const Vec3& direction, Vec3& out, float amount) const;

  /// A point in the body's frame of `transform` and back.
  static Vec3 ToLocal(const Matrix43& transform, const Vec3& point);
  static Vec3 ToWorld(const Matrix43& transform, const Vec3& local);

  u32 m_uFlags = 0;
  /// The world object the body belongs to.
  IObject* m_pObject = nullptr;
  /// The body's collision node, owned by the body class; its owner is the body.
  CPhysicsNode* m_pNode = nullptr;
  /// The triangle found below by the last probe.
  CTriangle* m_pGround = nullptr;
  float m_fGroundDistance = 0;
  /// Every constraint and contact cluster that involves the body.
  TArray<CConstraint*> m_aConstraints;
  float m_fRotationMeasure = 0;
  float m_fPositionMeasure = 0;
  float m_fEnergyAllowance = 0;
  float m_fEnergyReceived = 0;
  /// Reduced by contacts with triangles whose flags have bit 1.
  float m_fContactScale = 1;
  /// The state at the end of the previous reset or step.
  SRigidbodyState m_PreviousState;
  SRigidbodyState m_State;
  float m_fMass = 1;
  float m_fInverseMass = 1;
  /// Against triangles whose flags have bit 0.
  float m_fMarkedFriction = 0;
  float m_fFriction = 0;
  Vec3 m_vSleepPosition;
  Quat m_qSleepOrientation;
  float m_fSleepTimer = 0;
  /// The ground probe runs from position - probe to position + 20 probe.
  Vec3 m_vProbe{0, -1, 0};
  CPhysicsWorld* m_pPhysicsWorld = nullptr;

 private:
  /// The node follows the body's transform (queued as moved).
  void MoveNode();
};

}  // namespace vost
