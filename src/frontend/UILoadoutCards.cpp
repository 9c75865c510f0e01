// The loadout page's cards and weapon panel: what a card and the panel show
// of a weapon and of the active profile's hold on it.

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/RectMath.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UILoadout.h"
#include "frontend/UIMinimap.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "items/Inventory.h"
#include "progress/Profile.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

constexpr i32 kFontCard = 4;
constexpr i32 kFontLevel = 5;
constexpr i32 kFontName = 6;
constexpr i32 kFontTitle = 8;

/// Grey levels of a card at rest (owned, not owned), a locked card, and a
/// card's texts when not owned.
constexpr u32 kOwnedGrey = 150;
constexpr u32 kUnownedGrey = 90;
constexpr u32 kLockedGrey = 31;
constexpr u32 kUnownedText = 171;
/// The panel's tint for a weapon the player cannot pay, 0xBBGGRR.
constexpr u32 kUnaffordable = 0x3232C8;

// Looked up at each call and not kept, so a change of the active profile shows at the next draw.
CDB_profile* Player() { return GetActiveProfile().Get(); }

/// The weapon panel's upgrade cog and kill badge, one over the other in
/// the panel's right-hand well.
Vec2 CogCentre(const Rect& p) { return Vec2{p.x + 0.88f * p.width, p.y + 0.37f * p.height}; }
// Layout and DrawContents both take the badge's place from here, which keeps the reported box and
// the drawn badge together.
Vec2 KillsAt(const Rect& p) { return Vec2{p.x + 0.88f * p.width, p.y + 0.74f * p.height}; }

// No weapon counts as not owned, so a card without one is drawn in the unowned greys.
bool Owns(const CDBGameWeaponDef* weapon) { return weapon && Profile::HasItem(Player(), weapon); }

// The panel's own image stands in when there is no weapon or the cast yields no tile.
CPlateTile* CardIcon(CDBGameWeaponDef* weapon) {
  CPlateTile* icon = weapon ? KindCast<CPlateTile>(weapon->GetIcon()) : nullptr;
  return icon ? icon : UIAtlas_GetTile(EUIImage::BRICK_EQUIPPED);
}

// The weapon's figures take the upgrade as a fraction of the full 10, hence the division: an
// upgrade of 5 asks for the score at 0.5.
i32 Rating(const CDBGameWeaponDef* weapon) {
  return weapon ? ToDisplayInt(weapon->GetUIScore(UILoadout::GetUpgrade(weapon) / 10.0f)) : 0;
}

/// The card's upgrade level: the gold cog from level 10, else the small cog
/// and the number in the drawer's colour.
void DrawLevelMark(SUIDrawContext& context, const Rect& r, i32 level, float a) {
  CDraw2D& draw = *context.m_pDraw;
  const float y = r.y + 0.93f * r.height;
  // The gold cog carries no number, and is drawn white whatever colour the caller has set.
  if (CGameWeapon::IsUpgradeLevelMaxed(level)) {
    draw.m_uColor0 = PackWhite(a);
    draw.m_iAlign = kAlignCentre;
    draw.DrawTileScaled(0.7f, Vec2{r.x + 0.87f * r.width, y}, UIAtlas_GetTile(EUIImage::ICON_LEVELCOG_GOLD), 0, 0);
    return;
  }
  CPlateTile* cog = UIAtlas_GetTile(EUIImage::ICON_LEVELCOG_SMALL);
  draw.SetFont(kFontLevel);
  CTextBuilder& text = draw.GetTextBuilder().Start().AppendInt(level, false);
  const float tw = text.Measure();
  const float cw = draw.GetTileSize(cog).x;
  // Cog, space and number are centred as one, so the number is measured before anything is drawn:
  // a cog of 40 and a number of 20 with a space of 16 make 76, and the cog starts 38 left of the
  // 0.86 mark.
  const float x = r.x + 0.86f * r.width - 0.5f * (U(16.0f) + cw + tw);
  draw.m_iAlign = kAlignCentreY;
  const float drawn = draw.DrawTile(Vec2{x, y}, cog, 0, 0);
  text.Write(x + drawn + U(16.0f), y + U(2.0f), 0);
}

