// Health, shield, afflictions, status effects, damage and death. Kinds are
// compared as unsigned, so a negative kind from a script reads as out of
// range and is never written.
//
// A character is hurt only through its messages: every hit arrives as one
// damage message. ComputeDamage splits it between shield and health without
// changing anything (the sender asks the same before sending, so both sides
// agree on the impact surface); ApplyDamage takes the parts, runs the hooks
// and afflicts; a hit the character survives flashes and staggers it, one it
// does not kills it. Health and shield are counted in points; the damage
// number shows ten times the points. The puppet reports dead from the fall
// on, so a character dies once and its message handling drops everything
// after.
//
// Insanity and stuns bring a short stun of their own; burning, freezing and
// electrification show an effect on the character, kept in its slot until
// the next start of the same kind replaces it or the affliction ends. A
// protected character (immortal, unharmed, or under status effect 2 or the
// respawn cloak) gets no timer, only the effect.

#include "characters/CharacterVitals.h"

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/KillStats.h"
#include "effects/DamageMessage.h"
#include "effects/GameEffects.h"
#include "files/LocString.h"
#include "foundation/Assert.h"
#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "items/ComboState.h"
#include "platform/Platform.h"
#include "progress/Profile.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"
#include "services/RunObserver.h"
#include "sound/SoundManager.h"
#include "world/PhysicsNode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace vost {

namespace {

constexpr Color4 kNumberHurt{1.0f, 1.0f, 0.0f, 0.0f};
constexpr Color4 kNumberHeal{1.0f, 0.0f, 1.0f, 0.0f};
/// A gib needs an area hit above this.
constexpr float kGibDamage = 50.0f;
/// The hit flash level; the feedback step lowers it by about 15 a second.
constexpr float kHitFlash = 0.75f;
/// A heal over time shows its progress this often.
constexpr float kHealPopupInterval = 0.75f;
constexpr float kMaxAfflictionTime = 9000.0f;

/// The kind-D creature's loot waits this long after death.
constexpr float kKindDLootDelay = 1.6f;
/// 0.8 of a dead character's hit height.
constexpr float kDeathFxHeight = 0.16f;
/// The ground directions a body may fall along, in the order they are tried.
constexpr Vec3 kFallDirections[8] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1},  {0, 0, -1},
                                     {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
/// Dead this long, the game-over page may show.
constexpr float kDeadLongEnough = 2.5f;

/// The stun insanity and stunning impose, at least this long.
constexpr float kShortStun = 1.0f;
constexpr u32 kAfflictionStun = 1;
constexpr i32 kAfflictionInsane = 2;
constexpr i32 kAfflictionStunned = 5;
constexpr i32 kAfflictionBurning = 3;
constexpr i32 kAfflictionFrozen = 4;
constexpr i32 kAfflictionElectrified = 11;
constexpr i32 kAfflictionSlowdown = 12;
/// The effect slots: burning, electrified, frozen.
constexpr u32 kFxBurning = 0;
constexpr u32 kFxElectrified = 1;
constexpr u32 kFxFrozen = 2;

/// Whether `before` -> `after` crossed `threshold` downward.
bool Crossed(float before, float after, float threshold) { return after <= threshold && before > threshold; }

/// The hooks of the 75, 50 and 25 per cent marks, then the 0 mark when given.
void RunThresholdHooks(CGameCharacter& character, float before, float after, float maximum,
                       const CGameCharacter::EHook hooks[4]) {
  static constexpr float kMarks[3] = {0.75f, 0.5f, 0.25f};
  for (u32 i = 0; i < 3; ++i) {
    if (Crossed(before, after, kMarks[i] * maximum)) character.RunHook(hooks[i]);
  }
  if (hooks[3] != CGameCharacter::kHookCount && Crossed(before, after, 0.0f)) character.RunHook(hooks[3]);
}

}  // namespace

// --- Health, shield and status effects ------------------------------------------------

