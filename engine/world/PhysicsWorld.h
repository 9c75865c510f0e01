#pragma once

// CPhysicsWorld: a world's rigid-body dynamics. It keeps the bodies in an
// active and an inactive list, advances the active ones in fixed sub-steps,
// lets them fall asleep, probes the ground below each, and once per sub-step
// drives the collision world's contact generation and the contact solver.
//
// A step of dt runs dt / sub-steps per sub-step: every active body integrates
// (CRigidbody::Integrate), is checked for sleep (a body that moved less than 1
// and turned little in the last second is deactivated) and probes for ground
// (a body with no triangle below is deactivated); then the contact
// bookkeeping updates its clusters, the collision world processes its moved
// nodes (whose contacts reach the bookkeeping), and the solver runs.
//
// Ownership: the physics world owns its contact bookkeeping; it does not own
// its bodies (its destructor only unlinks them) nor its collision world.
// Main thread only.

#include "foundation/Event.h"
#include "foundation/LinkedList.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "world/PhysicsContacts.h"
#include "world/Rigidbody.h"

namespace vost {

class CCollisionWorld;

class CPhysicsWorld {
 public:
  static constexpr u32 kFlagRunning = 0x1;
  /// Step once while not running (the flag clears itself).
  static constexpr u32 kFlagStepOnce = 0x2;
  static constexpr u32 kFlagSkipSolver = 0x4;

  CPhysicsWorld();
  CPhysicsWorld(const CPhysicsWorld&) = delete;
  CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
  ~CPhysicsWorld();

  /// Stores the collision world and the sub-step count and connects the
  /// contact bookkeeping. False when its listeners cannot be connected.
  bool SetCollisionWorld(CCollisionWorld* world, u32 subSteps);
  /// Advances the world by `dt` seconds in its sub-steps.
  void Step(float dt);
  /// Moves an active body of this world to the inactive list, freezes it and
  /// tells the deactivation listeners.
  void Deactivate(CRigidbody* body);
  /// Whether the body is in this world's active list.
  bool IsActive(const CRigidbody* body) const;

  /// Fired with each body that is deactivated.
  TEventHandler<CRigidbody*>& GetDeactivationEvent() { return m_DeactivationEvent; }
  /// Bodies enter these through their own code.
  TLinkedList<CRigidbody>& GetActiveBodies() { return m_ActiveBodies; }
  TLinkedList<CRigidbody>& GetInactiveBodies() { return m_InactiveBodies; }
  CPhysicsContacts* GetContacts() const { return m_pContacts; }
  CCollisionWorld* GetCollisionWorld() const { return m_pCollisionWorld; }

  u32 m_uFlags = kFlagRunning;
  /// The current sub-step's length and that times 30.
  float m_fStep = 1.0f / 30;
  float m_fStepScale = 1;
  u32 m_uSubSteps = 1;
  Vec3 m_vGravity{0, -9.8f, 0};

 private:
  /// Sleep check and ground probe of one body after its integration.
  void CheckBody(CRigidbody& body, float h);
  void ProbeGround(CRigidbody& body);

  TEventHandler<CRigidbody*> m_DeactivationEvent;
  TLinkedList<CRigidbody> m_ActiveBodies;
  TLinkedList<CRigidbody> m_InactiveBodies;
  CPhysicsContacts* m_pContacts = nullptr;
  CCollisionWorld* m_pCollisionWorld = nullptr;
};

}  // namespace vost
