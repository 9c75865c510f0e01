/*
 * Runs the in-game loadout picker: a column of the owned items for one slot, with a detail card
 * beside it and a row of slot buttons. Opening settles the slot and its item group and builds the
 * list. Each draw then lays out the rows, marks what is in use and stores the rectangles that the
 * next tap is tested against, so a tap depends on a draw before it. Equipping goes through the
 * world's spawner, and the list learns the result when the next draw asks the player again. While
 * open, the picker keeps every tap to itself.
 */
#include "hud/UIHudLoadout.h"

#include "app/DBLookup.h"
#include "characters/GameCharacter.h"
#include "database/DBURL.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "foundation/Color.h"
#include "foundation/Runtime.h"
#include "frontend/ScreenServices.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "hud/UIHudWidget.h"
#include "hud/UIVertexTransform.h"
#include "items/DBGameEquipmentDef.h"
#include "items/GameWeapon.h"
#include "items/Inventory.h"
#include "progress/Profile.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

constexpr float kHidden = 0.0001f;
constexpr const char* kActionSound = "MENU_action";
constexpr const char* kBackSound = "MENU_back";
constexpr const char* kWeapon1h = "/game.weapon1h";
constexpr const char* kWeapon2h = "/game.weapon2h";
constexpr const char* kGrenades = "/game.grenade";
/// Where the first row's centre lies below the column's start.
constexpr float kFirstRow = 90.0f;
// Added below each card, and once in the test of whether the column fits the screen.
constexpr float kRowGap = 10.0f;
/// Rows shrink by this fraction per screen height away from the centre.
constexpr float kRowShrink = 0.1f;
/// The small screen's column stands this fraction of the width off centre.
constexpr float kSmallScreenShift = 0.15f;
constexpr float kDetailTop = 0.18f;
// Not multiplied by the UI scale, unlike the scroll bar's measures.
constexpr float kGradientHeight = 200.0f;
/// Opaque black, the backdrop; transparent black, the gradient's top.
constexpr u32 kBlack = 0xFF000000u;
constexpr u32 kClear = 0x00000000u;
/// The empty-list message: alpha, red, green, blue.
constexpr Color4 kMessageColour{1.0f, 1.0f, 0.5f, 0.5f};
constexpr float kMessageLifetime = 2.0f;

enum class ESlotKind { kWeapon, kGrenade, kHat, kOutfit };

/// A slot of the loadout: its item group and which carried item of the
/// group it stands for.
struct SSlot {
  const char* m_pszName;
  const char* m_pszGroup;
  ESlotKind m_eKind;
  // For grenades the rank among the carried ones; for weapons it chooses between the two weapon
  // groups. Hats and outfits do not use it.
  i32 m_iIndex;
};

// The order counts: a search by group returns the first match, so grenades resolve to "grenade0",
// and the first entry is the fallback when nothing else fits.
constexpr SSlot kSlots[] = {
    {"weapon0", kWeapon1h, ESlotKind::kWeapon, 0},   {"weapon1", kWeapon2h, ESlotKind::kWeapon, 1},
    {"grenade0", kGrenades, ESlotKind::kGrenade, 0}, {"grenade1", kGrenades, ESlotKind::kGrenade, 1},
    {"hat", "/game.hats", ESlotKind::kHat, 0},       {"outfit", "/game.outfit", ESlotKind::kOutfit, 0},
};

CDBNodePtr Node(const SUIContext& context, const char* path) {
  return GetDBNode(context.m_pServices ? context.m_pServices->GetEngineApp() : nullptr, path);
}

const SSlot* FindSlot(const String& name) {
  for (const SSlot& slot : kSlots) {
    if (EqualsFoldedAscii(name.GetCStr(), slot.m_pszName)) return &slot;
  }
  return nullptr;
}

/// The slot a group stands for when the picker is opened by group; the
/// first grenade slot for the grenades.
const SSlot* FindSlotOfGroup(const SUIContext& context, const CDBNodePtr& group) {
  for (const SSlot& slot : kSlots) {
    if (group == Node(context, slot.m_pszGroup)) return &slot;
  }
  return nullptr;
}

bool IsGrenadeSlot(const String& slot) {
  static constexpr char kPrefix[] = "grenade";
  constexpr size_t length = sizeof(kPrefix) - 1;
  // The length is tested first, so a name shorter than the seven letters of the prefix is never
  // compared.
  return static_cast<size_t>(slot.GetLength()) >= length && EqualsFoldedAscii(slot.GetCStr(), length, kPrefix, length);
}

