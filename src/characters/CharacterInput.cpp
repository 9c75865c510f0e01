// How the touch controls and the AI steer a character: move input, aiming,
// the muzzle, and the gate every shot passes before it leaves.

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "foundation/FastMath.h"
#include "gameworld/GameWorld.h"
#include "input/PlayerMove.h"
#include "items/DBGameWeaponDef.h"
#include "scenegraph/SGSpatialBlock.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// A held shot keeps the character aiming this long.
constexpr float kAimHoldTime = 1.25f;
/// An automatic weapon counts as firing while its cooldown is above this.
constexpr float kContinuousFire = -0.1f;

/// 0 to 1 of misalignment for an aim error of `error` degrees; the constant
/// is 3.1415, not the full value of pi.
float AimMisalignment(float error) {
  return std::clamp(std::fabs(error) / (2.0f * 3.1415f) - 0.2f * 3.1415f, 0.0f, 1.0f);
}

bool FiresContinuously(const CGameWeapon* weapon) {
  return weapon && weapon->IsAutomatic() && weapon->GetFireCooldown() > kContinuousFire;
}

float AttackDelay(const CGameWeapon* weapon) {
  return CDBNode::GetRealByURL(weapon->GetDef(), CDBURL("attack_delay"), 0.0f);
}

}  // namespace

void CGameCharacter::SetMoveInput(const Vec3& direction, float amount) {
  if (!SPlayerMove::Moves(direction)) return;
  m_fMoveAmount = std::clamp(amount, 0.0f, 1.0f);
  m_vMoveDir = SPlayerMove::GroundDirection(direction);
}

void CGameCharacter::AimAt(const Vec3& direction) {
  if (m_pPuppet && m_pPuppet->IsDying()) return;
  m_bAiming = 1;
  m_bHasAimTarget = 1;
  m_vAimOffset = direction;
  m_vAimPoint = GetMuzzlePos() + direction;
  m_fAimTime = 0.0f;
  const float lengthSq = m_vAimOffset.LengthSquared();
  if (lengthSq <= kEpsilon) return;
  m_vAimOffset *= FastRSqrt(lengthSq);
  if (m_pPuppet) m_pPuppet->SetAimDir(m_vAimOffset);
}

void CGameCharacter::AimAtPoint(const Vec3& point) {
  const Vec3 position = GetPosition();
  const Vec3 muzzle = GetMuzzlePos();
  AimAt(Vec3{point.x - position.x, point.y - muzzle.y, point.z - position.z});
  m_vAimPoint = point;
  m_bHasAimTarget = 1;
}

void CGameCharacter::StopAiming() {
  m_fAimTime = 0.0f;
  m_bAiming = 0;
  m_bHasAimTarget = 0;
  if (m_pPuppet) m_pPuppet->StopAiming();
}

Vec3 CGameCharacter::GetMuzzlePos() const {
  const CGameWeapon* weapon = m_Gear.GetCurrentWeapon();
  if (!weapon) return GetPosition() + Vec3{0, 1.25f, 0};
  const CDBGameWeaponDef* def = weapon->GetWeaponDef();
  if (def && def->m_bGrenade) return GetPosition() - GetRight() * 0.24f + Vec3{0, 1.8f, 0};
  // The weapon's own position stands for its muzzle.
  const CSGSpatialBlock* spatial = weapon->GetSpatial();
  return spatial ? spatial->m_World.m_Transform[3] : GetPosition();
}

void CGameCharacter::SetFaceDir(const Vec3& direction) {
  if (m_pPuppet) m_pPuppet->SetFaceDir(direction);
}

void CGameCharacter::ClearFaceDir() {
  if (m_pPuppet) m_pPuppet->ClearFaceDir();
}

float CGameCharacter::GetAimReadiness() const {
  if (FiresContinuously(m_Gear.GetCurrentWeapon())) return 1.0f;
  const float readiness = 1.0f - AimMisalignment(m_pPuppet ? m_pPuppet->GetAimError() : 0.0f);
  return readiness >= 0.98f ? 1.0f : readiness;
}

bool CGameCharacter::IsIncapacitated() const { return (m_Vitals.m_uAfflictions & kIncapacitatingAfflictions) != 0; }

bool CGameCharacter::TryFire(const SShotRequest& request) {
  if (IsIncapacitated()) return false;
  CGameWeapon* weapon = m_Gear.GetCurrentWeapon();
  if (!weapon || !m_pPuppet || m_pPuppet->m_fAimingTarget <= 0.0f) return false;
  if (m_fAttackDelay > 0.0f) return false;
  if (m_pPuppet->IsBusy() || m_pPuppet->IsDying()) return false;
  // The trigger is pulled even when the shot is then refused, so that the
  // wind-up starts.
  weapon->PullTrigger();
  if (!weapon->CanFire()) return false;
  if (!FiresContinuously(weapon) && 1.0f - AimMisalignment(m_pPuppet->GetAimError()) < 0.98f) return false;
  m_pPuppet->SetFiring(CDBNode::GetBoolByURL(weapon->GetDef(), CDBURL("play_recoil_anim"), false));
  m_fAttackDelay = AttackDelay(weapon);
  if (m_fAttackDelay > kEpsilon) {
    m_FireRequest = request;
    return true;
  }
  m_FireRequest = request;
  m_fAttackDelay = 0.0f;
  DoFire();
  return true;
}

bool CGameCharacter::TryFireAndHold(const SShotRequest& request) {
  if (!TryFire(request)) return false;
  m_fAimTime = kAimHoldTime;
  return true;
}

void CGameCharacter::DoFire() {
  for (u32 kind : {kStatusInvisible, kStatusRespawnCloak}) {
    m_Vitals.SetStatusTimer(kind, 0.0f);
    m_Vitals.m_afStatusRates[kind] = 0.0f;
  }
  m_fCloak = 0.0f;
  if (m_fSubmergeDur > 0.0f) {
    m_bCrouched = 0;
    m_Look.PlayMotionFx(CCharacterLook::kMotionEmerge, GetPosition());
    m_fSubmergeTimer = m_fSubmergeDur;
    if (m_pPuppet) {
      m_pPuppet->Emerge();
      m_pPuppet->Stand();
    }
  }
  if (CGameWorld* world = GetGameWorld()) world->m_Projectiles.FireWeapon(this, m_FireRequest);
  RunHook(kHookOnShoot);
  m_fAimTime = 0.0f;
}

}  // namespace vost
