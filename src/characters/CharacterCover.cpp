// The crouched flag and what sets it: crouching into cover, taking cover for
// the AI, and the dive and rise of creatures that can submerge (for them the
// flag means submerged).

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "effects/GameEffects.h"
#include "gameworld/GameWorld.h"

namespace vost {

namespace {

/// Probes for cover reach this far.
constexpr float kCoverRange = 1.0f;

}  // namespace

void CGameCharacter::SetCrouch(bool want) {
  if (m_fSubmergeDur > 0.0f) {
    RequestSubmerge(want);
    return;
  }
  m_bCrouched = want ? 1 : 0;
  if (!want) {
    if (m_pPuppet) m_pPuppet->Stand();
    return;
  }
  TakeCover(GetForward());
  RunHook(kHookOnCrouch);
}

void CGameCharacter::TakeCover(const Vec3& direction) {
  const Vec3 origin = GetPosition();
  if (!ProbeCover(origin, direction, m_CoverProbe, kCoverRange) || !m_pPuppet) return;
  // Where the probe met the wall, at the feet's height.
  const Vec3 ground = Normalise(Vec3{direction.x, 0.0f, direction.z});
  const Vec3 hitPoint = origin + ground * m_CoverProbe.m_fHitDistance;
  m_pPuppet->StopAiming();
  m_pPuppet->CrouchAt(hitPoint, FaceDirection(m_CoverProbe.m_Face.m_uOrientation));
}

void CGameCharacter::RequestSubmerge(bool want) {
  if (m_fSubmergeDur <= 0.0f || want == IsSubmerged()) return;
  if (want && !CanSubmerge()) return;
  SetSubmerged(want);
}

void CGameCharacter::SetSubmerged(bool under) {
  m_bCrouched = under ? 1 : 0;
  const Vec3 position = GetPosition();
  if (under) {
    m_Look.PlayMotionFx(CCharacterLook::kMotionSubmerge, position);
    m_fSubmergeTimer = 0.0f;
    if (m_pPuppet) {
      m_pPuppet->StopAiming();
      m_pPuppet->Submerge();
      m_pPuppet->CrouchAt(position, GetForward());
    }
    return;
  }
  m_Look.PlayMotionFx(CCharacterLook::kMotionEmerge, position);
  m_fSubmergeTimer = m_fSubmergeDur;
  if (m_pPuppet) {
    m_pPuppet->Emerge();
    m_pPuppet->Stand();
  }
}

bool CGameCharacter::CanSubmerge() const {
  if (m_fSubmergeDur <= 0.0f || IsSubmerged()) return false;
  if (m_fSubmergeTimer < m_fSubmergeDur + m_fSubmergeCooldown) return false;
  const CGameWorld* world = GetGameWorld();
  if (!world) return false;
  const Vec3& position = GetPosition();
  const CWorldGrid::SGridCell& cell = world->m_Grid.FindCell(CWorldGrid::KeyFromPoint(position.x, position.z));
  return CGameWorld::IsPlainMaterial(cell.m_uSurface);
}

}  // namespace vost
