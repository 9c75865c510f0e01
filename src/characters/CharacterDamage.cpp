// A character is hurt only through its messages: every hit arrives as one
// damage message. ComputeDamage splits it between shield and health without
// changing anything (the sender asks the same before sending, so both sides
// agree on the impact surface); ApplyDamage takes the parts, runs the hooks
// and afflicts; a hit the character survives flashes and staggers it, one it
// does not kills it (CharacterDeath.cpp). Health and shield are counted in
// points; the damage number shows the points.

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/KillStats.h"
#include "characters/NoiseMessage.h"
#include "effects/DamageMessage.h"
#include "files/LocString.h"
#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "items/ComboState.h"
#include "platform/Platform.h"
#include "progress/Profile.h"
#include "services/GameServices.h"
#include "services/RunObserver.h"
#include "sound/SoundManager.h"

#include <algorithm>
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

void CGameCharacter::OnMessage(CWorldMsg* message) {
  if (!m_pPuppet || m_pPuppet->IsDead()) return;
  if (const WMsg_Damage* damage = KindCast<WMsg_Damage>(message)) {
    const SDamageResult result = ComputeDamage(*damage);
    ShowDamageNumber(result, *damage);
    ApplyDamage(result, *damage);
  } else if (const WMsg_Noise* noise = KindCast<WMsg_Noise>(message)) {
    // No one to hear it: the base does not see it either.
    if (!m_pAI) return;
    m_pAI->OnNoise(*noise);
  }
  CWorldActor::OnMessage(message);
}

SDamageResult CGameCharacter::ComputeDamage(const WMsg_Damage& message) const {
  SDamageResult result;
  const CGameWorld* world = GetGameWorld();
  const CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  const bool isPlayer = player && player == this;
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
  if (result.m_fHealthPart > 0.0f) result.m_uSurface = m_uMaterial;
  if (!isPlayer && message.GetDamageType() == WMsg_Damage::kTypeHeal) {
    // Never past the maximum, never a hurt.
    result.m_fHealthPart = std::max(m_fHealth - m_fMaxHealth, -result.m_fHealthPart);
  }
  return result;
}

void CGameCharacter::ShowDamageNumber(const SDamageResult& result, const WMsg_Damage& message) {
  const float amount = message.GetAmount();
  if (!result.m_bShowNumber || !m_pFloatingMessages || amount == 0.0f) return;
  // In the points the health bar counts, so a 25-point hit reads "25" over
  // a health that falls by 25.
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<i32>(amount));
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  const float speed = random ? random->RandRangeF(6.0f, 8.0f) : 6.0f;
  m_pFloatingMessages->SetMotion(true, message.GetDirection() * speed, Vec3{0.0f, 5.0f, 0.0f}, 0.9f);
  ShowFloatingText(CLocString(text), amount > 0.0f ? kNumberHurt : kNumberHeal, true, nullptr, nullptr,
                   IsPlayer() ? 2.0f : 1.5f, 1.0f);
  m_pFloatingMessages->SetMotion(false, Vec3{}, Vec3{}, 0.0f);
}

void CGameCharacter::ApplyDamage(const SDamageResult& result, const WMsg_Damage& message) {
  const float oldShield = m_fShield;
  const float oldHealth = m_fHealth;
  if (result.m_fShieldPart > 0.0f) {
    m_fShieldDelayTimer = m_fShieldDelay;
    m_fShield -= result.m_fShieldPart;
    if (m_pShieldVisual) m_pShieldVisual->OnHit(message, m_fShield);
  }
  m_fHealth -= result.m_fHealthPart;
  if (result.m_fHealthPart > 0.0f || result.m_fShieldPart > 0.0f) RunHook(kHookOnDamage);
  static constexpr EHook kShieldHooks[4] = {kHookOnShield75, kHookOnShield50, kHookOnShield25, kHookOnShield0};
  static constexpr EHook kHealthHooks[4] = {kHookOnHealth75, kHookOnHealth50, kHookOnHealth25, kHookCount};
  RunThresholdHooks(*this, oldShield, m_fShield, m_fMaxShield, kShieldHooks);
  RunThresholdHooks(*this, oldHealth, m_fHealth, m_fMaxHealth, kHealthHooks);
  if (m_bImmortal) m_fHealth = std::max(m_fHealth, 1.0f);
  if (result.m_fHealthPart > 0.0f || result.m_fShieldPart > 0.0f) ReportHurt(result, message);

  if (m_fHealth > 0.0f) {
    if (m_pAI && message.GetDamageType() != WMsg_Damage::kTypeHeal && result.m_fHealthPart > 0.0f) {
      m_pAI->OnDamage(message);
    }
    AfflictFrom(message);
    if (result.m_fHealthPart > 0.0f) {
      CGameWorld* world = GetGameWorld();
      if (world && world->m_spComboState) world->m_spComboState->OnPlayerDamaged(this, result.m_fHealthPart);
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
  Stats::OnCharacterKilled(GetActiveProfile().Get(), this, message);
  Die(message.IsSplash() && message.GetAmount() > kGibDamage);
}

void CGameCharacter::ReportHurt(const SDamageResult& result, const WMsg_Damage& message) const {
  IRunObserver* observer = IRunObserver::Get();
  const CGameWorld* world = GetGameWorld();
  if (!observer || !world) return;
  const CWorldObject* attacker = world->FindWorldObjectById(message.GetAttacker());
  const CGameCharacter* player = world->m_LocalPlayer.Get();
  // The player's fight: the hits it takes and the hits it deals.
  if (!player || (player != this && attacker != player)) return;
  SRunHurt hurt;
  hurt.m_sTarget = GetDef().GetName();
  hurt.m_uTargetId = GetId();
  if (attacker) {
    hurt.m_sAttacker = attacker->GetDef().GetName();
    hurt.m_uAttackerId = attacker->GetId();
  }
  hurt.m_fDamage = result.m_fHealthPart + result.m_fShieldPart;
  hurt.m_fHealth = std::max(m_fHealth, 0.0f);
  hurt.m_fShield = m_fShield;
  observer->OnCharacterHurt(hurt);
}

void CGameCharacter::AfflictFrom(const WMsg_Damage& message) {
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

void CGameCharacter::ReactToHit() {
  if (!m_pPuppet || m_pPuppet->IsDead()) return;
  if (m_fMaxHealth != 0.0f) {
    // From (240, 40, 23)/255 with no health to (175, 220, 95)/255 at full.
    const float f = m_fHealth / m_fMaxHealth;
    m_Look.m_cHitFlash =
        Color4{1.0f, 0.9411765f - 0.25490195f * f, 0.15686275f + 0.7058824f * f, 0.09019608f + 0.28235295f * f};
  }
  m_Look.m_fHitFlashTime = kHitFlash;
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  m_pPuppet->PlayHitReaction(random ? static_cast<i32>(random->Rand(4)) : 0);
  IGameServices* app = GetServices();
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  if (sound && m_HitSound.IsValid()) sound->PlayAt(m_HitSound, &GetPosition(), 1.0f, 1.0f, 1.0f);
}

void CGameCharacter::ShowFloatingText(CLocString text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                                      CPlateTile* iconAfter, float scale, float lifetime) {
  if (m_pFloatingMessages) ShowFloatingMessage(text.ToString(), colour, stack, iconBefore, iconAfter, scale, lifetime);
}

}  // namespace vost
