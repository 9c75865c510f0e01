/*
 * Draws gauges from their arguments by setting alignment, colour, font and scale on the shared
 * drawer and then issuing tiles, rectangles and text. Those settings stay behind after a call, so
 * each step has to set what it depends on. The rectangle functions repeat the layout of their
 * drawing partners without drawing, and the two must change together; RatingPlate avoids the
 * repetition by calling its own. Some of them measure text, which changes the drawer's font and
 * text builder. Without a drawer in the context the drawing functions return early.
 */
#include "frontend/UIGauges.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/RectMath.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UILayout.h"
#include "frontend/UISetup.h"
#include "items/GameWeapon.h"
#include "progress/Profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vost {

i32 ToDisplayInt(float value) {
  // NaN compares false with both limits below and would otherwise reach the cast.
  if (std::isnan(value)) return 0;
  // 2^31 is exact in float; every float below it truncates into range.
  if (value >= 2147483648.0f) return std::numeric_limits<i32>::max();
  // -2^31 is itself a valid i32, so answering the minimum for it loses nothing.
  if (value <= -2147483648.0f) return std::numeric_limits<i32>::min();
  return static_cast<i32>(value);
}

namespace UIDraw {

namespace {

// Font indices of the drawer's set.
constexpr i32 kFontNumber = 4;
constexpr i32 kFontKills = 5;
constexpr i32 kFontCog = 7;

// Text flags: drawn at the drawer's scale.
constexpr u32 kTextAtScale = 8;

// Radians for a whole ring; the callers multiply it by a 0 to 1 share, so a quarter sweeps about
// 1.571.
constexpr float kFullTurn = 6.283f;

// The kill count stands this far under its icon's centre.
constexpr float kKillsBelow = 50.0f;
// A stat row's label stands this far above the row, its bar this far down
// it; the number sits on the bar's top right corner, this far down.
constexpr float kLabelAbove = 6.0f;
constexpr float kBarDown = 24.0f;
constexpr float kNumberDown = 2.0f;

// Fixed colours, 0xBBGGRR.
constexpr u32 kRed = 0x0000FF;
// The low byte is red: this is red 120, green 30, blue 30. The constants carry no alpha; WithAlpha
// supplies it where they are used.
constexpr u32 kUnpaidBar = 0x1E1E78;
constexpr u32 kUnpaidCoin = 0x3C3CE6;
constexpr u32 kPlateLit = 0xFFE696;
constexpr u32 kPlateDim = 0x969696;

/// The white drawer colour's alpha byte multiplied by `b`, other bytes kept.
u32 ScaleAlpha(u32 colour, float b) {
  // The top byte becomes a 0 to 1 opacity before the product: a full 255 with b at 0.5 gives 0.5.
  const float a = static_cast<float>(colour >> 24) / 255.0f;
  return WithAlpha(colour, a * b);
}

/// 2 at flash 1 (or more), easing back to 1 at flash 0.
float PopScale(float flash) {
  // A smoothstep over the elapsed part of the flash, so the size changes slowly at both ends.
  // Flash 0.75 gives t 0.25 and a scale of about 1.84; flash 0.25 gives about 1.16.
  const float t = Clamp01(1.0f - Clamp01(flash));
  return 2.0f - t * t * (3.0f - 2.0f * t);
}

/// The smallest rectangle holding both.
Rect Union(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.x, b.x);
  const float y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.width, b.x + b.width);
  const float y1 = std::max(a.y + a.height, b.y + b.height);
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

/// The rectangle of a `size` centred on `c`.
Rect Around(const Vec2& c, const Vec2& size) { return Rect{c.x - 0.5f * size.x, c.y - 0.5f * size.y, size.x, size.y}; }

/// The price bar's stretch for `cost`, the drawer's font set to the
/// number's and its text builder holding the number.
Rect CostBarStretch(CDraw2D& draw, const Vec2& corner, i32 cost) {
  // The font has to be set before measuring, since the width depends on it. CostBar later writes
  // the text left in the builder here, so the number measured is the number drawn.
  draw.SetFont(kFontNumber);
  const float tw = draw.GetTextBuilder().Start().AppendNumber(cost, 0, false).Measure();
  // Room for the number, a gap and the coin; the 0.6 must match the scale at which CostBar draws
  // the coin.
  const float w = tw + U(10.0f) + 0.6f * draw.GetTileSize(Image(EUIImage::ICON_CURRENCY)).x;
  const float h = draw.GetTileSize(Image(EUIImage::COSTBAR_END)).y;
  return Rect{corner.x - w, corner.y - h, w, h};
}

}  // namespace

