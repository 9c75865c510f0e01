#pragma once

// UIShelfPage: the front-end page on which the player takes one item of
// equipment off a shelf of cards, the base of the loadout page (UILoadout,
// the weapons, two rows) and the armour page (UIArmorSelect, the outfits,
// one row). The cards stand in a horizontally scrolling grid under a
// header, card i in column i / rows and row i % rows; under the grid a
// panel shows the chosen card; a back button, a store button with the
// credits counter and a continue button stand in the corners.
//
// A first tap on a card chooses it; a second, the continue button or
// confirm equips an owned item and closes the page, or asks the application
// to confirm the purchase of one the player does not own (the page buys
// nothing itself). Left and right step a column, wrapping; up and down step
// a row within a column. A locked card is never chosen or reached by the
// keys. The cards are built by the first draw with none.
//
// The two pages differ in their figures (SShelfLayout: rows, gaps, the
// list area's height and fill, the sounds of the continue button, whether
// unused keys are taken) and in what a subclass supplies: the items listed,
// which are locked, which is chosen first, how an item is equipped, the
// header's text, the card's size and drawing and the panel under the grid.
//
// The page owns a store page, which it opens from its store button, the
// secondary action and the console command "fe_open_store" while it is
// shown and the platform's store takes payments, and a popup manager; both
// take input before the cards. It draws a blurred copy of the screen behind
// itself, captured again each time it is shown. Counted; the front-end root
// holds the pages. Main thread only.

#include "database/NamedTable.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIPopupManager.h"
#include "frontend/UIScrollArea.h"
#include "items/DBGameEquipmentDef.h"

namespace vost {

class CDB_profile;
class CDraw2D;
class CScreenBlur;
class IScreenServices;
class UIStore;

/// The figures in which the shelf pages differ, in design units.
struct SShelfLayout {
  /// Rows of the grid.
  u32 m_uRows = 1;
  /// Gaps between columns and between rows of cards.
  float m_fColumnGap = 40.0f;
  float m_fRowGap = 40.0f;
  /// The list area's height as a share of the screen's; 0: the rows' own
  /// height and `m_fAreaPadding`.
  float m_fAreaShare = 0.0f;
  float m_fAreaPadding = 0.0f;
  /// Where the middle of the rows stands, as a share of the inner area's
  /// height; negative: the rows start at its top.
  float m_fRowsAt = -1.0f;
  /// The header's top above the list area (it is 80 high).
  float m_fHeaderGap = 80.0f;
  /// The list area's black backing: its alpha (times the fade) and how far
  /// it reaches above the area.
  float m_fFillAlpha = 0.2f;
  float m_fFillAbove = 0.0f;
  /// The scroll strip's top above the list area's bottom.
  float m_fStripInset = 10.0f;
  /// The chosen card scrolls into view when the cards are built.
  bool m_bScrollToChosen = false;
  /// Keys the page has no use for are reported handled.
  bool m_bTakesEveryKey = true;
  /// The continue button's sounds when it equips and when it does not
  /// (null: none).
  const char* m_pszContinued = "MENU_action";
  const char* m_pszNotContinued = nullptr;
};

class UIShelfPage : public UIGameSubClass {
 public:
  static constexpr u32 kActionConfirm = 1;
  static constexpr u32 kActionBack = 6;
  static constexpr u32 kActionLeft = 7;
  static constexpr u32 kActionRight = 8;
  static constexpr u32 kActionStore = 18;
  static constexpr u32 kActionUp = 19;
  static constexpr u32 kActionDown = 20;
  /// Page, panel and highlight rates, per second.
  static constexpr float kFadeRate = 4.0f;
  /// Purchase flash decay, per second.
  static constexpr float kFlashRate = 2.0f;

  /// One card.
  struct Entry : UIButton {
    /// The item in the panel.
    bool m_bChosen = false;
    TWeakPtr<CDBGameEquipmentDef> m_Def;
    /// Follows the chosen flag, 0..1.
    float m_fHighlight = 0.0f;
  };

  /// The cards, in list order.
  class EntryList {
   public:
    /// A default entry made at `index` (0..count), the later ones moved
    /// up; null, changing nothing, outside that range or without memory.
    Entry* InsertAt(i32 index);
    Entry* Append() { return InsertAt(static_cast<i32>(m_aEntries.GetCount())); }
    void Clear() { m_aEntries.Clear(); }
    u32 GetCount() const { return m_aEntries.GetCount(); }
    bool IsEmpty() const { return m_aEntries.IsEmpty(); }
    Entry& operator[](u32 i) { return m_aEntries[i]; }
    const Entry& operator[](u32 i) const { return m_aEntries[i]; }
    Entry* begin() { return m_aEntries.begin(); }
    Entry* end() { return m_aEntries.end(); }
    const Entry* begin() const { return m_aEntries.begin(); }
    const Entry* end() const { return m_aEntries.end(); }

