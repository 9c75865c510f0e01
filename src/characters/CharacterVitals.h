#pragma once

// CCharacterVitals: what keeps a character alive and what harms it. Health
// and shield with their regeneration and the shield's delay after a hit,
// the heal over time and its popup, the afflictions (a timer and a bit per
// kind, their follow-ups and effects), the status effects (a timer, a rate
// and a bit per kind), the damage a hit does and the death it may bring.
//
// Owned by value by its character and made with it and with the gear, the
// motion and the look it works with; it lives and dies with the character
// and reaches the puppet, AI, world, hooks and feedback through the
// character's operations. The fields
// an awake tick reads every time come first. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDBNodePtr;
class CCharacterGear;
class CCharacterLook;
class CCharacterMotion;
class CGameCharacter;
class CWorldObject;
class WMsg_Damage;

/// What a hit takes from a character, as ComputeDamage works it out.
struct SDamageResult {
  /// Points off the shield; never below 0.
  float m_fShieldPart = 0.0f;
  /// Points off health; negative for a heal.
  float m_fHealthPart = 0.0f;
  /// Impact surface for the sender's effect; kNoSurface for none.
  u32 m_uSurface = kNoSurface;
  u8 m_bShowNumber = 0;

  static constexpr u32 kNoSurface = 255;
  static constexpr u32 kSurfaceMetal = 2;
};

class CCharacterVitals {
 public:
  static constexpr u32 kAfflictionCount = 13;
  static constexpr u32 kStatusCount = 7;
  static constexpr u32 kStatusInvisible = 1;
  static constexpr u32 kStatusHeatNullifier = 5;
  /// After a respawn, for kRespawnCloakTime: cloaked and unharmed.
  static constexpr u32 kStatusRespawnCloak = 6;
  static constexpr float kRespawnCloakTime = 7.0f;
  /// Below this a health, shield or duration counts as nothing.
  static constexpr float kEpsilon = 0.0001f;
  /// Burning, electrified, frozen.
  static constexpr u32 kAfflictFxCount = 3;
  /// The ground a fallen body covers, in its fall's frame: from where it
  /// stood on to the top of a cap on its head, and to either side the
  /// corners of its arms, which reach furthest across a fall between its
  /// side and its front (the figures' death clips lay it so,
  /// tools/sgbuild/Boxman.cpp).
  static constexpr float kFallenReach = 1.3f;
  static constexpr float kFallenHalfWidth = 0.5f;

  /// Made by its character with the siblings a hit and a death reach: the
  /// gear (loot, the held weapon), the motion (sight point, stance) and the
  /// look (hit flash, dead fade).
  CCharacterVitals(CGameCharacter& owner, CCharacterGear& gear, CCharacterMotion& motion, CCharacterLook& look)
      : m_Owner(owner), m_Gear(gear), m_Motion(motion), m_Look(look) {}
  CCharacterVitals(const CCharacterVitals&) = delete;
  CCharacterVitals& operator=(const CCharacterVitals&) = delete;

  // --- Health, shield and status effects ----------------------------------------------