// Below the last level this layers base, rim, ring and number; beyond it a single icon replaces
// them all. The width answered is the plain cog's in both cases, even if the icon drawn has
// another size; LevelCogRect gives the icon's own.
float LevelCog(SUIDrawContext& ctx, bool maxIcon, const Vec2& centre, i32 level, float progress, float opacity,
               float textOpacity, float flash) {
  if (!ctx.m_pDraw || !ctx.m_pSetup) return 0.0f;
  CDraw2D& draw = *ctx.m_pDraw;
  const UISetup& setup = *ctx.m_pSetup;
  const Vec2 size = draw.GetTileSize(Image(EUIImage::ICON_LEVELCOG_BASE));
  const Rect r{centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
  const Vec2 c = Centre(r);
  draw.m_iAlign = 0;
  if (!CGameWeapon::IsUpgradeLevelMaxed(level)) {
    draw.m_uColor0 = PackColor(setup.RGB_SPLASHBLUE, opacity);
    draw.DrawTile(r, Image(EUIImage::ICON_LEVELCOG_BASE), 0, 0);
    draw.m_uColor0 = PackColor(setup.RGB_DARKERBLUE, opacity);
    draw.DrawTile(r, Image(EUIImage::ICON_LEVELCOG_RIM), 0, 0);
    draw.m_iAlign = kAlignCentre;
    draw.m_uColor0 = PackColor(setup.RGB_BRIGHTBLUE, opacity);
    // The bright ring reuses the rim's image over the dark rim just drawn, so the part not yet
    // earned stays dark.
    if (progress > 0.0f) {
      draw.DrawRingTiled(c, Image(EUIImage::ICON_LEVELCOG_RIM), 0, 0.0f, size.y * 0.5f, kFullTurn * progress, 1.0f);
    }
    CTextBuilder& text = draw.GetTextBuilder();
    if (flash <= 0.0f) {
      draw.SetFont(kFontCog);
      draw.m_uColor0 = PackColor(setup.RGB_WHITE, opacity * textOpacity);
      // A resting number is fitted to four fifths of the rim's width, which keeps long levels
      // inside the cog. The popping number below is scaled by the flash instead and has no such
      // limit.
      const float limit = 0.8f * static_cast<float>(draw.GetTileWidth(Image(EUIImage::ICON_LEVELCOG_RIM)));
      text.Start().AppendInt(level, false).WriteFitted(c.x, c.y, limit, 0);
    } else {
      // The sparkle keeps a fixed 0.8 scale and fades with the flash; the number alone changes
      // size.
      draw.m_uColor0 = PackColor(setup.RGB_BRIGHTBLUE, opacity * 0.99f * flash);
      draw.DrawTileScaled(0.8f, c, Image(EUIImage::ADDITIVE_SPARKLE), 0, 0);
      draw.SetFont(kFontCog);
      draw.m_uColor0 = PackColor(setup.RGB_WHITE, opacity * textOpacity);
      draw.m_fUniformScale = PopScale(flash);
      text.Start().AppendInt(level, false).Write(c.x, c.y, kTextAtScale);
    }
    return size.x;
  }
  draw.m_uColor0 = PackColor(setup.RGB_WHITE, opacity);
  draw.m_iAlign = kAlignCentre;
  if (flash <= 0.0f) {
    CPlateTile* icon = Image(maxIcon ? EUIImage::ICON_WEAPONMAXUPGRADED : EUIImage::ICON_LEVELCOG_GOLD);
    draw.DrawTileScaled(1.0f, c, icon, 0, 0);
  } else {
    // While flashing, the max-upgrade icon is used whatever maxIcon says; the choice between the
    // two icons applies at rest.
    draw.DrawTileScaled(PopScale(flash), c, Image(EUIImage::ICON_WEAPONMAXUPGRADED), 0, 0);
  }
  return size.x;
}

void OverheatGauge(SUIDrawContext& ctx, const Vec2& centre, float heat, float cooldown) {
  if (!ctx.m_pDraw || !ctx.m_pSetup) return;
  CDraw2D& draw = *ctx.m_pDraw;
  const float blink = ctx.m_pSetup->m_fAbsSine;
  // Remaps the upper half of the heat to 0 to 1: heat 0.5 gives 0, 0.75 gives 0.5 and 1 gives 1.
  const float g = Clamp01(2.0f * std::clamp(heat - 0.5f, 0.0f, 1.0f));
  const Vec2 size = draw.GetTileSize(Image(EUIImage::OVERHEAT_BASE));
  const Rect base{centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
  const float d = std::max(0.0f, 0.35f * size.x - U(4.0f));
  const float left = base.x + U(2.0f);
  // The icon's square has side d, and this top puts its middle exactly on centre.y: the 2 units
  // added here cancel half of the 4 taken from d.
  const float top = centre.y - 0.35f * size.x * 0.5f + U(2.0f);
  const Vec2 bar = draw.GetTileSize(Image(EUIImage::OVERHEAT_BAR)) * 1.15f;
  const Vec2 barAt{base.x + size.x - (U(10.0f) + bar.x), centre.y - bar.y * 0.5f};
  // Opacity rises twice as fast as the bar fills. Heat 0.6 gives g 0.2 and b 0.4; from heat 0.75
  // the gauge is fully opaque.
  float b = Clamp01(2.0f * g);
  const bool hot = heat >= 1.0f;

  if (hot) {
    const float grow = U(20.0f) + blink * U(20.0f);
    draw.m_iAlign = 0;
    draw.m_uColor0 = WithAlpha(kRed, b * blink * 0.5f);
    draw.DrawThreePartBar(Rect{base.x - grow, base.y - grow, base.width + 2.0f * grow, base.height + 2.0f * grow});
    // The last fifth of the cooldown fades the gauge out: 0.1 leaves b at 0.5 and 0 leaves
    // nothing. The glow's colour is already packed by then, so it does not take part in this fade.
    if (cooldown < 0.2f) b = Clamp01(b - 5.0f * (0.2f - cooldown));
  }

  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(b);
  draw.m_fUniformScale = UIScale::Get() * 1.15f;
  // The pair scales the width by g and leaves the height alone. The 1.15 above repeats the factor
  // used to size and place the full bar, so both must change together.
  draw.m_vScalePair = {g, 1.0f};
  draw.DrawTileScaledAt(barAt, Image(EUIImage::OVERHEAT_BAR), kTileScaled | kTileScalePair, 0);

  // Drawn after the bar, so the base lies over it.
  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(b);
  draw.DrawTile(base, Image(EUIImage::OVERHEAT_BASE), 0, 0);

  u32 icon = 0;
  if (hot) {
    draw.m_iAlign = kAlignCentre;
    draw.m_uColor0 = WithAlpha(kRed, b * 0.5f);
    const Vec2 ring{left + U(3.0f) + (d - U(1.0f)) * 0.5f, top + U(1.0f) + (d - U(2.0f)) * 0.5f};
    draw.DrawRingTiled(ring, Image(EUIImage::CIRCLE), 0, 0.0f, (d - U(1.0f)) * 0.5f, kFullTurn * Clamp01(cooldown),
                       1.0f);
    icon = blink >= 0.5f ? 0xFFFFFFFFu : 0xFF000000u;
  } else {
    // While heating, the icon goes from black at half heat to white at full heat: heat 0.75 gives
    // grey 127. Once overheated it switches between white and black instead.
    const u32 grey = static_cast<u32>(Clamp01(g) * 255.0f);
    icon = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
  }
  draw.m_uColor0 = ScaleAlpha(icon, b);
  draw.m_iAlign = kAlignCentre;
  draw.DrawTileScaled(0.8f, Vec2{left + d * 0.5f, top + d * 0.5f}, Image(EUIImage::ICON_OVERHEAT), 0, 0);
}

// Covers the resting size; the enlargement during a flash is not included.
Rect LevelCogRect(CDraw2D& draw, bool maxIcon, const Vec2& centre, i32 level) {
  const Rect cog = Around(centre, draw.GetTileSize(Image(EUIImage::ICON_LEVELCOG_BASE)));
  if (!CGameWeapon::IsUpgradeLevelMaxed(level)) return cog;
  CPlateTile* icon = Image(maxIcon ? EUIImage::ICON_WEAPONMAXUPGRADED : EUIImage::ICON_LEVELCOG_GOLD);
  return Around(centre, draw.GetTileSize(icon));
}

void KillCount(SUIDrawContext& ctx, const Vec2& position, i32 kills, float opacity) {
  if (!ctx.m_pDraw) return;
  CDraw2D& draw = *ctx.m_pDraw;
  draw.m_uColor0 = PackWhite(opacity);
  draw.m_iAlign = kAlignCentre;
  draw.DrawTile(position, Image(EUIImage::ICON_KILLCOUNT), 0, 0);
  draw.SetFont(kFontKills);
  draw.GetTextBuilder().Start().AppendInt(kills, false).Write(position.x, position.y + U(kKillsBelow), 0);
}

Rect KillCountRect(CDraw2D& draw, const Vec2& position, i32 kills) {
  // Must be the font KillCount writes with, or the measured width and height would not fit the
  // drawn count.
  draw.SetFont(kFontKills);
  const float width = draw.GetTextBuilder().Start().AppendInt(kills, false).Measure();
  const Vec2 count{width, draw.GetFontHeight(0)};
  return Union(Around(position, draw.GetTileSize(Image(EUIImage::ICON_KILLCOUNT))),
               Around(Vec2{position.x, position.y + U(kKillsBelow)}, count));
}

Rect CostBarRect(CDraw2D& draw, const Vec2& corner, i32 cost) {
  const Rect bar = CostBarStretch(draw, corner, cost);
  const float end = draw.GetTileSize(Image(EUIImage::COSTBAR_END)).x;
  // The end piece is added on the left, so the right and bottom edges stay on the corner. The
  // width equals what CostBar answers.
  return Rect{bar.x - end, bar.y, bar.width + end, bar.height};
}

float CostBar(SUIDrawContext& ctx, const Vec2& corner, i32 cost, float opacity) {
  if (!ctx.m_pDraw || !ctx.m_pSetup) return 0.0f;
  CDraw2D& draw = *ctx.m_pDraw;
  // This also fills the text builder with the price. Nothing may start another text before the
  // Write below, or that text would appear instead.
  const Rect bar = CostBarStretch(draw, corner, cost);
  CTextBuilder& text = draw.GetTextBuilder();
  const float w = bar.width;
  const float h = bar.height;
  const bool affordable = Stats::HasCredits(GetActiveProfile().Get(), cost);

  draw.m_uColor0 = affordable ? PackColor(ctx.m_pSetup->RGB_SHIELDTINT, opacity) : WithAlpha(kUnpaidBar, opacity);
  draw.m_iAlign = 0;
  draw.DrawTile(bar, Image(EUIImage::COSTBAR_STRETCH), 0, 0);
  // Right alignment hangs the end piece to the left of bar.x, where it meets the stretch without
  // overlapping it.
  draw.m_iAlign = kAlignRight;
  draw.DrawTile(Vec2{bar.x, bar.y}, Image(EUIImage::COSTBAR_END), 0, 0);

  draw.m_iAlign = kAlignRight | kAlignBottom;
  draw.m_uColor0 = affordable ? PackWhite(opacity) : WithAlpha(kUnpaidCoin, opacity);
  draw.DrawTileScaled(0.6f, corner, Image(EUIImage::ICON_CURRENCY), 0, 0);

  draw.m_uColor0 = PackWhite(opacity);
  draw.m_iAlign = kAlignCentreY;
  draw.SetFont(kFontNumber);
  text.Write(bar.x, bar.y + h * 0.5f, 0);
  return w + draw.GetTileSize(Image(EUIImage::COSTBAR_END)).x;
}

void StatBar(SUIDrawContext& ctx, const Rect& rect, u32 cells, bool showValue, const SStatBarValues& values,
             float scale, float opacity) {
  if (!ctx.m_pDraw || !ctx.m_pSetup) return;
  // Keeps the divisions below away from a zero or negative maximum; a stat with no potential is
  // skipped as well.
  if (values.maximum < 0.0001f || values.potential < 0.0001f) return;
  CDraw2D& draw = *ctx.m_pDraw;
  const UISetup& setup = *ctx.m_pSetup;
  const float fb = Clamp01(values.base / values.maximum);
  const float fc = Clamp01(values.current / values.maximum);
  const float fp = Clamp01(values.potential / values.maximum);
  const TArray<Rect> row = UILayout::SplitRow(cells, rect);
  const Rect bounds = UILayout::SplitRowExtent(cells, rect);

  draw.m_iAlign = 0;
  draw.m_uColor0 = PackColor(setup.RGB_DARKGRAY, 0.5f * opacity);
  draw.DrawRect(bounds, 0, 0);
  for (u32 i = 0; i < row.GetCount(); ++i) {
    // The share of the bar at this cell's right edge, so a cell lights once its whole width is
    // covered. With 10 cells, scale 1, base 35, current 52, potential 85 and maximum 100, three
    // cells are green, two blue and three light blue.
    const float t = static_cast<float>(i + 1) / static_cast<float>(cells);
    const Color4* colour = nullptr;
    if (i == 0 || t <= fb * scale) {
      colour = &setup.RGB_LIGHTGREEN;
    } else if (t <= fc * scale) {
      colour = &setup.RGB_BRIGHTBLUE;
    } else if (t <= fp * scale) {
      colour = &setup.RGB_SPLASHBLUE;
    } else {
      // Shares grow from left to right, so no later cell could light either; the rest keep the
      // grey background.
      break;
    }
    draw.m_uColor0 = PackColor(*colour, opacity);
    draw.DrawRect(row[i], 0, 0);
  }
  if (!showValue) return;
  draw.m_iAlign = kAlignRight | kAlignBottom;
  draw.m_uColor0 = PackColor(setup.RGB_WHITE, opacity);
  draw.SetFont(kFontNumber);
  CTextBuilder& text = draw.GetTextBuilder().Start();
  if (values.format == 1) {
    // Adding 0.5 before truncation rounds values from zero up to the nearest whole: 0.256 becomes
    // 26.1 and shows 26%. The number is not clamped to the maximum as the cells are.
    text.AppendInt(ToDisplayInt(values.current * 100.0f + 0.5f), false).Append("%");
  } else {
    text.AppendInt(ToDisplayInt(values.current + 0.5f), false);
  }
  text.Write(bounds.x + bounds.width - U(2.0f), bounds.y + U(kNumberDown), 0);
}

void StatRow(SUIDrawContext& ctx, const Rect& rect, u32 cells, bool showValue, CPlateTile* icon, const char* labelKey,
             const SStatBarValues& values, float scale, float opacity) {
  if (!ctx.m_pDraw) return;
  CDraw2D& draw = *ctx.m_pDraw;
  draw.m_uColor0 = PackWhite(opacity);
  draw.m_iAlign = 0;
  const float iw = draw.DrawTile(Vec2{rect.x, rect.y}, icon, 0, 0);
  // The drawn icon's width sets where the label and bar begin, so a wider icon shortens the bar
  // while its right edge stays on the row's.
  const float x1 = rect.x + iw + U(10.0f);
  draw.SetFont(kFontNumber);
  CLocString label(labelKey ? labelKey : "");
  draw.GetTextBuilder().Start(label.c_str()).Write(x1 - U(2.0f), rect.y - U(kLabelAbove), 0);
  draw.m_iAlign = 0;
  const Rect bar{x1, rect.y + U(kBarDown), rect.width - (x1 - rect.x), rect.height - U(kBarDown)};
  StatBar(ctx, bar, cells, showValue, values, scale, opacity);
}

Rect StatRowRect(CDraw2D& draw, const Rect& rect) {
  draw.SetFont(kFontNumber);
  const float text = draw.GetFontHeight(0);
  // The label hangs from above the row; the number stands on the bar.
  const float top = std::min(rect.y - U(kLabelAbove), rect.y + U(kBarDown) + U(kNumberDown) - text);
  // In a short row the label can reach lower than the row itself. With a text height of 40 and a
  // row 20 high, taking U as 1, the label ends at 34, which becomes the bottom.
  const float bottom = std::max(rect.y + rect.height, rect.y - U(kLabelAbove) + text);
  return Rect{rect.x, top, rect.width, bottom - top};
}

Rect RatingPlateRect(CDraw2D& draw, const Vec2& anchor) {
  const Vec2 size = draw.GetTileSize(Image(EUIImage::BRICK_RATING));
  // For a 200 by 100 brick and an anchor at 500, 300 the rectangle starts at 320, 260.
  return Rect{anchor.x - 0.9f * size.x, anchor.y - 0.4f * size.y, size.x, size.y};
}

void RatingPlate(SUIDrawContext& ctx, const Vec2& anchor, i32 stars, bool lit, float opacity) {
  if (!ctx.m_pDraw || !ctx.m_pSetup) return;
  CDraw2D& draw = *ctx.m_pDraw;
  const Rect plate = RatingPlateRect(draw, anchor);
  const Vec2 size{plate.width, plate.height};
  draw.m_iAlign = 0;
  draw.m_uColor0 = WithAlpha(lit ? kPlateLit : kPlateDim, opacity);
  draw.DrawTile(plate, Image(EUIImage::BRICK_RATING), 0, 0);

  const float x = plate.x + U(14.0f) + U(10.0f);
  // Takes 24 units off each side, clamped so that a narrow brick cannot reverse the order of the
  // stars. With U as 1, a brick 248 wide leaves 200, putting the stars 54, 124 and 194 from its
  // left edge.
  const float sw = std::max(0.0f, std::max(0.0f, size.x - U(28.0f)) - U(20.0f));
  const float hh = size.y - U(8.0f) - U(20.0f);
  const float y = hh > 0.0f ? plate.y + U(10.0f) + hh * 0.5f : plate.y + U(10.0f);
  draw.SetPixelSnap(false);
  const float at[3] = {0.15f, 0.5f, 0.85f};
  for (i32 k = 1; k <= 3; ++k) {
    draw.m_iAlign = kAlignCentre;
    // Counts from 1, so 2 stars light the first two; zero or less lights none and more than three
    // lights all.
    const Color4& colour = stars >= k ? ctx.m_pSetup->RGB_LIGHTGREEN : ctx.m_pSetup->RGB_NEARBLACK;
    draw.m_uColor0 = PackColor(colour, opacity);
    draw.DrawTileScaled(0.5f, Vec2{x + at[k - 1] * sw, y}, Image(EUIImage::ICON_RATING), 0, 0);
  }
  // Set without looking at the earlier state, so a caller that had snapping off must turn it off
  // again.
  draw.SetPixelSnap(true);
}

CPlateTile* GetStatIcon() { return Image(EUIImage::ICON_BIOHAZARD); }

CPlateTile* GetStatIcon2(i32) { return GetStatIcon(); }

}  // namespace UIDraw

}  // namespace vost