bool CCharacterVitals::Heal(bool silent, float fraction, float duration) {
  const float missing = m_fMaxHealth - m_fHealth;
  if (missing <= kEpsilon) return false;
  const float amount = std::min(missing, m_fMaxHealth * fraction);
  if (duration <= kEpsilon) {
    m_fHealth += amount;
    m_fHealTime = m_fHealRate = 0.0f;
    if (!silent) m_Owner.ShowHealNumber(amount);
    return true;
  }
  // Replaces any heal under way; the update hands it out.
  m_fHealTime = duration;
  m_fHealRate = amount / duration;
  m_uHealFlags = silent ? 1 : 0;
  m_fHealShown = m_fHealPopupTime = 0.0f;
  return true;
}

bool CCharacterVitals::AddShield(float amount) {
  const float missing = m_fMaxShield - m_fShield;
  if (missing <= kEpsilon) return false;
  m_fShield += std::min(missing, amount);
  return true;
}

void CCharacterVitals::FullRestore() {
  m_Motion.m_bCrouched = 0;
  m_Look.m_bWasCrouched = 0;
  m_Motion.m_fAttackDelay = 0.0f;
  if (m_Owner.GetPuppet()) m_Owner.GetPuppet()->Revive();
  if (m_fMaxHealth - m_fHealth > kEpsilon) m_fHealth = m_fMaxHealth;
  m_fHealTime = m_fHealRate = 0.0f;
  if (m_fMaxShield - m_fShield > kEpsilon) m_fShield = m_fMaxShield;
  for (const TSmartPtr<CGameWeapon>& weapon : m_Gear.m_aWeapons) {
    if (weapon) weapon->AddAmmo(false, 1.0f);
  }
  for (u32 kind = 0; kind < kStatusCount; ++kind) ClearStatusEffect(kind);
  SetStatusTimer(kStatusRespawnCloak, kRespawnCloakTime);
  m_afStatusRates[kStatusRespawnCloak] = 1.0f / kRespawnCloakTime;
  m_Owner.m_fCloak = m_Owner.m_fCloakShown = 1.0f;
  for (const TSmartPtr<CGameWeapon>& weapon : m_Gear.m_aWeapons) {
    if (weapon) weapon->ResetHeat();
  }
  for (float& timer : m_afAfflictionTimers) timer = 0.0f;
  NoteAfflictions();
}

bool CCharacterVitals::SetStatusEffect(u32 kind, float duration) {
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
  if (kind == kStatusRespawnCloak) m_Owner.m_fCloak = m_Owner.m_fCloakShown = 1.0f;
  if (kind == kStatusInvisible) m_Owner.m_fCloak = 1.0f;
  if (kind == kStatusHeatNullifier) {
    if (CGameWeapon* weapon = m_Gear.GetCurrentWeapon()) weapon->ResetHeat();
    if (CGameWeapon* other = m_Gear.GetOtherSlotWeapon()) other->ResetHeat();
  }
  return true;
}

void CCharacterVitals::ClearStatusEffect(u32 kind) {
  if (kind >= kStatusCount) return;
  if (kind == kStatusInvisible || kind == kStatusRespawnCloak) m_Owner.m_fCloak = 0.0f;
  SetStatusTimer(kind, 0.0f);
  m_afStatusRates[kind] = 0.0f;
}

float CCharacterVitals::GetStatusEffectFraction(u32 kind) const {
  return kind < kStatusCount ? m_afStatusTimers[kind] * m_afStatusRates[kind] : 0.0f;
}

// --- Afflictions -----------------------------------------------------------------------

void CCharacterVitals::NoteSightFacts() const { m_Owner.NoteSightFacts(); }

void CCharacterVitals::OnAffliction(i32 kind, u32 source) {
  if (m_Owner.GetAI()) m_Owner.GetAI()->OnStateChanged(kind, 1);
  CWorld* world = m_Owner.GetWorld();
  switch (kind) {
    case kAfflictionInsane:
    case kAfflictionStunned:
      StartFollowUpAffliction(kAfflictionStun, kShortStun);
      break;
    case kAfflictionBurning: {
      CWorldObject* from = world ? KindCast<CWorldObject>(world->FindObjectById(source)) : nullptr;
      if (from == &m_Owner) return;
      if (!IsImmuneToAfflictions()) {
        float& insanity = m_afAfflictionTimers[kAfflictionInsane];
        const bool wasSane = insanity <= 0.0f;
        insanity = std::max(insanity, m_afAfflictionTimers[kAfflictionBurning]);
        NoteAffliction(kAfflictionInsane);
        if (wasSane && insanity > 0.0f) OnAffliction(kAfflictionInsane, 0);
      }
      PlayAfflictionFx(kFxBurning, m_Owner.m_BurnFx, from);
      break;
    }
    case kAfflictionFrozen:
      PlayAfflictionFx(kFxFrozen, m_Owner.m_FreezeFx, &m_Owner);
      break;
    case kAfflictionElectrified:
      PlayAfflictionFx(kFxElectrified, m_Owner.m_ElectrifyFx,
                       world ? KindCast<CWorldObject>(world->FindObjectById(source)) : nullptr);
      break;
    default:
      break;
  }
}

