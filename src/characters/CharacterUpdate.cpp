// The character's tick: the fade check, sleep, the per-tick timers and the
// order in which movement, body, AI and held gear are advanced.

#include <algorithm>

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/TickProfile.h"
#include "floors/FloorDifficulty.h"
#include "gameworld/GameWorld.h"
#include "services/GameServices.h"
#include "world/PhysicsNode.h"

namespace vost {

namespace {

/// Both ranges without an AI controller.
constexpr float kDefaultActiveRange = 20.0f;
/// How fast the shown cloak follows the cloak level, per second.
constexpr float kCloakRate = 1.15f;

void Approach(float& value, float target, float step) {
  value = value >= target ? std::max(value - step, target) : std::min(value + step, target);
}

}  // namespace

float CGameCharacter::GetTimerFraction() const {
  const float submerged = m_Motion.m_fSubmergeTimer >= m_Motion.m_fSubmergeDur
                              ? 1.0f
                              : 1.0f - std::clamp(1.5f * m_Motion.m_fSubmergeTimer, 0.0f, 1.0f);
  const float cloak = std::clamp(1.0f - m_fCloakShown, 0.0f, 1.0f);
  const float fade = std::clamp(1.0f - m_Look.m_fDeadFade, 0.0f, 1.0f);
  return std::min(submerged * cloak, fade);
}

void CGameCharacter::Update(float dt) {
  const CTickPhaseScope timing(kTickWhole);
  const bool dead = IsDead();
  if (dead && GetTimerFraction() <= 0.0f) {
    // The world's walk holds this object across the call and goes on with
    // its successor, so removing ourselves here is safe.
    if (CWorld* world = GetWorld()) {
      TSmartPtr<CWorldObject> self(this);
      world->Remove(self);
    }
    return;
  }
  m_bDormant = 0;
  m_Motion.ApplyContactPush();

  SCharacterTick tick;
  tick.m_bDead = dead;
  tick.m_bMobile = m_pPuppet && m_pPuppet->IsMobile();
  UpdateActivity(dt, tick);
  UpdateTimers(dt, tick);
  m_Scripts.Update(dt);
  if (tick.m_bInactive) {
    m_bDormant = 1;
    return;
  }
  if (CWorld* world = GetWorld()) world->GetStats().CountCharacter(this);
  // The lift carries a rider: its own steps would walk it through the
  // shaft's walls, which it cannot touch while riding.
  if (m_Motion.m_bOnElevator) tick.m_bMobile = false;
  m_Motion.UpdateLocomotion(dt, tick);
  m_Motion.UpdateBody(dt);
  m_Look.UpdateFeedback(dt, tick);

  if (m_Motion.m_bOnElevator) tick.m_bCollidable = false;
  if (tick.m_bCollidable) {
    m_Motion.EnableCollisionNodes(nullptr);
  } else {
    m_Motion.DisableCollisionNodes();
  }
  CWorldActor::Update(dt);
  if (m_pAI) m_pAI->Update(dt);
  if (m_pFloatingMessages) m_pFloatingMessages->Update(dt);
  m_Gear.UpdateHeldGear(dt);

  if (dead && m_Gear.m_fLootDropDelay > 0.0f) {
    m_Gear.m_fLootDropDelay -= dt;
    if (m_Gear.m_fLootDropDelay <= 0.0f) m_Gear.DropLoot();
  }
  if (m_pPuppet && !m_pPuppet->IsDead() && !IsIncapacitated()) {
    if (CGameWorld* world = GetGameWorld()) m_Spawner.Update(*world, dt);
    m_Gear.AttractItems();
  }
}

void CGameCharacter::UpdateActivity(float dt, SCharacterTick& tick) {
  CGameWorld* world = GetGameWorld();
  if (!world || !world->m_bActivitySwitch || IsPlayer()) return;
  if (tick.m_bDead) m_fKeepActiveTime = 0.0f;
  float keep = kDefaultActiveRange;
  float wake = kDefaultActiveRange;
  if (m_pAI) {
    keep = m_pAI->GetKeepActiveRange();
    wake = m_pAI->GetWakeRange();
  }
  const Vec3& position = GetPosition();
  const Vec3& focus = world->m_vFocusPoint;
  const float dx = focus.x - position.x;
  const float dz = focus.z - position.z;
  const float d2 = dx * dx + focus.y * focus.y + dz * dz;
  if (d2 <= keep * keep || m_fKeepActiveTime > 0.0f) {
    // Kept active or near, a character still sleeps where the level is not
    // shown.
    if (!world->IsPointVisible(position)) {
      tick.m_bInactive = true;
    } else if (d2 < wake * wake) {
      world->AddInteractCandidate(this);
    }
  } else {
    tick.m_bInactive = true;
  }
  m_fKeepActiveTime = std::max(0.0f, m_fKeepActiveTime - dt);
}

void CGameCharacter::UpdateTimers(float dt, SCharacterTick& tick) {
  if (tick.m_bDead) {
    tick.m_bCollidable = tick.m_bMobile = tick.m_bAble = false;
    m_fCloak = 0.0f;
    m_Vitals.ClearStatuses();
  }
  Approach(m_fCloakShown, m_fCloak, kCloakRate * dt);
  if (tick.m_bDead) return;

  m_Vitals.Update(dt);
  if (!m_pPuppet) return;
  m_pPuppet->ClearKnockedOut();
  if (IsIncapacitated()) {
    m_Motion.m_fAimTime = 0.0f;
    m_Motion.m_bAiming = m_Motion.m_bHasAimTarget = 0;
    m_pPuppet->StopAiming();
    m_Motion.m_fAttackDelay = 0.0f;
  }
  m_pPuppet->m_fSpeedScale = std::clamp(GetSpeedFactor(), 0.25f, 1.5f);
}

float CGameCharacter::GetSpeedFactor() const {
  float s = HasStatusEffect(kStatusSpeedBoost) ? 1.5f : 1.0f;
  if (m_bKindD) {
    // Without a maximum health there is nothing to lose: count it as full,
    // so no NaN reaches the puppet.
    const float health = m_Vitals.m_fMaxHealth > 0.0f ? m_Vitals.m_fHealth / m_Vitals.m_fMaxHealth : 1.0f;
    s *= 1.0f + 0.25f * std::clamp(2.0f * ((1.0f - health) - 0.5f), 0.0f, 1.0f);
  }
  s *= m_Modifiers.m_fMovementSpeed;
  if (!IsPlayer()) {
    const IGameServices* app = GetServices();
    if (const CFloorDifficulty* difficulty = app ? app->GetFloorDifficulty() : nullptr) {
      s *= difficulty->GetSpeedScale();
    }
  }
  return s;
}

}  // namespace vost
