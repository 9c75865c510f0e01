#pragma once

// UILoadout: the front-end page on which the player picks the weapon of one
// of the active loadout's two slots (0 the primary, any other the
// secondary): the shelf page (UIShelfPage) of the player's weapons, the
// one-handed of "/game.weapon1h" and then the two-handed of
// "/game.weapon2h", as cards in two rows, card i in column i / 2, the even
// cards on top; under the grid the weapon panel shows the chosen weapon's
// rating, stat bars, upgrade cog and kills or price. The weapon equipped in
// the other slot is shown locked: it is never chosen, equipped or reached
// by the keys. The cards are built for the slot being edited; they survive
// hiding, and are dropped by a reset, by SetWeaponSlot and by showing the
// page for another slot. The continue button closes the page with
// "MENU_back" and refuses with "MENU_locked"; keys the page has no use for
// are left to others.

#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIGauges.h"
#include "frontend/UIShelfPage.h"
#include "items/DBGameWeaponDef.h"

namespace vost {

class UILoadout : public UIShelfPage {
 public:
  /// The stat bars fill in half a second.
  static constexpr float kBarRate = 2.0f;
  /// Cells of each stat bar.
  static constexpr u32 kStatCells = 40;
  /// A card's size, design units.
  static constexpr float kCardWidth = 545.0f;
  static constexpr float kCardHeight = 284.0f;

  /// The chosen weapon's panel under the grid.
  struct WeaponPanel {
    /// Where the panel's parts stand, each box holding all that part draws:
    /// the weapon's name, the rating badge, the three stat rows with their
    /// labels and numbers, the upgrade cog, and the kill badge (an owned
    /// weapon) or the price (one to buy).
    struct SParts {
      Rect m_Name;
      Rect m_Rating;
      Rect m_Rows[3];
      Rect m_Cog;
      Rect m_Kills;
      Rect m_Price;
    };

    /// The weapon becomes `weapon` and the bars start again from empty.
    void SetWeapon(CDBGameWeaponDef* weapon);
    /// The panel with its right edge on the screen's middle, 100 units
    /// under the list area `list`, titled for `slot`.
    void Draw(SUIDrawContext& context, const Rect& list, i32 slot);
    /// The panel's rectangle under the list area `list`: the size of its
    /// image, "BRICK_EQUIPPED".
    static Rect PanelRect(CDraw2D& draw, const Rect& list);
    /// The parts of the panel `rect` for `weapon` (the drawer's fonts
    /// measure its texts).
    static SParts Layout(CDraw2D& draw, const Rect& rect, const CDBGameWeaponDef* weapon);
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

  /// The figures of the loadout's shelf.
  static SShelfLayout MakeLayout();

  /// A new page (null without memory).
  static TSmartPtr<UILoadout> Create(IScreenServices& services);
  explicit UILoadout(IScreenServices& services);

  /// Showing edits slot 0 (dropping cards built for another slot).
  void Show(bool show) override;
  /// Edits `slot` (0 primary, else secondary); the next draw builds the
  /// cards for it.
  virtual void SetWeaponSlot(i32 slot);

  /// The card to choose for `slot`: its own weapon when that card is not
  /// locked, else the first unlocked card the credits cover, else the
  /// first unlocked card; -1 when every card is locked.
  i32 GetPreferredIndex(i32 slot) const;
  void DrawCard(SUIDrawContext& context, const Entry& entry) override;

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

  i32 GetWeaponSlot() const { return m_iWeaponSlot; }
  const WeaponPanel& GetPanel() const { return m_Panel; }
  WeaponPanel& GetPanel() { return m_Panel; }

 protected:
  /// The player's weapons; remembers the slot the cards are built for.
  TArray<CDBGameEquipmentDef*> CollectItems() override;
  /// The weapon in the other slot.
  bool IsLocked(const CDBGameEquipmentDef* item) const override;
  i32 GetFirstChoice() const override { return GetPreferredIndex(m_iWeaponSlot); }
  bool Equip(CDB_profile* player, CDBGameEquipmentDef* item) override;
  const char* GetHeaderKey() const override;
  Vec2 GetCardSize(CDraw2D& draw) override;
  void DrawPanel(SUIDrawContext& context, const Rect& list, const Rect& strip) override;
  void OnChosen(CDBGameEquipmentDef* item) override;
  void UpdatePanel(float dt) override;
  void OnEntriesDropped() override { m_iEntriesSlot = -1; }

 private:
  WeaponPanel m_Panel;
  i32 m_iWeaponSlot = 0;
  /// The slot the cards were built for; -1 without cards.
  i32 m_iEntriesSlot = -1;
  /// The name of the other slot's weapon, read when the cards are built.
  String m_sOther;
};

}  // namespace vost
