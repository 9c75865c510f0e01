#pragma once

// UIArmorSelect: the front-end page on which the player picks the outfit
// (armour) of the active loadout: the shelf page (UIShelfPage) of every
// outfit of "/game.outfit", as cards in one row, each with its combo
// specials, armour and speed bars and its price or "equipped" mark; under
// the row the power panel lists every combo special of the game that has a
// cooldown and marks those the chosen outfit grants. The cards are rebuilt
// from the database every time the page is shown, with the equipped outfit
// chosen; hiding forgets the choice. The continue button equips with
// "MENU_action" and refuses without a sound; the page takes every key while
// it is shown.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "frontend/UIShelfPage.h"
#include "items/DBComboPowerDef.h"
#include "items/DBGameEquipmentDef.h"

namespace vost {

class CPlateTile;

/// One combo special as an outfit's card and the power panel show it.
struct SPowerRecord {
  CPlateTile* m_pIcon = nullptr;
  /// The outfit grants it.
  bool m_bGranted = false;
  TSmartPtr<CDBComboSpecialDef> m_spDef;
};

class UIArmorSelect : public UIShelfPage {
 public:
  static constexpr u32 kActionPrevious = kActionLeft;
  static constexpr u32 kActionNext = kActionRight;
  /// Cells of the armour and speed bars.
  static constexpr u32 kStatCells = 20;

  /// The figures of the armour's shelf.
  static SShelfLayout MakeLayout();

  /// A new page (null without memory).
  static TSmartPtr<UIArmorSelect> Create(IScreenServices& services);
  explicit UIArmorSelect(IScreenServices& services);

  /// Showing drops the cards, so the next draw builds them again; hiding
  /// forgets the chosen outfit.
  void Show(bool show) override;

  /// Every combo special with a cooldown, each marked granted when the
  /// outfit's stats definition names it; empty for no outfit.
  static TArray<SPowerRecord> BuildPowerList(CDBGameEquipmentDef* outfit);
  /// Some text parameter of `list` is the path of a node named exactly as
  /// `def`.
  static bool ListHasNode(const CDBNodePtr& list, const CDBNode* def);
  /// The "icon" box's tile of the entry's outfit, or null.
  static CPlateTile* GetEntryIcon(const Entry& entry);
  void DrawCard(SUIDrawContext& context, const Entry& entry) override;
  void DrawCardContents(SUIDrawContext& context, const Entry& entry, const Rect& content);
  static void DrawPowerRow(SUIDrawContext& context, float alpha, const Rect& rect, const TArray<SPowerRecord>& powers);
  static void DrawPowerPanel(SUIDrawContext& context, const Rect& panel, CDBGameEquipmentDef* outfit);
  static void DrawPowerCell(SUIDrawContext& context, const Rect& cell, const SPowerRecord& power, float alpha);

 protected:
  TArray<CDBGameEquipmentDef*> CollectItems() override;
  bool IsLocked(const CDBGameEquipmentDef*) const override { return false; }
  /// The equipped outfit's card, else the first.
  i32 GetFirstChoice() const override;
  bool Equip(CDB_profile* player, CDBGameEquipmentDef* item) override;
  const char* GetHeaderKey() const override { return "ui_select_armor"; }
  /// An outfit card's image, a little wider, and the heavy armour's
  /// picture, a little lower.
  Vec2 GetCardSize(CDraw2D& draw) override;
  void DrawPanel(SUIDrawContext& context, const Rect& list, const Rect& strip) override;
  void OnEntriesDropped() override { DropChosen(); }
};

}  // namespace vost
