// The character's share of each render pass. The world culls its scene once
// per pass with the pass's bit in the cull context's layer mask: the shadow
// pass takes the plain body of a character that is fully present, the x-ray
// pass its silhouette, the main pass the body tinted towards the threat
// glow's colour as far as its threat health goes (under ground only what it
// holds), the highlight pass its outline colours and cloak shimmer. The
// silhouette and the focus outline take the colour the HUD marks the
// character in once its floating-message list holds the HUD's palette. Far
// characters are drawn only once they were discovered.
// Colours are (alpha, red, green, blue).

#include <algorithm>
#include <cmath>

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGCullContext.h"
#include "shaders/ASInstanceEnv.h"

namespace vost {

namespace {

constexpr Color4 kTransparent{0, 0, 0, 0};
constexpr Color4 kWhite{1, 1, 1, 1};
constexpr Color4 kRed{1, 1, 0, 0};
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

/// How far the character is hidden by its cloak or its dead fade: 0 fully
/// present, 1 gone.
float Hidden(const CGameCharacter& c) { return std::clamp(std::max(c.m_fCloakShown, c.m_fDeadFade), 0.0f, 1.0f); }

/// The x-ray stencil reference: one process-wide byte shared by every
/// character, 1 to 255 and round again; never 0, which marks no draw.
u8 NextDrawNumber() {
  static u8 counter = 0;
  counter = counter == 255 ? 1 : static_cast<u8>(counter + 1);
  return counter;
}

/// The body's draw colour under the threat glow: white moved towards the
/// glow colour by `weight` (the threat health). Scaling the glow colour
/// itself by the weight would draw a creature out of combat, or a dead one,
/// whose weight is 0, flat black.
Color4 GlowTint(const Color4& glow, float weight) {
  const float w = std::clamp(weight, 0.0f, 1.0f);
  const auto towards = [w](float channel) { return 1.0f + (channel - 1.0f) * w; };
  return Color4{towards(glow.a), towards(glow.r), towards(glow.g), towards(glow.b)};
}

/// The current weapon, then every equipment item in order.
void CullHeldItems(CGameCharacter& c, CSGCamera* camera, CSGCullContext* context) {
  if (CGameWeapon* weapon = c.GetCurrentWeapon()) weapon->CullHeld(camera, context);
  for (const TSmartPtr<CGameEquipment>& equipment : c.m_aEquipment) {
    if (equipment) equipment->CullHeld(camera, context);
  }
}

void CullBody(CGameCharacter& c, CSGCamera* camera, CSGCullContext* context) {
  if (c.m_pPuppet) c.m_pPuppet->Cull(camera, context);
  CullHeldItems(c, camera, context);
}

/// The remaining time of status effect `kind`, else of the respawn cloak.
float StatusTimeOr6(const CGameCharacter& c, u32 kind) {
  return c.HasStatusEffect(kind) ? c.m_afStatusTimers[kind] : c.m_afStatusTimers[CGameCharacter::kStatusRespawnCloak];
}

/// The colour the HUD marks the character in, once its floating-message
/// list holds the HUD's palette; else `fallback`.
Color4 OwnerColourOr(const CGameCharacter& c, const Color4& fallback) {
  const UIFloatingMessages* list = c.m_pFloatingMessages.Get();
  const UIFloatingMessages::SOwnerPalette* palette = list ? list->GetOwnerPalette() : nullptr;
  return palette ? list->GetOwnerColour(*palette) : fallback;
}

}  // namespace

void CGameCharacter::Cull(CSGCamera* camera, CSGCullContext* context) {
  if (m_bDormant || !context) return;
  if (IsDead() && m_fDeadFade >= 1.0f) return;
  const Color4 glow{m_fThreatGlow, m_cGlowColor.r, m_cGlowColor.g, m_cGlowColor.b};
  if (m_bThreatGlow && m_pShaderEnv) m_pShaderEnv->m_GlowColour = glow;
  CASInstanceEnvSwap scope(context, m_pShaderEnv.Get());
  const u32 pass = context->m_uiLayerMask;
  const bool player = IsPlayer();
  if (pass & kPassShadow) {
    if (Hidden(*this) <= kEpsilon && !player) CullPlain(camera, context);
    return;
  }
  CGameWorld* world = GetGameWorld();
  if (world && world->m_bActivitySwitch && !player) {
    const Vec3 offset = m_Motion.GetSightPoint() - world->m_vFocusPoint;
    if (Dot(offset, offset) < kDiscoverRangeSq) {
      m_bDiscovered = 1;
    } else if (!m_bDiscovered) {
      return;
    }
  }
  if (pass & kPassXRay) {
    if (world) world->GetRenderListener().OnObjectRendered(this);
    if (player || Hidden(*this) <= kEpsilon) CullSilhouette(camera, context);
    return;
  }
  if (pass & kPassMain) {
    if (!m_Motion.IsSubmerged()) {
      const Color4 saved = context->m_Tint;
      if (m_bThreatGlow) context->m_Tint = GlowTint(glow, m_fThreatHealth);
      if (m_pPuppet) m_pPuppet->Cull(camera, context);
      context->m_Tint = saved;
    }
    CullHeldItems(*this, camera, context);
  }
  if (pass & kPassHighlight) {
    CullHighlight(camera, context);
    m_Spawner.Cull(camera);
  }
}

void CGameCharacter::CullPlain(CSGCamera* camera, CSGCullContext* context) {
  const bool player = IsPlayer();
  const CGameWorld* world = GetGameWorld();
  const bool present = !IsDead() || m_fDeadFade <= 0.0f || player;
  const bool known = !world || !world->m_bActivitySwitch || m_bDiscovered || player;
  if (present && known) CullBody(*this, camera, context);
}

void CGameCharacter::CullSilhouette(CSGCamera* camera, CSGCullContext* context) {
  if (IsDead() || !context || !m_pShaderEnv2) return;
  CASInstanceEnvSwap scope(context, m_pShaderEnv2.Get());
  CASInstanceEnv& block = *m_pShaderEnv2;
  const CGameWorld* world = GetGameWorld();
  const bool hostile = world && IsHostileTo(world->m_LocalPlayer.Get());
  block.m_HighlightColour = OwnerColourOr(*this, hostile ? m_cGlowColor : kSilhouette);
  if (hostile) {
    block.m_HighlightColour.a = kSilhouetteHostile;
  } else {
    block.m_HighlightColour.a = m_fHighlightShown >= 1.0f ? kSilhouetteHighlighted : 0.0f;
  }
  block.m_MoodGlowColour.a = 0.0f;
  block.m_uStencilRef = NextDrawNumber();
  block.m_bXRay = 1;
  CullBody(*this, camera, context);
}

void CGameCharacter::CullHighlight(CSGCamera* camera, CSGCullContext* context) {
  CASInstanceEnv* block = context ? KindCast<CASInstanceEnv>(context->m_SubmitRef) : nullptr;
  if (!block) return;
  const CGameWorld* world = GetGameWorld();
  const bool player = IsPlayer();
  Color4 outline = kTransparent;
  if (world && world->IsFocusObject(this))
    outline = OwnerColourOr(*this, IsHostileTo(world->m_LocalPlayer.Get()) ? kRed : kGreen);
  block->m_HighlightColour = outline;
  block->m_MoodGlowColour = m_cAlertColor;

  if (m_fCloakShown > 0.0f) {
    const float c = std::clamp(m_fCloakShown, 0.0f, 1.0f);
    const float a = std::clamp(5.0f * (1.0f - c), 0.0f, 1.0f);
    const float b = std::clamp(1.25f * c, 0.0f, 1.0f);
    const float t = StatusTimeOr6(*this, kStatusInvisible);
    const float w = std::clamp(std::sin(4.0f * t), 0.0f, 1.0f);
    const float e = 1.0f - (1.0f - w) * (1.0f - w);
    block->m_HighlightColour = kWhite;
    block->m_HighlightColour.a = std::clamp(0.75f * b + e, 0.0f, 1.0f);
    // The player sees its own shimmer faintly; others show it more.
    const float k = player ? 0.2f : 0.25f;
    const float m = player ? 0.1f : 0.7f;
    context->m_fAlpha = std::max(a, std::clamp(e * k + m, 0.0f, 1.0f));
  }
  if (IsDead() && m_fDeadFade > 0.0f) {
    const float left = std::clamp(1.0f - m_fDeadFade, 0.0f, 1.0f);
    context->m_fAlpha *= left;
    block->m_HighlightColour.a *= left;
  }
  if (IsAfflicted(kAfflictionFrozen)) context->m_Tint = kIce;
  if (HasStatusEffect(kStatusBlink) || HasStatusEffect(kStatusRespawnCloak)) {
    const float t = StatusTimeOr6(*this, kStatusBlink);
    if (3.0f * t - std::floor(3.0f * t) < 0.5f) context->m_fAlpha = 0.0f;
  }

  if (context->m_fAlpha <= 0.0f) {
    m_fHighlightShown = 0.0f;
  } else {
    m_fHighlightShown = 1.0f;
    if (m_pPuppet) m_pPuppet->Cull(camera, context);
    if (m_pShieldVisual) m_pShieldVisual->Render(camera, context);
    CullHeldItems(*this, camera, context);
  }
  context->m_fAlpha = 1.0f;
  context->m_Tint = kWhite;
}

}  // namespace vost
