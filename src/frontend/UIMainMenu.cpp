/*
 * Lays out, animates, draws and drives a home page whose seven buttons open other pages or start a
 * stage. Update moves the fade and requests a layout while it is below 1. Draw then runs Layout,
 * which turns the screen rectangle and the fade into the rectangles shared by drawing and hit
 * tests. Taps and key actions go to the popups first, and what they leave reaches Activate, which
 * passes the button's index to RunButton. The drawer keeps its colour, alignment, font and scale
 * between calls, so the drawing methods set these before use and put the scale back to 1.
 */
#include "frontend/UIMainMenu.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "foundation/String.h"
#include "frontend/LocValues.h"
#include "frontend/RectMath.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIEffect.h"
#include "frontend/UIGauges.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UIMenuLeaderboard.h"
#include "frontend/UIOperations.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameWeaponDef.h"
#include "items/Inventory.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"
#include "progress/ProgressData.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <new>

namespace vost {

namespace {

// Font indices of the drawer's set.
constexpr i32 kFontLevel = 2;
constexpr i32 kFontLabel = 4;
constexpr i32 kFontSelect = 6;
constexpr i32 kFontChapter = 8;
constexpr i32 kFontCredits = 10;

// Text and tile flags: drawn at the drawer's scale.
constexpr u32 kAtScale = kTileScaled;

// Passed to SetRenderMode, whose setting lasts until the next call, so additive drawing has to be
// followed by a switch back to normal.
constexpr i32 kBlendNormal = 0;
constexpr i32 kBlendAdd = 1;

// The placeholders' grey, opaque.
constexpr u32 kPlaceholderGrey = 0x606060;
// The labels' grey at no highlight.
constexpr u32 kLabelGrey = 0x7F7F7F;

// Weapons are passed here as well as outfits, so the parameter is the equipment type they have in
// common.
CPlateTile* IconOf(CDBGameEquipmentDef* item) { return item ? KindCast<CPlateTile>(item->GetIcon()) : nullptr; }

/// The weapon in slot 0 or 1 of the active loadout; null for none.
CDBGameWeaponDef* LoadoutWeapon(u32 slot) {
  // The profile stores a name, which is resolved in the database on each call. Nothing is cached,
  // so a changed loadout shows at the next draw. An empty name means an empty slot and skips the
  // lookup.
  const String name = Profile::GetLoadoutWeapon(GetActiveProfile().Get(), slot);
  return name.IsEmpty() ? nullptr : CDBGameWeaponDef::Find(ProgressData::GetDatabase(), name);
}

CDBGameEquipmentDef* LoadoutOutfit() {
  const String name = Profile::GetLoadoutOutfit(GetActiveProfile().Get());
  return name.IsEmpty() ? nullptr : CDBGameEquipmentDef::FindOutfitDef(ProgressData::GetDatabase(), name);
}

/// `r` shrunk by `dx` and `dy` on every side, never negative.
Rect Inset(const Rect& r, float dx, float dy) {
  // The size stops at zero but the corner still moves by the full inset: x 10 and width 30 with dx
  // 20 give x 30 and width 0.
  return Rect{r.x + dx, r.y + dy, std::max(0.0f, r.width - 2.0f * dx), std::max(0.0f, r.height - 2.0f * dy)};
}

// Indexed by EButton in Layout, so the order must follow the enum. In this page the text is only
// tested for being empty; the action itself comes from RunButton, so a changed button has to be
// changed in both places.
constexpr const char* kCommands[UIMainMenu::kButtonCount] = {"fe_social",      "fe_weaponselect 0", "fe_weaponselect 1",
                                                             "fe_armorselect", "fe_levelselect",    "fe_startstage",
                                                             "fe_options"};

// Stands for no button in GetSelected and for no move in kMoves. It has to stay outside 0 to
// kButtonCount - 1, because SetSelected and CursorMove recognise it by that range.
constexpr i32 kNone = -1;

/// What the button at `index` asks of the root.
void RunButton(u32 index, IUIOperations& operations) {
  // The default case serves kOptions, and would also take a button newly added to the enum until
  // it gets a case of its own. Activate checks the range before calling.
  switch (index) {
    case UIMainMenu::kLeaderboard:
      operations.ShowSocial();
      return;
    case UIMainMenu::kPrimary:
      operations.ShowWeaponSelect(0);
      return;
    case UIMainMenu::kSecondary:
      operations.ShowWeaponSelect(1);
      return;
    case UIMainMenu::kArmour:
      operations.ShowArmorSelect();
      return;
    case UIMainMenu::kLevel:
      operations.ShowLevelSelect();
      return;
    case UIMainMenu::kPlay:
      operations.StartStage();
      return;
    default:
      operations.ShowOptions();
      return;
  }
}

// Where the cursor goes, per button: up, down, left, right.
constexpr i32 kMoves[UIMainMenu::kButtonCount][4] = {
    /* leaderboard */ {kNone, kNone, kNone, UIMainMenu::kPrimary},
    /* primary */ {UIMainMenu::kOptions, UIMainMenu::kSecondary, UIMainMenu::kLeaderboard, UIMainMenu::kArmour},
    /* secondary */ {UIMainMenu::kPrimary, UIMainMenu::kLevel, UIMainMenu::kLeaderboard, UIMainMenu::kArmour},
    /* armour */ {UIMainMenu::kOptions, UIMainMenu::kPlay, UIMainMenu::kPrimary, kNone},
    /* level */ {UIMainMenu::kSecondary, kNone, UIMainMenu::kLeaderboard, UIMainMenu::kPlay},
    /* play */ {UIMainMenu::kArmour, kNone, UIMainMenu::kLevel, kNone},
    /* options */ {kNone, UIMainMenu::kArmour, UIMainMenu::kLeaderboard, kNone}};

}  // namespace

TSmartPtr<UIMainMenu> UIMainMenu::Create(IGameServices& services) {
  return TSmartPtr<UIMainMenu>(new (std::nothrow) UIMainMenu(services));
}

UIMainMenu::UIMainMenu(IGameServices& services) : m_popups(&services) {}

// The cursor is a pointer into m_aButtons, so the difference from the array's start is the index:
// a pointer to the sixth button gives 5, which is kPlay.
i32 UIMainMenu::GetSelected() const { return m_pSelected ? static_cast<i32>(m_pSelected - m_aButtons) : kNone; }

// --- Layout ----------------------------------------------------------------------------------

void UIMainMenu::Layout(const Rect& r, bool wideScreen) {
  // SetFade stores its argument unchecked, so the value is limited here before it drives
  // positions.
  const float t = std::clamp(m_fFade, 0.0f, 1.0f);
  const float cw = (wideScreen ? 0.35f : 0.4f) * r.width;
  const float k = wideScreen ? 0.1f : 0.05f;
  // The eased value moves just the outer margin, while the slide of the columns below uses the
  // plain fade t.
  const float e = CUIEffect_Slam().Curve(t);
  const float x0 = r.x + r.width * k * e;
  const float top = r.y + 0.3f * r.height;
  const float height = 0.6f * r.height;

  // At fade 0 the left column sits a whole column width further left, and at 1 it rests at x0. The
  // right column mirrors it: for a wide view from x 0 with width 1000, fade 1 and e at 1, cw is
  // 350 and x0 is 100, so the columns cover 100 to 450 and 550 to 900.
  m_aButtons[kLeaderboard].m_Rect = Rect{x0 - (1.0f - t) * cw, top, cw, height};
  const Rect right{(r.x + r.width) - (t * cw + x0), top, cw, height};
  m_aCells[kRightColumn] = right;
  // The right column is split 70 to 30: a height of 600 gives 420 to the loadout block and 180 to
  // the play row.
  m_aCells[kLoadoutBlock] = Rect{right.x, right.y, right.width, 0.7f * right.height};
  const Rect playRow{right.x, right.y + 0.7f * right.height, right.width, (1.0f - 0.7f) * right.height};
  // Must run before the three assignments below, which copy the cells it computes into the
  // buttons' hit rectangles.
  LayoutLoadoutBlock(m_aCells[kLoadoutBlock]);
  m_aButtons[kPrimary].m_Rect = m_aCells[kPrimaryCell];
  m_aButtons[kSecondary].m_Rect = m_aCells[kSecondaryCell];
  m_aButtons[kArmour].m_Rect = m_aCells[kArmourCell];

  m_aCells[kHeaderBand] = Rect{r.x, r.y, r.width, top};
  // Taking 8 units off the top of the row leaves a gap below the loadout block while the bottom
  // edge stays in line with the column.
  const Rect play{playRow.x, playRow.y + U(8.0f), playRow.width, playRow.height - U(8.0f)};
  m_aCells[kPlayBlock] = play;

  const float innerW = std::max(0.0f, play.width - 2.0f * U(20.0f));
  const float innerH = std::max(0.0f, play.height - U(60.0f) - 2.0f * U(20.0f));
  // The cells start 66 units below the block's top, which clears the 50 unit title strip that
  // DrawFramedPanel fills with the label.
  const float cellY = play.y + U(46.0f) + U(20.0f);
  const Rect levelCell{play.x + U(20.0f), cellY, innerW * 0.7f, innerH};
  const Rect playCell{play.x + U(20.0f) + innerW * 0.7f, cellY, innerW * (1.0f - 0.7f), innerH};
  Rect level = Inset(levelCell, U(22.0f), U(10.0f));
  level.width = std::max(0.0f, level.width - U(14.0f));
  m_aButtons[kLevel].m_Rect = level;
  Rect go = Inset(playCell, U(18.0f), U(10.0f));
  // The shift of 8 units brings the play button closer to the level button, whose right side was
  // cut by a further 14 units just above.
  go.x -= U(8.0f);
  m_aButtons[kPlay].m_Rect = go;

  // From here on the buttons can be activated, since TapButton and OnAction refuse a button whose
  // command is empty.
  for (u32 i = 0; i < kButtonCount; ++i) m_aButtons[i].m_sCommand = kCommands[i];
  const vost::Vec2 size = UIScale::Vec2(vost::Vec2{150.0f, 150.0f});
  m_aButtons[kOptions].m_Rect = Rect{r.x + r.width - size.x, r.y, size.x, size.y};

  // Every layout resets the cursor, and layouts repeat throughout a fade. A selection made with
  // SetSelected or the keys therefore lasts only once the page is fully faded in.
  m_pSelected = &m_aButtons[kPlay];
  m_bLayoutNeeded = false;
  m_aButtons[kLevel].m_uFlags |= kVisited;
}

void UIMainMenu::LayoutLoadoutBlock(const Rect& L) {
  const float innerW = std::max(0.0f, L.width - 2.0f * U(30.0f));
  const float innerH = std::max(0.0f, L.height - 2.0f * U(60.0f));
  // The cells start 30 units down although 120 units are taken off the height, which keeps them
  // clear of the credits strip. In a block 420 units high they span 30 to 330 and the strip 350 to
  // 420.
  const float y = L.y + U(60.0f) - U(30.0f);
  const Rect leftHalf{L.x + U(30.0f), y, innerW * 0.5f, innerH};
  const Rect rightHalf{L.x + U(30.0f) + innerW * 0.5f, y, innerW * (1.0f - 0.5f), innerH};
  m_aCells[kArmourCell] = Inset(rightHalf, U(20.0f), U(20.0f));

  const Rect left = Inset(leftHalf, U(20.0f), U(20.0f));
  // Both weapon cells get the same size, which GetWeaponIconScale relies on for a common scale.
  // With a left part 260 units high, hh is 110, so each cell is 90 high, the second starts 130
  // below the first and 40 units lie between them.
  const float hh = std::max(0.0f, left.height - 2.0f * U(20.0f)) * 0.5f;
  m_aCells[kPrimaryCell] = Rect{left.x, left.y, left.width, hh - U(20.0f)};
  m_aCells[kSecondaryCell] = Rect{left.x, left.y + hh + U(20.0f), left.width, hh - U(20.0f)};
  m_aCells[kCreditsStrip] = Rect{L.x, L.y + L.height - U(70.0f), L.width, U(70.0f)};
}

// --- Update and drawing ----------------------------------------------------------------------

void UIMainMenu::Update(SUIUpdateContext& context) {
  // Tested before the fade moves, so the update that reaches 1 still requests a layout and the
  // columns come to rest at their final place. At fade 0 the request stays pending, because Draw
  // returns before serving it.
  if (m_fFade < 1.0f) m_bLayoutNeeded = true;
  // At a rate of 4 a full fade takes a quarter of a second: a step of 0.05 seconds changes it by
  // 0.2.
  const float step = context.m_fDt * kFadeRate;
  if (m_bShown) {
    m_fFade = std::min(m_fFade + step, 1.0f);
  } else {
    m_fFade -= step;
    // Once faded out, the popups and buttons are no longer updated, so their animations stand
    // still until the page is shown again.
    if (m_fFade <= 0.0f) {
      m_fFade = 0.0f;
      return;
    }
  }
  // The flags are derived from m_pSelected before the buttons update, so their update sees the
  // current cursor. SetSelected changes just the pointer and the flags follow here.
  for (UIMenuButton& button : m_aButtons) button.m_bSelected = &button == m_pSelected;
  m_popups.Update(context);
  for (UIMenuButton& button : m_aButtons) button.Update(context);
}

void UIMainMenu::Draw(SUIDrawContext& context) {
  if (m_fFade <= 0.0f || !context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  // The layout is done here because the view rectangle comes from the drawer. It has to precede
  // the drawing below, which reads the cells and button rectangles.
  if (m_bLayoutNeeded) Layout(draw.m_rcView, draw.IsWideScreen());
  // The fade is handed on through the context: the panel, button and leaderboard drawing read
  // m_fAlpha from it, so it is set before the first of them.
  context.m_fAlpha = m_fFade;
  const float a = context.m_fAlpha;

  UIMenuLeaderboard::Draw(context, m_aButtons[kLeaderboard]);
  // One backdrop covers the whole right column, which is why the loadout and play panels below are
  // drawn with framed false and add just their labels.
  DrawColumnBackdrop(context, m_aCells[kRightColumn]);
  // The block's title lights up with whichever of its buttons is highlighted. The sum is clamped
  // because two can overlap while the cursor moves: 0.7 and 0.6 give 1.
  const float loadout = Clamp01(Highlight(m_aButtons[kArmour], context) + Highlight(m_aButtons[kPrimary], context) +
                                Highlight(m_aButtons[kSecondary], context));
  DrawFramedPanel(context, m_aCells[kLoadoutBlock], Image(EUIImage::MENU_LOADOUT), "ui_loadout", true, loadout, a,
                  false);
  DrawCredits(context, m_aCells[kCreditsStrip]);

  CDBGameEquipmentDef* outfit = LoadoutOutfit();
  DrawButtonBack(context, m_aButtons[kArmour], m_aButtons[kArmour].m_Rect, !outfit, Image(EUIImage::MENUBTN_ARMOR));
  DrawArmour(context, m_aCells[kArmourCell], outfit);
  for (u32 slot = 0; slot < 2; ++slot) {
    const u32 index = slot == 0 ? kPrimary : kSecondary;
    CDBGameWeaponDef* weapon = LoadoutWeapon(slot);
    DrawButtonBack(context, m_aButtons[index], m_aButtons[index].m_Rect, !weapon, Image(EUIImage::MENUBTN_WEAPON));
    DrawWeapon(context, m_aCells[slot == 0 ? kPrimaryCell : kSecondaryCell], slot, weapon);
  }

  const float play = Clamp01(Highlight(m_aButtons[kLevel], context) + Highlight(m_aButtons[kPlay], context));
  DrawFramedPanel(context, m_aCells[kPlayBlock], Image(EUIImage::MENU_PLAY), "ui_play", true, play, a, false);
  DrawLevel(context, m_aButtons[kLevel]);
  const UIButton& go = m_aButtons[kPlay];
  DrawButtonBack(context, go, go.m_Rect, false, Image(EUIImage::MENUBTN_PLAY));
  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = kAlignCentre;
  draw.DrawTile(Centre(go.m_Rect), Image(EUIImage::ICON_CONTINUE), 0, 0);
  DrawOptions(context, m_aButtons[kOptions]);

  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = kAlignCentre;
  draw.DrawTile(Centre(m_aCells[kHeaderBand]), Image(EUIImage::LOGO_DRELVANE), 0, 0);
  m_popups.Draw(context);
}

// --- Panels ----------------------------------------------------------------------------------

float UIMainMenu::Highlight(const UIButton& button, const SUIDrawContext& context) {
  // A selection fade above 0 means the controller is in use. Without a setup or an input object
  // the press animation is used.
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  const bool keys = input && input->GetSelectionFade() > 0.0f;
  return Clamp01(keys ? button.m_fSelection : button.m_fPress);
}

Rect UIMainMenu::TitleStrip(const Rect& r) {
  return Rect{r.x + U(6.0f), r.y + U(6.0f), std::max(0.0f, r.width - 2.0f * U(6.0f)),
              std::max(0.0f, U(50.0f) - 2.0f * U(6.0f))};
}

void UIMainMenu::DrawLabel(CDraw2D& draw, const Rect& r, CPlateTile* tile, const char* key, bool left, float highlight,
                           float alpha) {
  // The blend also mixes the top byte, so it is masked off here and the real alpha is put in by
  // the next line. At highlight 0 the colour is kLabelGrey, at 1 white.
  draw.m_uColor0 = LerpDrawColor(WithAlpha(kLabelGrey, 1.0f), 0xFFFFFFFFu, highlight) & 0x00FFFFFFu;
  draw.m_uColor0 |= MakeDrawColor(alpha, 0.0f, 0.0f, 0.0f);
  draw.SetFont(kFontLabel);
  const float y = r.y + 0.5f * r.height;
  const float tileWidth = draw.GetTileSize(tile).x;
  if (left) {
    draw.m_iAlign = kAlignCentreY;
    const float x = r.x + U(8.0f);
    draw.DrawTile(Vec2{x, y}, tile, 0, 0);
    Localised(draw, key).Write(x + tileWidth + U(20.0f), y, 0);
    return;
  }
  draw.m_iAlign = kAlignRight | kAlignCentreY;
  // This is the right edge less 8 units. The tile ends there under right alignment, and the text
  // ends 20 units before the tile begins.
  const float x = r.x + U(8.0f) + std::max(0.0f, r.width - 2.0f * U(8.0f));
  draw.DrawTile(Vec2{x, y}, tile, 0, 0);
  Localised(draw, key).Write(x - tileWidth - U(20.0f), y, 0);
}

void UIMainMenu::DrawFramedPanel(SUIDrawContext& context, const Rect& r, CPlateTile* tile, const char* key, bool left,
                                 float highlight, float alpha, bool framed) {
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = 0;
  if (framed) {
    const Rect grown = Grown(r, U(8.0f));
    draw.DrawPanelFrame(grown, 0.5f * alpha);
    const float h = Clamp01(highlight);
    // Smoothstep eases both ends of the change: a highlight of 0.25 becomes about 0.16, which
    // makes the box's opacity about 0.66 of alpha instead of 0.7.
    const float smooth = h * h * (3.0f - 2.0f * h);
    draw.m_uColor0 = PalettePacked(context, &UISetup::RGB_DARKBLUE, (0.6f + 0.4f * smooth) * alpha);
    UIDraw::DrawRoundBox(draw, grown);
  }
  DrawLabel(draw, TitleStrip(r), tile, key, left, highlight, alpha);
}

void UIMainMenu::DrawColumnBackdrop(SUIDrawContext& context, const Rect& r) {
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = 0;
  const Rect grown = Grown(r, U(8.0f));
  draw.DrawPanelFrame(grown, 0.5f * context.m_fAlpha);
  // The opacity of 0.6 equals that of a framed panel without highlight, so the right column
  // matches the leaderboard panel at rest.
  draw.m_uColor0 = PalettePacked(context, &UISetup::RGB_DARKBLUE, 0.6f * context.m_fAlpha);
  UIDraw::DrawRoundBox(draw, grown);
}

void UIMainMenu::DrawButtonBack(SUIDrawContext& context, const UIButton& button, const Rect& r, bool empty,
                                CPlateTile* tile) {
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  const float h = Highlight(button, context);
  draw.m_iAlign = 0;
  // The frame gives way as the highlight grows: at full alpha it has 0.5 at no highlight, 0.3 at
  // 0.2, and is gone from 0.5 on.
  draw.DrawPanelFrame(r, Clamp01(0.5f * a - h));
  if (context.m_pSetup) {
    draw.m_uColor0 = PackBlend(context.m_pSetup->RGB_WHITE, context.m_pSetup->RGB_LBTINT, h, a);
  } else {
    draw.m_uColor0 = PackWhite(a);
  }
  draw.DrawTile(r, tile, 0, 0);
  if (!empty || (button.m_uFlags & kVisited) != 0) return;
  // An empty slot pulses until the player has opened it once.
  const float phase = context.m_pSetup ? context.m_pSetup->m_fAbsSine : 0.0f;
  draw.SetRenderMode(kBlendAdd, 0);
  draw.m_uColor0 = PackWhite(Clamp01(a * phase * 0.4f));
  draw.DrawTile(r, tile, 0, 0);
  // Without this the tiles and text drawn next would be added to the screen too.
  draw.SetRenderMode(kBlendNormal, 0);
}

void UIMainMenu::DrawArmour(SUIDrawContext& context, const Rect& c, CDBGameEquipmentDef* outfit) {
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(a);
  // The picture is larger than the cell and so spills over it, while the prompt for an empty slot
  // below is centred on the cell itself.
  const Rect picture = ArmourPicture(c);
  if (outfit) {
    draw.DrawTileFitted(picture, IconOf(outfit), 0);
    // Put back after the fitted draw so that no scale is carried into later text and tiles.
    draw.m_fUniformScale = 1.0f;
    return;
  }
  draw.m_uColor0 = WithAlpha(kPlaceholderGrey, a);
  draw.DrawTileFitted(picture, Image(EUIImage::ARMOR_LIGHT), 0);
  draw.m_fUniformScale = 1.0f;
  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = kAlignCentre;
  draw.SetFont(kFontSelect);
  const Vec2 centre = Centre(c);
  Localised(draw, "ui_select_armor").WriteWrapped(centre.x, centre.y, 0.8f * c.width, 0);
}

Rect UIMainMenu::ArmourPicture(const Rect& c) {
  return Rect{c.x - 30.0f, c.y - U(80.0f), c.width + 60.0f, c.height + 2.0f * U(80.0f)};
}

float UIMainMenu::GetWeaponIconScale(CDraw2D& draw, const Rect& cell) {
  float scales[2] = {1.0f, 1.0f};
  for (u32 slot = 0; slot < 2; ++slot) {
    // A missing weapon counts as 1.
    if (CDBGameWeaponDef* weapon = LoadoutWeapon(slot)) scales[slot] = draw.GetTileFitScale(cell, IconOf(weapon));
  }
  // Both slots use the smaller scale so that the two icons look equally large: fits of 0.8 and 0.5
  // draw both at 0.5. A missing weapon's 1 also caps the result, so a lone weapon that would fit
  // at 1.4 is drawn at 1.
  return std::min(scales[0], scales[1]);
}

void UIMainMenu::DrawWeapon(SUIDrawContext& context, const Rect& c, u32 slot, CDBGameWeaponDef* weapon) {
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  const Vec2 centre = Centre(c);
  if (weapon) {
    draw.m_uColor0 = PackWhite(a);
    draw.m_iAlign = kAlignCentre;
    draw.m_fUniformScale = GetWeaponIconScale(draw, c);
    // At the common scale itself, not the UI scale the point form applies.
    draw.DrawTileScaledAt(centre, IconOf(weapon), kAtScale, 0);
    draw.m_fUniformScale = 1.0f;
    // The upgrade level carries progress in its fraction: if 3.25 shows as level 3, the cog gets
    // 0.25. The clamp keeps the progress in range should the shown number be above the value.
    const float u = Profile::GetUpgradeLevel(GetActiveProfile().Get(), weapon->GetName());
    const i32 level = ToDisplayInt(u);
    const Vec2 badge{c.x + c.width - U(20.0f), c.y + c.height - U(20.0f)};
    UIDraw::LevelCog(context, true, badge, level, Clamp01(u - static_cast<float>(level)), a, 1.0f, 0.0f);
    return;
  }
  draw.m_iAlign = 0;
  // An empty slot of either kind shows the same rifle tile in half transparent grey; the prompt
  // over it tells primary from secondary.
  draw.m_uColor0 = WithAlpha(kPlaceholderGrey, Clamp01(0.5f * a));
  draw.DrawTileFitted(c, Image(EUIImage::WPN_ASSAULT_A), 0);
  draw.m_fUniformScale = 1.0f;
  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = kAlignCentre;
  draw.SetFont(kFontSelect);
  Localised(draw, slot == 1 ? "ui_select_secondary" : "ui_select_primary")
      .WriteWrapped(centre.x, centre.y, c.width - U(20.0f), 0);
}

void UIMainMenu::DrawCredits(SUIDrawContext& context, const Rect& strip) {
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  const Rect inset = Inset(strip, U(4.0f), U(4.0f));
  draw.m_uColor0 = WithAlpha(0, Clamp01(0.4f * a));
  draw.m_iAlign = 0;
  draw.DrawRect(inset, 0, 0);
  Vec2 pen{inset.x + U(10.0f), inset.y + 0.5f * inset.height};
  draw.m_iAlign = kAlignCentreY;
  draw.m_uColor0 = PalettePacked(context, &UISetup::RGB_COIN, a);
  CPlateTile* coin = Image(EUIImage::ICON_CURRENCY_SMALL);
  draw.DrawTile(pen, coin, 0, 0);
  // The number starts 30 units after the coin, whatever the tile's width. The pen's y is the
  // strip's middle, matching the vertical centring set above.
  pen.x += draw.GetTileSize(coin).x + U(30.0f);
  draw.SetFont(kFontCredits);
  draw.m_uColor0 = PackWhite(a);
  TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  const Vec2 at = pen + UIScale::Vec2(Vec2{0.0f, 2.0f});
  // Without statistics the strip shows 0 credits.
  draw.GetTextBuilder().Start().AppendNumber(stats ? stats->m_iCredits : 0, 0, false).Write(at.x, at.y, 0);
}

void UIMainMenu::DrawLevel(SUIDrawContext& context, const UIButton& button) {
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  const Rect& b = button.m_Rect;
  DrawButtonBack(context, button, b, false, Image(EUIImage::MENUBTN_LEVEL));
  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = 0;
  draw.SetFont(kFontLevel);
  const Vec2 corner{b.x, b.y};
  Vec2 at = corner + UIScale::Vec2(Vec2{16.0f, 12.0f});
  Localised(draw, "ui_level").Write(at.x, at.y, 0);

  draw.SetFont(kFontChapter);
  // The scale takes effect through the kAtScale flag, so it shapes the chapter name and the floor
  // line but not the heading already written. It is put back after the floor line.
  draw.m_fUniformScale = 0.8f;
  const TSmartPtr<CDB_chapter_def> chapter = GetSelectedChapterDef();
  at = corner + UIScale::Vec2(Vec2{30.0f, 44.0f});
  const StringW name = chapter ? chapter->GetDisplayName() : StringW();
  draw.GetTextBuilder().Start(name.GetCStr()).Write(at.x, at.y, kAtScale);

  draw.SetFont(kFontSelect);
  // The values are stored before the floor text is fetched so that the text can use them. Floors
  // count from 0 inside and from 1 on screen, so floor 0 shows as 1. The value named "credits"
  // holds the chapter's stage count.
  LocValues::SetInt(context.m_pServices, "floor", GetSelectedFloor() + 1);
  LocValues::SetInt(context.m_pServices, "credits", chapter ? chapter->GetStageCount() : 0);
  at = corner + UIScale::Vec2(Vec2{30.0f, 92.0f});
  Localised(draw, "ui_selected_floor").Write(at.x, at.y, kAtScale);
  draw.m_fUniformScale = 1.0f;

  i32 rating = 0;
  const TSmartPtr<CDB_floor_stats> stats = GetFloorStats(GetActiveProfile().Get(), chapter.Get(), GetSelectedFloor());
  // A failed read leaves no usable rating, so the plate is drawn with 0.
  if (!StatsNode::GetPositiveValue(stats.Get(), rating)) rating = 0;
  // The plate's point lies slightly past the right edge: for x 100 and width 200 it is at 304.
  UIDraw::RatingPlate(context, Vec2{b.x + 1.02f * b.width, b.y + 0.05f * b.height}, rating, true, a);
}

void UIMainMenu::DrawOptions(SUIDrawContext& context, const UIButton& button) {
  CDraw2D& draw = *context.m_pDraw;
  const float h = Highlight(button, context);
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  const float g = input ? input->GetSelectionFade() : 0.0f;
  if (g > 0.0f) {
    // Both factors count, so the cursor frame shows on the options button only while the
    // controller is in use and fades along with it. The icon below also grows with the highlight,
    // to 1.1 at half and 1.2 at full.
    draw.m_uColor0 = PackWhite(Clamp01(g * h));
    draw.m_iAlign = 0;
    UIDraw::DrawCursorFrame(draw, Inset(button.m_Rect, U(10.0f), U(10.0f)), false);
  }
  draw.m_uColor0 = PalettePacked(context, &UISetup::RGB_LIGHTGREEN, context.m_fAlpha);
  draw.m_iAlign = kAlignCentre;
  draw.DrawTileScaled(1.0f + 0.2f * h, Centre(button.m_Rect), Image(EUIImage::ICON_OPTIONS), 0, 0);
}

// --- Input -----------------------------------------------------------------------------------

void UIMainMenu::Activate(UIMenuButton& button, SUIInputContext& context) {
  button.m_uFlags |= kVisited;
  // The subtraction needs a button that is an element of m_aButtons; both callers pass one.
  const u32 index = static_cast<u32>(&button - m_aButtons);
  // The play button always starts the selected floor, never a pending
  // challenge.
  if (index == kPlay) SetChallengeGame(false);
  // Without operations nothing opens, but the button is still marked visited and the sound still
  // plays.
  if (context.m_pOperations && index < kButtonCount) RunButton(index, *context.m_pOperations);
  PlayUISound(context, "MENU_action");
}

bool UIMainMenu::TapButton(UIMenuButton& button, SUIInputContext& context) {
  if (!button.HitTest(context)) return false;
  // The hit test runs first, as m_bActivated is read after it. A touch that hits without
  // completing still returns true, which ends the search in OnTap.
  if (button.m_bActivated && !button.m_sCommand.IsEmpty()) Activate(button, context);
  return true;
}

bool UIMainMenu::OnTap(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_popups.OnTouch(context)) return true;
  // The first button hit takes the tap, so this order decides between rectangles that overlap;
  // options comes last.
  for (const u32 i : {kPrimary, kSecondary, kArmour, kLeaderboard, kLevel, kPlay, kOptions}) {
    if (TapButton(m_aButtons[i], context)) break;
  }
  return true;
}

i32 UIMainMenu::CursorMove(i32 from, u32 action) {
  // With no button selected the cursor stays at none, so the direction keys cannot bring it back;
  // a layout or SetSelected does.
  if (from < 0 || from >= static_cast<i32>(kButtonCount)) return from;
  u32 column = 0;
  switch (action) {
    case kActionUp:
      column = 0;
      break;
    case kActionDown:
      column = 1;
      break;
    case kActionLeft:
      column = 2;
      break;
    case kActionRight:
      column = 3;
      break;
    default:
      return from;
  }
  // From secondary, down reads column 1 of its row and gives kLevel. From the leaderboard, up
  // reads kNone and the cursor stays. Moves need not be reversible: left from secondary reaches
  // the leaderboard, but right from there leads to primary.
  const i32 to = kMoves[from][column];
  return to == kNone ? from : to;
}

bool UIMainMenu::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bShown) return false;
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  // The popups come before the check for an input object, so they are offered the event even when
  // the page itself cannot translate it.
  if (m_popups.OnAction(event, context)) return true;
  if (!input) return false;
  for (const u32 action : {kActionUp, kActionDown, kActionLeft, kActionRight}) {
    if (!input->IsKeyBoundToAction(action, event)) continue;
    const i32 from = GetSelected();
    const i32 to = CursorMove(from, action);
    if (to != from) {
      SetSelected(to);
      PlayUISound(context, "MENU_navigate");
    }
    // Up and down count as handled even when the cursor had nowhere to go. Left and right are
    // reported unhandled even after moving it.
    return action == kActionUp || action == kActionDown;
  }
  if (input->IsKeyBoundToAction(kActionConfirm, event)) {
    // Confirm is used up even when no button is selected or the commands are not yet assigned.
    if (m_pSelected && !m_pSelected->m_sCommand.IsEmpty()) Activate(*m_pSelected, context);
    return true;
  }
  if (input->IsKeyBoundToAction(kActionBack, event)) {
    OnBack(context);
    return true;
  }
  return false;
}

bool UIMainMenu::OnBack(SUIInputContext& context) {
  (void)context;
  return m_bShown;
}

void UIMainMenu::Reset(const Event_PlatformD* event) {
  (void)event;
  // The new rectangles come from the drawer's view at the next visible draw, so the event's
  // contents are not needed. That layout also moves the cursor back to play.
  m_bLayoutNeeded = true;
}

}  // namespace vost
