// The firing side of CGameWeapon: the trigger, the windup gate, the cadence
// of shots, what a shot spends and makes, the projectiles it hands out and
// the heat each adds, and the strikes and charges of melee weapons.

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "effects/DBGameFX.h"
#include "effects/GameEffects.h"
#include "effects/GameProjectiles.h"
#include "effects/WeaponHit.h"
#include "floors/FloorDifficulty.h"
#include "foundation/FastMath.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameProjectile.h"
#include "items/GameWeapon.h"
#include "particles/ParticleEmitterInstance.h"
#include "scenegraph/SGObject.h"
#include "services/GameServices.h"

#include <algorithm>

namespace vost {

namespace {

/// The damage scale of difficulty 0, which a world without a floor
/// difficulty plays at.
constexpr i32 kBaseDamageScale = 100;
/// The fire loop outlasts the period by a frame of 30 per second.
constexpr float kFireLoopTail = 1.0f / 30.0f;
/// The rate is taken as at least this: no rate fires once per 1000 s.
constexpr float kMinFireRate = 0.001f;
/// The strike centre: this share of the collision radius ahead, this high.
constexpr float kStrikeReach = 0.95f;
constexpr float kStrikeHeight = 1.15f;
/// A charge holds the owner still for its last seconds.
constexpr float kChargeHold = 1.2f;
/// The melee pose values: early and late windup, charging, holding.
constexpr float kPoseWindupEarly = 0.25f;
constexpr float kPoseWindupLate = 0.5f;
constexpr float kPoseCharging = 0.75f;
constexpr float kPoseHolding = 1.0f;
/// The windup's early pose lasts this long.
constexpr float kWindupEarly = 17.0f / 30.0f;
/// A grenade's throw: lift per unit of aim distance and at least, speed
/// over the distance and at most.
constexpr float kThrowLift = 0.1f;
constexpr float kThrowBaseLift = 0.1f;
constexpr float kThrowBaseSpeed = 1.5f;
constexpr float kThrowMaxSpeed = 20.0f;

}  // namespace

// --- Trigger and shot -----------------------------------------------------------------------

void CGameWeapon::PullTrigger() {
  if (!m_bFreshPress && m_fTriggerHold <= 0.0f) m_bFreshPress = true;
  m_fTriggerHold = kTriggerHold;
}

bool CGameWeapon::CanFire() const {
  // The player's magazine stops at empty, for the character to reload; a
  // creature's rounds never end, and its weapon fires on below zero.
  const CGameCharacter* owner = GetOwnerCharacter();
  const bool dry = owner && owner->IsPlayer() && IsMagazineEmpty();
  return GetOwner() && m_fOverheatTimer <= 0.0f && m_fFireCooldown <= 0.0f && !dry;
}

bool CGameWeapon::IsAutomatic() const { return m_pWeaponDef && m_pWeaponDef->m_bAutomatic; }

bool CGameWeapon::IsWindupBlocking() const {
  return m_fWindupRemaining > 0.0f && m_pWeaponDef && m_pWeaponDef->m_fWindup > 0.0f && !SkipsWindup();
}

float CGameWeapon::GetShotDamage() const {
  if (!m_pWeaponDef) return 0.0f;
  float damage = m_pWeaponDef->m_fDamageMin * m_pWeaponDef->GetUpgradeDamageFactor(GetUpgradeLevel());
  const CGameCharacter* owner = GetOwnerCharacter();
  if (!owner || !owner->IsPlayer()) {
    const IGameServices* app = GetServices();
    const CFloorDifficulty* floor = app ? app->GetFloorDifficulty() : nullptr;
    damage *= static_cast<float>(floor ? floor->GetDamageScale() : kBaseDamageScale);
  }
  return damage;
}

bool CGameWeapon::Fire() {
  if (!CanFire() || !m_pWeaponDef || IsWindupBlocking()) return false;
  const CDBGameWeaponDef& def = *m_pWeaponDef;
  CGameCharacter* owner = GetOwnerCharacter();
  CGameWorld* world = GetGameWorld();

  if (owner) {
    m_NoiseSource.m_vPosition = owner->GetPosition();
    const float m = owner->GetModifiers()->GetWeaponNoise(m_uWeaponClass);
    m_NoiseSource.m_fRadius = m * 2.0f * static_cast<float>(def.m_iNoise) + 3.0f;
    m_NoiseSource.m_fLoudness = m;
    if (world) world->m_NoiseList.Add(m_NoiseSource);
  }
  if (world && world->m_spChaseCamera) world->m_spChaseCamera->AddShake(def.m_fRumble, GetPosition());

  const float period = 1.0f / std::max(def.GetUIFireRate(GetUpgradeLevel()), kMinFireRate);
  PlayAtOwner(def.m_FireSound);
  m_FireLoopSound.Play(period + kFireLoopTail, 0.0f, 1.0f);
  m_uSoundsTicked |= kSoundFireLoop;
  if (def.m_fMuzzleLightRadius > 0.0f && owner) {
    if (!m_spMuzzleLight) m_spMuzzleLight = MakeLight(world);
    if (m_spMuzzleLight) {
      m_spMuzzleLight->m_Color = def.m_MuzzleLightColor;
      m_spMuzzleLight->SetPosition(owner->GetMotion().GetMuzzlePos());
      m_spMuzzleLight->SetRange(def.m_fMuzzleLightRadius);
    }
  }
  m_fFlashTimer = kFlashTime;

  // Held, the overshoot below 0 is credited to the next shot, so the rate
  // holds on average; a fresh press or a longer pause restarts the cadence.
  if (m_fFireCooldown <= -period || m_bFreshPress) {
    m_fFireCooldown = period;
    m_bFreshPress = false;
  } else {
    m_fFireCooldown += period;
  }
  m_fRecoil = 0.0f;

  if (def.m_fMeleeRadius > 0.0f) {
    if (!owner) return false;
    m_apHitList.Clear();
    if (def.m_fMeleeChargeDur > 0.0f) {
      m_fMeleeChargeTimer = def.m_fMeleeChargeDur + kChargeHold;
      const Vec3& f = owner->GetForward();
      owner->GetMotion().m_vVelocity = Vec3{f.x * def.m_fMeleeChargeVel, 0.0f, f.z * def.m_fMeleeChargeVel};
    } else {
      MeleeStrike();
    }
    return false;
  }
  // The fields themselves, also for the endless rounds of non-players.
  --m_iMagazine;
  --m_iAmmo;
  m_iShotProjectiles = def.m_iFireCount;
  return true;
}

// --- Projectiles and heat -------------------------------------------------------------------

TSmartPtr<CGameProjectile> CGameWeapon::CreateProjectile(const Vec3& from, const Vec3& to, const Vec3& direction,
                                                         float strength) {
  if (m_iShotProjectiles < 1 || !m_pWeaponDef) return TSmartPtr<CGameProjectile>();
  if (IsWindupBlocking()) {
    m_iShotProjectiles = 0;
    return TSmartPtr<CGameProjectile>();
  }
  --m_iShotProjectiles;
  TSmartPtr<CGameProjectile> projectile(new (std::nothrow) CGameProjectile());
  if (!projectile || !projectile->Setup(GetOwner(), GetGameWorld(), m_Def, GetShotDamage())) {
    return TSmartPtr<CGameProjectile>();
  }
  ApplyShotHeat();
  const CDBGameWeaponDef& def = *m_pWeaponDef;
  // The grenade has left the hand; the next reload shows it again.
  if (def.m_bGrenade) {
    if (CSGObject* mesh = GetSceneNode()) mesh->SetHidden(true);
  }
  if (m_spMuzzleEmitter) m_spMuzzleEmitter->InitLifeTime();

  if (def.m_bGrenade) {
    // A far target gets a higher and faster throw.
    Vec3 d = direction;
    d.y += strength * kThrowLift + kThrowBaseLift;
    const float length2 = Dot(d, d);
    if (length2 > 0.0f) d = d * FastRSqrt(length2);
    projectile->LaunchWithVelocity(from, to, d * std::min(strength + kThrowBaseSpeed, kThrowMaxSpeed));
  } else if (def.m_sWeaponType == "flamethrower") {
    const CGameCharacter* owner = GetOwnerCharacter();
    projectile->LaunchWithAddedVelocity(from, to, direction, owner ? owner->GetMotion().GetFrameVelocity() : Vec3{});
  } else {
    projectile->Launch(from, to, direction);
  }
  return projectile;
}

void CGameWeapon::ApplyShotHeat() {
  if (!m_pWeaponDef) return;
  CGameCharacter* owner = GetOwnerCharacter();
  if (owner && owner->HasStatusEffect(CGameCharacter::kStatusHeatNullifier)) return;
  const float level = GetUpgradeLevel();
  m_fHeat += m_pWeaponDef->GetHeatPerShot(level);
  if (m_fHeat >= 1.0f) {
    m_fOverheatTimer = m_pWeaponDef->GetOverheatDuration(level);
    CGameWorld* world = GetGameWorld();
    TSmartPtr<CDBGameFX> fx;
    if (world && world->m_spEffects && m_pWeaponDef->m_OverheatFx.IsValid()) {
      fx = world->m_spEffects->Spawn(m_pWeaponDef->m_OverheatFx);
    }
    m_OverheatFx = fx.Get();
    if (fx) {
      if (owner) {
        fx->SetPosition(owner->GetMotion().GetMuzzlePos());
        fx->SetDir(owner->GetMotion().GetAimDir());
      }
      // On until it is done: the weapon only watches it.
      fx->SetKeep(true);
    }
  }
  m_fHeat = std::clamp(m_fHeat, 0.0f, 1.0f);
}

// --- Melee ----------------------------------------------------------------------------------

Vec3 CGameWeapon::GetStrikeCentre() const {
  const CGameCharacter* owner = GetOwnerCharacter();
  if (!owner) return GetPosition();
  return owner->GetPosition() + owner->GetForward() * (owner->GetMotion().m_fColRadius * kStrikeReach) +
         Vec3{0.0f, kStrikeHeight, 0.0f};
}

void CGameWeapon::MeleeStrike() {
  CGameWorld* world = GetGameWorld();
  if (!GetOwnerCharacter() || !world) return;
  SWeaponHit hit;
  hit.m_pHitList = &m_apHitList;
  hit.m_pWeapon = this;
  hit.m_vCentre = GetStrikeCentre();
  hit.m_fDamage = GetShotDamage();
  world->m_Projectiles.SendWeaponHit(hit);
}

void CGameWeapon::UpdateMelee(float dt) {
  CGameCharacter* owner = GetOwnerCharacter();
  CGamePuppet* puppet = owner ? owner->GetPuppet() : nullptr;
  if (!puppet || !m_pWeaponDef) return;
  const CDBGameWeaponDef& def = *m_pWeaponDef;
  puppet->m_bCharging = true;
  const float windup = def.m_fWindup;
  const float left = m_fWindupRemaining;
  float pose = 0.0f;
  if (windup > 0.0001f && left > 0.0001f && left < windup - 0.0001f && GetWindupFraction() > 0.0f) {
    pose = windup - left < kWindupEarly ? kPoseWindupEarly : kPoseWindupLate;
  }
  if (m_fMeleeChargeTimer > 0.0f) {
    pose = kPoseCharging;
    m_fMeleeChargeTimer -= dt;
    if (m_fMeleeChargeTimer <= kChargeHold) {
      owner->GetMotion().m_vVelocity = Vec3{};
      pose = kPoseHolding;
    } else {
      const Vec3& f = owner->GetForward();
      owner->GetMotion().m_vVelocity = Vec3{f.x * def.m_fMeleeChargeVel, 0.0f, f.z * def.m_fMeleeChargeVel};
    }
    puppet->m_fCharge = pose;
    MeleeStrike();
    return;
  }
  puppet->m_fCharge = pose;
}

}  // namespace vost
