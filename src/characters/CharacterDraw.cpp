// Getting the character ready to be drawn, and what the drawing and the AI
// ask of it: its glow colour and whom it is hostile to.
// While the activity check skips it (dormant), it is neither prepared nor
// brought up to date.

#include <algorithm>

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost {

u32 CGameCharacter::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  if (m_bDormant) return 0;
  const u32 result = CWorldActor::UpdateTransformFrom(camera, parent, flags);
  if (CGameWorld* world = GetGameWorld()) world->m_SightGrid.NoteMoved(*this);
  return result;
}

void CGameCharacter::PreRender() {
  if (m_bDormant) return;
  m_Motion.ApplyContactPush();
  if (m_pShieldVisual) m_pShieldVisual->UpdatePlacement(m_pPuppet.Get());
  if (CGameWeapon* weapon = GetCurrentWeapon()) weapon->FollowOwner();
  for (const TSmartPtr<CGameEquipment>& equipment : m_aEquipment) {
    if (equipment) equipment->FollowOwner();
  }
  CSGSpatialBlock* spatial = GetSpatial();
  if (!IsDead() && m_pAI && spatial) {
    // Kept in the culling's view as long as its sight reaches into it.
    CBoundSphere& local = spatial->m_Local.m_Sphere;
    local.m_fRadius = std::max(local.m_fRadius, m_pAI->GetViewRange());
    spatial->UpdateWorldSphere();
  }
  CWorldActor::PreRender();
}

bool CGameCharacter::IsHostileTo(const CGameCharacter* other) const {
  const CGameWorld* world = GetGameWorld();
  if (!other || !world) return false;
  return world->GetFactionRelation(m_iFaction, other->GetFaction()) == kRelationHostile;
}

}  // namespace vost
