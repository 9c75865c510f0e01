/*
 * Runs the simulation loop and decides when a body stops taking part in it. Step takes the active
 * bodies one by one through Integrate and CheckBody, which ends in ProbeGround; both checks may
 * call Deactivate and so move a body to the other list while the loop runs. A missing collision
 * world or contact object is tolerated by leaving out the work that needs it.
 */
#include "world/PhysicsWorld.h"

#include "world/CollisionWorld.h"
#include "world/Triangle.h"

#include <new>

namespace vost {

CPhysicsWorld::CPhysicsWorld() : m_pContacts(new (std::nothrow) CPhysicsContacts(this)) {}

CPhysicsWorld::~CPhysicsWorld() {
  delete m_pContacts;
  m_pContacts = nullptr;
  // The bodies outlive the world: they must not point at it any more.
  for (TLinkedList<CRigidbody>* list : {&m_InactiveBodies, &m_ActiveBodies}) {
    while (CRigidbody* body = list->GetFirst()) {
      if (body->m_pPhysicsWorld == this) body->m_pPhysicsWorld = nullptr;
      body->Unlink();
    }
  }
}

bool CPhysicsWorld::SetCollisionWorld(CCollisionWorld* world, u32 subSteps) {
  m_pCollisionWorld = world;
  m_uSubSteps = subSteps;
  return m_pContacts && m_pContacts->Connect();
}

bool CPhysicsWorld::IsActive(const CRigidbody* body) const { return body && body->GetList() == &m_ActiveBodies; }

void CPhysicsWorld::Deactivate(CRigidbody* body) {
  if (!IsActive(body)) return;
  // The body leaves the active list before Freeze runs: Freeze calls back into Deactivate, and the
  // IsActive test then ends the recursion.
  m_InactiveBodies.Append(body);
  body->Freeze();
  m_DeactivationEvent.Fire(body);
}

void CPhysicsWorld::Step(float dt) {
  if (!(m_uFlags & kFlagRunning)) {
    if (!(m_uFlags & kFlagStepOnce)) return;
    m_uFlags &= ~kFlagStepOnce;
  }
  if (m_uSubSteps < 1) return;
  const float h = dt / static_cast<float>(m_uSubSteps);
  m_fStep = h;
  m_fStepScale = h * 30;
  for (u32 sub = 0; sub < m_uSubSteps; ++sub) {
    for (CRigidbody* body = m_ActiveBodies.GetFirst(); body;) {
      // CheckBody may move the body to the inactive list, after which its own link leads
      // elsewhere.
      CRigidbody* next = body->GetNext();
      body->Integrate(h);
      CheckBody(*body, h);
      body = next;
    }
    if (m_pContacts) m_pContacts->Update(h);
    if (m_pCollisionWorld) m_pCollisionWorld->ProcessMoved();
    if (m_pContacts && !(m_uFlags & kFlagSkipSolver)) m_pContacts->Solve();
  }
}

void CPhysicsWorld::CheckBody(CRigidbody& body, float h) {
  if (!(body.m_uFlags & CRigidbody::kFlagNeverDeactivate)) {
    body.m_fSleepTimer += h;
    // With h = 0.25 the timer reaches 1.25 on the fifth sub-step and the test runs; the reference
    // is then taken anew, whatever the result.
    if (body.m_fSleepTimer > 1.0f) {
      const SRigidbodyState& state = body.m_State;
      if ((state.m_vPosition - body.m_vSleepPosition).LengthSquared() < 1.0f &&
          DistanceSquared(state.m_qOrientation, body.m_qSleepOrientation) < 0.01f) {
        Deactivate(&body);
      }
      body.m_fSleepTimer = 0;
      body.m_vSleepPosition = body.m_State.m_vPosition;
      body.m_qSleepOrientation = body.m_State.m_qOrientation;
    }
  }
  ProbeGround(body);
}

void CPhysicsWorld::ProbeGround(CRigidbody& body) {
  body.m_pGround = nullptr;
  if (!m_pCollisionWorld) return;
  const Vec3& v = body.m_vProbe;
  const Vec3 from = body.m_State.m_vPosition - v;
  const Vec3 to = body.m_State.m_vPosition + v * 20;
  if (m_pCollisionWorld->SegmentCast(from, to, true, false)) {
    const SCollisionContact& hit = m_pCollisionWorld->GetHitRecord();
    if (!(hit.m_pTriangle->m_uFlags & 0x8)) body.m_pGround = hit.m_pTriangle;
    // The segment is 21 probe lengths long and starts one length before the body, so with a length
    // of 1 and a depth of 0.1 the distance is 2.1 - 1 = 1.1.
    body.m_fGroundDistance = v.Length() * hit.m_fDepth * 21 - v.Length();
    body.m_uFlags &= ~CRigidbody::kFlagNoGround;
    return;
  }
  // A hit of this second cast keeps the body active and leaves kFlagNoGround as it was.
  if (m_pCollisionWorld->SegmentCast(from, to, false, true)) return;
  body.m_uFlags |= CRigidbody::kFlagNoGround;
  if (!(body.m_uFlags & CRigidbody::kFlagNeverDeactivate)) Deactivate(&body);
}

}  // namespace vost
