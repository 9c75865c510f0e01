// What a character shows and makes heard each awake tick without changing
// the game: the threat glow, the hit flash's decay, the dead body's fade,
// its looping sounds and effects, footsteps (noises for the AI, sounds or
// effects by surface), the alert colour and the body-cover sound.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "effects/DBGameFX.h"
#include "effects/GameEffects.h"
#include "gameworld/GameWorld.h"
#include "services/GameServices.h"
#include "shaders/ASInstanceEnv.h"
#include "sound/SoundManager.h"

namespace vost {

namespace {

constexpr float kTwoPi = 6.283f;
/// 300 degrees a second, and 900 in combat as the weighted health falls.
constexpr float kPulseBase = 5.235833f;
// Added on top of kPulseBase: in combat at weighted health 0 the speed is 5.235833 + 10.471667 =
// 15.7075 radians a second.
constexpr float kPulseCombat = 10.471667f;
// A flash set to 0.75 is used up in 0.05 seconds.
constexpr float kHitFlashDecay = 14.999999f;
constexpr float kFadeStart = 5.0f;
/// A looping effect outlives its last renewal by this long.
constexpr float kLoopHold = 0.25f;
constexpr u32 kMotionIdle = 0;
constexpr u32 kMotionSubIdle = 1;
constexpr u32 kMotionSubMove = 3;

// The parts are alpha, red, green and blue in that order.
constexpr Color4 kTransparent{0, 0, 0, 0};
constexpr Color4 kRed{1, 1, 0, 0};
constexpr Color4 kYellow{1, 1, 1, 0};
constexpr Color4 kGreen{1, 0, 1, 0};

// Closes the share dt of the gap: from 0 towards 1 with a dt of 0.1 the value goes to 0.1, then
// 0.19.
void Follow(float& value, float target, float dt) { value += (target - value) * dt; }

}  // namespace

// Has to be called again each tick the loop should go on. An active sound is all the slot plays;
// otherwise the effect is made once, then the same instance is moved along and its hold renewed.
void SCharacterFx::KeepPlaying(CGameCharacter* owner, const Vec3& position) {
  if (!m_bUsed) return;
  if (m_Sound.IsActive()) {
    m_Sound.PlayAt(&position, -1.0f, 0.0f, 1.0f);
    return;
  }
  CGameWorld* world = owner ? owner->GetGameWorld() : nullptr;
  if (!m_pFxInstance && world && world->m_spEffects && m_FxNode) {
    TSmartPtr<CDBGameFX> fx = world->m_spEffects->Spawn(m_FxNode);
    if (fx) {
      // The container drops it as soon as this slot lets it go.
      fx->SetKeep(false);
      fx->SetSource(owner);
      m_pFxInstance = fx.Get();
    }
  }
  auto* fx = static_cast<CDBGameFX*>(m_pFxInstance.Get());
  if (!fx) return;
  fx->SetPosition(position);
  fx->SetDir(owner->GetForward());
  // TickMotionFx takes dt off this in the same tick. With ticks of 0.1 seconds the last renewal
  // leaves 0.15, then 0.05, then -0.05, where the effect is let go.
  m_fFxTime = kLoopHold;
}

void CGameCharacter::UpdateFeedback(float dt, const SCharacterTick& tick) {
  // UpdateAlertColour picks a target only when there is an AI, so without one the alert colour
  // fades to nothing.
  m_cAlertColorTarget = kTransparent;
  UpdateThreatGlow(dt);
  if (m_pShaderEnv) {
    // The strength is all or nothing: 0.75 while flash time is left, then 0.
    const Color4 tint{m_fHitFlashTime > kEpsilon ? 0.75f : 0.0f, m_cHitFlash.r, m_cHitFlash.g, m_cHitFlash.b};
    // The block is compared too, because a replaced block has not been given the tint even when
    // the colour is unchanged.
    if (m_pTintBlock != m_pShaderEnv.Get() || std::memcmp(&tint, &m_cTintWritten, sizeof(Color4)) != 0) {
      m_pShaderEnv->m_TintColour = tint;
      m_cTintWritten = tint;
      m_pTintBlock = m_pShaderEnv.Get();
    }
  }
  // Lowered after the tint is written, so a fresh flash shows once even when one long tick uses it
  // all up.
  if (m_fHitFlashTime > 0.0f) m_fHitFlashTime = std::clamp(m_fHitFlashTime - kHitFlashDecay * dt, 0.0f, 1.0f);

  const bool incapacitated = IsIncapacitated();
  if (tick.m_bDead) {
    m_fDeadTime += dt;
    if (!IsPlayer() && m_fDeadTime >= kFadeStart) {
      // Until m_bDeadFade is set the fade is held at 0, and the tick ends here without touching
      // loops, shield or colour.
      if (!m_bDeadFade) {
        m_fDeadFade = 0.0f;
        return;
      }
      m_fDeadFade = std::min(1.0f, m_fDeadFade + dt);
    }
    if (m_fDeadFade >= 1.0f) return;
  } else if (!incapacitated) {
    const Vec3 position = GetPosition();
    // A sound that was never set up, or a slot that is not bound, would
    // do nothing: their lines are left unread.
    if (m_bIdleSoundSet) m_IdleSound.PlayAt(&position, -1.0f, 0.0f, 1.0f);
    u32 slot = kMotionIdle;
    if (m_Motion.m_fSubmergeTimer < m_Motion.m_fSubmergeDur)
      slot = m_Motion.m_fMoveAmount <= 0.0f ? kMotionSubIdle : kMotionSubMove;
    // The mask comes from NoteFxBound, which must run after the slots are bound or this loop stays
    // silent.
    if (m_uMotionFxBound >> slot & 1u) {
      m_aMotionFx[slot].KeepPlaying(this, position);
      m_uMotionFxTicked |= 1u << slot;
    }
  }
  if (incapacitated) return;

  TickMotionFx(dt);
  if (m_bIdleSoundSet) m_IdleSound.Update(dt);
  if (m_pShieldVisual) {
    m_pShieldVisual->SetEnergy(tick.m_bDead ? 0.0f : m_fShield);
    m_pShieldVisual->Update(dt);
  }
  UpdateFootsteps();
  UpdateAlertColour(dt);
  UpdateBodyCover(tick.m_bDead);
}

void CGameCharacter::TickMotionFx(float dt) {
  // A slot found idle stays so until it is bound or played again, as long
  // as time goes forward (a step back would give a released sound time);
  // its own lines are then not read. The slots go in their order.
  const u32 all = (1u << kMotionFxCount) - 1u;
  // Each pass takes the lowest set bit and then clears it: a mask of binary 1010 visits slot 1,
  // then slot 3.
  for (u32 bits = dt > 0.0f ? m_uMotionFxTicked : all; bits; bits &= bits - 1u) {
    const u32 i = static_cast<u32>(std::countr_zero(bits));
    SCharacterFx& fx = m_aMotionFx[i];
    if (fx.m_bUsed) {
      if (fx.m_Sound.IsActive()) {
        fx.m_Sound.Update(dt);
      } else if (fx.m_pFxInstance) {
        fx.m_fFxTime -= dt;
        if (fx.m_fFxTime <= 0.0f) fx.m_pFxInstance.Reset();
      }
    }
    if (fx.IsIdle()) {
      m_uMotionFxTicked &= ~(1u << i);
    } else {
      m_uMotionFxTicked |= 1u << i;
    }
  }
}

void CGameCharacter::NoteFxBound() {
  m_uMotionFxBound = 0;
  for (u32 i = 0; i < kMotionFxCount; ++i) {
    if (m_aMotionFx[i].m_bUsed) m_uMotionFxBound |= 1u << i;
  }
  m_bIdleSoundSet = m_IdleSound.IsActive() ? 1 : 0;
}

// The tick bit is what makes TickMotionFx advance and release what starts here; slot must be below
// kMotionFxCount.
void CGameCharacter::PlayMotionFx(u32 slot, const Vec3& position) {
  m_aMotionFx[slot].Play(this, position);
  m_uMotionFxTicked |= 1u << slot;
}

void CGameCharacter::UpdateThreatGlow(float dt) {
  const CGameWorld* world = GetGameWorld();
  const CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  if (!player || world->GetFactionRelation(m_iFaction, player->GetFaction()) != 2) {
    m_bThreatGlow = 0;
    m_fThreatLevel = 0.0f;
    return;
  }
  m_bThreatGlow = m_fMaxHealth > 0.0f;
  if (!m_bThreatGlow) {
    m_fThreatLevel = 0.0f;
    return;
  }
  const float fade = std::clamp(1.0f - m_fDeadFade, 0.0f, 1.0f);
  const bool combat = !m_pAI || m_pAI->IsInCombat();
  // A character without an AI counts as in combat. The level needs half a second to go from 0 to 1
  // or back.
  m_fThreatLevel = std::clamp(m_fThreatLevel + (combat ? 2.0f : -2.0f) * dt, 0.0f, 1.0f);
  // With half health and a level of 0.5 this is 0.5 * 0.25 = 0.125, which makes the combat pulse
  // below about 14.4 radians a second.
  m_fThreatHealth = m_fHealth / m_fMaxHealth * m_fThreatLevel * m_fThreatLevel;
  m_fThreatGlow = fade * (0.1f * (0.5f + 0.5f * std::cos(m_fThreatPhase)) + 0.9f * m_fThreatHealth);
  m_fThreatPulseSpeed = combat ? kPulseBase + kPulseCombat * (1.0f - m_fThreatHealth) : kPulseBase;
  m_fThreatPhase += m_fThreatPulseSpeed * dt;
  // Kept within one turn, so the cosine does not lose precision as the phase adds up.
  if (m_fThreatPhase <= 0.0f) {
    while (m_fThreatPhase < 0.0f) m_fThreatPhase += kTwoPi;
  } else {
    while (m_fThreatPhase > kTwoPi) m_fThreatPhase -= kTwoPi;
  }
}

void CGameCharacter::UpdateFootsteps() {
  if (!m_pPuppet) return;
  CGamePuppet& puppet = *m_pPuppet;
  const float v = puppet.GetSpeed();
  const bool crouch = puppet.IsCrouched(true);
  // Zero up to a speed of 0.1 and full from about 0.55. The cut at 0.1 below means steps start at
  // a speed of about 0.145 standing and 0.16 crouched.
  float a = std::clamp(2.2f * (v - 0.1f), 0.0f, 1.0f);
  if (crouch) a *= 0.75f;
  if (a <= 0.1f) return;
  const float volume = v * v * (crouch ? 0.125f : 1.0f);
  // At full pace with a modifier of 1 the loudness is 1 and the noise radius 7; crouched, a is
  // 0.75, the loudness 0.5625 and the radius about 2.2. The floor of 0.4 still gives a radius of
  // 1.12.
  const float loudness = std::max(0.4f, a * a * m_Modifiers.m_fMovementNoise);
  const u32 feet = puppet.GetFootstep();
  if (!(feet & 3u)) return;

  CGameWorld* world = GetGameWorld();
  const Vec3& position = GetPosition();
  Vec3 point = position;
  Vec3 along = GetForward();
  for (u32 foot = 0; foot < 2; ++foot) {
    if (!(feet & (1u << foot))) continue;
    CNoiseSource& noise = foot == 0 ? m_NoiseLeftFoot : m_NoiseRightFoot;
    noise.m_fLoudness = 1.5f * loudness;
    noise.m_fRadius = 7.0f * loudness * loudness;
    noise.m_vPosition = position;
    if (world) world->m_NoiseList.Add(noise);
    CSGObject* bone = foot == 0 ? puppet.GetLeftFootBone() : puppet.GetRightFootBone();
    if (bone && bone->GetSpatial()) {
      point = bone->GetSpatial()->m_World.m_Transform.Translation();
      along = bone->GetSpatial()->m_World.m_Transform[2];
    }
  }
  // Both feet in one tick add two noises but play one step, at the last foot whose bone was found,
  // or at the character's own position without a bone.
  if (world) PlayStep(*world, point, along, volume);
}

void CGameCharacter::PlayStep(CGameWorld& world, const Vec3& point, const Vec3& along, float volume) {
  const CWorldGrid::SGridCell& cell = world.m_Grid.FindCell(CWorldGrid::KeyFromPoint(point.x, point.z));
  const float floor = static_cast<float>(cell.m_iFloor) / 256.0f;
  const float object = static_cast<float>(cell.m_iOccupantHeight) / 256.0f;
  const float y = GetPosition().y;
  u32 surface = 0;
  // Heights are stored in 1/256 units, so 384 reads as 1.5. Standing on the occupant goes before
  // the floor, and an occupant surface of 255 is passed over for the floor's.
  if (object > kEpsilon && y - (floor + object) < 0.1f && cell.m_uOccupantSurface != 255) {
    surface = cell.m_uOccupantSurface;
  } else if (y - floor < 0.1f) {
    surface = cell.m_uSurface;
  }
  if (surface >= kStepFxCount) surface = 0;
  SCharacterFx& step = m_aStepFx[surface];
  if (!step.m_bUsed) return;
  if (step.m_Sound.IsActive()) {
    step.m_Sound.Play(-1.0f, 0.0f, volume);
    return;
  }
  if (!world.m_spEffects || !step.m_FxNode) return;
  // A foot bone that dips below the floor would hide the effect, so it is raised to floor height.
  const Vec3 at{point.x, std::max(point.y, floor), point.z};
  Vec3 dir{along.x, 0.0f, along.z};
  if (dir.LengthSquared() > kEpsilon) {
    dir = dir * (1.0f / dir.Length());
  } else {
    dir = GetForward();
  }
  const float factors[4] = {volume, 1.0f, 1.0f, 1.0f};
  world.m_spEffects->PlayFX(step.m_FxNode, at, dir, this, factors, nullptr);
}

void CGameCharacter::UpdateAlertColour(float dt) {
  if (m_pAI) {
    switch (m_pAI->GetAlertState()) {
      case 2:
      case 3:
        m_cAlertColorTarget = kRed;
        break;
      case 1:
        m_cAlertColorTarget = kYellow;
        break;
      default:
        m_cAlertColorTarget = kGreen;
        break;
    }
  }
  Follow(m_cAlertColor.a, m_cAlertColorTarget.a, dt);
  Follow(m_cAlertColor.r, m_cAlertColorTarget.r, dt);
  Follow(m_cAlertColor.g, m_cAlertColorTarget.g, dt);
  Follow(m_cAlertColor.b, m_cAlertColorTarget.b, dt);
}

void CGameCharacter::UpdateBodyCover(bool dead) {
  if (dead || !IsPlayer() || !m_pPuppet) return;
  const bool crouched = m_pPuppet->IsCrouched(true);
  // Only a change of stance passes, so the sound plays once on crouching and once on rising.
  if ((m_bWasCrouched != 0) == crouched) return;
  m_bWasCrouched = crouched ? 1 : 0;
  IGameServices* app = GetServices();
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  if (sound && m_BodyCoverSample) sound->PlayAt(m_BodyCoverSample, &GetPosition(), 1.0f, 1.0f, 0.0f);
}

}  // namespace vost