/// The grenade slot's rank: 0 for a name ending in "0", else 1.
i32 GrenadeRank(const String& slot) {
  const i32 length = slot.GetLength();
  // An empty name is caught before its last character is read, and gives rank 1.
  return length > 0 && slot.GetCStr()[length - 1] == '0' ? 0 : 1;
}

CGameWeapon* SlotItem(const SUIDrawContext& context, const SSlot& slot) {
  if (slot.m_eKind == ESlotKind::kWeapon) return UIHudLoadout::GetSlotWeapon(context, slot.m_iIndex);
  if (slot.m_eKind == ESlotKind::kGrenade) return UIHudLoadout::GetSlotGrenade(context, slot.m_iIndex);
  // Hats and outfits are not carried weapons, so opening their lists selects nothing on the
  // player.
  return nullptr;
}

/// The (n+1)-th carried weapon whose definition is a child of `group`.
CGameWeapon* CarriedOfGroup(const SUIDrawContext& context, const CDBNodePtr& group, i32 n) {
  const CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  if (!player || group.IsNull() || n < 0) return nullptr;
  for (const TSmartPtr<CGameWeapon>& weapon : player->GetGear().GetWeapons()) {
    if (!weapon || weapon->GetDef().GetParent() != group) continue;
    // n counts the matches down: for n = 1 and a pistol followed by two grenades, the pistol is
    // passed over, the first grenade lowers n to 0 and the second is returned.
    if (n-- == 0) return weapon.Get();
  }
  return nullptr;
}

/// The draw context a tap reopens the picker with: the input's head.
SUIDrawContext DrawContextOf(const SUIInputContext& input) {
  // Only the shared SUIContext part is filled. That is enough for Open and GetSlotGrenade, which
  // take the world and the services from it and do not touch the drawer.
  SUIDrawContext context;
  static_cast<SUIContext&>(context) = input;
  return context;
}

void Equip(CGameWorld* world, const String& slot, const String& path) {
  // Failures are on the console; the next draw shows what is in use.
  if (world) world->m_Spawner.Cmd_lo_set(slot, path, true, true);
}

/// The player has, carries or wears the item (the outfit through its stats
/// definition, which is the player's own).
bool IsInUse(CGameCharacter& player, const CDBNodePtr& item) {
  // The empty entry of the hat list is therefore never marked as in use.
  if (item.IsNull()) return false;
  if (player.GetGear().HasAnyWithDef(item)) return true;
  CDBGameEquipmentDef* equipment = KindCast<CDBGameEquipmentDef>(item.Get());
  if (!equipment) return false;
  const CDBNodePtr stats = equipment->GetStatsDef();
  return stats.IsValid() && stats == player.GetDef();
}

}  // namespace

UIHudLoadout::UIHudLoadout() { m_Scroll.Init(false); }

CGameWeapon* UIHudLoadout::GetSlotWeapon(const SUIDrawContext& context, i32 index) {
  if (index != 0 && index != 1) return nullptr;
  // The index picks the group, not a rank: within the group it is the first carried weapon that
  // counts.
  return CarriedOfGroup(context, Node(context, index == 0 ? kWeapon1h : kWeapon2h), 0);
}

CGameWeapon* UIHudLoadout::GetSlotGrenade(const SUIDrawContext& context, i32 n) {
  return CarriedOfGroup(context, Node(context, kGrenades), n);
}

// Lets go of the node and the mark but leaves the button alone; both callers clear the whole array
// straight after.
void UIHudLoadout::DestroyItemEntry(SLoadoutItemEntry& entry) {
  entry.m_Item.Reset();
  entry.m_uInUse = 0;
}

// --- Opening -----------------------------------------------------------------------------------

