// The loadout picker's item cards: the column's list card, the larger
// detail card with its weapon panel, and the stat block both carry (a grid
// of stat cells measured from the card's top-right corner, or a wrapped
// description). Everything is drawn from the item's definition; nothing is
// kept. Display texts are data: they reach the drawer through "%s".

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "foundation/Runtime.h"
#include "foundation/WidePrintf.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIGauges.h"
#include "frontend/UISetup.h"
#include "hud/UIHudLoadout.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameWeaponDef.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

constexpr i32 kFontAmmo = 1;
constexpr i32 kFontText = 2;
constexpr i32 kFontValue = 9;
constexpr i32 kFontHeader = 10;
// Alignment flags: without a horizontal flag the point is the left edge, without a vertical one
// the top, so 0 means top left.
constexpr u32 kLeftMiddle = kAlignCentreY;
constexpr u32 kRightMiddle = kAlignRight | kAlignCentreY;
constexpr u32 kTopLeft = 0;
/// The brand mark shows through the card.
constexpr float kBrandAlpha = 0.15f;
/// A description wraps at this width.
constexpr float kDescriptionWidth = 262.0f;
// Distance from the top of the rectangle handed to DrawCardDescription down to the text; callers
// shift that rectangle to move the text.
constexpr float kDescriptionLine = 106.0f;
// Measured on the fraction, before the factor of 100: 0.0001 is a hundredth of a percent. It
// absorbs float error, such as a movement speed whose scaled value should cancel to exactly zero.
constexpr float kPercentEpsilon = 0.0001f;
// Counted in half pips: 10 fills the five whole pips of a PipBar.
constexpr i32 kMaxPips = 10;
constexpr const char* kNoiseType = "MOD_NOISE_MOVEMENT";

/// The formatter's buffer, as the engine's wide strings are formatted.
constexpr size_t kFormatUnits = 1024;

// Null when the item has no such tile or the object is of another kind. DrawImage skips a null
// tile, so callers can pass the result straight on.
CPlateTile* BoxTile(const CDBNodePtr& item, const char* name) {
  return KindCast<CPlateTile>(item.GetBoxObject(name, nullptr));
}

// `format` must hold exactly one floating-point conversion, since the value travels as a double
// through a variable argument list. Pass literals here, not display text.
StringW Formatted(const char16_t* format, double value) {
  char16_t buffer[kFormatUnits];
  WSPrintf(buffer, kFormatUnits, format, value);
  return StringW(buffer);
}

StringW FormattedInt(i32 value) {
  char16_t buffer[kFormatUnits];
  WSPrintf(buffer, kFormatUnits, u"%d", value);
  return StringW(buffer);
}

// Sets font, alignment and colour on the shared drawer and leaves them set. Empty text returns
// first and leaves the drawer's state as it was.
void Text(CDraw2D& draw, const Vec2& at, u32 align, i32 font, u32 colour, const StringW& text) {
  if (text.IsEmpty()) return;
  draw.SetFont(font);
  draw.m_iAlign = static_cast<i32>(align);
  draw.m_uColor0 = colour;
  draw.DrawTextFlagsf(at, 0, u"%s", text.GetCStr());
}

/// `tile` at its own size; the width drawn.
float DrawImage(CDraw2D& draw, CPlateTile* tile, const Vec2& at, u32 align, u32 colour) {
  // A missing tile counts as zero width and leaves alignment and colour untouched, so what is laid
  // out beside it moves up to its place.
  if (!tile) return 0.0f;
  draw.m_iAlign = static_cast<i32>(align);
  draw.m_uColor0 = colour;
  return draw.DrawTile(at, tile, 0, 0);
}

/// One star per "stars", right to left from `first`.
void Stars(CDraw2D& draw, const CDBNodePtr& item, const Vec2& first, float step, u32 colour) {
  const CDBGameItemDef* def = KindCast<CDBGameItemDef>(item.Get());
  const i32 stars = def ? def->m_iStars : 0;
  // A zero or negative count draws nothing. Star i has its right edge at first.x - step * i, so
  // three stars end at x, x - step and x - 2 * step.
  for (i32 i = 0; i < stars; ++i) {
    DrawImage(draw, Image(EUIImage::LIGHTBLOB), Vec2{first.x - step * static_cast<float>(i), first.y}, kRightMiddle,
              colour);
  }
}

