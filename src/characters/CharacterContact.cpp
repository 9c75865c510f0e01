// What the world's physics step tells a character: the objects its
// collision touched, of which it keeps the nearest pickable item and the
// nearest usable object, and its contacts. Against another character it
// steps back along its own motion; against the level and anything else it
// gathers a push, applied by the next update or drawing, and loses the part
// of its velocity that runs into the contact.

#include <algorithm>
#include <cmath>

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "objects/GameObject.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/CollisionWorld.h"
#include "world/WorldContact.h"

namespace vost {

namespace {

float DistanceSq(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return Dot(d, d);
}

/// Neither under ground, in its respawn cloak nor knocked out: a character
/// another one can bump into.
bool IsSolid(const CGameCharacter& c) {
  return !c.IsSubmerged() && !c.HasStatusEffect(CGameCharacter::kStatusRespawnCloak) &&
         !(c.m_pPuppet && c.m_pPuppet->IsKnockedOut());
}

}  // namespace

void CGameCharacter::OnTouch(CWorldObject* other) {
  const Vec3& position = GetPosition();
  if (CGameItem* item = KindCast<CGameItem>(other); item && item->m_bPickup) {
    if (item == m_Gear.m_pTouchItem.Get()) return;
    const CGameItem* kept = KindCast<CGameItem>(m_Gear.m_pTouchItem.Get());
    if (kept && DistanceSq(kept->GetPosition(), position) < DistanceSq(item->GetPosition(), position)) return;
    m_Gear.m_pTouchItem = item;
    return;
  }
  CGameObject* object = KindCast<CGameObject>(other);
  if (!object || !object->CanBeUsed() || object == m_Gear.m_pTouchObject.Get()) return;
  const CGameObject* kept = KindCast<CGameObject>(m_Gear.m_pTouchObject.Get());
  if (kept && DistanceSq(*kept->GetCenter(), position) < DistanceSq(*object->GetCenter(), position)) return;
  m_Gear.m_pTouchObject = object;
}

void CGameCharacter::OnContact(const SWorldContact& contact) {
  if (IsDead() || !contact.m_pContact) return;
  const SWorldContactParty& party = contact.m_PartyA.m_pObject == this ? contact.m_PartyB : contact.m_PartyA;
  const CGameCharacter* other = KindCast<CGameCharacter>(party.m_pObject);
  if (other && (other->IsDead() || !IsSolid(*this) || !IsSolid(*other))) return;

  // The normal points towards this character.
  const Vec3& normal = contact.m_pContact->m_vNormal;
  const Vec3& position = GetPosition();
  const Vec3 motion = position - m_vPrevPosition;
  const float along = Dot(motion, normal);
  if (along > 0.0f) return;

  if (other) {
    const float length = std::sqrt(Dot(motion, motion));
    CSGSpatialBlock* spatial = GetSpatial();
    if (length * length > kEpsilon && spatial) {
      Matrix43 transform = spatial->m_Local.m_Transform;
      transform.Translation() = transform.Translation() + motion * (along / length);
      spatial->SetLocalTransform(transform);
      UpdateTransform(nullptr, 0);
    }
  } else {
    Vec3 push = normal * contact.m_pContact->m_fDepth;
    const float pending = std::sqrt(Dot(m_vContactPush, m_vContactPush));
    if (pending > kEpsilon) {
      // What the pending push already covers is not added twice.
      const Vec3 unit = m_vContactPush * (1.0f / pending);
      const float covered = Dot(push, unit);
      if (covered > 0.0f) push = push - unit * std::min(covered, pending);
    }
    m_vContactPush = m_vContactPush + push;
    m_vVelocity = m_vVelocity - normal * Dot(m_vVelocity, normal);
  }
  m_bContactPushPending = 1;
  CWorldActor::OnContact(contact);
}

}  // namespace vost