void UIHudLoadout::Open(UIHudLoadout& picker, SUIDrawContext& context, const CDBNodePtr& group, const String& slot) {
  picker.m_uOpen = 1;
  picker.m_sSlot = slot;
  CGameWeapon* remembered = nullptr;
  bool emptyEntry = false;
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  if (const SSlot* named = FindSlot(slot)) {
    picker.m_pGroup = Node(context, named->m_pszGroup);
    remembered = SlotItem(context, *named);
    // Only the hat list gets a row without an item, which stands for wearing none.
    emptyEntry = named->m_eKind == ESlotKind::kHat;
    // Looking at a group's list is what clears its new-unlock mark.
    if (picker.m_pGroup.IsValid()) Profile::ClearNewUnlockFlag(profile.Get(), picker.m_pGroup.GetName());
  } else {
    picker.m_pGroup.Reset();
    picker.m_sSlot = String();
  }
  // Reached with a null group when the name is unknown or its node is not found; a known slot with
  // a valid node overrules the group passed in.
  if (picker.m_pGroup.IsNull() && group.IsValid()) {
    if (const SSlot* byGroup = FindSlotOfGroup(context, group)) {
      picker.m_pGroup = group;
      picker.m_sSlot = byGroup->m_pszName;
      remembered = SlotItem(context, *byGroup);
    }
  }
  if (picker.m_pGroup.IsNull() || picker.m_sSlot.IsEmpty()) {
    picker.m_sSlot = kSlots[0].m_pszName;
    picker.m_pGroup = Node(context, kSlots[0].m_pszGroup);
  }

  for (SLoadoutItemEntry& entry : picker.m_aItems) DestroyItemEntry(entry);
  picker.m_aItems.Clear();
  if (emptyEntry) picker.m_aItems.Append(SLoadoutItemEntry{});
  for (u32 i = 0; i < picker.m_pGroup.GetChildCount(); ++i) {
    const CDBNodePtr child = picker.m_pGroup.GetChild(i);
    // Items the active profile does not have are left out, so the list can end up empty.
    if (!Profile::HasItem(profile.Get(), child.GetNode())) continue;
    SLoadoutItemEntry entry;
    entry.m_Item = child;
    picker.m_aItems.Append(entry);
  }

  // Without a player nothing is selected and no message appears; the picker stays open, but Draw
  // shows nothing until there is a player.
  if (CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld)) {
    // The character may decline while its body is busy.
    const i32 index = remembered ? UIHudWidget::WeaponIndex(*player, remembered) : -1;
    if (index >= 0) player->GetGear().CanSelectWeapon(index);
    // Nothing to choose from: the message appears at the player and the picker closes within the
    // same call.
    if (picker.m_aItems.IsEmpty()) {
      const bool hat = EqualsFoldedAscii(picker.m_sSlot.GetCStr(), "hat");
      player->ShowFloatingText(CLocString(hat ? "ui_loadout_no_hats" : "ui_loadout_empty"), kMessageColour, true,
                               nullptr, nullptr, 1.0f, kMessageLifetime);
      picker.m_uOpen = 0;
    }
  }
  // Along the axis the area keeps; every opening starts at the top.
  picker.m_Scroll.Init(false);
}

// --- Update ------------------------------------------------------------------------------------

void UIHudLoadout::Update(UIHudLoadout& picker, SUIUpdateContext& context) {
  if (!picker.m_uOpen) return;
  // A line waiting for a tap must get it: the picker gives way.
  if (UIHudWidget::IsWaitingForTap(context.m_pWorld)) {
    picker.m_uOpen = 0;
    return;
  }
  // Raised again on each update while the picker is open; nothing in the picker's code lowers it.
  if (context.m_pSetup) context.m_pSetup->m_bInputBlocked = true;
  // Tap stores the index of the touched button; here it becomes the button's selected state before
  // the button's own update.
  for (u32 i = 0; i < picker.m_aSlotButtons.GetCount(); ++i) {
    UIButton& button = picker.m_aSlotButtons[i].m_Button;
    button.m_bSelected = static_cast<i32>(i) == picker.m_iTappedSlot;
    button.Update(context);
  }
  for (u32 i = 0; i < picker.m_aItems.GetCount(); ++i) {
    UIButton& button = picker.m_aItems[i].m_Button;
    button.m_bSelected = static_cast<i32>(i) == picker.m_iTappedItem;
    button.Update(context);
  }
  picker.m_Scroll.Update(context);
}

// --- Draw --------------------------------------------------------------------------------------