void CCharacterVitals::PlayAfflictionFx(u32 slot, const CDBNodePtr& definition, CWorldObject* instigator) {
  CGameWorld* world = m_Owner.GetGameWorld();
  if (!definition.IsValid() || !world || !world->m_spEffects) return;
  TSmartPtr<CDBGameFX> effect = world->m_spEffects->Spawn(definition);
  m_pAfflictFx[slot] = effect.Get();
  if (!effect) return;
  effect->SetAttach(&m_Owner);
  effect->SetSource(instigator ? instigator : &m_Owner);
  effect->Start();
}

void CCharacterVitals::ApplySlowdown(float amount, float seconds) {
  StartFollowUpAffliction(kAfflictionSlowdown, seconds);
  m_fSlowdown = amount;
}

void CCharacterVitals::AfflictFromScript(i32 kind, float seconds) {
  seconds = std::clamp(seconds, 0.0f, kMaxAfflictionTime);
  if (kind < 0 || kind >= static_cast<i32>(kAfflictionCount) || m_bImmortal || m_bNoDamage) return;
  // Statuses 2 and 6 protect from afflictions.
  if (HasStatusEffect(2) || HasStatusEffect(kStatusRespawnCloak)) return;
  // A stun does not stack on a stun or a freeze.
  if (kind == 8 && (IsAfflicted(8) || IsAfflicted(9) || IsAfflicted(10))) return;
  float& timer = m_afAfflictionTimers[kind];
  const bool started = timer <= 0.0f && seconds > 0.0f;
  timer = std::max(timer, seconds);
  NoteAffliction(static_cast<u32>(kind));
  // Burning and electrified restart their effect on every hit.
  if (started || kind == 3 || kind == 11) OnAffliction(kind, 0);
}

bool CCharacterVitals::IsImmuneToAfflictions() const {
  return m_bImmortal || m_bNoDamage || HasStatusEffect(2) || HasStatusEffect(kStatusRespawnCloak);
}

void CCharacterVitals::StartFollowUpAffliction(i32 kind, float duration) {
  VOST_ASSERT(kind >= 0 && kind < static_cast<i32>(kAfflictionCount));
  if (kind < 0 || kind >= static_cast<i32>(kAfflictionCount)) return;
  if (IsImmuneToAfflictions()) return;
  float& timer = m_afAfflictionTimers[kind];
  const bool started = timer <= 0.0f;
  timer = std::max(timer, duration);
  NoteAffliction(static_cast<u32>(kind));
  if (started && timer > 0.0f && m_Owner.GetAI()) m_Owner.GetAI()->OnStateChanged(kind, 1);
}

void CCharacterVitals::OnAfflictionEnd(i32 kind) {
  if (m_Owner.GetAI()) m_Owner.GetAI()->OnStateChanged(kind, 0);
  switch (kind) {
    case 2:
      StartFollowUpAffliction(1, 1.0f);
      break;
    case 3:
      m_pAfflictFx[0].Reset();
      break;
    case 4:
      m_pAfflictFx[2].Reset();
      break;
    case 8:
      StartFollowUpAffliction(10, 2.0f);
      break;
    case 9:
      StartFollowUpAffliction(1, 1.5f);
      break;
    case 11:
      m_pAfflictFx[1].Reset();
      break;
    default:
      break;
  }
}

// --- The tick --------------------------------------------------------------------------

void CCharacterVitals::ClearStatuses() {
  std::fill(std::begin(m_afStatusTimers), std::end(m_afStatusTimers), 0.0f);
  std::fill(std::begin(m_afStatusRates), std::end(m_afStatusRates), 0.0f);
  m_uStatuses = 0;
}