/// The other slot's card: darkened and marked "equipped" with the tick.
void DrawLockedMark(SUIDrawContext& context, const Rect& r, float a) {
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = 0;
  // Half-opaque black goes over the finished card, so this has to run after the rest of the card
  // is drawn. The colour is then set anew for the label and tick.
  draw.m_uColor0 = WithAlpha(0, 0.5f * a);
  UIDraw::FillRect(draw, r);
  draw.m_uColor0 = PackColor(context.m_pSetup->RGB_LIGHTGREEN, a);
  draw.m_iAlign = kAlignCentreY;
  draw.SetFont(kFontCard);
  CLocString label("ui_loadout_equipped");
  CTextBuilder& text = draw.GetTextBuilder().Start(label.c_str());
  const float tw = text.Measure();
  CPlateTile* tick = UIAtlas_GetTile(EUIImage::ICON_YES_ACCEPT);
  const float iw = draw.GetTileSize(tick).x;
  const float x = r.x + 0.5f * r.width - 0.5f * (tw + U(15.0f) + iw);
  const float y = r.y + 0.5f * r.height;
  const float written = text.Write(x, y, 0);
  draw.DrawTile(Vec2{x + written, y - U(20.0f)}, tick, 0, 0);
}

}  // namespace

// --- Stats ---------------------------------------------------------------------------------

float UILoadout::GetUpgrade(const CDBGameWeaponDef* weapon) {
  // Layout relies on this 0 when it measures the cog without a weapon.
  if (!weapon) return 0.0f;
  const float saved = Profile::GetUpgradeLevel(Player(), weapon->GetName());
  // NaN, infinities and negative values become 0, which keeps them out of the rating, the stat
  // bars and the cog's ring.
  return std::isfinite(saved) && saved >= 0.0f ? saved : 0.0f;
}

StringW UILoadout::GetWeaponDisplayName(const CDBGameWeaponDef* weapon) {
  return weapon ? weapon->GetDisplayName() : StringW();
}

SStatBarValues UILoadout::GetDpsStat(const CDBGameWeaponDef* weapon) {
  if (!weapon) return SStatBarValues{0, 0, 1, 2, 0};
  // A saved upgrade of 2.5 samples the rate at 0.25; the samples at 0 and 1 and the highest rate
  // do not depend on the player.
  const float u = GetUpgrade(weapon) / 10.0f;
  return SStatBarValues{weapon->GetUIDamageRate(0.0f), weapon->GetUIDamageRate(u), weapon->GetUIDamageRate(1.0f),
                        CDBGameWeaponDef::GetHighestDamageRate(), 0};
}

SStatBarValues UILoadout::GetFireRateStat(const CDBGameWeaponDef* weapon) {
  if (!weapon) return SStatBarValues{0, 0, 1, 2, 0};
  const float u = GetUpgrade(weapon) / 10.0f;
  return SStatBarValues{weapon->GetUIFireRate(0.0f), weapon->GetUIFireRate(u), weapon->GetUIFireRate(1.0f),
                        CDBGameWeaponDef::GetHighestFireRate(), 0};
}

// The stat is the time to overheat, sampled at the same three upgrades as the other two stats.
SStatBarValues UILoadout::GetHeatsinkStat(const CDBGameWeaponDef* weapon) {
  if (!weapon) return SStatBarValues{0, 0, 1, 2, 0};
  const float u = GetUpgrade(weapon) / 10.0f;
  return SStatBarValues{weapon->GetTimeToOverheat(0.0f), weapon->GetTimeToOverheat(u), weapon->GetTimeToOverheat(1.0f),
                        CDBGameWeaponDef::GetHighestTimeToOverheat(), 0};
}

// --- The weapon panel ----------------------------------------------------------------------