void UIHudLoadout::Draw(UIHudLoadout& picker, SUIDrawContext& context) {
  // The slot row is rebuilt at the very end, so each early return below leaves no slot buttons for
  // a tap to hit.
  picker.m_aSlotButtons.Clear();
  if (!picker.m_uOpen) {
    for (SLoadoutItemEntry& entry : picker.m_aItems) DestroyItemEntry(entry);
    picker.m_aItems.Clear();
    return;
  }
  CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  // The items are kept here, unlike in the closed case above, so the list comes back as soon as it
  // can be drawn again.
  if (!context.m_pDraw || UIHudWidget::IsWaitingForTap(context.m_pWorld) || !player ||
      !player->GetGear().GetCurrentWeapon() || context.m_fAlpha <= kHidden) {
    return;
  }
  CDraw2D& draw = *context.m_pDraw;
  const Rect screen = draw.m_rcView;
  const bool grenades = IsGrenadeSlot(picker.m_sSlot);
  const bool small = draw.IsSmallScreen() && !draw.IsWideScreen();
  float X = screen.x + 0.5f * screen.width;
  // Grenades move the column to the right, everything else to the left, which leaves room for the
  // detail card on the other side.
  if (small) X += (grenades ? kSmallScreenShift : -kSmallScreenShift) * screen.width;
  CPlateTile* blob = UIAtlas_GetTile(EUIImage::LIGHTBLOB);
  const Vec2 tile = draw.GetTileSize(blob);
  const float W = tile.x;
  const float Hb = tile.y;
  const float L = X - 0.5f * W;
  const float h = screen.height;

  draw.m_iAlign = 0;
  draw.m_uColor0 = kBlack;
  draw.DrawTile(screen, blob, 0, 0);

  // The rows are added again on every draw; without the reset the content of earlier frames would
  // still count.
  picker.m_Scroll.ResetContent();
  picker.m_Scroll.SetRect(Rect{L, 0.0f, W, h});
  const float n = static_cast<float>(picker.m_aItems.GetCount());
  float top = screen.y;
  // A column that fits is centred: three rows of 100 on a height of 720 need 310, so the top lies
  // at 205 and the first centre at 295. A longer one starts at the screen's top and scrolls.
  if (Hb * n + kRowGap < h) top = screen.y + 0.5f * (h - (Hb * n + kRowGap));
  float rowCentre = top + kFirstRow;

  // The cards draw opaque over the faded backdrop; their stat cells take
  // this context's opacity.
  SUIDrawContext cards;
  static_cast<SUIContext&>(cards) = context;
  cards.m_uFlags = context.m_uFlags;
  cards.m_pDraw = context.m_pDraw;
  cards.m_uWord = context.m_uWord;
  cards.m_fAlpha = 1.0f;

  CDBNodePtr slotItem;
  const CGameWeapon* slotGrenade = grenades ? GetSlotGrenade(context, GrenadeRank(picker.m_sSlot)) : nullptr;
  for (SLoadoutItemEntry& entry : picker.m_aItems) {
    const CDBNodePtr& item = entry.m_Item;
    entry.m_uInUse = IsInUse(*player, item) ? 1 : 0;
    bool slotMatch = false;
    // Both grenade slots list the same group, so being in use does not tell which slot holds an
    // item; only the grenade of this slot's rank matches. In the other lists any equipment
    // definition matches.
    if (grenades) {
      slotMatch = item.IsValid() && slotGrenade && slotGrenade->GetDef() == item;
    } else {
      slotMatch = KindCast<CDBGameEquipmentDef>(item.Get()) != nullptr;
    }
    Rect row{L, rowCentre - 0.5f * Hb, W, Hb};
    picker.m_Scroll.AddContent(row);
    // Read back from the row after AddContent, not taken from rowCentre, so that the shrinking and
    // the card follow the place the scroll area gave the row.
    const float placedCentre = row.y + 0.5f * row.height;
    // On a height of 720, a row centred at 360 keeps scale 1 and one centred at 0 gets 1 - 0.1 *
    // 360 / 720 = 0.95. The first test avoids dividing by a height of zero.
    const float s =
        h <= kHidden ? 1.0f : std::clamp(1.0f - kRowShrink * std::fabs(0.5f * h - placedCentre) / h, 0.0f, 1.0f);
    UIVertexTransform shrink;
    shrink.m_vScale = Vec2{s, s};
    // If a vertex is scaled first and then moved, this keeps the row's right and top edges in
    // place: at 0.95 a right edge of 550 becomes 522.5 + 27.5 = 550.
    shrink.m_vOffset = Vec2{(row.x + row.width) * (1.0f - s), row.y * (1.0f - s)};
    shrink.Attach(&draw);
    const Vec2 centre{row.x + 0.5f * row.width, placedCentre};
    const Rect card = DrawListCard(cards, item, centre, entry.m_uInUse != 0, slotMatch, context.m_fAlpha);
    // Must be detached before anything else is drawn and before the local transform ends with this
    // pass of the loop.
    shrink.Attach(nullptr);
    entry.m_Button.m_Rect = card;
    // The item that is both in use and in this slot feeds the detail card below; should several
    // qualify, the last one wins.
    if (entry.m_uInUse && slotMatch) slotItem = item;
    // The next row follows the height of the card just drawn, not the tile height used for the fit
    // test.
    rowCentre += card.height + kRowGap;
  }

  if (slotItem.IsValid()) {
    // Centres the detail card in the free space beside the column: with a width of 1000 and a
    // column from 150 to 550, it lies at (550 + 1000) / 2 = 775. For grenades it is half the
    // column's left edge instead.
    const float x = grenades ? 0.5f * L : 0.5f * (L + W + screen.width);
    DrawDetailCard(context, slotItem, Vec2{x, screen.y + kDetailTop * h}, nullptr, context.m_fAlpha);
  }
  if (context.m_pSetup) {
    const float u = UIScale::Get();
    UIDraw::ScrollBar(draw, Rect{L + W + 8.0f * u, 0.0f, 2.0f * u, h}, picker.m_Scroll.m_Slider, *context.m_pSetup,
                      false, context.m_fAlpha);
  }
  if (small) {
    draw.m_iAlign = 0;
    draw.m_uColor0 = kClear;
    draw.m_uColor1 = kBlack;
    // Drawn after the cards, so they darken towards the bottom, and before the slot row, which
    // stays on top.
    draw.DrawTile(Rect{screen.x, screen.y + h - kGradientHeight, screen.width, kGradientHeight}, draw.GetFlatTile(),
                  kTileGradientV, 0);
  }
  BuildSlotRow(context, picker.m_aSlotButtons, context.m_fAlpha);
}