   private:
    TArray<Entry> m_aEntries;
  };

  /// A page over `services`, which outlive it.
  UIShelfPage(IScreenServices& services, const SShelfLayout& layout);
  ~UIShelfPage() override;

  void OnCommand(const CDBCommandCall& call, CContext* context);
  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override;
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  /// Drops the cards, resets the store page and remakes the backdrop's
  /// targets.
  void Reset(const Event_PlatformD* event) override;
  /// Showing captures the screen behind again; the fade follows in Update.
  void Show(bool show) override;
  bool OnBack(SUIInputContext& context) override;
  /// Shown or hidden at once, without a fade.
  virtual void SetShownImmediate(bool show);

  /// The cards for the items listed, the preferred one chosen, and the
  /// buttons' places and images.
  void BuildList();
  /// Makes `entry` the one chosen card.
  void ChooseEntry(Entry& entry);
  /// Equips the chosen item and closes the page when the player owns it
  /// and the loadout takes it (true); else asks for its purchase (false).
  bool EquipOrBuySelected();
  void DrawHeader(SUIDrawContext& context, const Rect& header);

  bool IsShown() const override { return m_bShown; }
  float GetFade() const { return m_fFade; }
  const SShelfLayout& GetLayout() const { return m_Layout; }
  i32 GetCursor() const { return m_iCursor; }
  void SetCursor(i32 cursor) { m_iCursor = cursor; }
  i32 GetScrollTarget() const { return m_iScrollTarget; }
  CDBGameEquipmentDef* GetChosenDef() const { return m_Chosen.Get(); }
  EntryList& GetEntries() { return m_Entries; }
  const EntryList& GetEntries() const { return m_Entries; }
  UIScrollArea& GetScrollArea() { return m_ScrollArea; }
  UIButton& GetBackButton() { return m_BackButton; }
  UIButton& GetStoreButton() { return m_StoreButton; }
  UIButton& GetContinueButton() { return m_ContinueButton; }
  UIStore* GetStore() const { return m_spStore.Get(); }
  UIPopupManager& GetPopups() { return m_Popups; }
  CScreenBlur* GetBackdrop() const { return m_spBackdrop.Get(); }

 protected:
  /// The items the cards show, in list order.
  virtual TArray<CDBGameEquipmentDef*> CollectItems() = 0;
  /// The item's card is shown but cannot be chosen.
  virtual bool IsLocked(const CDBGameEquipmentDef* item) const = 0;
  /// The card to choose when the cards are built; -1 for none.
  virtual i32 GetFirstChoice() const = 0;
  /// Puts the owned `item` into the active loadout; whether it took it.
  virtual bool Equip(CDB_profile* player, CDBGameEquipmentDef* item) = 0;
  virtual const char* GetHeaderKey() const = 0;
  /// A card's size, scaled.
  virtual Vec2 GetCardSize(CDraw2D& draw) = 0;
  virtual void DrawCard(SUIDrawContext& context, const Entry& entry) = 0;
  /// The chosen item's panel under the list area, the scroll strip being
  /// `strip`.
  virtual void DrawPanel(SUIDrawContext& context, const Rect& list, const Rect& strip) = 0;
  /// The chosen card changed to `entry`'s item, or to none.
  virtual void OnChosen(CDBGameEquipmentDef* item) { (void)item; }
  /// The panel's own animation, each frame the page updates.
  virtual void UpdatePanel(float dt) { (void)dt; }
  /// The cards were dropped.
  virtual void OnEntriesDropped() {}

  void DropEntries();
  void Hide(SUIInputContext& context);
  /// Forgets the chosen item.
  void DropChosen() { m_Chosen.Reset(); }

 private:
  /// Moves the cursor for one of the four move actions.
  void Move(u32 action, SUIInputContext& context);
  /// The list area for the card size `card`.
  Rect ListArea(CDraw2D& draw, const Vec2& card) const;

  IScreenServices& m_Services;
  SShelfLayout m_Layout;
  EntryList m_Entries;
  i32 m_iCursor = -1;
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
  UIPopupManager m_Popups;
  TWeakPtr<CDBGameEquipmentDef> m_Chosen;
};

}  // namespace vost
