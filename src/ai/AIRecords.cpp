// The memory records' construction: the rest of each is its fields' own.

#include "ai/AIContact.h"
#include "ai/AIPerception.h"
#include "characters/GameCharacter.h"
#include "world/WorldObject.h"

namespace vost {

CAIPerception::CAIPerception(CWorldObject* perceived, i32 kind, CGameWorld* world)
    : m_pPerceived(perceived), m_eKind(kind), m_pWorld(world) {}

CAIContact::CAIContact(CGameCharacter* other, CGameWorld* world) : m_pOther(other), m_pWorld(world) {}

}  // namespace vost