// --- Taps --------------------------------------------------------------------------------------

bool UIHudLoadout::Tap(UIHudLoadout& picker, SUIInputContext& context) {
  if (!picker.m_uOpen) return false;
  const CTrackedTouch* touch = context.m_pTouch;
  if (!touch) return true;
  picker.m_Scroll.HandleInput(context);

  for (u32 i = 0; i < picker.m_aSlotButtons.GetCount(); ++i) {
    SLoadoutSlotButton& button = picker.m_aSlotButtons[i];
    if (!button.m_Button.HitTest(context)) continue;
    picker.m_iTappedSlot = static_cast<i32>(i);
    // The button is touched but not yet activated: the touch is taken and nothing more happens.
    if (!button.m_Button.m_bActivated) return true;
    PlayUISound(context, kActionSound);
    const CGameWeapon* weapon = button.m_Weapon.Get();
    // If the slot's weapon is gone the group stays null, and the slot's name alone decides what
    // Open shows.
    const CDBNodePtr group = weapon ? weapon->GetDef().GetParent() : CDBNodePtr();
    const String slot = button.m_sSlot;
    SUIDrawContext reopen = DrawContextOf(context);
    Open(picker, reopen, group, slot);
    return true;
  }

  for (u32 i = 0; i < picker.m_aItems.GetCount(); ++i) {
    SLoadoutItemEntry& entry = picker.m_aItems[i];
    if (!entry.m_Button.HitTest(context)) continue;
    picker.m_iTappedItem = static_cast<i32>(i);
    if (!entry.m_Button.m_bActivated) return true;
    // The row without an item clears the slot: an empty path is sent and the picker closes at
    // once, whereas equipping an item leaves it open.
    if (entry.m_Item.IsNull()) {
      picker.m_uOpen = 0;
      Equip(context.m_pWorld, picker.m_sSlot, String());
      PlayUISound(context, kActionSound);
      return true;
    }
    CDBURL url;
    if (!url.SetFromNode(entry.m_Item)) return true;
    const String path = url.ToString();
    // The picker stays open after equipping. The next draw marks the row if the item is then in
    // use, and a second tap on it ends at the closing branch below.
    if (!entry.m_uInUse) {
      PlayUISound(context, kActionSound);
      Equip(context.m_pWorld, picker.m_sSlot, path);
      return true;
    }
    if (IsGrenadeSlot(picker.m_sSlot)) {
      const i32 rank = GrenadeRank(picker.m_sSlot);
      SUIDrawContext reopen = DrawContextOf(context);
      const CGameWeapon* grenade = GetSlotGrenade(reopen, rank);
      // The grenade is in use, but in the other slot. With "grenade0" open and the tapped item
      // carried as the second grenade, the picker changes to "grenade1" instead of closing.
      if (!grenade || grenade->GetDef() != entry.m_Item) {
        // Open clears m_aItems, so the entry reference is dead after this call and must not be
        // read again.
        Open(picker, reopen, CDBNodePtr(), String(rank == 0 ? "grenade1" : "grenade0"));
        PlayUISound(context, kActionSound);
        return true;
      }
    }
    PlayUISound(context, kBackSound);
    picker.m_uOpen = 0;
    return true;
  }

  // Only a finished tap beside all buttons closes the picker; a drag has another state and has
  // already gone to the scroll area above.
  if (touch->m_iState == CTrackedTouch::kTap && !touch->m_bDown) {
    PlayUISound(context, kBackSound);
    picker.m_uOpen = 0;
  }
  return true;
}

}  // namespace vost
