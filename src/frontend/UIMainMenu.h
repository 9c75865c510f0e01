#pragma once

// UIMainMenu: the front end's home page. A left column with the friends'
// leaderboard preview, a right column with the loadout block (primary and
// secondary weapon, armour, credits) and the play block (the selected
// chapter and floor, and the play button), the options button in the top
// right corner and the logo across the top.
//
// Each of the seven buttons carries one console command line; activating a
// button runs it, and the front end's command handler opens the matching
// page or starts the stage: the page navigates nowhere by itself. The
// columns slide in and out with the fade, and a game controller moves a
// cursor between the buttons along a fixed table (left and right answer
// unhandled so the pages behind are offered the same action).
//
// The layout is recomputed at the first draw after construction, Reset, or
// an update while the page fades; every layout puts the cursor back on
// play and (re)assigns the command lines, so they are empty until the page
// has been drawn once.
//
// Counted: the front-end root holds it. Owns its buttons and its popup
// manager. Main thread only.

#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIPopupManager.h"

namespace vost {

class CDBGameEquipmentDef;
class CDBGameWeaponDef;

class UIMainMenu : public UIGameSubClass {
 public:
  /// The buttons, in field order.
  enum EButton : u32 { kLeaderboard, kPrimary, kSecondary, kArmour, kLevel, kPlay, kOptions, kButtonCount };
  /// The cell rectangles, in field order.
  enum ECell : u32 {
    kPrimaryCell,
    kSecondaryCell,
    kArmourCell,
    kCreditsStrip,
    kPlayBlock,
    kRightColumn,
    kLoadoutBlock,
    kHeaderBand,
    kCellCount
  };
  /// The page's own mark in a button's flags: the button was activated
  /// once (an empty loadout slot stops pulsing).
  static constexpr u32 kVisited = 4;
  /// Fade change per second.
  static constexpr float kFadeRate = 4.0f;
  /// Input actions of the bindings.
  static constexpr u32 kActionConfirm = 1;
  static constexpr u32 kActionBack = 6;
  static constexpr u32 kActionLeft = 7;
  static constexpr u32 kActionRight = 8;
  static constexpr u32 kActionUp = 19;
  static constexpr u32 kActionDown = 20;

  /// A new page; null without memory.
  static TSmartPtr<UIMainMenu> Create();

  UIMainMenu() = default;
  ~UIMainMenu() override = default;

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  /// True whenever shown: a shown main menu takes every tap.
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override { (void)event; }
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  void Reset(const Event_PlatformD* event) override;
  void Show(bool show) override { m_bShown = show; }
  /// Swallows the request while shown.
  bool OnBack(SUIInputContext& context) override;

  /// Columns, cells, buttons and command lines from the screen `view` at
  /// the current fade; the cursor goes to play.
  void Layout(const Rect& view, bool wideScreen);
  /// The loadout block's cells from its rectangle.
  void LayoutLoadoutBlock(const Rect& block);
  /// Where `from` moves for `action` (up, down, left, right); `from` when
  /// the table has no move; none stays none.
  static i32 CursorMove(i32 from, u32 action);

  bool IsShown() const { return m_bShown; }
  float GetFade() const { return m_fFade; }
  void SetFade(float fade) { m_fFade = fade; }
  bool IsLayoutNeeded() const { return m_bLayoutNeeded; }
  UIMenuButton& GetButton(u32 index) { return m_aButtons[index]; }
  const Rect& GetCell(u32 index) const { return m_aCells[index]; }
  /// The cursor's button index, -1 for none.
  i32 GetSelected() const;
  void SetSelected(i32 index) {
    m_pSelected = index >= 0 && index < static_cast<i32>(kButtonCount) ? &m_aButtons[index] : nullptr;
  }
  UIPopupManager& GetPopups() { return m_popups; }

 private:
  /// A button takes a tap when its hit test is true; it acts only when the
  /// tap completed and it has a command.
  bool TapButton(UIMenuButton& button, SUIInputContext& context);
  /// Marks the button visited and runs its command.
  void Activate(UIMenuButton& button, SUIInputContext& context);

  bool m_bShown = true;
  float m_fFade = 0.0f;
  UIPopupManager m_popups;
  UIMenuButton m_aButtons[kButtonCount];
  UIMenuButton* m_pSelected = nullptr;
  Rect m_aCells[kCellCount] = {};
  bool m_bLayoutNeeded = true;
};

}  // namespace vost