void UILoadout::WeaponPanel::SetWeapon(CDBGameWeaponDef* weapon) {
  // The timer restarts even for the same weapon, so setting it again replays the bars, while the
  // fade is left as it is. The panel holds the weapon weakly; once it is gone, Draw passes null
  // and the prompt is shown.
  m_Weapon = weapon;
  m_fBarTimer = 0.0f;
}

Rect UILoadout::WeaponPanel::PanelRect(CDraw2D& draw, const Rect& list) {
  const Rect& v = draw.m_rcView;
  const Vec2 size = draw.GetTileSize(UIAtlas_GetTile(EUIImage::BRICK_EQUIPPED));
  // In a viewport 1920 wide from x 0, an image 800 wide starts at 160 and ends at the middle, 960.
  return Rect{v.x + 0.5f * v.width - size.x, list.y + list.height + U(100.0f), size.x, size.y};
}

void UILoadout::WeaponPanel::Draw(SUIDrawContext& context, const Rect& list, i32 slot) {
  if (!context.m_pDraw) return;
  m_Rect = PanelRect(*context.m_pDraw, list);
  const char* title = slot == 0 ? "ui_primary_weapon" : "ui_secondary_weapon";
  // The panel's fade multiplies the page's alpha, so a panel at 0.5 on a page at 0.5 is drawn at
  // 0.25.
  DrawContents(context, m_Rect, m_Weapon.Get(), title, m_fFade * context.m_fAlpha, m_fBarTimer);
}

// Measuring goes through the drawer, so this leaves kFontName set and uses the text builder. Call
// it before a text is started, not between its Start and its Write.
UILoadout::WeaponPanel::SParts UILoadout::WeaponPanel::Layout(CDraw2D& draw, const Rect& p,
                                                              const CDBGameWeaponDef* weapon) {
  SParts parts;
  draw.SetFont(kFontName);
  const StringW name = GetWeaponDisplayName(weapon);
  const float nameWidth = draw.GetTextBuilder().Start(name.GetCStr()).Measure();
  parts.m_Name = Rect{p.x + U(40.0f), p.y + U(6.0f), nameWidth, draw.GetFontHeight(0)};
  parts.m_Rating = Rect{p.x + p.width - U(158.0f), p.y + U(4.0f), U(140.0f), U(48.0f)};
  for (u32 i = 0; i < 3; ++i) {
    // Rows 58 high at steps of 92 leave 34 between them; at scale 1 they start 75, 167 and 259
    // below the panel's top.
    const float y = p.y + U(75.0f) + static_cast<float>(i) * U(92.0f);
    parts.m_Rows[i] = Rect{p.x + U(40.0f), y, U(650.0f), U(58.0f)};
  }
  // Takes the same centre and level as the LevelCog call in DrawContents; change both together or
  // the box no longer fits the drawn cog.
  parts.m_Cog = UIDraw::LevelCogRect(draw, true, CogCentre(p), ToDisplayInt(GetUpgrade(weapon)));
  const i32 kills = weapon ? Profile::GetWeaponKills(Player(), weapon->GetName()) : 0;
  // The kill badge and the price both get a box here, owned or not; DrawContents draws just one of
  // them.
  parts.m_Kills = UIDraw::KillCountRect(draw, KillsAt(p), kills);
  parts.m_Price = UIDraw::CostBarRect(draw, Vec2{p.x + p.width, p.y + p.height}, weapon ? weapon->GetCost() : 0);
  return parts;
}

