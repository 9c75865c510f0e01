/*
 * Relays a world object's spawn, destruction and contacts to a weakly held controller, whose
 * pointer is fetched anew for each call, so a controller destroyed in between is skipped.
 */
#include "world/WorldActor.h"

#include "world/WorldContact.h"

namespace vost {

VOST_DEFINE_RTTI(CWorldActor, "CWorldActor", CWorldObject);
// A base only, like CWorldObject's record.
VOST_DEFINE_CLASS_RECORD(CWorldActor, "WOAC", "_actorbase");

CWorldActor::~CWorldActor() { m_Controller.Reset(); }

void CWorldActor::ApplyInstance(const CWorldLocator* instance) {
  CWorldObject::ApplyInstance(instance);
  if (IWorldActorController* controller = m_Controller.Get()) controller->OnActorSpawned();
}

void CWorldActor::OnDestroy() {
  CWorldObject::OnDestroy();
  if (IWorldActorController* controller = m_Controller.Get()) controller->OnActorDestroyed();
}

void CWorldActor::OnContact(const SWorldContact& contact) {
  IWorldActorController* controller = m_Controller.Get();
  if (!controller) return;
  // Either party may be this actor: if A is, the other is B; in every other case A is taken.
  const SWorldContactParty& other = contact.m_PartyA.m_pObject == this ? contact.m_PartyB : contact.m_PartyA;
  controller->OnActorContact(contact.m_pContact, other.m_pBody);
}

}  // namespace vost
