/*
 * Two HUD widgets fed by the world's combo state, which may be absent. For the streak, Update
 * moves the stored fade and Draw multiplies it into the page's opacity, so the two meet only in
 * that one field. The bonus number takes its strength from the HUD events instead and is drawn
 * with or without a streak. The specials keep no state of their own: their rows are worked out
 * from the combo slots at each draw.
 */
#include "hud/UIKillStreak.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIGauges.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "hud/UIHudWidget.h"
#include "items/ComboState.h"
#include "notices/UIHudEvents.h"

#include <algorithm>

namespace vost {

namespace {

constexpr i32 kFontCaption = 2;
constexpr i32 kFontValue = 10;
/// The streak shows from this many kills.
constexpr i32 kShownStreak = 2;
constexpr float kFadeIn = 5.0f;
constexpr float kFadeOut = 2.0f;

CComboState* ComboOf(const CGameWorld* world) { return world ? world->GetComboState() : nullptr; }

}  // namespace

void UIKillStreak::Update(UIKillStreak& streak, SUIUpdateContext& context) {
  if (UIHudWidget::IsWorldPaused(context.m_pWorld)) return;
  const CComboState* combo = ComboOf(context.m_pWorld);
  const bool shown = combo && combo->GetStreakKills() >= kShownStreak;
  // A signed step: a frame of 0.05 s adds 0.25 while the streak shows and takes 0.1 when it does
  // not. The clamp stops the fade at 0 and 1, however long the frame.
  const float step = shown ? kFadeIn * context.m_fDt : -kFadeOut * context.m_fDt;
  streak.m_fFade = Clamp01(streak.m_fFade + step);
}

void UIKillStreak::Draw(UIKillStreak& streak, SUIDrawContext& context) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const CComboState* combo = ComboOf(context.m_pWorld);
  // The block's top left corner; the caption, the numbers, the bonus and the bar are all placed
  // from it, so moving it moves them together.
  const Vec2 at{UIScale::Float(135.0f), UIScale::Float(170.0f)};
  const float w = UIScale::Float(400.0f);
  const float h = UIScale::Float(80.0f);
  const float alpha = context.m_fAlpha * streak.m_fFade;
  const Color4 blue = PaletteColor(context, &UISetup::RGB_PLAYERBLUE);
  const bool shown = combo && combo->GetStreakKills() >= kShownStreak;

  if (shown) {
    draw.m_iAlign = 0;
    draw.SetFont(kFontCaption);
    draw.m_uColor0 = PackColor(blue, alpha);
    CLocString caption("ui_hud_killstreak");
    draw.GetTextBuilder().Start(caption.c_str()).Write(at.x, at.y, 0);
    draw.SetFont(kFontValue);
    draw.m_iAlign = kAlignRight | kAlignCentreY;
    draw.GetTextBuilder()
        .Start()
        .AppendNumber(combo->GetStreakKills(), 0, false)
        .Append(" x ")
        .AppendNumber(ToDisplayInt(combo->GetStreakScore()), 0, false)
        .Write(at.x + w, at.y + h / 2.0f, 0);
  }

  // The flash is both opacity and size: at 0.5 the number is drawn at half the page's opacity and
  // 1.1 times its size. The streak's fade is left out on purpose of this product, so a hidden
  // streak does not hide the bonus.
  const float flash = Clamp01(UIHudEvents::GetKillBonusFlash());
  if (flash > 0.0f) {
    draw.m_uColor0 = PackColor(blue, flash * context.m_fAlpha);
    draw.SetFont(kFontValue);
    draw.m_iAlign = kAlignCentre;
    draw.m_fUniformScale = 1.0f + 0.2f * flash;
    // Snapping is a setting of the shared drawer, so it is switched back on after the number for
    // whatever draws next.
    draw.SetPixelSnap(false);
    draw.GetTextBuilder()
        .Start()
        .AppendInt(UIHudEvents::GetKillBonusValue(), true)
        .Write(at.x + 0.7f * w, at.y + h / 2.0f, kTileScaled);
    draw.SetPixelSnap(true);
  }

