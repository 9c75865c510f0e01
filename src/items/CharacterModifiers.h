#pragma once

// SCharacterModifiers: what a character's perks and equipment make of its
// movement, noise, health and shield figures, gains, ammunition and damage.
// Every character holds one; the perk table fills the local player's from
// its loadout, the character reads its base values from its definition,
// and movement, noise, weapons and the faction tests consult it.
//
// A plain value of single-precision numbers in a fixed order: the
// multipliers start at 1, the disguise timers at 0, and the four base
// values at 1 (maximum health 10) until the character's own are read.
// Allocates nothing; main thread only, like its character.

#include "foundation/Types.h"

namespace vost {

struct SCharacterModifiers {
  /// The weapon classes: handgun, smg, rifle, shotgun, assault, grenade.
  static constexpr u32 kWeaponClassCount = 6;

  /// One weapon class's multipliers.
  struct SWeaponClass {
    float m_fDamage = 1.0f;
    float m_fNoise = 1.0f;
  };

  /// Every value back to its default.
  void Reset() { *this = SCharacterModifiers(); }
  /// The general weapon-noise multiplier times that of the class; the
  /// general one alone for a class beyond the six.
  float GetWeaponNoise(u32 weaponClass) const {
    if (weaponClass >= kWeaponClassCount) return m_fWeaponNoise;
    return m_fWeaponNoise * m_aWeaponClasses[weaponClass].m_fNoise;
  }

  float m_fMovementNoise = 1.0f;
  float m_fMovementSpeed = 1.0f;
  float m_fMaxShield = 1.0f;
  float m_fShieldRegen = 1.0f;
  float m_fMaxHealth = 10.0f;
  float m_fHealthRegen = 1.0f;
  /// Applies to every weapon class's noise.
  float m_fWeaponNoise = 1.0f;
  float m_fXPGain = 1.0f;
  float m_fCreditGain = 1.0f;
  /// Above 0.0001 the character passes for a bandit, a Graywater member or
  /// a critter.
  float m_fDisguiseBandit = 0.0f;
  float m_fDisguiseGraywater = 0.0f;
  float m_fDisguiseCritter = 0.0f;
  float m_fMaxAmmo = 1.0f;
  float m_fMaxGrenades = 1.0f;
  float m_fDamageAll = 1.0f;
  SWeaponClass m_aWeaponClasses[kWeaponClassCount];
};

}  // namespace vost