// Empty for a node that is no equipment, which the drawing code then skips.
StringW DisplayName(const CDBNodePtr& item) {
  const CDBGameEquipmentDef* def = KindCast<CDBGameEquipmentDef>(item.Get());
  return def ? def->GetDisplayName() : StringW();
}

StringW KindLine(const CDBNodePtr& item, UIHudLoadout::EItemKind kind) {
  switch (kind) {
    case UIHudLoadout::kKindWeapon:
    case UIHudLoadout::kKindGrenade:
      // The cast is used unchecked: `kind` must come from GetItemKind for this same item, which
      // yields these two kinds just when the cast succeeds.
      return KindCast<CDBGameWeaponDef>(item.Get())->GetTypeDisplayName();
    case UIHudLoadout::kKindOutfit:
      return Localised("ui_help_armor");
    case UIHudLoadout::kKindHat:
      return Localised("ui_help_hat");
    case UIHudLoadout::kKindNone:
      break;
  }
  return StringW();
}

// Null for every kind but weapon and grenade; `kind` must be GetItemKind's answer for the same
// item, as the cast result is used unchecked. Both cards come through here before DrawStatBlock,
// which casts the item again but does not call ReadFX itself.
CDBGameWeaponDef* WeaponOf(const CDBNodePtr& item, UIHudLoadout::EItemKind kind) {
  if (kind != UIHudLoadout::kKindWeapon && kind != UIHudLoadout::kKindGrenade) return nullptr;
  CDBGameWeaponDef* weapon = KindCast<CDBGameWeaponDef>(item.Get());
  weapon->ReadFX();
  return weapon;
}

/// The ammunition line: the blob, then the count beside it ("x3" for a
/// grenade in the small font).
void AmmoLine(CDraw2D& draw, const CDBGameWeaponDef& weapon, const Vec2& icon, float textY, u32 colour) {
  const i32 ammo = weapon.GetAmmoMax();
  // A weapon without a positive maximum gets no line at all, neither blob nor number.
  if (ammo < 1) return;
  if (!weapon.m_bGrenade) draw.SetFont(kFontText);
  const float width = DrawImage(draw, Image(EUIImage::LIGHTBLOB), icon, kTopLeft, colour);
  // The count follows the drawn width of the blob with a gap of 4, so a blob of another size
  // pushes the number along.
  const Vec2 at{icon.x + width + 4.0f, textY};
  draw.m_iAlign = static_cast<i32>(kTopLeft);
  draw.m_uColor0 = colour;
  if (weapon.m_bGrenade) {
    draw.SetFont(kFontAmmo);
    draw.DrawTextFlagsf(at, 0, "x%d", ammo);
  } else {
    draw.DrawTextFlagsf(at, 0, "%d", ammo);
  }
}

/// A bar of up to five pips: the frame, the whole pips, a half pip for an
/// odd value.
void PipBar(CDraw2D& draw, const Vec2& at, i32 value, u32 colour) {
  CPlateTile* blob = Image(EUIImage::LIGHTBLOB);
  const Vec2 size = draw.GetTileSize(blob);
  DrawImage(draw, blob, at, kTopLeft, colour);
  Vec2 pip{at.x + 1.0f, at.y + 1.0f};
  // Two points make one whole pip. A value of 7 gives 7 / 2 = 3 whole pips, and the remainder of 1
  // adds the half pip below. The value must already be cut to 0..10, as nothing here stops the
  // pips at the end of the frame.
  for (i32 i = 0; i < value / 2; ++i) {
    DrawImage(draw, blob, pip, kTopLeft, colour);
    pip.x += size.x + 1.0f;
  }
  // Squeezes the tile into half its width. Alignment and colour are those the frame's DrawImage
  // left behind, which holds for a value of 1 too, when the loop draws nothing.
  if (value % 2 != 0) draw.DrawTile(Rect{pip.x, pip.y, 0.5f * size.x, size.y}, blob, 0, 0);
}

/// The amount of the equipment's first child whose "type" is the movement
/// noise modifier, any letter case; 0 without one.
float NoiseAmount(const CDBNodePtr& equipment) {
  for (u32 i = 0; i < equipment.GetChildCount(); ++i) {
    const CDBNodePtr child = equipment.GetChild(i);
    if (!child.IsValid()) continue;
    const String& type = child->GetString("type", String());
    // The first match decides, even when it has no "amount" and so yields 0; later modifiers of
    // the same type are not added up.
    if (EqualsFoldedAscii(type.GetCStr(), kNoiseType)) return child->GetReal("amount", 0.0f);
  }
  return 0.0f;
}

}  // namespace

