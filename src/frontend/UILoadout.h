#pragma once

// UILoadout: the front-end page on which the player picks the weapon of one
// of the active loadout's two slots (0 the primary, any other the
// secondary). Every weapon of the player (the one-handed of "/game.weapon1h",
// then the two-handed of "/game.weapon2h") is a card in a horizontally
// scrolling grid of two rows, card i in column i / 2, the even cards on top;
// under the grid the weapon panel shows the chosen weapon's rating, stat
// bars, upgrade cog and kills or price. The weapon equipped in the other
// slot is shown locked: it is never chosen, equipped or reached by the keys.
//
// A first tap on a card chooses it for the panel; a second, the continue
// button or confirm equips an owned weapon and closes the page, or asks the
// application to confirm the purchase of one the player does not own (the
// page buys nothing itself). The cards are built by the first draw with
// none, for the slot being edited; they survive hiding, and are dropped by
// a reset, by SetWeaponSlot and by showing the page for another slot.
//
// The page owns a store page, which it opens from its store button, the
// secondary action and the console command "fe_open_store" while it is
// shown and the platform's store takes payments, and a popup manager; both
// take input before the cards. Counted (UILoadout::Create); the front-end
// root holds it. Main thread only.

#include "database/NamedTable.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIGauges.h"
#include "frontend/UIPopupManager.h"
#include "frontend/UIScrollArea.h"
#include "items/DBGameWeaponDef.h"

namespace vost {

class CScreenBlur;
class UIStore;

class UILoadout : public UIGameSubClass {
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
  /// The stat bars fill in half a second.
  static constexpr float kBarRate = 2.0f;
  /// Purchase flash decay, per second.
  static constexpr float kFlashRate = 2.0f;
  /// Cells of each stat bar.
  static constexpr u32 kStatCells = 40;

  /// One card.
  struct Entry : UIButton {
    /// The weapon in the panel.
    bool m_bChosen = false;
    TWeakPtr<CDBGameWeaponDef> m_Def;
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

  /// The chosen weapon's panel under the grid.
  struct WeaponPanel {
    /// The weapon becomes `weapon` and the bars start again from empty.
    void SetWeapon(CDBGameWeaponDef* weapon);
    /// The panel with its right edge on the screen's middle, 100 units
    /// under the list area `list`, titled for `slot`.
    void Draw(SUIDrawContext& context, const Rect& list, i32 slot);
    /// The panel's image, title and, for a weapon, its name, rating, the
    /// three stat bars grown to `growth`, its cog and its kills or price;
    /// "ui_wpn_please_equip" without one.
    static void DrawContents(SUIDrawContext& context, const Rect& rect, CDBGameWeaponDef* weapon, const char* titleKey,
                             float alpha, float growth);

    float m_fFade = 0.0f;
    bool m_bVisible = false;
    float m_fBarTimer = 0.0f;
    TWeakPtr<CDBGameWeaponDef> m_Weapon;
    Rect m_Rect;
  };

  /// A new page (null without memory).
  static TSmartPtr<UILoadout> Create();
  UILoadout();
  ~UILoadout() override;

  void OnCommand(const CDBCommandCall& call, CContext* context);
  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override;
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  void Reset(const Event_PlatformD* event) override;
  /// Showing edits slot 0 (dropping cards built for another slot) and
  /// captures the screen behind again; the fade follows in Update.
  void Show(bool show) override;
  bool OnBack(SUIInputContext& context) override;
  /// Shown or hidden at once, without a fade.
  virtual void SetShownImmediate(bool show);
  /// Edits `slot` (0 primary, else secondary); the next draw builds the
  /// cards for it.
  virtual void SetWeaponSlot(i32 slot);

  /// The cards for the edited slot, the preferred one chosen and scrolled
  /// to, and the buttons' places and images.
  void BuildList();
  /// The card to choose for `slot`: its own weapon when that card is not
  /// locked, else the first unlocked card the credits cover, else the
  /// first unlocked card; -1 when every card is locked.
  i32 GetPreferredIndex(i32 slot) const;
  /// Makes `entry` the one chosen card and gives its weapon to the panel.
  void ChooseEntry(Entry& entry);
  /// Equips the panel's weapon in the edited slot and closes the page when
  /// the player owns it and the loadout takes it (true); else asks for the
  /// purchase (false).
  bool EquipOrBuySelected();
  void DrawHeader(SUIDrawContext& context, const Rect& header);
  void DrawCard(SUIDrawContext& context, const Entry& entry);

  /// The weapon's localised display name; empty without one.
  static StringW GetWeaponDisplayName(const CDBGameWeaponDef* weapon);
  /// The stat at upgrade 0, at the player's upgrade and at the full
  /// upgrade, over the largest of all weapons; {0, 0, 1, 2, 0} without one.
  static SStatBarValues GetDpsStat(const CDBGameWeaponDef* weapon);
  static SStatBarValues GetFireRateStat(const CDBGameWeaponDef* weapon);
  static SStatBarValues GetHeatsinkStat(const CDBGameWeaponDef* weapon);
  /// The active profile's upgrade of the weapon: its saved value when
  /// finite and not negative, else 0.
  static float GetUpgrade(const CDBGameWeaponDef* weapon);

  bool IsShown() const override { return m_bShown; }
  float GetFade() const { return m_fFade; }
  i32 GetCursor() const { return m_iCursor; }
  void SetCursor(i32 cursor) { m_iCursor = cursor; }
  i32 GetWeaponSlot() const { return m_iWeaponSlot; }
  i32 GetScrollTarget() const { return m_iScrollTarget; }
  EntryList& GetEntries() { return m_Entries; }
  const WeaponPanel& GetPanel() const { return m_Panel; }
  WeaponPanel& GetPanel() { return m_Panel; }
  UIScrollArea& GetScrollArea() { return m_ScrollArea; }
  UIButton& GetBackButton() { return m_BackButton; }
  UIButton& GetStoreButton() { return m_StoreButton; }
  UIButton& GetContinueButton() { return m_ContinueButton; }
  UIStore* GetStore() const { return m_spStore.Get(); }
  UIPopupManager& GetPopups() { return m_Popups; }

 private:
  void DropEntries();
  /// Moves the cursor for one of the four move actions; false for others.
  bool Move(u32 action, SUIInputContext& context);
  void Hide(SUIInputContext& context);

  EntryList m_Entries;
  i32 m_iCursor = -1;
  bool m_bShown = false;
  float m_fFade = 0.0f;
  UIScrollArea m_ScrollArea;
  i32 m_iScrollTarget = -1;
  UIButton m_BackButton;
  UIButton m_StoreButton;
  WeaponPanel m_Panel;
  UIButton m_ContinueButton;
  TSmartPtr<UIStore> m_spStore;
  CDBCommandListener m_CommandListener;
  TSmartPtr<CScreenBlur> m_spBackdrop;
  i32 m_iWeaponSlot = 0;
  UIPopupManager m_Popups;
  /// The slot the cards were built for; -1 without cards.
  i32 m_iEntriesSlot = -1;
};

}  // namespace vost
