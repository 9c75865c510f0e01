#pragma once

// UIOptionsList: the options page's list of one group of "/game.ui.options"
// (sound, controls, language, about ...). Load reads the group's children
// into items; the list is open while the group exists, until back, the
// back button or a tap that begins outside the items closes it.
//
// Every change of a stored value (a choice, a slider, a checkbox) applies
// "/savegame.settings" at once, so volumes and the language follow the
// list while it is edited. Drawing places the items: each draw lays them
// out again (two columns for "language", the node column otherwise, the
// first row of "about" raised) and recomputes the hit rectangle that taps
// are tested against.
//
// Keys: 19 and 20 move the selection (wrapping, except in the language
// grid, whose first five entries are the left column and 7 and 8 move
// between the columns); elsewhere 7 and 8 lower and raise the selected
// value; 1 activates; 6 closes. An open list takes every key.
//
// Counted like every page, but embedded by value in its options page;
// owns its items, its popup manager and its back button. Main thread only.

#include "database/DBNodePtr.h"
#include "files/LocString.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIOptionItem.h"
#include "frontend/UIPopupManager.h"

namespace vost {

class CGameInput;
class IScreenServices;

class UIOptionsList : public UIGameSubClass {
 public:
  /// Action numbers of the game input.
  enum EAction : i32 {
    kActionActivate = 1,
    kActionBack = 6,
    kActionLeft = 7,
    kActionRight = 8,
    kActionUp = 19,
    kActionDown = 20,
  };
  /// The language grid's column height.
  static constexpr i32 kLanguageColumn = 5;
  /// How far the "about" group's first row is raised.
  static constexpr float kAboutRaise = 110.0f;
  /// How far the hit rectangle reaches past the items.
  static constexpr float kHitMargin = 100.0f;

  /// A list over `services`, which outlive it.
  explicit UIOptionsList(IScreenServices& services);
  ~UIOptionsList() override = default;

  /// The group `group` of "/game.ui.options" (any case) with the title
  /// `titleKey`; open when the group exists. Every item is read again.
  void Load(const String& group, const String& titleKey);

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  /// Always true.
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override { (void)event; }
  /// False while closed, else true.
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  /// Closes an open list (true); false while closed.
  bool OnBack(SUIInputContext& context) override;

  /// Moves the selection or, outside the language grid, changes the
  /// selected value (7, 8).
  void Navigate(i32 action, SUIInputContext& context);
  /// `action` on the selected item; true when a value changed or something
  /// ran.
  bool ChangeSelected(i32 action, SUIInputContext& context);
  /// A tap completed on `item`.
  void ActivateItem(SUIInputContext& context, UIOptionItem& item);
  /// A touch held on `item`: sliders follow its current point.
  void SetSliderFromTouch(SUIInputContext& context, UIOptionItem& item);
  /// A button item: its popup, or its script line.
  void PressButton(UIOptionItem& item);
  /// The signed-in player's name at (10, 200).
  void DrawSocialUser(SUIDrawContext& context);
  /// "MENU_back" when open, then closed.
  void Close(SUIInputContext& context);

  /// One step of the wrapping key navigation over `count` entries: 20 moves
  /// on (past the end to 0, below 0 to the last), 19 moves back (from
  /// beyond the count to 0, from 0 or less to the last).
  static i32 WrapStep(i32 action, i32 candidate, i32 count);
  /// The platform's game network has a signed-in player.
  static bool IsSignedIn();
  /// The active profile, then "/savegame.settings" applied.
  static void ApplySettings();

  bool IsOpen() const { return m_bOpen != 0; }
  const CDBNodePtr& GetGroup() const { return m_groupNode; }
  u32 GetItemCount() const { return m_aItems.GetCount(); }
  UIOptionItem& GetItem(u32 index) { return m_aItems[index]; }
  i32 GetSelection() const { return m_iSelection; }
  void SetSelection(i32 selection) { m_iSelection = selection; }
  const Rect& GetHitRect() const { return m_hitRect; }
  UIPopupManager& GetPopups() { return m_popups; }
  UIButton& GetBackButton() { return m_back; }

 private:
  bool IsLanguageGroup() const;
  /// The navigation candidate for `action` from `selection`, one step on.
  i32 Step(i32 action, i32 candidate) const;

  IScreenServices& m_Services;
  u8 m_bOpen = 0;
  CDBNodePtr m_groupNode;
  UIPopupManager m_popups;
  CLocString m_title;
  Rect m_hitRect;
  UIButton m_back;
  TArray<UIOptionItem> m_aItems;
  i32 m_iSelection = -1;
};

}  // namespace vost