void CCharacterVitals::Update(float dt) {
  UpdateHealOverTime(dt);
  if (m_fShieldDelayTimer > 0.0f) {
    m_fShieldDelayTimer -= dt;
  } else {
    // Regeneration grows with what is left: an empty shield stays empty.
    m_fShield = std::clamp(m_fShield + m_fShield * m_fShieldRegen * 0.125f * dt, 0.0f, m_fMaxShield);
  }
  m_fHealth = std::min(m_fMaxHealth, m_fHealth + m_fHealthRegen * dt);

  // Only the timers whose bits are set run (every writer keeps the bits),
  // in the order of their kinds; the bits above the current kind are read
  // again after each, as an ending affliction may start a later one.
  for (u32 bits = m_uStatuses; bits;) {
    const u32 kind = static_cast<u32>(std::countr_zero(bits));
    float& timer = m_afStatusTimers[kind];
    timer = std::max(0.0f, timer - dt);
    if (timer <= 0.0f) {
      NoteStatus(kind);
      if (kind == kStatusInvisible || kind == kStatusRespawnCloak) m_Owner.m_fCloak = 0.0f;
    }
    bits = m_uStatuses & ~((2u << kind) - 1u);
  }
  for (u32 bits = m_uAfflictions; bits;) {
    const u32 kind = static_cast<u32>(std::countr_zero(bits));
    float& timer = m_afAfflictionTimers[kind];
    timer = std::max(0.0f, timer - dt);
    if (timer <= 0.0f) {
      NoteAffliction(kind);
      OnAfflictionEnd(static_cast<i32>(kind));
    }
    bits = m_uAfflictions & ~((2u << kind) - 1u);
  }
}

void CCharacterVitals::UpdateHealOverTime(float dt) {
  if (m_fHealTime <= 0.0f) return;
  const float amount = std::min(m_fHealTime, dt) * m_fHealRate;
  m_fHealth = std::min(m_fMaxHealth, m_fHealth + amount);
  m_fHealTime = std::max(0.0f, m_fHealTime - dt);
  if (m_uHealFlags & 1u) return;
  m_fHealShown += amount;
  m_fHealPopupTime += dt;
  if (m_fHealTime <= 0.0f || m_fHealPopupTime >= kHealPopupInterval) {
    m_Owner.ShowHealNumber(m_fHealShown);
    m_fHealPopupTime -= kHealPopupInterval;
    m_fHealShown = 0.0f;
  }
}

// --- Damage ----------------------------------------------------------------------------

SDamageResult CCharacterVitals::ComputeDamage(const WMsg_Damage& message) const {
  SDamageResult result;
  const CGameWorld* world = m_Owner.GetGameWorld();
  const CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  const bool isPlayer = player && player == &m_Owner;
  // No harm while a dialogue line is on screen.
  if (isPlayer && world->m_Dialogue.IsShowing()) return result;
  if (m_bNoDamage) return result;
  if (HasStatusEffect(kStatusRespawnCloak)) {
    result.m_uSurface = SDamageResult::kSurfaceMetal;
    return result;
  }
  // A creature's numbers show only for the player's hits.
  bool show = message.GetDamageType() != WMsg_Damage::kTypeSmite;
  if (player && !isPlayer) show = message.GetAttacker() == player->GetId();
  result.m_bShowNumber = show ? 1 : 0;

  const float amount = message.GetAmount();
  const float pierce = std::min(m_fShieldMaxPierce, message.GetShieldPierce());
  const float direct = std::floor(amount * pierce);
  float rest = amount - direct;
  if (m_fShield > 0.0f && !message.IsAmbush()) {
    // A negative rest takes nothing from the shield.
    result.m_fShieldPart = std::max(0.0f, std::min(m_fShield, rest));
    rest -= result.m_fShieldPart;
  }
  result.m_fHealthPart = std::max(0.0f, direct + rest);
  if (result.m_fHealthPart > 0.0f) result.m_uSurface = m_Owner.m_uMaterial;
  if (!isPlayer && message.GetDamageType() == WMsg_Damage::kTypeHeal) {
    // Never past the maximum, never a hurt.
    result.m_fHealthPart = std::max(m_fHealth - m_fMaxHealth, -result.m_fHealthPart);
  }
  return result;
}