// --- Kinds and values --------------------------------------------------------------------------

UIHudLoadout::EItemKind UIHudLoadout::GetItemKind(const CDBNodePtr& item) {
  if (const CDBGameWeaponDef* weapon = KindCast<CDBGameWeaponDef>(item.Get())) {
    return weapon->m_bGrenade ? kKindGrenade : kKindWeapon;
  }
  // A null item fails both casts and ends here as well, which is how the hat slot's empty entry
  // gets its kind.
  if (!KindCast<CDBGameEquipmentDef>(item.Get())) return kKindNone;
  const CDBNodePtr outfits = CDBGameEquipmentDef::GetOutfitList(item.GetDatabase());
  // Outfits are told from hats by their place in the database alone: a direct child of the outfit
  // list is an outfit, any other equipment a hat. Without a valid list everything left over counts
  // as a hat.
  return outfits.IsValid() && item.GetParent() == outfits ? kKindOutfit : kKindHat;
}

UIHudLoadout::SCellLayout UIHudLoadout::GetCellLayout(i32 cell, bool first, bool second) {
  // Cell 0, also used for an unknown number. `a` and `b` are distances down from the card's top,
  // to the bar and value and to the label; `c` and `d` run left from its right edge, to the texts'
  // centre and to the bar's start; `e` is the bar's width. Here the bar spans 242 to 110 from the
  // right edge, where cell 1 begins.
  SCellLayout l{52.0f, 32.0f, 176.0f, 242.0f, 132.0f};
  switch (cell) {
    case 1:
      l = {52.0f, 32.0f, 44.0f, 110.0f, 110.0f};
      break;
    case 2:
      // Cells 2 and 3 repeat the columns of 0 and 1 one row, 48 units, lower.
      l = {100.0f, 80.0f, 176.0f, 242.0f, 132.0f};
      break;
    case 3:
      l = {100.0f, 80.0f, 44.0f, 110.0f, 110.0f};
      break;
    case 4:
      // Cell 1's row and text position with a wider bar, for the weapon's damage cell above cell
      // 3.
      l = {52.0f, 32.0f, 44.0f, 132.0f, 132.0f};
      break;
    default:
      break;
  }
  // `first` is the detail card's variant, `second` the single column of a weapon. For cell 4 with
  // both, d = 132 - 5 + 60 = 187 and e = 132 - 5 + 59 = 186, so the bar ends 1 short of the right
  // edge; with `second` alone both are 152 and it ends on the edge.
  if (first) {
    l.d -= 5.0f;
    l.c -= 5.0f;
    l.e -= 5.0f;
    if (second) {
      l.d += 60.0f;
      l.c += 33.0f;
      l.e += 59.0f;
    }
  } else if (second) {
    l.d += 20.0f;
    l.c += 12.0f;
    l.e += 20.0f;
  }
  return l;
}

StringW UIHudLoadout::FormatPercent(float value) {
  if (value > -kPercentEpsilon && value < kPercentEpsilon) return StringW(u"--");
  const float percent = value * 100.0f;
  // Only the plus sign has to be written out, since a negative number prints its own: -0.15
  // becomes "-15%".
  return Formatted(value > 0.0f ? u"+%0.0f%%" : u"%0.0f%%", static_cast<double>(percent));
}

i32 UIHudLoadout::GetPipValue(float value) {
  // std::round takes halves away from zero; the saturating cut keeps a
  // huge or NaN value in range.
  return std::clamp(ToDisplayInt(std::round(value)), 0, kMaxPips);
}

i32 UIHudLoadout::GetDamageValue(float detonation, float minimum) {
  // The detonation part loses its fraction before the sum: 12.7 and 3.6 give 12 + 3.6 = 15.6,
  // shown as 15, where adding first would show 16.
  const float sum = static_cast<float>(ToDisplayInt(detonation)) + minimum;
  return ToDisplayInt(sum);
}

// --- Stat cells and description ----------------------------------------------------------------

