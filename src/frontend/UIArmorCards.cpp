// The armour page's cards and power panel: what a card shows of an outfit
// and its stats definition, and which combo specials it grants.

#include "app/DBLookup.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/RectMath.h"
#include "frontend/UIArmorSelect.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIGauges.h"
#include "frontend/UIOptionItem.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "items/DBComboPowerDef.h"
#include "items/DBGameEquipmentDef.h"
#include "items/Inventory.h"
#include "progress/Profile.h"

#include <algorithm>

namespace vost {

namespace {

constexpr i32 kFontCard = 4;
constexpr i32 kFontPower = 6;
/// A power the outfit does not grant, in the panel: 0xBBGGRR.
constexpr u32 kUngrantedGrey = 0x7F7F7F;

}  // namespace

// --- Powers --------------------------------------------------------------------------------

bool UIArmorSelect::ListHasNode(const CDBNodePtr& list, const CDBNode* def) {
  // A missing list grants nothing; BuildPowerList relies on this for an outfit without stats.
  if (!def || !list) return false;
  const u32 count = list->Count();
  for (u32 i = 0; i < count; ++i) {
    const CVariant* value = list->GetValueAt(i);
    if (!value) continue;
    // Each entry is a path in text form. It is resolved first and then matched by the node's name,
    // not its identity, so a node of the same name elsewhere in the database counts as the same
    // special. Entries that lead to no node are passed over.
    const String path = value->ToString();
    // The paths name nodes of the list's own database.
    const CDBNodePtr found = GetDBNodeIn(list.GetDatabase(), path.GetCStr());
    // Names compare exactly: letter case counts.
    if (found && found.GetName() == def->GetName()) return true;
  }
  return false;
}

TArray<SPowerRecord> UIArmorSelect::BuildPowerList(CDBGameEquipmentDef* outfit) {
  TArray<SPowerRecord> powers;
  if (!outfit) return powers;
  const CDBNodePtr stats = outfit->GetStatsDef();
  const CDBNodePtr granted = stats ? stats.ResolveChild("combo_specials") : CDBNodePtr();
  // Every special that GetWithCooldown yields gets a record, granted or not; m_bGranted tells them
  // apart, so the row and the panel can show both kinds.
  for (const TSmartPtr<CDBComboSpecialDef>& special : CDBComboSpecialDef::GetWithCooldown(outfit->GetDatabase())) {
    SPowerRecord* record = powers.AppendNew();
    // When no record can be added the list ends early, and the callers draw what was gathered so
    // far.
    if (!record) break;
    record->m_pIcon = KindCast<CPlateTile>(CDBNodePtr(special.Get()).GetBoxObject("icon", nullptr));
    record->m_bGranted = ListHasNode(granted, special.Get());
    record->m_spDef = special;
  }
  return powers;
}

CPlateTile* UIArmorSelect::GetEntryIcon(const Entry& entry) {
  CDBGameEquipmentDef* outfit = entry.m_Def.Get();
  return outfit ? KindCast<CPlateTile>(outfit->GetIcon()) : nullptr;
}

void UIArmorSelect::DrawPowerRow(SUIDrawContext& context, float alpha, const Rect& rect,
                                 const TArray<SPowerRecord>& powers) {
  if (!context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  float x = rect.x;
  float y = rect.y;
  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(alpha);
  // The value DrawTile returns moves x on, so the label starts after the icon and a gap.
  x += draw.DrawTile(Vec2{x, y}, UIAtlas_GetTile(EUIImage::ICON_POWERS), 0, 0) + U(10.0f);
  draw.SetFont(kFontCard);
  CLocString label("ui_stats_powers");
  draw.GetTextBuilder().Start(label.c_str()).Write(x - U(2.0f), y - U(6.0f), 0);
  draw.m_iAlign = kAlignCentreY;
  // With the alignment set to the vertical centre, y is now the middle line of the small icons: in
  // a row 58 high it lies 43.5 below the top.
  y += 0.75f * rect.height;
  for (const SPowerRecord& power : powers) {
    // Specials the outfit lacks are dimmed, not skipped, so the length of the row does not depend
    // on what is granted.
    draw.m_uColor0 = PackColor(power.m_bGranted ? setup.RGB_LIGHTGREEN : setup.RGB_DARKGRAY, alpha);
    x += draw.DrawTileScaled(0.5f, Vec2{x, y}, power.m_pIcon, 0, 0) + U(15.0f);
  }
}

void UIArmorSelect::DrawPowerCell(SUIDrawContext& context, const Rect& cell, const SPowerRecord& power, float alpha) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  // The icon takes the left 30 percent and the name the rest. In a cell 400 wide, with U(10) equal
  // to 10, the icon part is 120 and the text part 280; two margins leave 260, and the name wraps
  // at 240.
  const Rect iconPart{cell.x, cell.y, 0.3f * cell.width, cell.height};
  const Rect text{cell.x + 0.3f * cell.width, cell.y, 0.7f * cell.width, cell.height};
  const float m = U(10.0f);
  const float textWidth = std::max(text.width - 2.0f * m, 0.0f);
  const float textHeight = std::max(text.height - 2.0f * m, 0.0f);
  // The colour stays set for the name below, so a power that is not granted is grey in both icon
  // and text.
  draw.m_uColor0 = WithAlpha(power.m_bGranted ? 0xFFFFFFu : kUngrantedGrey, alpha);
  draw.m_iAlign = kAlignCentre;
  draw.DrawTile(Centre(iconPart), power.m_pIcon, 0, 0);
  if (!power.m_spDef) return;
  draw.SetFont(kFontPower);
  // Text is centred on the y it is given, and margin plus half the remaining height is the middle
  // of the cell whenever the margins fit.
  draw.m_iAlign = kAlignCentreY;
  CLocString name(power.m_spDef->m_sName);
  draw.GetTextBuilder()
      .Start(name.c_str())
      .WriteWrapped(text.x + m, text.y + m + 0.5f * textHeight, textWidth - U(20.0f), 0);
}

void UIArmorSelect::DrawPowerPanel(SUIDrawContext& context, const Rect& panel, CDBGameEquipmentDef* outfit) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = 0;
  // The background is drawn before the list is built, so the panel shows even without an outfit or
  // powers.
  draw.m_uColor0 = PackWhite(0.2f * context.m_fAlpha);
  UIDraw::FillRect(draw, panel);
  const Rect inner{panel.x + U(40.0f), panel.y, std::max(panel.width - U(80.0f), 0.0f), panel.height};
  const TArray<SPowerRecord> powers = BuildPowerList(outfit);
  if (powers.IsEmpty()) return;
  const TArray<Rect> cells = BuildSteps(inner, static_cast<i32>(powers.GetCount()));
  // The loop stops at the shorter array, so it never reads a cell that BuildSteps did not return.
  for (u32 i = 0; i < powers.GetCount() && i < cells.GetCount(); ++i)
    DrawPowerCell(context, cells[i], powers[i], context.m_fAlpha);
}

