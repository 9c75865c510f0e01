// The loadout picker's slot row: the two weapon slots around the right
// stick's anchor and the two grenade slots around the left one, each with
// the item's icon, its rounds, a glow on the weapon in hand and the reload
// wipe. The icons are also the buttons that switch the picker's slot.

#include "characters/GameCharacter.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/UIAtlas.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "hud/UIHudLoadout.h"
#include "hud/UIHudWidget.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"

namespace vost {

namespace {

// At or below this opacity the row isn't drawn at all, so a fade that ends just above 0 hides it
// too. The same number is the smallest icon size that counts as a picture.
constexpr float kHidden = 0.0001f;
constexpr i32 kFontCount = 1;
constexpr float kSlotWidth = 120.0f;
constexpr float kSlotHeight = 80.0f;
/// The row's line above the screen's bottom, and the slots beside an anchor.
constexpr float kRowLift = 40.0f;
// Centres stand 70 either side of an anchor, so 140 apart; with slots 120 wide, a pair keeps a gap
// of 20 and its tap rectangles don't overlap.
constexpr float kSlotSpread = 70.0f;
// Both lifts are measured up from the slot's bottom edge, not from its centre, which lies 40 above
// that edge.
constexpr float kGlowLift = 41.0f;
constexpr float kIconLift = 54.0f;
constexpr i32 kBlendNormal = 0;
constexpr i32 kBlendAdd = 1;

// Falls back to the blob in three cases: no definition, no icon in its box, or an object there
// that isn't a plate tile.
CPlateTile* SlotIcon(const CDBGameWeaponDef* def, CPlateTile* blob) {
  if (!def) return blob;
  CPlateTile* icon = KindCast<CPlateTile>(CDBNodePtr(const_cast<CDBGameWeaponDef*>(def)).GetBoxObject("icon", blob));
  return icon ? icon : blob;
}

/// The glow behind the weapon in hand: a still dark-red one without
/// rounds, else four white ones turning at two speeds each way.
void DrawGlow(CDraw2D& draw, const UISetup& palette, const Vec2& at, bool empty, float opacity) {
  CPlateTile* blob = UIAtlas_GetTile(EUIImage::LIGHTBLOB);
  draw.SetRenderMode(kBlendAdd, 0);
  draw.m_iAlign = kAlignCentre;
  if (empty) {
    draw.m_uColor0 = PackColor(palette.RGB_DARKRED, 0.5f * opacity);
    draw.DrawTile(at, blob, 0, 0);
  } else {
    // Four layers at a quarter of the opacity add up to the full opacity where they overlap, since
    // the blend is additive.
    draw.m_uColor0 = PackColor(palette.RGB_WHITE, 0.25f * opacity);
    const float turn = UISetup::kTurn * palette.m_fTenSecondFraction;
    // At a fraction of 0.25 the angles are 0.5, 0.25, -0.25 and -0.5 of kTurn.
    for (float angle : {2.0f * turn, turn, -turn, -2.0f * turn}) {
      draw.m_fAngle = angle;
      draw.DrawTile(at, blob, kTileRotated, 0);
    }
    // The angle and the blend mode stay set on the drawer, so both go back before the slot's own
    // tiles follow.
    draw.m_fAngle = 0.0f;
  }
  draw.SetRenderMode(kBlendNormal, 0);
}

}  // namespace

// Appends one button per slot in the table's order. A slot without a weapon still gets its button,
// with a null weapon; with no weapon in hand there is no row.
void UIHudLoadout::BuildSlotRow(SUIDrawContext& context, TArray<SLoadoutSlotButton>& buttons, float opacity) {
  // Cleared ahead of the early returns, so a hidden row leaves no buttons from the last call.
  buttons.Clear();
  const CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  if (!context.m_pDraw || !player || opacity <= kHidden) return;
  const CGameWeapon* current = player->GetGear().GetCurrentWeapon();
  if (!current) return;
  const UISetup& palette = Palette(context);
  // On a screen 1080 high the centres lie at 1040, so the slots span 1000 to 1080.
  const float y = static_cast<float>(context.m_pDraw->m_rcScreen.h) - kRowLift;
  const Vec2& right = palette.m_vRightStick;
  const Vec2& left = palette.m_vLeftStick;
  struct SSlotPlace {
    const char* m_pszName;
    Vec2 m_vCentre;
    CGameWeapon* m_pWeapon;
  };
  const SSlotPlace places[] = {
      {"weapon0", Vec2{right.x + kSlotSpread, y}, GetSlotWeapon(context, 0)},
      {"weapon1", Vec2{right.x - kSlotSpread, y}, GetSlotWeapon(context, 1)},
      {"grenade0", Vec2{left.x - kSlotSpread, y}, GetSlotGrenade(context, 0)},
      {"grenade1", Vec2{left.x + kSlotSpread, y}, GetSlotGrenade(context, 1)},
  };
  for (const SSlotPlace& place : places) {
    SLoadoutSlotButton* button = buttons.AppendNew();
    if (!button) return;
    const bool isCurrent = place.m_pWeapon && place.m_pWeapon == current;
    button->m_Button.m_Rect =
        DrawSlotIcon(context, place.m_pWeapon, place.m_vCentre, Vec2{kSlotWidth, kSlotHeight}, isCurrent, opacity);
    button->m_Weapon = place.m_pWeapon;
    button->m_sSlot = place.m_pszName;
  }
}

// Returns the slot's rectangle on every path, drawn or not, because the caller makes it the
// button's tap area.
Rect UIHudLoadout::DrawSlotIcon(SUIDrawContext& context, CGameWeapon* weapon, const Vec2& centre, const Vec2& size,
                                bool current, float opacity) {
  const Rect r{centre.x - 0.5f * size.x, centre.y - 0.5f * size.y, size.x, size.y};
  if (!context.m_pDraw) return r;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& palette = Palette(context);
  CPlateTile* blob = UIAtlas_GetTile(EUIImage::LIGHTBLOB);
  const float cx = centre.x;
  const float bottom = r.y + r.height;
  const i32 ammo = weapon ? weapon->GetAmmo() : 0;
  // A slot without a weapon also counts 0 rounds, but isn't empty in this sense.
  const bool empty = weapon && ammo == 0;

  if (current && weapon) DrawGlow(draw, palette, Vec2{cx, bottom - kGlowLift}, empty, opacity);
  draw.m_iAlign = kAlignBottom | kAlignCentreX;
  draw.m_uColor0 = PackColor(palette.RGB_WHITE, opacity);
  draw.DrawTile(Vec2{cx, bottom}, blob, 0, 0);
  if (!weapon) return r;

  const CDBGameWeaponDef* def = weapon->GetWeaponDef();
  CPlateTile* icon = SlotIcon(def, blob);
  const Vec2 iconSize = draw.GetTileSize(icon);
  // An icon without a size also ends the slot here, before the rounds and the reload mark.
  if (iconSize.x < kHidden || iconSize.y < kHidden) return r;
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = empty ? PackColor(palette.RGB_DARKRED, 0.5f * opacity) : PackColor(palette.RGB_WHITE, opacity);
  draw.DrawTileScaled(current ? 0.8f : 0.75f, Vec2{cx, bottom - kIconLift}, icon, 0, 0);

  draw.SetFont(kFontCount);
  u32 text = PackColor(palette.RGB_BLUETEXTLIGHT, opacity);
  if (current) {
    // Only the weapon in hand shows in its number that it has run out: the colour swings between
    // light and red with the sine phase.
    text = empty ? PackBlend(palette.RGB_LIGHT, palette.RGB_RED, palette.m_fAbsSine, opacity)
                 : PackColor(palette.RGB_WHITE, opacity);
  }
  draw.m_uColor0 = text;
  if (def && def->m_bGrenade) {
    draw.m_iAlign = 0;
    draw.DrawTile(Vec2{cx - 10.0f, bottom - 18.0f}, blob, 0, 0);
    draw.DrawTextFlagsf(Vec2{cx + 10.0f, bottom - 18.0f}, 0, "%d", ammo);
  } else {
    draw.m_iAlign = kAlignRight;
    draw.DrawTextFlagsf(Vec2{r.x + 32.0f, bottom - 17.0f}, 0, "%d", ammo);
    draw.m_iAlign = 0;
    draw.DrawTile(Vec2{r.x + 5.0f, bottom - 18.0f}, blob, 0, 0);
  }

  const i32 magazine = weapon->GetMagazineAmmo();
  // The mark needs a magazine below its capacity and rounds beyond it: 6 of 12 with 30 rounds
  // shows it, 5 of 12 with 5 rounds doesn't.
  if (!current || !def || magazine >= ammo || magazine >= def->m_iMagazine) return r;
  const Vec2 blobSize = draw.GetTileSize(blob);
  const Vec2 at{r.x + r.width - 0.5f * blobSize.x, bottom - 0.35f * r.height};
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackColor(palette.RGB_WHITE, opacity);
  const float duration = def->m_fReloadDuration;
  const float remaining = weapon->GetReloadTime();
  // The zero test also guards the division below. With 0.5 remaining of 2.0, the wipe gets 0.25.
  if (duration <= 0.0f || remaining <= 0.0f) {
    draw.DrawTile(at, blob, 0, 0);
  } else {
    draw.DrawTileClockWipe(Rect{at.x, at.y, blobSize.x, blobSize.y}, blob, remaining / duration);
  }
  return r;
}

}  // namespace vost
