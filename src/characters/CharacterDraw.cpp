// Drawing the character: while the activity check skips it (dormant), it is
// neither prepared, brought up to date nor culled.

#include "characters/GameCharacter.h"

namespace vost {

void CGameCharacter::Cull(CSGCamera* camera, CSGCullContext* context) {
  if (m_bDormant) return;
  CWorldActor::Cull(camera, context);
}

u32 CGameCharacter::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  if (m_bDormant) return 0;
  return CWorldActor::UpdateTransformFrom(camera, parent, flags);
}

void CGameCharacter::PreRender() {
  if (m_bDormant) return;
  CWorldActor::PreRender();
}

}  // namespace vost
