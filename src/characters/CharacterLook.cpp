// The character's share of each render pass and its feedback. The world
// culls its scene once per pass with the pass's bit in the cull context's
// layer mask: the shadow pass takes the plain body of a character that is
// fully present, the x-ray pass its silhouette, the main pass the body in the
// threat glow's colour scaled by its threat health (under ground only what
// it holds), the highlight pass its outline colours and
// cloak shimmer. The silhouette and the focus outline take the colour the
// HUD marks the character in once its floating-message list holds the HUD's
// palette. Far characters are drawn only once they were discovered. While
// the activity check skips a character (dormant), it is neither prepared nor
// brought up to date.
// Colours are (alpha, red, green, blue).

#include "characters/CharacterLook.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "effects/DBGameFX.h"
#include "effects/GameEffects.h"
#include "foundation/Assert.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"
#include "shaders/ASInstanceEnv.h"
#include "sound/SoundManager.h"

namespace vost {

namespace {

constexpr float kEpsilon = CGameCharacter::kEpsilon;

constexpr Color4 kTransparent{0, 0, 0, 0};
constexpr Color4 kWhite{1, 1, 1, 1};
constexpr Color4 kRed{1, 1, 0, 0};
constexpr Color4 kYellow{1, 1, 1, 0};
constexpr Color4 kGreen{1, 0, 1, 0};
constexpr Color4 kIce{1, 0.5f, 1, 1};
constexpr Color4 kSilhouette{0.15f, 0.5f, 0.75f, 0.5f};
/// Silhouette alphas: a hostile character, one highlighted last time.
constexpr float kSilhouetteHostile = 0.25f;
constexpr float kSilhouetteHighlighted = 0.15f;
/// The protective status effect whose blinking the highlight shows.
constexpr u32 kStatusBlink = 2;
/// The freezing affliction tints the highlight in ice.
constexpr u32 kAfflictionFrozen = 4;

constexpr float kTwoPi = 6.283f;
/// 300 degrees a second, and 900 in combat as the weighted health falls.
constexpr float kPulseBase = 5.235833f;
constexpr float kPulseCombat = 10.471667f;
constexpr float kHitFlashDecay = 14.999999f;
constexpr float kFadeStart = 5.0f;
/// A looping effect outlives its last renewal by this long.
constexpr float kLoopHold = 0.25f;
constexpr u32 kMotionIdle = 0;
constexpr u32 kMotionSubIdle = 1;
constexpr u32 kMotionSubMove = 3;

/// How far the character is hidden by its cloak or its dead fade: 0 fully
/// present, 1 gone.
float Hidden(const CGameCharacter& c, float deadFade) {
  return std::clamp(std::max(c.m_fCloakShown, deadFade), 0.0f, 1.0f);
}

/// The x-ray stencil reference: one process-wide byte shared by every
/// character, 1 to 255 and round again; never 0, which marks no draw.
u8 NextDrawNumber() {
  static u8 counter = 0;
  counter = counter == 255 ? 1 : static_cast<u8>(counter + 1);
  return counter;
}

/// The body's draw colour under the threat glow: the glow colour, every
/// component scaled by `weight` (the threat health).
Color4 GlowTint(const Color4& glow, float weight) {
  return Color4{glow.a * weight, glow.r * weight, glow.g * weight, glow.b * weight};
}

/// The current weapon, then every equipment item in order.
void CullHeldItems(const CCharacterGear& gear, CSGCamera* camera, CSGCullContext* context) {
  if (CGameWeapon* weapon = gear.GetCurrentWeapon()) weapon->CullHeld(camera, context);
  for (const TSmartPtr<CGameEquipment>& equipment : gear.m_aEquipment) {
    if (equipment) equipment->CullHeld(camera, context);
  }
}

void CullBody(CGamePuppet* puppet, const CCharacterGear& gear, CSGCamera* camera, CSGCullContext* context) {
  if (puppet) puppet->Cull(camera, context);
  CullHeldItems(gear, camera, context);
}

/// The remaining time of status effect `kind`, else of the respawn cloak.
float StatusTimeOr6(const CCharacterVitals& vitals, u32 kind) {
  return vitals.HasStatusEffect(kind) ? vitals.m_afStatusTimers[kind]
                                      : vitals.m_afStatusTimers[CGameCharacter::kStatusRespawnCloak];
}

/// The colour the HUD marks the character in, once its floating-message
/// list holds the HUD's palette; else `fallback`.
Color4 OwnerColourOr(const CGameCharacter& c, const Color4& fallback) {
  const UIFloatingMessages* list = c.m_pFloatingMessages.Get();
  const UIFloatingMessages::SOwnerPalette* palette = list ? list->GetOwnerPalette() : nullptr;
  return palette ? list->GetOwnerColour(*palette) : fallback;
}

void Follow(float& value, float target, float dt) { value += (target - value) * dt; }

}  // namespace

void SCharacterFx::Play(CGameCharacter* owner, const Vec3& position) const {
  if (!m_bUsed) return;
  if (m_Sound.IsActive()) {
    // Played once: the handle's own state does not change the slot.
    const_cast<CSoundHandle&>(m_Sound).PlayAt(&position, -1.0f, 1.0f, 1.0f);
    return;
  }
  CGameWorld* world = owner ? owner->GetGameWorld() : nullptr;
  if (!world || !world->m_spEffects || !m_FxNode) return;
  world->m_spEffects->PlayFX(m_FxNode, position, owner->GetForward(), owner, nullptr, nullptr);
}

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
  m_fFxTime = kLoopHold;
}

