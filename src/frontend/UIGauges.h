#pragma once

// The gauges of the UIDraw family: the weapon's level cog with its progress
// ring, the overheat gauge, the kill count, the price bar, stat bars made of
// cells and the three-star rating plate. Like the widgets of UIDraw.h they
// keep no state and draw from their arguments through the page's draw
// context, in its palette; they leave the drawer's alignment, colour, font,
// scale and pixel snapping as they last set them, except RatingPlate, which
// turns pixel snapping back on.
//
// Main thread only, inside a frame's draw.

#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDraw2D;
class CPlateTile;
struct SUIDrawContext;

/// `value` truncated toward zero for display: NaN gives 0 and values beyond
/// the i32 range its nearest limit, where a plain cast is undefined.
i32 ToDisplayInt(float value);

/// What a screen fills in for one stat bar.
struct SStatBarValues {
  /// Without upgrades: cells up to it are green.
  float base = 0.0f;
  /// Now: cells up to it are blue; the number shown.
  float current = 0.0f;
  /// Fully upgraded: cells up to it are light blue.
  float potential = 0.0f;
  /// The value that fills the whole bar.
  float maximum = 0.0f;
  /// 1: the number is current x 100 with "%"; otherwise current itself.
  i32 format = 0;
};

namespace UIDraw {

/// The upgrade level as a cog around its number with a progress ring, or,
/// past the last level, the gold cog (the max-upgrade icon when `maxIcon`).
/// A positive `flash` pops the number (and the sparkle) up to twice its
/// size. Answers the cog's width.
float LevelCog(SUIDrawContext& ctx, bool maxIcon, const Vec2& centre, i32 level, float progress, float opacity,
               float textOpacity, float flash);
/// The weapon's heat: invisible up to half heat, a bar filling from there;
/// overheated (heat 1 or more) a pulsing red glow and the cooldown's ring.
void OverheatGauge(SUIDrawContext& ctx, const Vec2& centre, float heat, float cooldown);
/// Where LevelCog draws for `level` around `centre`: the cog, or the gold
/// one past the last level.
Rect LevelCogRect(CDraw2D& draw, bool maxIcon, const Vec2& centre, i32 level);
/// The kill icon at `position` with the count centred 50 units below.
void KillCount(SUIDrawContext& ctx, const Vec2& position, i32 kills, float opacity);
/// Where KillCount draws: the icon and the count under it.
Rect KillCountRect(CDraw2D& draw, const Vec2& position, i32 kills);
/// The price bar ending at its bottom-right `corner`, dark red with a red
/// coin when the active profile cannot pay. Answers the whole width.
float CostBar(SUIDrawContext& ctx, const Vec2& corner, i32 cost, float opacity);
/// Where CostBar draws for `cost`: the bar and its end, left of and above
/// `corner`.
Rect CostBarRect(CDraw2D& draw, const Vec2& corner, i32 cost);
/// `cells` cells over `rect`: green to base, blue to current, light blue
/// to potential (each times `scale` of the maximum); the first is always
/// lit. Nothing without a maximum or potential of at least 0.0001.
void StatBar(SUIDrawContext& ctx, const Rect& rect, u32 cells, bool showValue, const SStatBarValues& values,
             float scale, float opacity);
/// The icon, the localised label beside it and the stat bar under the label.
void StatRow(SUIDrawContext& ctx, const Rect& rect, u32 cells, bool showValue, CPlateTile* icon, const char* labelKey,
             const SStatBarValues& values, float scale, float opacity);
/// Where StatRow draws in `rect`: the label and the number over the bar's
/// right end stand a little above it.
Rect StatRowRect(CDraw2D& draw, const Rect& rect);
/// Where RatingPlate draws its brick for `anchor`: nine tenths of it left
/// of the anchor, four tenths above.
Rect RatingPlateRect(CDraw2D& draw, const Vec2& anchor);
/// The rating brick with three stars, the first `stars` of them lit.
void RatingPlate(SUIDrawContext& ctx, const Vec2& anchor, i32 stars, bool lit, float opacity);
/// The image of the stat panels' damage stats.
CPlateTile* GetStatIcon();
/// The image for damage type `type`: the same one whatever the type.
CPlateTile* GetStatIcon2(i32 type);

}  // namespace UIDraw

}  // namespace vost