  float GetHealth() const { return m_fHealth; }
  float GetMaxHealth() const { return m_fMaxHealth; }
  float GetShield() const { return m_fShield; }
  float GetMaxShield() const { return m_fMaxShield; }
  /// `fraction` of the maximum health, at once or over `duration` seconds;
  /// whether health was missing.
  bool Heal(bool silent, float fraction, float duration);
  bool AddShield(float amount);
  /// The respawn refill.
  void FullRestore();
  /// Whether status effect `kind` (0 to 6) runs: its timer is above 0.
  /// False for other kinds. The timer is read only when its bit in
  /// m_uStatuses is set.
  bool HasStatusEffect(u32 kind) const {
    return kind < kStatusCount && (m_uStatuses >> kind & 1u) && m_afStatusTimers[kind] > 0.0f;
  }
  /// m_uStatuses' bit for `kind` (below kStatusCount) made its timer's
  /// again: set unless the timer is 0 or below. Every write of a status
  /// timer is followed by it.
  void NoteStatus(u32 kind) {
    const u8 bit = static_cast<u8>(1u << kind);
    m_uStatuses = m_afStatusTimers[kind] <= 0.0f ? m_uStatuses & ~bit : m_uStatuses | bit;
  }
  void NoteStatuses() {
    for (u32 kind = 0; kind < kStatusCount; ++kind) NoteStatus(kind);
  }
  /// Status `kind`'s timer written, and noted.
  void SetStatusTimer(u32 kind, float seconds) {
    m_afStatusTimers[kind] = seconds;
    NoteStatus(kind);
  }
  /// Starts or lengthens status effect `kind`; a negative duration ends it.
  bool SetStatusEffect(u32 kind, float duration);
  void ClearStatusEffect(u32 kind);
  /// Timer times rate: 1 at the start, 0 at the end; 0 for other kinds.
  float GetStatusEffectFraction(u32 kind) const;

  // --- Afflictions --------------------------------------------------------------------

  /// False for kinds outside 0 to 12; from m_uAfflictions.
  bool IsAfflicted(u32 kind) const { return kind < kAfflictionCount && (m_uAfflictions >> kind & 1u); }
  bool IsAnyAfflicted() const { return m_uAfflictions != 0; }
  /// m_uAfflictions' bit for `kind` (below kAfflictionCount) made its
  /// timer's again; every write of a timer is followed by it. The sight
  /// grid hears when the bits turn from none to some or back.
  void NoteAffliction(u32 kind) {
    const u16 bit = static_cast<u16>(1u << kind);
    const bool was = m_uAfflictions != 0;
    m_uAfflictions = m_afAfflictionTimers[kind] > 0.0f ? m_uAfflictions | bit : m_uAfflictions & ~bit;
    if ((m_uAfflictions != 0) != was) NoteSightFacts();
  }
  void NoteAfflictions() {
    for (u32 kind = 0; kind < kAfflictionCount; ++kind) NoteAffliction(kind);
  }
  /// Affliction `kind`'s timer written, and noted.
  void SetAfflictionTimer(u32 kind, float seconds) {
    m_afAfflictionTimers[kind] = seconds;
    NoteAffliction(kind);
  }
  /// Affliction `kind` started, caused by the object of world id `source`:
  /// tells the AI, adds the stun of insanity and stuns, and plays the
  /// burning, frozen and electrified effects.
  void OnAffliction(i32 kind, u32 source);
  /// Affliction `kind` ran out: its follow-up affliction or effect release.
  void OnAfflictionEnd(i32 kind);
  /// Affliction `kind` for `seconds` (clamped to 0..9000), unless protected;
  /// restarts the effect of burning and electrified.
  void AfflictFromScript(i32 kind, float seconds);
  /// Slowdown for `seconds` unless protected; the amount is kept always.
  void ApplySlowdown(float amount, float seconds);
  bool IsImmuneToAfflictions() const;
  /// Lengthens affliction `kind` to `duration` unless immune; tells the AI
  /// when it starts.
  void StartFollowUpAffliction(i32 kind, float duration);

  // --- The tick -----------------------------------------------------------------------

  /// A dead character's status effects end at once.
  void ClearStatuses();
  /// Heal over time, shield and health regeneration, then the running
  /// status and affliction timers in the order of their kinds.
  void Update(float dt);

  // --- Damage and death ---------------------------------------------------------------