CCharacterLook::CCharacterLook(CGameCharacter& owner, CCharacterGear& gear, CCharacterMotion& motion,
                               CCharacterVitals& vitals)
    : m_Owner(owner), m_Gear(gear), m_Motion(motion), m_Vitals(vitals) {}

CCharacterLook::~CCharacterLook() = default;

u32 CCharacterLook::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  if (m_Owner.m_bDormant) return 0;
  const u32 result = m_Owner.CWorldActor::UpdateTransformFrom(camera, parent, flags);
  if (CGameWorld* world = m_Owner.GetGameWorld()) world->m_SightGrid.NoteMoved(m_Owner);
  return result;
}

void CCharacterLook::PreRender() {
  CGameCharacter& c = m_Owner;
  if (c.m_bDormant) return;
  m_Motion.ApplyContactPush();
  if (c.m_pShieldVisual) c.m_pShieldVisual->UpdatePlacement(c.GetPuppet());
  if (CGameWeapon* weapon = m_Gear.GetCurrentWeapon()) weapon->FollowOwner();
  for (const TSmartPtr<CGameEquipment>& equipment : m_Gear.m_aEquipment) {
    if (equipment) equipment->FollowOwner();
  }
  CSGSpatialBlock* spatial = c.GetSpatial();
  if (!c.IsDead() && c.GetAI() && spatial) {
    // Kept in the culling's view as long as its sight reaches into it.
    CBoundSphere& local = spatial->m_Local.m_Sphere;
    local.m_fRadius = std::max(local.m_fRadius, c.GetAI()->GetViewRange());
    spatial->UpdateWorldSphere();
  }
  c.CWorldActor::PreRender();
}

void CCharacterLook::Cull(CSGCamera* camera, CSGCullContext* context) {
  CGameCharacter& c = m_Owner;
  if (c.m_bDormant || !context) return;
  if (c.IsDead() && m_fDeadFade >= 1.0f) return;
  const Color4 glow{m_fThreatGlow, m_cGlowColor.r, m_cGlowColor.g, m_cGlowColor.b};
  if (m_bThreatGlow && m_pShaderEnv) m_pShaderEnv->m_GlowColour = glow;
  CASInstanceEnvSwap scope(context, m_pShaderEnv.Get());
  const u32 pass = context->m_uiLayerMask;
  const bool player = c.IsPlayer();
  if (pass & kPassShadow) {
    if (Hidden(c, m_fDeadFade) <= kEpsilon && !player) CullPlain(camera, context);
    return;
  }
  CGameWorld* world = c.GetGameWorld();
  if (world && world->m_bActivitySwitch && !player) {
    const Vec3 offset = m_Motion.GetSightPoint() - world->m_vFocusPoint;
    if (Dot(offset, offset) < kDiscoverRangeSq) {
      m_bDiscovered = 1;
    } else if (!m_bDiscovered) {
      return;
    }
  }
  if (pass & kPassXRay) {
    if (world) world->GetRenderListener().OnObjectRendered(&c);
    if (player || Hidden(c, m_fDeadFade) <= kEpsilon) CullSilhouette(camera, context);
    return;
  }
  if (pass & kPassMain) {
    if (!m_Motion.IsSubmerged()) {
      const Color4 saved = context->m_Tint;
      if (m_bThreatGlow) context->m_Tint = GlowTint(glow, m_fThreatHealth);
      if (c.GetPuppet()) c.GetPuppet()->Cull(camera, context);
      context->m_Tint = saved;
    }
    CullHeldItems(m_Gear, camera, context);
  }
  if (pass & kPassHighlight) {
    CullHighlight(camera, context);
    c.m_Spawner.Cull(camera);
  }
}