void CCharacterVitals::TakeHit(const WMsg_Damage& message) {
  const SDamageResult result = ComputeDamage(message);
  ShowDamageNumber(result, message);
  ApplyDamage(result, message);
}

void CCharacterVitals::ShowDamageNumber(const SDamageResult& result, const WMsg_Damage& message) {
  const float amount = message.GetAmount();
  UIFloatingMessages* messages = m_Owner.m_pFloatingMessages.Get();
  if (!result.m_bShowNumber || !messages || amount == 0.0f) return;
  // Ten times the points the health bar counts: a 25-point hit reads "250".
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<i32>(amount * 10.0f));
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  const float speed = random ? random->RandRangeF(6.0f, 8.0f) : 6.0f;
  messages->SetMotion(true, message.GetDirection() * speed, Vec3{0.0f, 5.0f, 0.0f}, 0.9f);
  m_Owner.ShowFloatingText(CLocString(text), amount > 0.0f ? kNumberHurt : kNumberHeal, true, nullptr, nullptr,
                           m_Owner.IsPlayer() ? 2.0f : 1.5f, 1.0f);
  messages->SetMotion(false, Vec3{}, Vec3{}, 0.0f);
}

void CCharacterVitals::ApplyDamage(const SDamageResult& result, const WMsg_Damage& message) {
  const float oldShield = m_fShield;
  const float oldHealth = m_fHealth;
  if (result.m_fShieldPart > 0.0f) {
    m_fShieldDelayTimer = m_fShieldDelay;
    m_fShield -= result.m_fShieldPart;
    if (m_Owner.m_pShieldVisual) m_Owner.m_pShieldVisual->OnHit(message, m_fShield);
  }
  m_fHealth -= result.m_fHealthPart;
  if (result.m_fHealthPart > 0.0f || result.m_fShieldPart > 0.0f) m_Owner.RunHook(CGameCharacter::kHookOnDamage);
  using EHook = CGameCharacter::EHook;
  static constexpr EHook kShieldHooks[4] = {CGameCharacter::kHookOnShield75, CGameCharacter::kHookOnShield50,
                                            CGameCharacter::kHookOnShield25, CGameCharacter::kHookOnShield0};
  static constexpr EHook kHealthHooks[4] = {CGameCharacter::kHookOnHealth75, CGameCharacter::kHookOnHealth50,
                                            CGameCharacter::kHookOnHealth25, CGameCharacter::kHookCount};
  RunThresholdHooks(m_Owner, oldShield, m_fShield, m_fMaxShield, kShieldHooks);
  RunThresholdHooks(m_Owner, oldHealth, m_fHealth, m_fMaxHealth, kHealthHooks);
  if (m_bImmortal) m_fHealth = std::max(m_fHealth, 1.0f);
  if (result.m_fHealthPart > 0.0f || result.m_fShieldPart > 0.0f) ReportHurt(result, message);

  if (m_fHealth > 0.0f) {
    if (m_Owner.GetAI() && message.GetDamageType() != WMsg_Damage::kTypeHeal && result.m_fHealthPart > 0.0f) {
      m_Owner.GetAI()->OnDamage(message);
    }
    AfflictFrom(message);
    if (result.m_fHealthPart > 0.0f) {
      CGameWorld* world = m_Owner.GetGameWorld();
      if (world && world->m_spComboState) world->m_spComboState->OnPlayerDamaged(&m_Owner, result.m_fHealthPart);
      ReactToHit();
    }
    return;
  }
  ++m_uDeathCount;
  m_fHealth = 0.0f;
  if (IsAfflicted(11) || IsAfflicted(4)) {
    m_afAfflictionTimers[11] = m_afAfflictionTimers[4] = 0.0f;
    NoteAfflictions();
  }
  Stats::OnCharacterKilled(GetActiveProfile().Get(), &m_Owner, message);
  Die(message.IsSplash() && message.GetAmount() > kGibDamage);
}

