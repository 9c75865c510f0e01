/*
 * Fills the shared setup record from the database and from running time, and packs colours into
 * the words the 2D drawer takes. UISetup_Load reads the palette and then calls
 * UISetup_LoadControls, which can also run alone to refresh the settings without touching a
 * colour. SetPhases expects a spin that AdvanceSpin has already wrapped.
 */
#include "frontend/UISetup.h"

#include "database/DBURL.h"
#include "draw2d/DrawTypes.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

constexpr const char* kSettingsPath = "/savegame.settings";
constexpr float kPhaseRate = 2.4f;
constexpr Color4 kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void UISetup::SetPhases(float time, float spin) {
  const float wave = std::sin(kPhaseRate * time);
  m_fPulse = wave * 0.5f + 0.5f;
  m_fAbsSine = std::fabs(wave);
  m_fSecondFraction = time - std::trunc(time);
  // Runs from 0 towards 1 once every ten seconds: at 12.5 s, 1.25 less its whole part gives 0.25.
  m_fTenSecondFraction = 0.1f * time - std::trunc(0.1f * time);
  m_fSpin = spin;
}

float UISetup::AdvanceSpin(float angle, float step, float rate) {
  // A step may be negative or longer than a turn, hence the loops: 6.0 + 1.0 x 0.5 = 6.5 comes
  // back as 0.217. An angle of exactly kTurn is left as it is.
  angle += step * rate;
  while (angle > kTurn) angle -= kTurn;
  while (angle < 0.0f) angle += kTurn;
  return angle;
}

u32 PackColor(const Color4& color, float opacity) {
  const u32 rgb = MakeDrawColor(0.0f, color.r, color.g, color.b);
  const float fade = std::clamp(opacity, 0.0f, 1.0f);
  const float a8 = static_cast<float>(DrawColorByte(color.a));
  // The fade scales the stored alpha byte: opacity 0.5 on alpha 255 gives 127.5, cut to 127
  // (0x7F). The colour word was made with alpha 0, so the two can simply be joined by OR.
  const u32 alpha = static_cast<u32>(fade * a8 * (1.0f / 255.0f) * 255.0f) & 0xFFu;
  return (alpha << 24) | rgb;
}

u32 PackWhite(float alpha) { return MakeDrawColor(alpha, 1.0f, 1.0f, 1.0f); }

u32 PackBlend(const Color4& a, const Color4& b, float t, float opacity) {
  const Color4 mixed{a.a + (b.a - a.a) * t, a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
  return PackColor(mixed, opacity);
}

void UISetup_Load(UISetup& setup, const CDBNodePtr& ui) {
  const CMetaData* palette = ui.Get();
#define VOST_UI_PALETTE_READ(name) setup.name = palette ? palette->GetColor4(#name, kOpaqueWhite) : kOpaqueWhite;
  VOST_UI_PALETTE(VOST_UI_PALETTE_READ)
#undef VOST_UI_PALETTE_READ
  UISetup_LoadControls(setup, ui);
}

void UISetup_LoadControls(UISetup& setup, const CDBNodePtr& node) {
  const CDBNodePtr settings = node.ResolveString(String(kSettingsPath));
  const CMetaData* values = settings.Get();
  setup.m_bFlipSticks = values && values->GetBool("flip_sticks", false);
  setup.m_bStaticSticks = values && values->GetBool("static_sticks", false);
  setup.m_bDragSticks = values && values->GetBool("drag_sticks", false);
  setup.m_fMoveSens = values ? values->GetReal("move_sens", 0.0f) : 0.0f;
  setup.m_fAimSens = values ? values->GetReal("aim_sens", 0.0f) : 0.0f;
  setup.m_bGunAfterThrow = values && values->GetBool("gun_after_throw", false);
}

}  // namespace vost