void CCharacterLook::CullPlain(CSGCamera* camera, CSGCullContext* context) {
  const bool player = m_Owner.IsPlayer();
  const CGameWorld* world = m_Owner.GetGameWorld();
  const bool present = !m_Owner.IsDead() || m_fDeadFade <= 0.0f || player;
  const bool known = !world || !world->m_bActivitySwitch || m_bDiscovered || player;
  if (present && known) CullBody(m_Owner.GetPuppet(), m_Gear, camera, context);
}

void CCharacterLook::CullSilhouette(CSGCamera* camera, CSGCullContext* context) {
  if (m_Owner.IsDead() || !context || !m_pShaderEnv2) return;
  CASInstanceEnvSwap scope(context, m_pShaderEnv2.Get());
  CASInstanceEnv& block = *m_pShaderEnv2;
  const CGameWorld* world = m_Owner.GetGameWorld();
  const bool hostile = world && m_Owner.IsHostileTo(world->m_LocalPlayer.Get());
  block.m_HighlightColour = OwnerColourOr(m_Owner, hostile ? m_cGlowColor : kSilhouette);
  if (hostile) {
    block.m_HighlightColour.a = kSilhouetteHostile;
  } else {
    block.m_HighlightColour.a = m_fHighlightShown >= 1.0f ? kSilhouetteHighlighted : 0.0f;
  }
  block.m_MoodGlowColour.a = 0.0f;
  block.m_uStencilRef = NextDrawNumber();
  block.m_bXRay = 1;
  CullBody(m_Owner.GetPuppet(), m_Gear, camera, context);
}

void CCharacterLook::CullHighlight(CSGCamera* camera, CSGCullContext* context) {
  CASInstanceEnv* block = context ? KindCast<CASInstanceEnv>(context->m_SubmitRef) : nullptr;
  if (!block) return;
  CGameCharacter& owner = m_Owner;
  const CGameWorld* world = owner.GetGameWorld();
  const bool player = owner.IsPlayer();
  Color4 outline = kTransparent;
  if (world && world->IsFocusObject(&owner))
    outline = OwnerColourOr(owner, owner.IsHostileTo(world->m_LocalPlayer.Get()) ? kRed : kGreen);
  block->m_HighlightColour = outline;
  block->m_MoodGlowColour = m_cAlertColor;

  if (owner.m_fCloakShown > 0.0f) {
    const float c = std::clamp(owner.m_fCloakShown, 0.0f, 1.0f);
    const float a = std::clamp(5.0f * (1.0f - c), 0.0f, 1.0f);
    const float b = std::clamp(1.25f * c, 0.0f, 1.0f);
    const float t = StatusTimeOr6(m_Vitals, CGameCharacter::kStatusInvisible);
    const float w = std::clamp(std::sin(4.0f * t), 0.0f, 1.0f);
    const float e = 1.0f - (1.0f - w) * (1.0f - w);
    block->m_HighlightColour = kWhite;
    block->m_HighlightColour.a = std::clamp(0.75f * b + e, 0.0f, 1.0f);
    // The player sees its own shimmer faintly; others show it more.
    const float k = player ? 0.2f : 0.25f;
    const float m = player ? 0.1f : 0.7f;
    context->m_fAlpha = std::max(a, std::clamp(e * k + m, 0.0f, 1.0f));
  }
  if (owner.IsDead() && m_fDeadFade > 0.0f) {
    const float left = std::clamp(1.0f - m_fDeadFade, 0.0f, 1.0f);
    context->m_fAlpha *= left;
    block->m_HighlightColour.a *= left;
  }
  if (owner.IsAfflicted(kAfflictionFrozen)) context->m_Tint = kIce;
  if (owner.HasStatusEffect(kStatusBlink) || owner.HasStatusEffect(CGameCharacter::kStatusRespawnCloak)) {
    const float t = StatusTimeOr6(m_Vitals, kStatusBlink);
    if (3.0f * t - std::floor(3.0f * t) < 0.5f) context->m_fAlpha = 0.0f;
  }

  if (context->m_fAlpha <= 0.0f) {
    m_fHighlightShown = 0.0f;
  } else {
    m_fHighlightShown = 1.0f;
    if (owner.GetPuppet()) owner.GetPuppet()->Cull(camera, context);
    if (owner.m_pShieldVisual) owner.m_pShieldVisual->Render(camera, context);
    CullHeldItems(m_Gear, camera, context);
  }
  context->m_fAlpha = 1.0f;
  context->m_Tint = kWhite;
}