void UIHudLoadout::DrawStatCell(SUIDrawContext& context, CPlateTile* icon, const StringW& label, const StringW& value,
                                i32 cell, const Rect& card, bool first, bool second, float opacity) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& palette = Palette(context);
  // Cells and descriptions multiply in the context's opacity themselves; callers pass just their
  // own share.
  const float alpha = context.m_fAlpha * opacity;
  const SCellLayout l = GetCellLayout(cell, first, second);
  const float right = card.x + card.width;
  // p1 is the bar's left end and the icon's centre, p2 the label's centre, p3 the value's. Label
  // and value share one x, with the value 20 lower in every cell.
  const Vec2 p1{right - l.d, card.y + l.a};
  const Vec2 p2{right - l.c, card.y + l.b};
  const Vec2 p3{right - l.c, card.y + l.a};
  const u32 white = PackColor(palette.RGB_WHITE, alpha);

  CPlateTile* blob = Image(EUIImage::LIGHTBLOB);
  if (blob) {
    draw.m_iAlign = static_cast<i32>(kLeftMiddle);
    draw.m_uColor0 = white;
    // Stretched to the cell's width but kept at the tile's own height. It has to come before the
    // glow, icon and texts, which lie on top of it.
    draw.DrawTile(Rect{p1.x, p1.y, l.e, draw.GetTileSize(blob).y}, blob, 0, 0);
  }
  DrawImage(draw, blob, p1, kAlignCentre, white);
  DrawImage(draw, icon, p1, kAlignCentre, white);

  draw.SetFont(kFontText);
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackColor(palette.RGB_BLUETEXTLIGHT, alpha);
  // Long translations are fitted to the bar's width less 20, so a label stays within its cell.
  draw.DrawTextFittedf(p2.x, p2.y, l.e - 20.0f, u"%s", label.GetCStr());
  Text(draw, p3, kAlignCentre, kFontValue, white, value);
}

void UIHudLoadout::DrawCardDescription(SUIDrawContext& context, const StringW& text, const Rect& card, i32,
                                       bool centred, float opacity) {
  if (!context.m_pDraw || text.IsEmpty()) return;
  CDraw2D& draw = *context.m_pDraw;
  draw.SetFont(kFontText);
  draw.m_uColor0 = PackColor(Palette(context).RGB_BLUETEXTLIGHT, context.m_fAlpha * opacity);
  const float y = card.y + kDescriptionLine;
  if (centred) {
    draw.m_iAlign = kAlignCentre;
    // The x handed over is the middle of the text here, but its left edge in the other branch,
    // where the block ends flush with the card's right side.
    draw.DrawTextWrappedf(card.x + 0.5f * card.width, y, kDescriptionWidth, u"%s", text.GetCStr());
  } else {
    draw.m_iAlign = static_cast<i32>(kLeftMiddle);
    draw.DrawTextWrappedf(card.x + card.width - kDescriptionWidth, y, kDescriptionWidth, u"%s", text.GetCStr());
  }
}

// --- Stat block --------------------------------------------------------------------------------