  /// What the hit would take from shield and health, the surface it struck
  /// and whether a number shows; changes nothing. The sender asks too.
  SDamageResult ComputeDamage(const WMsg_Damage& message) const;
  /// ComputeDamage, the number shown, and ApplyDamage.
  void TakeHit(const WMsg_Damage& message);
  /// Ten times the message's damage points, flung from the character along
  /// the hit's direction; nothing when `result` shows no number, for a zero
  /// amount, or without floating messages.
  void ShowDamageNumber(const SDamageResult& result, const WMsg_Damage& message);
  /// Takes the parts, runs the hooks, tells the shield, the AI and the combo
  /// meter, afflicts, and reacts or dies.
  void ApplyDamage(const SDamageResult& result, const WMsg_Damage& message);
  /// Tells the run's observer of a hit on or by the local player.
  void ReportHurt(const SDamageResult& result, const WMsg_Damage& message) const;
  /// Flash, hit reaction and hit sound of a hit the character survives.
  void ReactToHit();
  /// Death sound, loot, "OnDeath", the fall, the kill count and the death
  /// effect; once.
  void Die(bool gib);
  /// Dead for more than 2.5 s.
  bool IsDeadLongEnough() const;
  /// Where a dying body falls from `position`: of the eight ground
  /// directions from a random start, the first free one whose ground has
  /// room for the fallen body (FallenBodyFits); failing that, the first
  /// free one; (1, 0, 0) when all are blocked.
  Vec3 PickFallDirection(const Vec3& position);
  /// Whether the grid cells under the fallen body's ground (kFallenReach by
  /// twice kFallenHalfWidth from `position` along `direction`, by its
  /// bounding box) hold nothing a walker could not step onto and no wall
  /// between them: a body falling there stays clear of walls and pillars.
  bool FallenBodyFits(const Vec3& position, const Vec3& direction) const;

  // --- Fields, in their order ---------------------------------------------------------

  /// A bit per running affliction timer (1 << kind), beside the owner's
  /// faction: an AI's own tick reads both, and the thirteen timers lie on
  /// lines of their own.
  u16 m_uAfflictions = 0;
  static_assert(kAfflictionCount <= 16, "a bit per affliction");
  /// A bit per status timer that may run (not 0 or below): the tick counts
  /// down only those, and HasStatusEffect reads only their timers.
  u8 m_uStatuses = 0;
  static_assert(kStatusCount <= 8, "a bit per status");
  float m_fHealth = 0.0f;
  float m_fMaxHealth = 0.0f;
  float m_fHealthRegen = 0.0f;
  float m_fShield = 0.0f;
  float m_fMaxShield = 0.0f;
  float m_fShieldRegen = 0.0f;
  float m_fShieldDelayTimer = 0.0f;
  float m_fHealTime = 0.0f;

 private:
  CGameCharacter& m_Owner;
  CCharacterGear& m_Gear;
  CCharacterMotion& m_Motion;
  CCharacterLook& m_Look;

 public:
  // What the tick reads only at times.
  float m_fShieldDelay = 0.0f;
  float m_fShieldMaxPierce = 1.0f;
  u32 m_uDeathCount = 0;
  u8 m_bImmortal = 0;
  u8 m_bNoDamage = 0;
  float m_afAfflictionTimers[kAfflictionCount] = {};
  float m_afStatusTimers[kStatusCount] = {};
  float m_afStatusRates[kStatusCount] = {};
  float m_fDeadTime = 0.0f;
  TSmartPtr<CRefObject> m_pAfflictFx[kAfflictFxCount];
  float m_fSlowdown = 0.0f;
  float m_fHealRate = 0.0f;
  float m_fHealShown = 0.0f;
  float m_fHealPopupTime = 0.0f;
  u8 m_uHealFlags = 1;

 private:
  /// The owner's CGameCharacter::NoteSightFacts.
  void NoteSightFacts() const;
  void UpdateHealOverTime(float dt);
  /// Starts or lengthens the hit's affliction unless protected.
  void AfflictFrom(const WMsg_Damage& message);
  /// On the scene's "slimeEmitter", else a little above `position`.
  void PlayDeathEffect(const Vec3& position);
  /// A new effect of `definition` in affliction effect slot `slot`, on the
  /// character, caused by `instigator` (null: the character), started.
  void PlayAfflictionFx(u32 slot, const CDBNodePtr& definition, CWorldObject* instigator);
};

}  // namespace vost