void CCharacterLook::UpdateFeedback(float dt, const SCharacterTick& tick) {
  CGameCharacter& c = m_Owner;
  m_cAlertColorTarget = kTransparent;
  UpdateThreatGlow(dt);
  if (m_pShaderEnv) {
    const Color4 tint{m_fHitFlashTime > kEpsilon ? 0.75f : 0.0f, m_cHitFlash.r, m_cHitFlash.g, m_cHitFlash.b};
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bits written count, so a NaN is written once.
    if (m_pTintBlock != m_pShaderEnv.Get() || std::memcmp(&tint, &m_cTintWritten, sizeof(Color4)) != 0) {
      m_pShaderEnv->m_TintColour = tint;
      m_cTintWritten = tint;
      m_pTintBlock = m_pShaderEnv.Get();
    }
  }
  if (m_fHitFlashTime > 0.0f) m_fHitFlashTime = std::clamp(m_fHitFlashTime - kHitFlashDecay * dt, 0.0f, 1.0f);

  const bool incapacitated = c.IsIncapacitated();
  if (tick.m_bDead) {
    m_Vitals.m_fDeadTime += dt;
    if (!c.IsPlayer() && m_Vitals.m_fDeadTime >= kFadeStart) {
      if (!m_bDeadFade) {
        m_fDeadFade = 0.0f;
        return;
      }
      m_fDeadFade = std::min(1.0f, m_fDeadFade + dt);
    }
    if (m_fDeadFade >= 1.0f) return;
  } else if (!incapacitated) {
    const Vec3 position = c.GetPosition();
    // A sound that was never set up, or a slot that is not bound, would
    // do nothing: their lines are left unread.
    if (m_bIdleSoundSet) m_IdleSound.PlayAt(&position, -1.0f, 0.0f, 1.0f);
    u32 slot = kMotionIdle;
    if (m_Motion.m_fSubmergeTimer < m_Motion.m_fSubmergeDur)
      slot = m_Motion.m_fMoveAmount <= 0.0f ? kMotionSubIdle : kMotionSubMove;
    if (m_uMotionFxBound >> slot & 1u) {
      m_aMotionFx[slot].KeepPlaying(&c, position);
      m_uMotionFxTicked |= 1u << slot;
    }
  }
  if (incapacitated) return;

  TickMotionFx(dt);
  if (m_bIdleSoundSet) m_IdleSound.Update(dt);
  if (c.m_pShieldVisual) {
    c.m_pShieldVisual->SetEnergy(tick.m_bDead ? 0.0f : m_Vitals.m_fShield);
    c.m_pShieldVisual->Update(dt);
  }
  UpdateFootsteps();
  UpdateAlertColour(dt);
  UpdateBodyCover(tick.m_bDead);
}