void CCharacterVitals::ReportHurt(const SDamageResult& result, const WMsg_Damage& message) const {
  IRunObserver* observer = IRunObserver::Get();
  const CGameWorld* world = m_Owner.GetGameWorld();
  if (!observer || !world) return;
  const CWorldObject* attacker = world->FindWorldObjectById(message.GetAttacker());
  const CGameCharacter* player = world->m_LocalPlayer.Get();
  // The player's fight: the hits it takes and the hits it deals.
  if (!player || (player != &m_Owner && attacker != player)) return;
  SRunHurt hurt;
  hurt.m_sTarget = m_Owner.GetDef().GetName();
  hurt.m_uTargetId = m_Owner.GetId();
  if (attacker) {
    hurt.m_sAttacker = attacker->GetDef().GetName();
    hurt.m_uAttackerId = attacker->GetId();
  }
  hurt.m_fDamage = result.m_fHealthPart + result.m_fShieldPart;
  hurt.m_fHealth = std::max(m_fHealth, 0.0f);
  hurt.m_fShield = m_fShield;
  observer->OnCharacterHurt(hurt);
}

void CCharacterVitals::AfflictFrom(const WMsg_Damage& message) {
  const float duration = message.GetAfflictionTime();
  const u32 kind = static_cast<u32>(message.GetAffliction());
  if (duration <= 0.0f || kind >= kAfflictionCount) return;
  if (m_bImmortal || m_bNoDamage || HasStatusEffect(kStatusRespawnCloak)) return;
  // Kind 8 does not start again while it or its follow-ups run.
  if (kind == 8 && (IsAfflicted(8) || IsAfflicted(9) || IsAfflicted(10))) return;
  float& timer = m_afAfflictionTimers[kind];
  const bool wasOff = timer <= 0.0f;
  timer = std::max(timer, duration);
  NoteAffliction(kind);
  // Burning and electrification start again with every hit that carries them.
  if ((wasOff && timer > 0.0f) || kind == 3 || kind == 11) OnAffliction(static_cast<i32>(kind), message.GetSender());
}

void CCharacterVitals::ReactToHit() {
  CGamePuppet* puppet = m_Owner.GetPuppet();
  if (!puppet || puppet->IsDead()) return;
  if (m_fMaxHealth != 0.0f) {
    // From (240, 40, 23)/255 with no health to (175, 220, 95)/255 at full.
    const float f = m_fHealth / m_fMaxHealth;
    m_Look.m_cHitFlash =
        Color4{1.0f, 0.9411765f - 0.25490195f * f, 0.15686275f + 0.7058824f * f, 0.09019608f + 0.28235295f * f};
  }
  m_Look.m_fHitFlashTime = kHitFlash;
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  puppet->PlayHitReaction(random ? static_cast<i32>(random->Rand(4)) : 0);
  IGameServices* app = m_Owner.GetServices();
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  if (sound && m_Owner.m_HitSound.IsValid())
    sound->PlayAt(m_Owner.m_HitSound, &m_Owner.GetPosition(), 1.0f, 1.0f, 1.0f);
}

// --- Death -----------------------------------------------------------------------------

void CCharacterVitals::Die(bool gib) {
  CGamePuppet* puppet = m_Owner.GetPuppet();
  if (!puppet || puppet->IsDead()) return;
  const Vec3 position = m_Owner.GetPosition();
  IGameServices* app = m_Owner.GetServices();
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  if (sound && m_Owner.m_DeathSound.IsValid()) sound->PlayAt(m_Owner.m_DeathSound, &position, 1.0f, 1.0f, 1.0f);
  if (m_Owner.m_bKindD) {
    m_Gear.m_fLootDropDelay = kKindDLootDelay;
  } else {
    m_Gear.DropLoot();
  }
  m_Owner.RunHook(CGameCharacter::kHookOnDeath);
  m_Owner.GetPuppet()->DieFalling(PickFallDirection(position), gib);
  m_Look.m_fDeadFade = 0.0f;
  m_fDeadTime = 0.0f;
  CGameWorld* world = m_Owner.GetGameWorld();
  if (world) world->AddKill(&m_Owner);
  for (TSmartPtr<CRefObject>& effect : m_pAfflictFx) effect.Reset();
  PlayDeathEffect(position);
  if (world) {
    CWorldGrid::SGridCell* cell = world->m_Grid.FindCellToWrite(m_Motion.m_uGridCell);
    if (cell && cell->m_Character.Get() == &m_Owner) cell->m_Character.Reset();
  }
  // Queries skip the body from now on.
  for (CPhysicsNode* node : {m_Owner.m_pHitNode, m_Owner.m_pBodyNode}) {
    if (node) node->m_uFlags |= CPhysicsNode::kFlagDisabled;
  }
}

