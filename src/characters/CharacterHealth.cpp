// Health, shield and status effects: what gives health and shield back, the
// status effects with their start and end rules, the respawn refill and the
// answers about afflictions and effects. Kinds are compared as unsigned, so
// a negative kind from a script reads as out of range and is never written.

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"

#include <algorithm>

namespace vost {

bool CGameCharacter::Heal(bool silent, float fraction, float duration) {
  const float missing = m_fMaxHealth - m_fHealth;
  if (missing <= kEpsilon) return false;
  const float amount = std::min(missing, m_fMaxHealth * fraction);
  if (duration <= kEpsilon) {
    m_fHealth += amount;
    m_fHealTime = m_fHealRate = 0.0f;
    if (!silent) ShowHealNumber(amount);
    return true;
  }
  // Replaces any heal under way; the update hands it out.
  m_fHealTime = duration;
  m_fHealRate = amount / duration;
  m_uHealFlags = silent ? 1 : 0;
  m_fHealShown = m_fHealPopupTime = 0.0f;
  return true;
}

bool CGameCharacter::AddShield(float amount) {
  const float missing = m_fMaxShield - m_fShield;
  if (missing <= kEpsilon) return false;
  m_fShield += std::min(missing, amount);
  return true;
}

void CGameCharacter::FullRestore() {
  m_Motion.m_bCrouched = 0;
  m_bWasCrouched = 0;
  m_Motion.m_fAttackDelay = 0.0f;
  if (m_pPuppet) m_pPuppet->Revive();
  if (m_fMaxHealth - m_fHealth > kEpsilon) m_fHealth = m_fMaxHealth;
  m_fHealTime = m_fHealRate = 0.0f;
  if (m_fMaxShield - m_fShield > kEpsilon) m_fShield = m_fMaxShield;
  for (const TSmartPtr<CGameWeapon>& weapon : m_aWeapons) {
    if (weapon) weapon->AddAmmo(false, 1.0f);
  }
  for (u32 kind = 0; kind < kStatusCount; ++kind) ClearStatusEffect(kind);
  SetStatusTimer(kStatusRespawnCloak, kRespawnCloakTime);
  m_afStatusRates[kStatusRespawnCloak] = 1.0f / kRespawnCloakTime;
  m_fCloak = m_fCloakShown = 1.0f;
  for (const TSmartPtr<CGameWeapon>& weapon : m_aWeapons) {
    if (weapon) weapon->ResetHeat();
  }
  for (float& timer : m_afAfflictionTimers) timer = 0.0f;
  NoteAfflictions();
}

bool CGameCharacter::SetStatusEffect(u32 kind, float duration) {
  if (kind >= kStatusCount) return false;
  if (duration < 0.0f) {
    ClearStatusEffect(kind);
    return true;
  }
  // Lengthened, never shortened.
  if (m_afStatusTimers[kind] >= duration) return false;
  const bool running = m_afStatusTimers[kind] > 0.0f;
  SetStatusTimer(kind, duration);
  m_afStatusRates[kind] = duration > kEpsilon ? 1.0f / duration : 0.0f;
  if (running) return true;
  if (kind == kStatusRespawnCloak) m_fCloak = m_fCloakShown = 1.0f;
  if (kind == kStatusInvisible) m_fCloak = 1.0f;
  if (kind == kStatusHeatNullifier) {
    if (CGameWeapon* weapon = GetCurrentWeapon()) weapon->ResetHeat();
    if (CGameWeapon* other = GetOtherSlotWeapon()) other->ResetHeat();
  }
  return true;
}

void CGameCharacter::ClearStatusEffect(u32 kind) {
  if (kind >= kStatusCount) return;
  if (kind == kStatusInvisible || kind == kStatusRespawnCloak) m_fCloak = 0.0f;
  SetStatusTimer(kind, 0.0f);
  m_afStatusRates[kind] = 0.0f;
}

float CGameCharacter::GetStatusEffectFraction(u32 kind) const {
  return kind < kStatusCount ? m_afStatusTimers[kind] * m_afStatusRates[kind] : 0.0f;
}

}  // namespace vost
