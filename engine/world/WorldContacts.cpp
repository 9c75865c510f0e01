// Contact dispatch: the collision world's reports during a physics step
// become calls on the world objects involved. Around every call the world
// of the receiving object is marked as inside a physics callback, so that
// removals the hook asks for wait for the next update.

#include "world/CollisionWorld.h"
#include "world/PhysicsNode.h"
#include "world/PhysicsWorld.h"
#include "world/Rigidbody.h"
#include "world/World.h"
#include "world/WorldContact.h"

namespace vost {

namespace {

/// Calls `hook` on `object` with its world's physics-callback bit set,
/// restoring the bit afterwards (the other bits keep their new values).
template <typename F>
void Guarded(CWorldObject* object, F&& hook) {
  CWorld* world = object->GetWorld();
  const u32 saved = world ? world->GetFlags() & CWorld::kFlagPhysicsCallbacks : 0;
  if (world) world->SetFlags(world->GetFlags() | CWorld::kFlagPhysicsCallbacks);
  // Held for the call: the hook may remove its own object.
  TSmartPtr<CWorldObject> hold(object);
  hook(object);
  if (world) world->SetFlags((world->GetFlags() & ~CWorld::kFlagPhysicsCallbacks) | saved);
}

SWorldContactParty FormParty(CPhysicsNode* node) {
  SWorldContactParty party;
  if (!node) return party;
  party.m_pNode = node;
  if (CRigidbody* body = KindCast<CRigidbody>(node->m_pOwner)) {
    party.m_pBody = body;
    party.m_pObject = KindCast<CWorldObject>(body->m_pObject);
  } else {
    party.m_pObject = KindCast<CWorldObject>(node->m_pOwner);
  }
  return party;
}

Vec3 Movement(const CPhysicsNode* node) { return node ? node->GetPosition() - node->m_vPreviousPosition : Vec3{}; }

}  // namespace

void CWorld::OnCollisionEvent(const SCollisionEvent& event, CContext* /*extra*/) {
  if (!event.m_pContact) {
    OnNodeTouch(event.m_pNode, event.m_pOther);
  } else if (!event.m_pOther) {
    OnStaticContact(event.m_pContact, event.m_pNode);
  } else {
    OnNodeContact(event.m_pContact, event.m_pNode, event.m_pOther);
  }
}

void CWorld::OnNodeTouch(CPhysicsNode* a, CPhysicsNode* b) {
  IObject* ownerA = a ? a->m_pOwner : nullptr;
  IObject* ownerB = b ? b->m_pOwner : nullptr;
  IObject* first = ownerA;
  IObject* other = ownerB;
  if (KindCast<CWorldObject>(ownerB)) {
    first = ownerB;
    other = ownerA;
  }
  CWorldObject* object = KindCast<CWorldObject>(first);
  if (CWorldObject* otherObject = KindCast<CWorldObject>(other)) {
    if (!object) return;
    Guarded(object, [otherObject](CWorldObject* o) { o->OnTouch(otherObject); });
    Guarded(otherObject, [object](CWorldObject* o) { o->OnTouch(object); });
    return;
  }
  CRigidbody* body = KindCast<CRigidbody>(other);
  if (!body || !object) return;
  Guarded(object, [body](CWorldObject* o) { o->OnBodyContact(body); });
  if (CWorldObject* owner = KindCast<CWorldObject>(body->m_pObject)) {
    CRigidbody* own = object->GetRigidBody();
    Guarded(owner, [own](CWorldObject* o) { o->OnBodyContact(own); });
  }
}

float CWorld::GetSubStepLength() const {
  return m_pPhysicsWorld && m_pPhysicsWorld->m_fStep != 0 ? m_pPhysicsWorld->m_fStep : 1.0f / 30;
}

void CWorld::OnStaticContact(SCollisionContact* contact, CPhysicsNode* a) {
  SWorldContact record;
  record.m_PartyA = FormParty(a);
  if (!record.m_PartyA.m_pObject) return;
  record.m_pContact = contact;
  record.m_vDisplacement = Movement(a);
  record.m_vVelocity = record.m_vDisplacement * (1.0f / GetSubStepLength());
  Guarded(record.m_PartyA.m_pObject, [&record](CWorldObject* o) { o->OnContact(record); });
}

void CWorld::OnNodeContact(SCollisionContact* contact, CPhysicsNode* a, CPhysicsNode* b) {
  SWorldContact record;
  record.m_PartyA = FormParty(a);
  record.m_PartyB = FormParty(b);
  record.m_pContact = contact;
  record.m_vDisplacement = Movement(a) - Movement(b);
  record.m_vVelocity = record.m_vDisplacement * (1.0f / GetSubStepLength());
  if (record.m_PartyA.m_pObject) {
    Guarded(record.m_PartyA.m_pObject, [&record](CWorldObject* o) { o->OnContact(record); });
  }
  if (record.m_PartyB.m_pObject && contact) {
    SCollisionContact flipped = *contact;
    flipped.m_vNormal = -flipped.m_vNormal;
    record.m_pContact = &flipped;
    record.m_vDisplacement = -record.m_vDisplacement;
    record.m_vVelocity = -record.m_vVelocity;
    Guarded(record.m_PartyB.m_pObject, [&record](CWorldObject* o) { o->OnContact(record); });
  }
}

}  // namespace vost
