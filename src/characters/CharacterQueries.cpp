// What others ask of a character: where it stands and looks, whether it is
// dead or aiming, which status effects run, its modifiers, and the guard that
// hides its collision nodes from ray casts.

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBURL.h"
#include "gameworld/GameCollisionWorld.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost {

const CSGSpatialBlock* CGameCharacter::FindSpatialBlock() const {
  m_pSpatialOf = GetSceneNode();
  m_pSpatialBlock = GetSpatial();
  return m_pSpatialBlock;
}

bool CGameCharacter::IsDead() const { return !m_pPuppet || m_pPuppet->IsDead(); }

bool CGameCharacter::IsAiming() const { return m_Motion.m_bAiming && !(m_pPuppet && m_pPuppet->IsReloading()); }

void CGameCharacter::ReadBaseStats(SCharacterModifiers& record) const {
  record.m_fMaxHealth = CDBNode::GetRealByURL(m_Def, CDBURL("max_health"), 100.0f);
  record.m_fHealthRegen = CDBNode::GetRealByURL(m_Def, CDBURL("health_regen"), 0.0f);
  record.m_fMaxShield = CDBNode::GetRealByURL(m_Def, CDBURL("max_shield"), 50.0f);
  record.m_fShieldRegen = CDBNode::GetRealByURL(m_Def, CDBURL("shield_regen"), 1.0f);
}

void CGameCharacter::PushAttachmentFlag(SAttachmentGuard& guard, CWorldObject* object) {
  guard.m_pCharacter = KindCast<CGameCharacter>(object);
  guard.m_abHidden[0] = guard.m_abHidden[1] = 0;
  if (!guard.m_pCharacter) return;
  const SCollisionNodeState state = guard.m_pCharacter->m_Motion.DisableCollisionNodes();
  for (u32 i = 0; i < 2; ++i) guard.m_abHidden[i] = state.m_abWasClear[i];
}

void CGameCharacter::PopAttachmentFlag(SAttachmentGuard& guard) {
  if (!guard.m_pCharacter) return;
  SCollisionNodeState state;
  for (u32 i = 0; i < 2; ++i) state.m_abWasClear[i] = guard.m_abHidden[i];
  guard.m_pCharacter->m_Motion.EnableCollisionNodes(&state);
  guard.m_abHidden[0] = guard.m_abHidden[1] = 0;
}

}  // namespace vost
