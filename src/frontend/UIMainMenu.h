#pragma once

// UIMainMenu: the front end's home page. A left column with the friends'
// leaderboard preview, a right column with the loadout block (primary and
// secondary weapon, armour, credits) and the play block (the selected
// chapter and floor, and the play button), the options button in the top
// right corner and the logo across the top.
//
// Each of the seven buttons carries the name of the console command that
// does what it does; activating a button asks the root's operations
// (IUIOperations) for the matching page or the stage start, as that command
// would: the page navigates nowhere by itself. The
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
class CDraw2D;
class CPlateTile;
class IGameServices;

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

  /// A new page over `services`, which outlive it; null without memory.
  static TSmartPtr<UIMainMenu> Create(IGameServices& services);

  explicit UIMainMenu(IGameServices& services);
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

  bool IsShown() const override { return m_bShown; }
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

  // --- Drawing shared with the leaderboard preview --------------------------------------------

  /// The button's select animation while the game controller is in use,
  /// its press animation otherwise, in 0..1.
  static float Highlight(const UIButton& button, const SUIDrawContext& context);
  /// A block's title strip: the rectangle's top 50 units, inset by 6.
  static Rect TitleStrip(const Rect& rect);
  /// The tile and the localised text of `key` in font 4, grey to white
  /// with `highlight`: from the left edge with `left`, else ending at the
  /// right edge.
  static void DrawLabel(CDraw2D& draw, const Rect& rect, CPlateTile* tile, const char* key, bool left, float highlight,
                        float alpha);
  /// With `framed`, the panel frame and a dark blue box 8 units around the
  /// rectangle, brightening with `highlight`; then the label in its title
  /// strip.
  static void DrawFramedPanel(SUIDrawContext& context, const Rect& rect, CPlateTile* tile, const char* key, bool left,
                              float highlight, float alpha, bool framed);
  /// The scale at which both loadout weapons' icons fit `cell`: the smaller
  /// of their fitting scales, 1 for a missing weapon.
  static float GetWeaponIconScale(CDraw2D& draw, const Rect& cell);
  /// Where the outfit's picture is fitted: the armour cell grown by 80 units
  /// above and below and by 30 pixels at the sides.
  static Rect ArmourPicture(const Rect& cell);

 private:
  void DrawColumnBackdrop(SUIDrawContext& context, const Rect& rect);
  /// The button's tile over `rect`, tinted with its highlight; an empty
  /// slot not yet visited pulses additively over it.
  void DrawButtonBack(SUIDrawContext& context, const UIButton& button, const Rect& rect, bool empty, CPlateTile* tile);
  void DrawArmour(SUIDrawContext& context, const Rect& cell, CDBGameEquipmentDef* outfit);
  void DrawWeapon(SUIDrawContext& context, const Rect& cell, u32 slot, CDBGameWeaponDef* weapon);
  void DrawCredits(SUIDrawContext& context, const Rect& strip);
  void DrawLevel(SUIDrawContext& context, const UIButton& button);
  void DrawOptions(SUIDrawContext& context, const UIButton& button);

  /// A button takes a tap when its hit test is true; it acts only when the
  /// tap completed and it has a command.
  bool TapButton(UIMenuButton& button, SUIInputContext& context);
  /// Marks the button visited and asks the context's operations for what
  /// it does.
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