void CCharacterLook::TickMotionFx(float dt) {
  // A slot found idle stays so until it is bound or played again, as long
  // as time goes forward (a step back would give a released sound time);
  // its own lines are then not read. The slots go in their order.
  const u32 all = (1u << kMotionFxCount) - 1u;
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

void CCharacterLook::NoteFxBound() {
  m_uMotionFxBound = 0;
  for (u32 i = 0; i < kMotionFxCount; ++i) {
    if (m_aMotionFx[i].m_bUsed) m_uMotionFxBound |= 1u << i;
  }
  m_bIdleSoundSet = m_IdleSound.IsActive() ? 1 : 0;
}

void CCharacterLook::PlayMotionFx(u32 slot, const Vec3& position) {
  VOST_ASSERT(slot < kMotionFxCount);
  if (slot >= kMotionFxCount) return;
  m_aMotionFx[slot].Play(&m_Owner, position);
  m_uMotionFxTicked |= 1u << slot;
}

void CCharacterLook::UpdateThreatGlow(float dt) {
  const CGameCharacter& c = m_Owner;
  const CGameWorld* world = c.GetGameWorld();
  const CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  if (!player || world->GetFactionRelation(c.GetFaction(), player->GetFaction()) != 2) {
    m_bThreatGlow = 0;
    m_fThreatLevel = 0.0f;
    return;
  }
  m_bThreatGlow = m_Vitals.m_fMaxHealth > 0.0f;
  if (!m_bThreatGlow) {
    m_fThreatLevel = 0.0f;
    return;
  }
  const float fade = std::clamp(1.0f - m_fDeadFade, 0.0f, 1.0f);
  const bool combat = !c.GetAI() || c.GetAI()->IsInCombat();
  m_fThreatLevel = std::clamp(m_fThreatLevel + (combat ? 2.0f : -2.0f) * dt, 0.0f, 1.0f);
  m_fThreatHealth = m_Vitals.m_fHealth / m_Vitals.m_fMaxHealth * m_fThreatLevel * m_fThreatLevel;
  m_fThreatGlow = fade * (0.1f * (0.5f + 0.5f * std::cos(m_fThreatPhase)) + 0.9f * m_fThreatHealth);
  m_fThreatPulseSpeed = combat ? kPulseBase + kPulseCombat * (1.0f - m_fThreatHealth) : kPulseBase;
  m_fThreatPhase += m_fThreatPulseSpeed * dt;
  if (m_fThreatPhase <= 0.0f) {
    while (m_fThreatPhase < 0.0f) m_fThreatPhase += kTwoPi;
  } else {
    while (m_fThreatPhase > kTwoPi) m_fThreatPhase -= kTwoPi;
  }
}

void CCharacterLook::UpdateFootsteps() {
  CGameCharacter& c = m_Owner;
  if (!c.GetPuppet()) return;
  CGamePuppet& puppet = *c.GetPuppet();
  const float v = puppet.GetSpeed();
  const bool crouch = puppet.IsCrouched(true);
  float a = std::clamp(2.2f * (v - 0.1f), 0.0f, 1.0f);
  if (crouch) a *= 0.75f;
  if (a <= 0.1f) return;
  const float volume = v * v * (crouch ? 0.125f : 1.0f);
  const float loudness = std::max(0.4f, a * a * c.m_Modifiers.m_fMovementNoise);
  const u32 feet = puppet.GetFootstep();
  if (!(feet & 3u)) return;

  CGameWorld* world = c.GetGameWorld();
  const Vec3& position = c.GetPosition();
  Vec3 point = position;
  Vec3 along = c.GetForward();
  for (u32 foot = 0; foot < 2; ++foot) {
    if (!(feet & (1u << foot))) continue;
    CNoiseSource& noise = foot == 0 ? c.m_NoiseLeftFoot : c.m_NoiseRightFoot;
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
  if (world) PlayStep(*world, point, along, volume);
}

void CCharacterLook::PlayStep(CGameWorld& world, const Vec3& point, const Vec3& along, float volume) {
  const CWorldGrid::SGridCell& cell = world.m_Grid.FindCell(CWorldGrid::KeyFromPoint(point.x, point.z));
  const float floor = static_cast<float>(cell.m_iFloor) / 256.0f;
  const float object = static_cast<float>(cell.m_iOccupantHeight) / 256.0f;
  const float y = m_Owner.GetPosition().y;
  u32 surface = 0;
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
  const Vec3 at{point.x, std::max(point.y, floor), point.z};
  Vec3 dir{along.x, 0.0f, along.z};
  if (dir.LengthSquared() > kEpsilon) {
    dir = dir * (1.0f / dir.Length());
  } else {
    dir = m_Owner.GetForward();
  }
  const float factors[4] = {volume, 1.0f, 1.0f, 1.0f};
  world.m_spEffects->PlayFX(step.m_FxNode, at, dir, &m_Owner, factors, nullptr);
}

void CCharacterLook::UpdateAlertColour(float dt) {
  if (m_Owner.GetAI()) {
    switch (m_Owner.GetAI()->GetAlertState()) {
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

void CCharacterLook::UpdateBodyCover(bool dead) {
  CGameCharacter& c = m_Owner;
  if (dead || !c.IsPlayer() || !c.GetPuppet()) return;
  const bool crouched = c.GetPuppet()->IsCrouched(true);
  if ((m_bWasCrouched != 0) == crouched) return;
  m_bWasCrouched = crouched ? 1 : 0;
  IGameServices* app = c.GetServices();
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  if (sound && m_BodyCoverSample) sound->PlayAt(m_BodyCoverSample, &c.GetPosition(), 1.0f, 1.0f, 0.0f);
}

}  // namespace vost