// --- A card --------------------------------------------------------------------------------

void UIArmorSelect::DrawCard(SUIDrawContext& context, const Entry& entry) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const Rect& r = entry.m_Rect;
  const Vec2 size = draw.GetTileSize(UIAtlas_GetTile(EUIImage::BRICK_ARMOR));
  // The content box has the size of the brick tile, centred across the entry and at 40 percent of
  // its height. For an entry of 400 by 500 at the origin and a tile of 300 by 200, it starts at
  // 50, 100.
  const Rect content{r.x + 0.5f * r.width - 0.5f * size.x, r.y + 0.4f * r.height - 0.5f * size.y, size.x, size.y};
  // Snapping is off while the card and icon change size by fractions of a pixel. It must be turned
  // on again below, so a return added in between would leave it off for later drawing.
  draw.SetPixelSnap(false);
  DrawCardContents(context, entry, content);
  CDBGameEquipmentDef* outfit = entry.m_Def.Get();
  if (outfit) {
    CPlateTile* icon = GetEntryIcon(entry);
    const float flash = Clamp01(outfit->m_fHighlight);
    draw.m_uColor0 = PackWhite(context.m_fAlpha);
    // Anchored at its bottom centre, the icon pops upwards and to both sides while its foot stays
    // in place.
    draw.m_iAlign = kAlignCentreX | kAlignBottom;
    const Vec2 anchor{r.x + 0.2f * r.width, r.y + 0.95f * r.height};
    // The pop: 1 at both ends of the flash, 1.25 half-way.
    const float u = Clamp01(1.0f - flash);
    // A flash of 0.8 makes u 0.2 and the scale 1.16; a flash of 0 gives exactly 1.
    draw.DrawTileScaled(flash <= 0.0f ? 1.0f : 1.0f + u - u * u, anchor, icon, 0, 0);
  }
  draw.SetPixelSnap(true);
}