  // This return has to stay below the bonus, which is drawn without a streak too. It also guards
  // the bar: past it the combo is known not to be null.
  if (!shown) return;
  const float barHeight = UIScale::Float(10.0f);
  const float top = at.y + h - barHeight;
  draw.m_iAlign = 0;
  draw.m_uColor0 = UIHudWidget::PackBlack(Clamp01(0.6f * alpha));
  draw.DrawRect(Rect{at.x, top, w, barHeight}, 0, 0);
  draw.m_uColor0 = PackColor(blue, alpha);
  // The fill starts at the track's left edge and covers part of it: with a quarter of the time
  // left it is S(400) / 4 wide. The clamp keeps it inside the track.
  draw.DrawRect(Rect{at.x, top, Clamp01(combo->GetStreakTimeFraction()) * w, barHeight}, 0, 0);
}

namespace UIComboSpecials {

namespace {

CPlateTile* IconOf(const CComboSlot& slot) { return KindCast<CPlateTile>(slot.GetIcon()); }

}  // namespace

void Draw(SUIDrawContext& context) {
  CComboState* combo = ComboOf(context.m_pWorld);
  if (!context.m_pDraw || !combo) return;
  CDraw2D& draw = *context.m_pDraw;
  const float alpha = context.m_fAlpha;
  CPlateTile* blob = UIAtlas_GetTile(EUIImage::ADDITIVE_BLOB);
  // One cursor serves both loops, so the cooling rows start below the last running one: after two
  // running specials the first cooling row is at S(80) + 2 * S(100) below the top.
  Vec2 at{static_cast<float>(draw.m_rcScreen.x + draw.m_rcScreen.w) - UIScale::Float(60.0f),
          static_cast<float>(draw.m_rcScreen.y) + UIScale::Float(80.0f)};
  const float step = UIScale::Float(100.0f);
  draw.m_iAlign = kAlignCentre;
  draw.SetPixelSnap(false);

  const u32 green = PackColor(PaletteColor(context, &UISetup::RGB_LIGHTGREEN), alpha);
  for (i32 i = 0; i < combo->GetSlotCount(); ++i) {
    const CComboSlot* slot = combo->GetSlot(i);
    // Skipped slots do not move the cursor, so the rows close up without gaps.
    if (!slot || !slot->IsActive()) continue;
    draw.m_uColor0 = green;
    draw.DrawTile(at, blob, 0, 0);
    draw.DrawTileScaled(0.8f, at, IconOf(*slot), 0, 0);
    at.y += step;
  }

  const u32 red = PackColor(PaletteColor(context, &UISetup::RGB_RED), alpha);
  const float barWidth = UIScale::Float(80.0f);
  for (i32 i = 0; i < combo->GetSlotCount(); ++i) {
    const CComboSlot* slot = combo->GetSlot(i);
    // A slot that is both active and cooling down already has its row from the first loop; testing
    // for active here keeps it from getting a second.
    if (!slot || slot->IsActive() || !slot->IsCoolingDown()) continue;
    draw.m_iAlign = kAlignCentre;
    draw.m_uColor0 = red;
    draw.DrawTile(at, blob, 0, 0);
    // Starting S(40) left of the cursor with a width of S(80) centres the bar under the icon.
    const Rect bar{at.x - UIScale::Float(40.0f), at.y + UIScale::Float(46.0f), barWidth, UIScale::Float(6.0f)};
    draw.m_iAlign = 0;
    draw.m_uColor0 = PackColor(PaletteColor(context, &UISetup::RGB_DARKGRAY), Clamp01(0.25f * alpha));
    draw.DrawRect(bar, 0, 0);
    draw.m_uColor0 = PackColor(PaletteColor(context, &UISetup::RGB_WHITE), Clamp01(0.5f * alpha));
    draw.DrawRect(Rect{bar.x, bar.y, Clamp01(slot->GetCooldownFraction()) * barWidth, bar.height}, 0, 0);
    // The bar changed the drawer's alignment and colour; both are set back before the icon.
    draw.m_iAlign = kAlignCentre;
    draw.m_uColor0 = red;
    draw.DrawTileScaled(0.8f, at, IconOf(*slot), 0, 0);
    at.y += step;
  }
  draw.SetPixelSnap(true);
}

}  // namespace UIComboSpecials

}  // namespace vost