void UIHudLoadout::DrawStatBlock(SUIDrawContext& context, const CDBNodePtr& item, const Rect& card, bool detail,
                                 float opacity) {
  CPlateTile* blob = Image(EUIImage::LIGHTBLOB);
  // Weapons have to be tested before equipment, because a weapon passes the equipment cast as
  // well.
  if (const CDBGameWeaponDef* weapon = KindCast<CDBGameWeaponDef>(item.Get())) {
    const StringW damage = FormattedInt(GetDamageValue(weapon->m_fHintDamage, weapon->m_fDamageMin));
    if (weapon->m_bGrenade) {
      // A grenade fills the upper row, radius left and damage right, which leaves the space below
      // for its description.
      DrawStatCell(context, blob, Localised("ui_stats_blast_radius"),
                   Formatted(u"%0.0f", static_cast<double>(weapon->m_fHintRadius)), 0, card, detail, false, opacity);
      DrawStatCell(context, UIDraw::GetStatIcon2(weapon->m_iHintDamageType), Localised("ui_stats_damage"), damage, 1,
                   card, detail, false, opacity);
      DrawCardDescription(context, weapon->GetDescription(), card, 0, detail, opacity);
      return;
    }
    // Cells 4 and 3 lie one above the other in the right column; the final `true` widens both for
    // the weapon layout.
    DrawStatCell(context, UIDraw::GetStatIcon(), Localised("ui_stats_damage"), damage, 4, card, detail, true, opacity);
    DrawStatCell(context, blob, Localised("ui_stats_fire_rate"),
                 Formatted(u"%0.1f", static_cast<double>(weapon->m_fFireRate)), 3, card, detail, true, opacity);
    return;
  }
  CDBGameEquipmentDef* equipment = KindCast<CDBGameEquipmentDef>(item.Get());
  if (!equipment) return;
  const CDBNodePtr stats = equipment->GetStatsDef();
  // Equipment without a stats node shows its description in place of the four cells.
  if (stats.IsNull()) {
    DrawCardDescription(context, equipment->GetDescription(), card, 0, detail, opacity);
    return;
  }
  const float health = stats->GetReal("max_health", 0.0f);
  const float shield = stats->GetReal("max_shield", 0.0f);
  // Turns the speed into a change against a base of 1.25: 1.25 * 0.8 - 1 is 0 and shows "--", 1.5
  // gives 0.2 and shows "+20%".
  const float move = stats->GetReal("movement_speed", 0.0f) * 0.8f - 1.0f;
  // Searches the item's own children, not the stats node the other three values come from.
  const float noise = NoiseAmount(item);
  DrawStatCell(context, blob, Localised("ui_stats_health"), FormattedInt(ToDisplayInt(health)), 0, card, detail, false,
               opacity);
  DrawStatCell(context, blob, Localised("ui_stats_shield"), FormattedInt(ToDisplayInt(shield)), 1, card, detail, false,
               opacity);
  DrawStatCell(context, blob, Localised("ui_stats_move"), FormatPercent(move), 2, card, detail, false, opacity);
  DrawStatCell(context, blob, Localised("ui_stats_noise"), FormatPercent(noise), 3, card, detail, false, opacity);
}

// --- List card ---------------------------------------------------------------------------------

Rect UIHudLoadout::DrawListCard(SUIDrawContext& context, const CDBNodePtr& item, const Vec2& centre, bool inUse,
                                bool slotMatch, float opacity) {
  CPlateTile* blob = Image(EUIImage::LIGHTBLOB);
  if (!blob || !context.m_pDraw) return Rect{};
  CDraw2D& draw = *context.m_pDraw;
  const Vec2 size = draw.GetTileSize(blob);
  const float W = size.x;
  const float H = size.y;
  const Rect k{centre.x - 0.5f * W, centre.y - 0.5f * H, W, H};
  const float x0 = k.x;
  const float y0 = k.y;
  const float R = x0 + W;
  const Rect& v = draw.m_rcView;
  // Strict overlap test of card and view: a card that just touches the edge is skipped. The
  // rectangle is returned all the same, so the entry's button keeps following the scroll.
  if (!(x0 < v.x + v.width && v.x < x0 + W && y0 < v.y + v.height && v.y < y0 + H)) return k;

  const EItemKind kind = GetItemKind(item);
  CDBGameWeaponDef* weapon = WeaponOf(item, kind);
  const UISetup& palette = Palette(context);
  const float a = Clamp01(opacity);
  const u32 white = PackWhite(a);

  draw.m_iAlign = static_cast<i32>(kTopLeft);
  draw.m_uColor0 = white;
  draw.DrawTile(k, blob, 0, 0);
  // The marker needs both: an item in use elsewhere, say in the other grenade slot, gets the green
  // texts below but no marker.
  if (inUse && slotMatch) {
    const float bounce = context.m_pSetup ? context.m_pSetup->m_fAbsSine : 0.0f;
    DrawImage(draw, blob, Vec2{x0 - 5.0f - 5.0f * bounce, y0 + 0.5f * H}, kLeftMiddle, white);
  }
  // The empty entry keeps the panel and marker drawn above and gets just the "none" text; the
  // steps below need a real item.
  if (kind == kKindNone) {
    Text(draw, centre, kAlignCentre, kFontHeader, PackColor(palette.RGB_BLUETEXTLIGHT, a), Localised("ui_help_none"));
    return k;
  }
  // Drawn before the icon, which shares its x on a weapon card and so lies over it.
  if (kind == kKindWeapon) {
    DrawImage(draw, BoxTile(item, "brand"), Vec2{R - 275.0f, y0 + 90.0f}, kAlignCentre, PackWhite(kBrandAlpha * a));
  }
  const float iconX = kind == kKindWeapon ? R - 275.0f : R - 330.0f;
  DrawImage(draw, BoxTile(item, "icon"), Vec2{iconX, y0 + 74.0f}, kAlignCentre, white);
  Stars(draw, item, Vec2{R - 5.0f, y0 + 11.0f}, W, white);
  Text(draw, Vec2{x0 + 25.0f, y0 + 11.0f}, kLeftMiddle, kFontText, PackColor(palette.RGB_BLUETEXT, a),
       DisplayName(item));
  const Color4& kindColour = inUse ? palette.RGB_GREENTEXTLIGHT : palette.RGB_BLUETEXTLIGHT;
  Text(draw, Vec2{R - 5.0f, y0 + 145.0f}, kRightMiddle, kFontText, PackColor(kindColour, a), KindLine(item, kind));
  // Set for weapons and grenades, the two kinds WeaponOf answers for.
  if (weapon) {
    const u32 ammo = PackColor(inUse ? palette.RGB_GREENDULL : palette.RGB_BLUETEXTLIGHT, a);
    AmmoLine(draw, *weapon, Vec2{x0 + 25.0f, y0 + 137.0f}, weapon->m_bGrenade ? y0 + 138.0f : y0 + 138.5f, ammo);
  }
  // The cells take the context's opacity, not the card's.
  DrawStatBlock(context, item, k, false, 1.0f);
  return k;
}

