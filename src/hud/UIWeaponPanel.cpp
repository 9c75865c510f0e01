/*
 * Draws the player's first two weapons as overlapping cards that trade places on a switch, and a
 * heat gauge above the player. One timer, m_fFlash, ties the panel together: a switch sets it to
 * full length, Update runs it down, and Draw turns what is left into card positions and arrow
 * size. While it is above zero, further switches are refused.
 */
#include "hud/UIWeaponPanel.h"

#include "characters/GameCharacter.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/UIAtlas.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIGauges.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UISetup.h"
#include "hud/HudProjection.h"
#include "hud/UIHudLayout.h"
#include "hud/UIHudWidget.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "notices/UIHudEvents.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

// In CGameInput's default bindings action 4 is the left shoulder and action 3 the X key.
constexpr u32 kActionSwitch = 4;
constexpr u32 kActionSwitchAlt = 3;
/// The weapon icons' tilt, radians.
constexpr float kIconTilt = 0.5f;
constexpr float kIconScale = 0.7f;

// Shared by TrySwitch and OnAction, so gesture and keys obey the same cooldown; the flash starts
// only once a player was found.
bool Switch(UIWeaponPanel& panel, SUIInputContext& context) {
  if (panel.m_fFlash > 0.0f) return false;
  CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  if (!player) return false;
  player->GetGear().SwapWeapon();
  panel.m_fFlash = panel.m_fFlashLength;
  return true;
}

}  // namespace

void UIWeaponPanel::Draw(UIWeaponPanel& panel, SUIDrawContext& context) {
  CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  if (!context.m_pDraw || !player) return;
  CDraw2D& draw = *context.m_pDraw;
  const Rect rect = UIHudLayout::GetWeaponPanelRect(context);
  // Set ahead of the two-weapon check, so the hit area follows the layout even when no cards are
  // drawn.
  panel.m_Button.m_Rect = UIHudLayout::GetWeaponButtonRect(context);

  // Falls from 1 just after a switch to 0 at rest: with 0.15 s left of 0.3 s it is 0.5, and the
  // arrow draws at 1.05. The length test avoids dividing by zero.
  const float t = panel.m_fFlashLength > 0.0f ? Clamp01(panel.m_fFlash / panel.m_fFlashLength) : 0.0f;
  draw.m_uColor0 = PackWhite(context.m_fAlpha);
  draw.m_iAlign = kAlignCentre;
  draw.DrawTileScaled(1.0f + 0.1f * t,
                      Vec2{rect.x + UIScale::Float(30.0f), rect.y + rect.height - UIScale::Float(30.0f)},
                      UIAtlas_GetTile(EUIImage::SWITCHARROW), 0, 0);

  const TArray<TSmartPtr<CGameWeapon>>& weapons = player->GetGear().GetWeapons();
  if (weapons.GetCount() < 2 || !weapons[0] || !weapons[1]) return;
  // The current weapon goes last, on top.
  const u32 front = player->GetGear().GetCurrentWeapon() == weapons[1].Get() ? 1 : 0;
  const u32 back = 1 - front;
  // The slides mirror each other: right after a switch t is 1, so the card now in front starts
  // from the back place and moves forward as t falls.
  DrawWeaponCard(t, context.m_fAlpha, context, rect, *weapons[back]);
  DrawWeaponCard(1.0f - t, context.m_fAlpha, context, rect, *weapons[front]);
}

void UIWeaponPanel::DrawWeaponCard(float slide, float alpha, SUIDrawContext& context, const Rect& rect,
                                   CGameWeapon& weapon) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const float e = Smoothstep(Clamp01(slide));
  // Opacity is lowered by subtraction: at alpha 1 the back card keeps 0.6 while its badge is gone,
  // and halfway (e = 0.5) they stand at 0.8 and 0.5. The clamps stop a fading HUD from going below
  // zero.
  const float cardAlpha = Clamp01(std::max(alpha - 0.4f * (1.0f - e), 0.0f));
  const float badgeAlpha = Clamp01(alpha - (1.0f - e));
  const float x = rect.x + UIScale::Float(30.0f) * e;
  const float y = rect.y - UIScale::Float(50.0f) * e;

  const Color4 dark = PaletteColor(context, &UISetup::RGB_DARKGRAY);
  const Color4 white = PaletteColor(context, &UISetup::RGB_WHITE);
  if (e <= 0.0f) {
    draw.m_uColor0 = PackColor(dark, cardAlpha);
  } else if (e >= 1.0f) {
    draw.m_uColor0 = PackColor(white, cardAlpha);
  } else {
    draw.m_uColor0 = PackBlend(dark, white, e, cardAlpha);
  }

  const float glow = UIHudEvents::GetWeaponHighlight(weapon.GetDef().GetName());
  // A highlight of 1 enlarges the icon from 0.7 to 1.0.
  const float scale = glow <= 0.0f ? kIconScale : kIconScale + 0.3f * glow;
  CDBGameWeaponDef* def = weapon.GetWeaponDef();
  draw.m_iAlign = kAlignCentre;
  draw.m_fAngle = kIconTilt;
  draw.DrawTileScaled(scale, Vec2{x + 0.4f * rect.width, y + 0.5f * rect.height},
                      def ? KindCast<CPlateTile>(def->GetIcon()) : nullptr, kTileRotated, 0);

  const float value = weapon.GetUpgradeValue();
  // Whole part and remainder go to the cog separately: 2.75 gives level 2 and a fraction of 0.75.
  const float level = std::floor(value);
  UIDraw::LevelCog(context, true, Vec2{x + 0.85f * rect.width, y + 0.69f * rect.height}, ToDisplayInt(level),
                   value - level, badgeAlpha, badgeAlpha, glow);
}

void UIWeaponPanel::Update(UIWeaponPanel& panel, SUIUpdateContext& context) {
  // A pause freezes the cooldown too, so its remaining time carries over.
  if (UIHudWidget::IsWorldPaused(context.m_pWorld)) return;
  if (panel.m_fFlash > 0.0f) panel.m_fFlash = std::max(panel.m_fFlash - context.m_fDt, 0.0f);
  panel.m_Button.Update(context);
}

bool UIWeaponPanel::Tap(UIWeaponPanel&, SUIInputContext&) { return false; }

bool UIWeaponPanel::TrySwitch(UIWeaponPanel& panel, SUIInputContext& context) { return Switch(panel, context); }

bool UIWeaponPanel::OnAction(UIWeaponPanel& panel, const Event_Key& event, SUIInputContext& context) {
  if (!IsActionBound(context, kActionSwitch, event) && !IsActionBound(context, kActionSwitchAlt, event)) return false;
  if (Switch(panel, context)) PlayUISound(context, kSwitchSound);
  return true;
}

void UIHeatGauge::Draw(UIHeatGauge&, SUIDrawContext& context) {
  const CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  // No player also leaves the weapon null, so the check below covers both before the player is
  // dereferenced.
  CGameWeapon* weapon = player ? player->GetGear().GetCurrentWeapon() : nullptr;
  if (!context.m_pDraw || !weapon) return;
  Vec2 at;
  if (!ProjectToDrawer(context.m_pCamera, *context.m_pDraw, player->GetPosition(), at)) return;
  // The offset is applied after projection, so the gap on screen does not change with the camera's
  // distance.
  UIDraw::OverheatGauge(context, Vec2{at.x, at.y - UIScale::Float(270.0f)}, weapon->GetHeat(),
                        weapon->GetOverheatFraction());
}

void UIHeatGauge::Update(UIHeatGauge&, SUIUpdateContext&) {}

}  // namespace vost
