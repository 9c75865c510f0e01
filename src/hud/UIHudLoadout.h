#pragma once

// UIHudLoadout: the HUD's in-game loadout picker. The "loadout" command
// opens it on one slot of the loadout ("weapon0", "weapon1", "grenade0",
// "grenade1", "hat", "outfit"; any letter case): a darkened column of item
// cards lists every item of the slot's group the active profile owns, in
// database order, beside a larger card of the item the slot holds, over a
// row of the four weapon and grenade slots. Tapping an item equips it at
// once (the profile's "default" loadout and the local player, through
// CWorldSpawner::Cmd_lo_set); tapping the item in use closes the picker (in a
// grenade slot it moves to the other grenade slot when the item is not
// this slot's); tapping nothing closes it; a slot of the row switches to
// that slot.
//
// While its open byte is set the HUD draws and answers only the picker,
// and each update blocks the play input (UISetup's input-blocked flag). A
// dialogue line that waits for a tap closes it, so the line can be
// answered.
//
// The cards are drawn from the item's definition alone (UIHudLoadoutCards
// .cpp), the slot row from the player's weapons (UIHudLoadoutSlots.cpp);
// the whole look follows the size of the UI image "LIGHTBLOB" (W by H),
// which serves as card panel, marker, star, pip and placeholder.
//
// A plain value inside the HUD page; holds the slot weapons weakly and the
// item definitions counted. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIButton.h"
#include "frontend/UIScrollArea.h"

namespace vost {

class CGameWeapon;
class CPlateTile;
struct SUIDrawContext;
struct SUIInputContext;
struct SUIUpdateContext;

struct UIHudLoadout {
  /// One slot of the bottom row.
  struct SLoadoutSlotButton {
    UIButton m_Button;
    /// The weapon the player carries in the slot; null for an empty slot.
    TWeakPtr<CGameWeapon> m_Weapon;
    String m_sSlot;
  };
  /// One entry of the column.
  struct SLoadoutItemEntry {
    /// Its rectangle is the card's of the last draw.
    UIButton m_Button;
    /// Null for the hat slot's empty entry.
    CDBNodePtr m_Item;
    /// The local player has, carries or wears the item; every draw.
    u8 m_uInUse = 0;
  };
  /// An item card's kind, weapon first (a weapon is also equipment).
  enum EItemKind : u32 { kKindNone = 0, kKindWeapon, kKindGrenade, kKindOutfit, kKindHat };

  UIHudLoadout();

  u8 m_uOpen = 0;
  /// Emptied and rebuilt on every draw.
  TArray<SLoadoutSlotButton> m_aSlotButtons;
  i32 m_iTappedSlot = -1;
  /// The slot being edited; empty before the first opening.
  String m_sSlot;
  TArray<SLoadoutItemEntry> m_aItems;
  i32 m_iTappedItem = -1;
  /// The item group being listed.
  CDBNodePtr m_pGroup;
  /// The column's vertical scroll.
  UIScrollArea m_Scroll;

  // --- The picker (UIHudLoadout.cpp) -----------------------------------------------------

  /// Opens on `slot` (else the slot `group` decides, else "weapon0") and
  /// lists the owned items; puts the slot's weapon in the player's hand. An
  /// empty list tells the player and closes again.
  static void Open(UIHudLoadout& picker, SUIDrawContext& context, const CDBNodePtr& group, const String& slot);
  /// Blocks the play input, the buttons' highlights, the scroll; closes
  /// while a dialogue line waits for a tap. Nothing while closed.
  static void Update(UIHudLoadout& picker, SUIUpdateContext& context);
  /// The column, the detail card, the scroll bar and the slot row; keeps
  /// the buttons' rectangles for the next tap. A closed picker lets go of
  /// its entries.
  static void Draw(UIHudLoadout& picker, SUIDrawContext& context);
  /// False while closed; else the tap is the picker's.
  static bool Tap(UIHudLoadout& picker, SUIInputContext& context);
  static void DestroyItemEntry(SLoadoutItemEntry& entry);

  /// The first carried weapon of "game.weapon1h" (index 0) or
  /// "game.weapon2h" (1); null for another index, no player or no weapon.
  static CGameWeapon* GetSlotWeapon(const SUIDrawContext& context, i32 index);
  /// The (n+1)-th carried weapon of "game.grenade".
  static CGameWeapon* GetSlotGrenade(const SUIDrawContext& context, i32 n);

  // --- The slot row (UIHudLoadoutSlots.cpp) ----------------------------------------------

  /// Rebuilds the four slot buttons and draws them around the stick anchors.
  static void BuildSlotRow(SUIDrawContext& context, TArray<SLoadoutSlotButton>& buttons, float opacity);
  /// One slot centred on `centre`; its rectangle.
  static Rect DrawSlotIcon(SUIDrawContext& context, CGameWeapon* weapon, const Vec2& centre, const Vec2& size,
                           bool current, float opacity);

  // --- The item cards (UIHudLoadoutCards.cpp) --------------------------------------------

  static EItemKind GetItemKind(const CDBNodePtr& item);
  /// A column card centred on `centre`; culled against the context's
  /// visible rectangle (the drawer's view). Its rectangle, drawn or not;
  /// zero without "LIGHTBLOB".
  static Rect DrawListCard(SUIDrawContext& context, const CDBNodePtr& item, const Vec2& centre, bool inUse,
                           bool slotMatch, float opacity);
  /// The large card with its top centre on `top`. With `iconOut` the
  /// icon's centre is written there instead of drawing the icon. Zero for
  /// an item of no kind and without "LIGHTBLOB".
  static Rect DrawDetailCard(SUIDrawContext& context, const CDBNodePtr& item, const Vec2& top, Vec2* iconOut,
                             float opacity);
  /// The item's stat cells or description by kind; nothing for a null or
  /// plain node.
  static void DrawStatBlock(SUIDrawContext& context, const CDBNodePtr& item, const Rect& card, bool detail,
                            float opacity);
  /// One cell of the grid measured from the card's top-right corner: the
  /// bar, the glow and the icon, the label, the value.
  static void DrawStatCell(SUIDrawContext& context, CPlateTile* icon, const StringW& label, const StringW& value,
                           i32 cell, const Rect& card, bool first, bool second, float opacity);
  static void DrawCardDescription(SUIDrawContext& context, const StringW& text, const Rect& card, i32 unused,
                                  bool centred, float opacity);

  /// A stat cell's offsets from the card's top-right corner.
  struct SCellLayout {
    float a, b, c, d, e;
  };
  static SCellLayout GetCellLayout(i32 cell, bool first, bool second);
  /// "--" within 0.0001 of zero, else the signed percentage ("+20%").
  static StringW FormatPercent(float value);
  /// The pips a panel bar shows for a rounded value: 0..10.
  static i32 GetPipValue(float value);
  /// The damage a weapon card shows: the detonation's and "dmg_min", each
  /// cut to a whole number.
  static i32 GetDamageValue(float detonation, float minimum);
};

}  // namespace vost