Vec3 CCharacterVitals::PickFallDirection(const Vec3& position) {
  CGameWorld* world = m_Owner.GetGameWorld();
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  const u32 start = random ? random->Next() & 7u : 0u;
  if (!world) return kFallDirections[0];
  // A free first step is not room enough: falling along a wall a hand's
  // breadth off, the body would lie in the wall.
  for (const bool room : {true, false}) {
    for (u32 i = 0; i < 8; ++i) {
      const Vec3& direction = kFallDirections[(start + i) & 7u];
      if (!world->m_GridQueries.TraceMove(&m_Owner, position, position + direction)) continue;
      if (!room || FallenBodyFits(position, direction)) return direction;
    }
  }
  return kFallDirections[0];
}

bool CCharacterVitals::FallenBodyFits(const Vec3& position, const Vec3& direction) const {
  CGameWorld* world = m_Owner.GetGameWorld();
  const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  if (!world || !(length > kEpsilon)) return false;
  const Vec3 along{direction.x / length, 0.0f, direction.z / length};
  const Vec3 across{-along.z, 0.0f, along.x};
  float minX = position.x, maxX = position.x, minZ = position.z, maxZ = position.z;
  for (const float a : {0.0f, kFallenReach}) {
    for (const float b : {-kFallenHalfWidth, kFallenHalfWidth}) {
      const Vec3 corner = position + along * a + across * b;
      minX = std::min(minX, corner.x);
      maxX = std::max(maxX, corner.x);
      minZ = std::min(minZ, corner.z);
      maxZ = std::max(maxZ, corner.z);
    }
  }
  const u32 first = CWorldGrid::KeyFromPoint(minX, minZ);
  const u32 last = CWorldGrid::KeyFromPoint(maxX, maxZ);
  const i32 columns = CWorldGrid::CellX(last) - CWorldGrid::CellX(first);
  const i32 rows = CWorldGrid::CellZ(last) - CWorldGrid::CellZ(first);
  // No walker: a closed door is in the way of a body.
  SStepTest test;
  test.m_pGrid = &world->m_Grid;
  const auto blocked = [&test](u32 a, u32 b) {
    return CGridQueries::CanStepBetween(test, a, b) || CGridQueries::CanStepBetween(test, b, a);
  };
  for (i32 x = 0; x <= columns; ++x) {
    for (i32 z = 0; z <= rows; ++z) {
      const u32 key = CWorldGrid::StepKey(first, x, z);
      if (x < columns && blocked(key, CWorldGrid::StepKey(key, 1, 0))) return false;
      if (z < rows && blocked(key, CWorldGrid::StepKey(key, 0, 1))) return false;
    }
  }
  return true;
}

void CCharacterVitals::PlayDeathEffect(const Vec3& position) {
  CGameWorld* world = m_Owner.GetGameWorld();
  if (!m_Owner.m_DeathFx.IsValid() || !world || !world->m_spEffects) return;
  Matrix43 place;
  CGamePuppet* puppet = m_Owner.GetPuppet();
  if (puppet && SG::GetWorldMatrixByName(puppet->GetScene(), "slimeEmitter", place)) {
    // The body lies still: the effect stays where the emitter is now.
    world->m_spEffects->PlayFX(m_Owner.m_DeathFx, place.rows[3], place.rows[2], &m_Owner, nullptr, nullptr);
    return;
  }
  world->m_spEffects->SpawnAt(m_Owner.m_DeathFx, position + Vec3{0.0f, kDeathFxHeight, 0.0f}, &m_Owner, nullptr);
}

bool CCharacterVitals::IsDeadLongEnough() const {
  const CGamePuppet* puppet = m_Owner.GetPuppet();
  return puppet && puppet->IsDead() && puppet->m_fDeathTime > kDeadLongEnough;
}

}  // namespace vost