void UILoadout::WeaponPanel::DrawContents(SUIDrawContext& context, const Rect& p, CDBGameWeaponDef* weapon,
                                          const char* titleKey, float alpha, float growth) {
  if (!context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const float a = Clamp01(alpha);
  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(a);
  draw.DrawTile(p, UIAtlas_GetTile(EUIImage::BRICK_EQUIPPED), 0, 0);

  // With bottom alignment y is the title's lower edge, which puts the title above the panel image
  // and not on it.
  draw.m_iAlign = kAlignBottom;
  draw.m_uColor0 = PackColor(setup.RGB_WHITE, a);
  draw.SetFont(kFontTitle);
  CLocString title(titleKey);
  draw.GetTextBuilder().Start(title.c_str()).Write(p.x + U(12.0f), p.y - U(2.0f), 0);
  // The image and title are already drawn, so an empty panel keeps both, and the prompt uses the
  // title's font and colour.
  if (!weapon) {
    draw.m_iAlign = kAlignCentre;
    CLocString prompt("ui_wpn_please_equip");
    draw.GetTextBuilder().Start(prompt.c_str()).Write(p.x + 0.5f * p.width, p.y + 0.5f * p.height, 0);
    return;
  }
  const SParts parts = Layout(draw, p, weapon);

  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(a);
  draw.SetFont(kFontName);
  const StringW name = GetWeaponDisplayName(weapon);
  draw.GetTextBuilder().Start(name.GetCStr()).Write(parts.m_Name.x, parts.m_Name.y, 0);

  UIMinimap::DrawCountLabel(context, parts.m_Rating, Rating(weapon));

  // The order here is the order down the panel. The loop and SParts::m_Rows are both fixed at
  // three, so another row means changing all of them.
  const struct {
    EUIImage icon;
    const char* label;
    SStatBarValues values;
  } rows[] = {{EUIImage::ICON_DAMAGE, "ui_stats_dps", GetDpsStat(weapon)},
              {EUIImage::ICON_FIRERATE, "ui_stats_fire_rate", GetFireRateStat(weapon)},
              {EUIImage::ICON_HEATSINK, "ui_stats_heatsink", GetHeatsinkStat(weapon)}};
  for (u32 i = 0; i < 3; ++i) {
    UIDraw::StatRow(context, parts.m_Rows[i], kStatCells, true, UIAtlas_GetTile(rows[i].icon), rows[i].label,
                    rows[i].values, growth, a);
  }

  const float upgrade = GetUpgrade(weapon);
  const i32 level = ToDisplayInt(upgrade);
  // The ring shows the part of the upgrade beyond the displayed level and grows along with the
  // bars: 3.25 shown as level 3 leaves 0.25, which at a growth of 0.5 is drawn as 0.125.
  const float ring = (upgrade - static_cast<float>(level)) * growth;
  UIDraw::LevelCog(context, true, CogCentre(p), level, ring, a, 1.0f, 0.0f);

  CDB_profile* player = Player();
  // An owned weapon ends here with its kills, so it gets neither the tint nor a price.
  if (Profile::HasItem(player, weapon)) {
    UIDraw::KillCount(context, KillsAt(p), Profile::GetWeaponKills(player, weapon->GetName()), a);
    return;
  }
  if (!Stats::CanAfford(player, weapon)) {
    draw.m_iAlign = 0;
    // The tint covers the image, texts and bars already drawn; the price comes after it and stays
    // untinted.
    draw.m_uColor0 = WithAlpha(kUnaffordable, 0.12f * a);
    UIDraw::FillRect(draw, p);
  }
  UIDraw::CostBar(context, Vec2{p.x + p.width, p.y + p.height}, weapon->GetCost(), a);
}

// --- A card --------------------------------------------------------------------------------

void UILoadout::DrawCard(SUIDrawContext& context, const Entry& entry) {
  if (!context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const float a = Clamp01(context.m_fAlpha);
  CDBGameWeaponDef* weapon = KindCast<CDBGameWeaponDef>(entry.m_Def.Get());
  CPlateTile* icon = CardIcon(weapon);
  const float flash = weapon ? Clamp01(weapon->m_fHighlight) : 0.0f;
  // Snapping stays off for the whole card, so that its growth is not held to whole pixels. It is
  // turned on again at the end, and a return added in between must do the same.
  draw.SetPixelSnap(false);

  const bool keys = setup.m_pInput && setup.m_pInput->GetSelectionFade() > 0.0f;
  // While the selection fade is above 0 the entry's selection drives the card; otherwise its press
  // does, plus its highlight if chosen. That sum can pass 1, as 0.7 + 0.6 does, hence the clamp.
  const float t = keys ? entry.m_fSelection : Clamp01(entry.m_fPress + (entry.m_bChosen ? entry.m_fHighlight : 0.0f));
  const bool owned = Owns(weapon);

  const float base = static_cast<float>(owned ? kOwnedGrey : kUnownedGrey);
  // Runs from the resting grey to 255: at t 0.5 an owned card has 150 + 52.5, cut to 202, and one
  // not owned 90 + 82.5, cut to 172.
  const u32 level = static_cast<u32>(base + (255.0f - base) * Clamp01(t));
  draw.m_uColor0 = entry.m_bLocked ? Grey(kLockedGrey, a) : Grey(level, a);
  // Everything below is placed from this grown rectangle, so the texts, marks and frame move with
  // the card, while the entry's own rectangle stays as it was.
  const Rect r = Grown(entry.m_Rect, U(10.0f) * t);
  draw.m_iAlign = 0;
  draw.DrawTile(r, UIAtlas_GetTile(EUIImage::BRICK_WEAPON), 0, 0);

  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = owned ? PackWhite(a) : Grey(kUnownedText, a);
  // During a flash the icon is left out here and drawn near the end instead, over the texts and
  // the frame.
  if (flash <= 0.0f) draw.DrawTile(Centre(r), icon, 0, 0);

  const u32 textColour = owned ? PackWhite(a) : PackColor(setup.RGB_GRAY, a);
  draw.SetFont(kFontCard);
  draw.m_uColor0 = textColour;
  draw.m_iAlign = 0;
  const StringW name = GetWeaponDisplayName(weapon);
  draw.GetTextBuilder().Start(name.GetCStr()).WriteFitted(r.x + U(10.0f), r.y, r.width, 0);
  draw.m_iAlign = kAlignBottom;
  const StringW type = weapon ? weapon->GetTypeDisplayName() : StringW();
  draw.GetTextBuilder().Start(type.GetCStr()).WriteFitted(r.x + U(10.0f), r.y + r.height - U(4.0f), r.width, 0);

  draw.m_uColor0 = PackWhite(a);
  UIMinimap::DrawCountLabel(context, Rect{r.x + r.width - U(140.0f), r.y, U(140.0f), U(34.0f)}, Rating(weapon));

  const i32 cost = weapon ? weapon->GetCost() : 0;
  // A weapon not owned but costing 0 has no price to show and gets the level mark in dark grey.
  if (!owned && cost != 0) {
    UIDraw::CostBar(context, Vec2{r.x + r.width, r.y + r.height}, cost, a);
  } else {
    // DrawLevelMark takes the colour of the small cog and its number from this setting.
    draw.m_uColor0 = owned ? PackWhite(a) : PackColor(setup.RGB_DARKGRAY, a);
    DrawLevelMark(context, r, ToDisplayInt(GetUpgrade(weapon)), a);
  }

  if (entry.m_bChosen) {
    draw.m_uColor0 = PackWhite(a);
    draw.m_iAlign = 0;
    UIDraw::DrawCursorFrame(draw, Grown(r, U(6.0f)), true);
  }
  if (flash > 0.0f) {
    // u runs from 0 to 1 as the flash dies. The icon's scale rises from 1 to 1.5 at the halfway
    // point and returns to 1, while its alpha is full from halfway on: a flash of 0.75 gives u
    // 0.25, scale 1.375 and half alpha. It thus ends at the size of the resting icon drawn once
    // the flash is 0.
    const float u = Clamp01(1.0f - flash);
    draw.m_iAlign = kAlignCentre;
    draw.m_uColor0 = PackWhite(a * Clamp01(2.0f * (1.0f - flash)));
    draw.DrawTileScaled(1.0f + 2.0f * u * (1.0f - u), Centre(r), icon, 0, 0);
  }
  // Comes last so that the darkening also covers the icon, the price or level mark, and a flash
  // still running.
  if (entry.m_bLocked) DrawLockedMark(context, r, a);
  draw.SetPixelSnap(true);
}

}  // namespace vost