// --- Detail card -------------------------------------------------------------------------------

Rect UIHudLoadout::DrawDetailCard(SUIDrawContext& context, const CDBNodePtr& item, const Vec2& top, Vec2* iconOut,
                                  float opacity) {
  CPlateTile* blob = Image(EUIImage::LIGHTBLOB);
  // Without its panel image the card has no size to lay out by.
  if (!blob || !context.m_pDraw) return Rect{};
  CDraw2D& draw = *context.m_pDraw;
  const Vec2 size = draw.GetTileSize(blob);
  const float W = size.x;
  // The pitch is one less than the tile's height, so neighbouring tiles overlap by one unit and
  // show no seam. With a height of 50 they start at 0, 49, 98 and so on.
  const float p = size.y - 1.0f;
  const float X = top.x - 0.5f * W;
  const float Y0 = top.y;
  const float R = X + W;
  const EItemKind kind = GetItemKind(item);
  CDBGameWeaponDef* weapon = WeaponOf(item, kind);
  const UISetup& palette = Palette(context);
  const float a = Clamp01(opacity);
  const u32 white = PackWhite(a);

  // The panel: tiles stacked at the pitch, the last one closing it.
  i32 tiles = 4;
  // Four is the count for grenades and for items of no kind.
  if (kind == kKindWeapon || kind == kKindOutfit) tiles = 5;
  if (kind == kKindHat) tiles = 3;
  for (i32 i = 0; i < tiles; ++i) DrawImage(draw, blob, Vec2{X, Y0 + p * static_cast<float>(i)}, kTopLeft, white);
  // The closing tile adds one to the count: a weapon's panel is 5 + 1 tiles and ends at 6p, a
  // hat's 3 + 1 and ends at 4p.
  float bottom = Y0 + p * static_cast<float>(tiles + 1);
  // A grenade's panel gets a strip 50 high over the end of its fourth tile, and its closing tile
  // sits one unit higher, hence a bottom of 5p - 1. The strip uses the alignment and colour left
  // by the loop's last DrawImage.
  if (kind == kKindGrenade) {
    draw.DrawTile(Rect{X, Y0 + 4.0f * p - 50.0f, W, 50.0f}, blob, 0, 0);
    DrawImage(draw, blob, Vec2{X, Y0 + 4.0f * p - 1.0f}, kTopLeft, white);
    bottom = Y0 + 5.0f * p - 1.0f;
  } else {
    DrawImage(draw, blob, Vec2{X, Y0 + p * static_cast<float>(tiles)}, kTopLeft, white);
  }
  // The panel is already on screen at this point; only the contents are left out.
  if (kind == kKindNone) return Rect{};

  const u32 blueLight = PackColor(palette.RGB_BLUETEXTLIGHT, a);
  const u32 greenDull = PackColor(palette.RGB_GREENDULL, a);
  // Asking for the icon's position also means the card is in its choosing state, so the heading
  // changes with it.
  Text(draw, Vec2{R - 8.0f, Y0 + 14.0f}, kRightMiddle, kFontHeader, blueLight,
       Localised(iconOut ? "ui_loadout_choose" : "ui_loadout_equipped"));
  if (kind == kKindWeapon) {
    DrawImage(draw, BoxTile(item, "brand"), Vec2{X + 0.5f * W, Y0 + p + 73.0f}, kAlignCentre,
              PackWhite(kBrandAlpha * a));
  }
  // An item without an icon leaves *iconOut unwritten, so the caller must give it a value
  // beforehand.
  if (CPlateTile* icon = BoxTile(item, "icon")) {
    const Vec2 at{X + 0.5f * W, Y0 + p + 56.0f};
    if (iconOut) {
      *iconOut = at;
    } else {
      DrawImage(draw, icon, at, kAlignCentre, white);
    }
  }
  Stars(draw, item, Vec2{R - 8.0f, Y0 + 40.0f}, W, white);
  const StringW name = DisplayName(item);
  if (!name.IsEmpty()) {
    draw.SetFont(kFontHeader);
    draw.m_iAlign = static_cast<i32>(kLeftMiddle);
    draw.m_uColor0 = PackColor(palette.RGB_BLUETEXT, a);
    draw.DrawTextFittedf(X + 8.0f, Y0 + 63.0f, W - 16.0f, u"%s", name.GetCStr());
  }
  Text(draw, Vec2{R - 12.0f, Y0 + 194.0f}, kRightMiddle, kFontText, PackColor(palette.RGB_GREENTEXTLIGHT, a),
       KindLine(item, kind));
  // Cell offsets count from this line, not from the card's top: the upper row's values land at Y0
  // + 3p + 32. The rectangle is also 5 narrower than the card, which moves the cells in from its
  // right edge.
  const float statsTop = Y0 + 3.0f * p - 20.0f;
  DrawStatBlock(context, item, Rect{X, statsTop, W - 5.0f, bottom - statsTop}, true, a);

  const float Y4 = Y0 + 4.0f * p;
  // Two columns, 264 and 132 from the right edge, and two rows 40 apart, each bar 18 below its
  // label. The ammunition field has a number instead of a bar, drawn by AmmoLine further down.
  if (kind == kKindWeapon) {
    Text(draw, Vec2{R - 264.0f, Y4 + 4.0f}, kTopLeft, kFontText, greenDull, Localised("ui_wpnstat_range"));
    Text(draw, Vec2{R - 132.0f, Y4 + 4.0f}, kTopLeft, kFontText, greenDull, Localised("ui_wpnstat_ambush"));
    Text(draw, Vec2{R - 264.0f, Y4 + 44.0f}, kTopLeft, kFontText, greenDull, Localised("ui_wpnstat_ammo"));
    Text(draw, Vec2{R - 132.0f, Y4 + 44.0f}, kTopLeft, kFontText, greenDull, Localised("ui_wpnstat_noise"));
    PipBar(draw, Vec2{R - 264.0f, Y4 + 22.0f}, GetPipValue(weapon->m_fEffRange), white);
    // Doubled because a pip counts two points: a factor of 2.5 becomes 5 and shows two and a half
    // pips, one pip per whole unit.
    PipBar(draw, Vec2{R - 132.0f, Y4 + 22.0f}, GetPipValue(2.0f * weapon->m_fDamageAmbush), white);
    PipBar(draw, Vec2{R - 132.0f, Y4 + 62.0f}, std::clamp(weapon->m_iNoise, 0, kMaxPips), white);
  }
  if (weapon) {
    draw.SetFont(kFontText);
    if (weapon->m_bGrenade) {
      AmmoLine(draw, *weapon, Vec2{X + 8.0f, Y0 + 187.0f}, Y0 + 187.0f, greenDull);
    } else {
      // Placed under the ammunition label of the left column, so the two must move together.
      AmmoLine(draw, *weapon, Vec2{R - 264.0f, Y4 + 60.0f}, Y4 + 60.5f, greenDull);
    }
  }
  if (kind == kKindOutfit) {
    const CDBGameEquipmentDef* outfit = KindCast<CDBGameEquipmentDef>(item.Get());
    // The rectangle starts 70 above the fifth tile so that the fixed text offset of 106 lands 36
    // below that tile's top, under the stat cells.
    DrawCardDescription(context, outfit->GetDescription(), Rect{X, Y4 - 70.0f, W, 70.0f}, 0, true, a);
  }
  return Rect{X, Y0, W, bottom - Y0};
}

}  // namespace vost
