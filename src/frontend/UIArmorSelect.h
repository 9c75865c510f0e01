#pragma once

// UIArmorSelect: the front-end page on which the player picks the outfit
// (armour) of the active loadout. Every outfit of "/game.outfit" is a card
// in one horizontally scrolling row, with its combo specials, armour and
// speed bars and its price or "equipped" mark; under the row the power
// panel lists every combo special of the game that has a cooldown and marks
// those the selected outfit grants.
//
// A first tap on a card selects it; a second, the continue button or
// confirm equips an owned outfit and closes the page, or asks the
// application to confirm the purchase of one the player does not own (the
// page buys nothing itself). The cards are rebuilt from the database every
// time the page is shown, with the equipped outfit selected.
//
// The page owns a store page, which it opens from its store button, the
// secondary action and the console command "fe_open_store" while it is
// shown and the platform's store takes payments; the store takes input
// first. Counted (UIArmorSelect::Create); the front-end root holds it. Main
// thread only.

#include "database/DBNodePtr.h"
#include "database/NamedTable.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIScrollArea.h"
#include "items/DBComboSpecialDef.h"
#include "items/DBGameEquipmentDef.h"

namespace vost {

class CPlateTile;
class CScreenBlur;
class UIStore;

/// One combo special as an outfit's card and the power panel show it.
struct SPowerRecord {
  CPlateTile* m_pIcon = nullptr;
  /// The outfit grants it.
  bool m_bGranted = false;
  TSmartPtr<CDBComboSpecialDef> m_spDef;
};

class UIArmorSelect : public UIGameSubClass {
 public:
  static constexpr u32 kActionConfirm = 1;
  static constexpr u32 kActionBack = 6;
  static constexpr u32 kActionPrevious = 7;
  static constexpr u32 kActionNext = 8;
  static constexpr u32 kActionStore = 18;
  /// Page and selection rates, per second.
  static constexpr float kFadeRate = 4.0f;
  /// Purchase flash decay, per second.
  static constexpr float kFlashRate = 2.0f;
  /// Cells of the armour and speed bars.
  static constexpr u32 kStatCells = 20;

  /// One card.
  struct Entry : UIButton {
    bool m_bSelectedCard = false;
    TWeakPtr<CDBGameEquipmentDef> m_Def;
    /// Follows the selected flag, 0..1.
    float m_fSelectionAnim = 0.0f;
  };

  /// A new page (null without memory).
  static TSmartPtr<UIArmorSelect> Create();
  UIArmorSelect();
  ~UIArmorSelect() override;

  void OnCommand(const CDBCommandCall& call, CContext* context);
  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override;
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  void Reset(const Event_PlatformD* event) override;
  /// Showing drops the cards, so the next draw builds them again; hiding
  /// drops the selection. The fade follows in Update.
  void Show(bool show) override;
  bool OnBack(SUIInputContext& context) override;
  /// Shown or hidden at once, without a fade.
  virtual void SetShownImmediate(bool show);

  /// Makes `entry` the one selected card.
  void SelectEntry(Entry& entry);
  /// Equips the selected outfit and closes the page when the player owns it
  /// and the loadout takes it (true); else asks for the purchase (false).
  bool EquipOrBuySelected();
  /// The cards in database order, the equipped outfit (else the first)
  /// selected, and the buttons' places and images.
  void BuildList();
  void DrawHeader(SUIDrawContext& context, const Rect& header);

  /// Every combo special with a cooldown, each marked granted when the
  /// outfit's stats definition names it; empty for no outfit.
  static TArray<SPowerRecord> BuildPowerList(CDBGameEquipmentDef* outfit);
  /// Some text parameter of `list` is the path of a node named exactly as
  /// `def`.
  static bool ListHasNode(const CDBNodePtr& list, const CDBNode* def);
  /// The "icon" box's tile of the entry's outfit, or null.
  static CPlateTile* GetEntryIcon(const Entry& entry);
  void DrawCard(SUIDrawContext& context, const Entry& entry);
  void DrawCardContents(SUIDrawContext& context, const Entry& entry, const Rect& content);
  static void DrawPowerRow(SUIDrawContext& context, float alpha, const Rect& rect, const TArray<SPowerRecord>& powers);
  static void DrawPowerPanel(SUIDrawContext& context, const Rect& panel, CDBGameEquipmentDef* outfit);
  static void DrawPowerCell(SUIDrawContext& context, const Rect& cell, const SPowerRecord& power, float alpha);

  bool IsShown() const override { return m_bShown; }
  float GetFade() const { return m_fFade; }
  i32 GetSelectedIndex() const { return m_iSelected; }
  void SetSelectedIndex(i32 index) { m_iSelected = index; }
  CDBGameEquipmentDef* GetSelectedDef() const { return m_SelectedDef.Get(); }
  TArray<Entry>& GetEntries() { return m_aEntries; }
  UIScrollArea& GetScrollArea() { return m_ScrollArea; }
  UIButton& GetBackButton() { return m_BackButton; }
  UIButton& GetStoreButton() { return m_StoreButton; }
  UIButton& GetContinueButton() { return m_ContinueButton; }
  UIStore* GetStore() const { return m_spStore.Get(); }

 private:
  void DropEntries();
  void Hide(SUIInputContext& context);
  /// Previous (-1) or next (1) reachable card, wrapping.
  void Step(i32 step, SUIInputContext& context);

  TArray<Entry> m_aEntries;
  i32 m_iSelected = -1;
  bool m_bShown = false;
  float m_fFade = 0.0f;
  UIScrollArea m_ScrollArea;
  i32 m_iScrollTarget = -1;
  UIButton m_BackButton;
  UIButton m_StoreButton;
  UIButton m_ContinueButton;
  TSmartPtr<UIStore> m_spStore;
  CDBCommandListener m_CommandListener;
  TSmartPtr<CScreenBlur> m_spBackdrop;
  TWeakPtr<CDBGameEquipmentDef> m_SelectedDef;
};

}  // namespace vost