void UIArmorSelect::DrawCardContents(SUIDrawContext& context, const Entry& entry, const Rect& c) {
  CDBGameEquipmentDef* outfit = entry.m_Def.Get();
  if (!outfit || !context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const float a = context.m_fAlpha;
  const float keys = SelectionFade(context);
  // While SelectionFade is above zero the entry's selection alone drives h. Otherwise the press
  // does, and a chosen card adds its highlight: 0.3 and 0.9 sum to 1.2, which is clamped to 1.
  float h = keys > 0.0f ? entry.m_fSelection : Clamp01(entry.m_fPress + (entry.m_bChosen ? entry.m_fHighlight : 0.0f));
  // A locked card neither grows nor gets the selection's frame, though it can still get the frame
  // of a chosen one.
  if (entry.m_bLocked) h = 0.0f;
  CDB_profile* player = GetActiveProfile().Get();
  const bool owned = Profile::HasItem(player, outfit);
  // Everything below is placed relative to this grown box and so moves with it; an h of 0.5 adds
  // 15 units on each side.
  const Rect card = Grown(c, U(30.0f) * h);

  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(a);
  draw.DrawTile(card, UIAtlas_GetTile(EUIImage::BRICK_ARMOR), 0, 0);
  draw.SetFont(kFontCard);
  draw.m_iAlign = kAlignRight;
  draw.m_uColor0 = WithAlpha(0, a);
  const StringW title = outfit->GetDisplayName();
  draw.GetTextBuilder()
      .Start(title.GetCStr())
      .WriteFitted(card.x + card.width - U(10.0f), card.y + U(3.0f), card.width, 0);

  // The rows also slide right as h rises: in a card 600 wide they start 210 in at h 0 and 240 in
  // at h 1.
  const float x = card.x + (0.35f + 0.05f * h) * card.width;
  const float y = card.y + 0.23f * card.height;
  const Vec2 row{U(370.0f), U(58.0f)};
  DrawPowerRow(context, a, Rect{x, y, row.x, row.y}, BuildPowerList(outfit));
  const float health = outfit->GetMaxHealth();
  // Rows start 92 units apart and are 58 high, which leaves 34 between them.
  UIDraw::StatRow(context, Rect{x, y + U(92.0f), row.x, row.y}, kStatCells, true, UIAtlas_GetTile(EUIImage::ICON_ARMOR),
                  "ui_help_armor",
                  SStatBarValues{health, health, health, CDBGameEquipmentDef::GetHighestMaxHealth(), 0}, 1.0f, a);
  const float speed = outfit->GetMovementSpeed();
  UIDraw::StatRow(context, Rect{x, y + U(184.0f), row.x, row.y}, kStatCells, true,
                  UIAtlas_GetTile(EUIImage::ICON_SPEED), "ui_stats_speed",
                  SStatBarValues{speed, speed, speed, CDBGameEquipmentDef::GetHighestMovementSpeed(), 1}, 1.0f, a);

  // An owned outfit or a free one shows no price.
  if (!owned && outfit->GetCost() > 0)
    UIDraw::CostBar(context, Vec2{card.x + card.width, card.y + card.height}, outfit->GetCost(), a);
  if (Profile::IsLoadoutOutfit(player, outfit)) {
    draw.m_uColor0 = PackColor(setup.RGB_LIGHTGREEN, a);
    draw.m_iAlign = kAlignRight | kAlignCentreY;
    CPlateTile* tick = UIAtlas_GetTile(EUIImage::ICON_YES_ACCEPT);
    const float xr = card.x + card.width - U(10.0f);
    const float yc = card.y + 0.95f * card.height;
    draw.DrawTile(Vec2{xr, yc - U(20.0f)}, tick, 0, 0);
    draw.SetFont(kFontCard);
    CLocString label("ui_loadout_equipped");
    // Laid out from the right: the tick ends at xr, and the label ends one tick width and 15 units
    // before it.
    draw.GetTextBuilder().Start(label.c_str()).Write(xr - (draw.GetTileSize(tick).x + U(15.0f)), yc, 0);
  }

  float frame = 0.0f;
  // The selection's frame fades with keys, so an alpha of 1 and keys of 0.5 give 0.5. A chosen
  // card that is not selected keeps its frame at the full alpha.
  if (keys > 0.0f && h > 0.0f) {
    frame = a * keys;
  } else if (entry.m_bChosen) {
    frame = a;
  }
  if (frame <= 0.0f) return;
  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(frame);
  // Drawn last, so the frame lies over the card, 8 units outside its grown edge.
  UIDraw::DrawCursorFrame(draw, Grown(card, U(8.0f)), true);
}

}  // namespace vost
