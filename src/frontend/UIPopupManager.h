#pragma once

// UIPopupManager: shows one popup node at a time over its owner's screen:
// dims the screen, pops the box in, lays out and animates the buttons, lets
// the player pick a button by touch or by keys, runs the picked button's
// command and closes. A popup without buttons is a text popup that any
// touch report dismisses. The UI roots own one each and offer it every
// tap, key and back request before their pages.
//
// ShowRef and ShowByURL show only nodes of the popup kind (CDB_popup). The
// buttons are built by the first draw after a show (Layout) and destroyed
// by a close, a new show or ClearButtons; a text popup is laid out again on
// every draw. Closing releases the popup at once (nothing is drawn after)
// while the fade runs down.
//
// A chosen button's command is copied, the popup closed, and then the copy
// run, so a command that shows another popup on the same manager leaves it
// up and no button is touched after the command ran.
//
// The forms that take a drawer, a sound bank or a game input instead of a
// context do the same with what they are given: without a set-up block the
// buttons and the palette's colours are not drawn.
//
// Holds the popup by weak reference and its buttons by value. Main thread
// only; the face of both roots and of pages with popups of their own.

#include "database/DBNodePtr.h"
#include "database/MetaData.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIButton.h"
#include "platform/PlatformEvents.h"

namespace vost {

class CDB_popup;
class CDraw2D;
class CGameInput;
class CUISoundBank;
class IGameServices;
struct SUIDrawContext;
struct SUIInputContext;
struct SUIUpdateContext;

class UIPopupManager {
 public:
  /// The fade's rate, per second.
  static constexpr float kFadeRate = 4.0f;
  /// The game input's actions the popup answers.
  static constexpr u32 kActionConfirm = 1;
  static constexpr u32 kActionBack = 6;
  static constexpr u32 kActionPrevious = 19;
  static constexpr u32 kActionNext = 20;

  /// How a popup's box and texts show at a fade.
  struct SPopIn {
    /// The box's scale about its centre.
    float m_fScale;
    /// The texts' opacity.
    float m_fTextAlpha;
  };

  /// A manager that plays the services' UI sounds, finds ShowByURL's
  /// popups in their database and runs a button's command there; without
  /// services (a bare page under test) it does none of that. `services`
  /// outlive it.
  explicit UIPopupManager(IGameServices* services) : m_pServices(services) {}
  UIPopupManager(const UIPopupManager&) = delete;
  UIPopupManager& operator=(const UIPopupManager&) = delete;

  /// Shows `node` with `argument`, replacing the popup shown (the fade is
  /// kept); a popup's message is prepared first (CDB_popup::PrepareMessage).
  /// False, with nothing changed, for a null node.
  bool Show(const CDBNodePtr& node, i32 argument);
  /// Show for a node of the popup kind, else Show with null (false).
  bool ShowRef(const CDBNodePtr& node, i32 argument);
  /// ShowRef for the node at `url` in the application's database.
  bool ShowByURL(const char* url, i32 argument);

  /// Fades in while shown, out otherwise; the buttons follow the selection
  /// and animate.
  void Update(float dt);
  void Update(const SUIUpdateContext& context);
  /// While faded in and the popup is alive: the screen darkened by half
  /// the fade, the box with its texts and the buttons. The context's
  /// opacity is the fade while the popup draws.
  void Draw(SUIDrawContext& context);
  void Draw(CDraw2D* draw);
  /// Lays the popup out on `draw`: the box, the text rectangle and the
  /// buttons with the default selection.
  void Layout(CDraw2D& draw);
  /// The box, its background, title, message, icon, argument and prompt.
  void DrawTextPopup(SUIDrawContext& context);

  /// A touch report: a text popup closes with "MENU_action"; with buttons,
  /// the first button the touch hits becomes the selection (none: -1), and
  /// one it activated is run with "MENU_action". True while a popup is
  /// shown.
  bool OnTouch(SUIInputContext& context);
  bool OnTouch(CUISoundBank* sounds);
  /// A key: previous and next move the selection with "MENU_action",
  /// confirm runs the selected button (or closes a text popup), back
  /// closes without a sound; true for every key while a popup is shown.
  bool OnAction(const Event_Key& event, SUIInputContext& context);
  bool OnAction(const Event_Key& event, const CGameInput* input);
  /// Closes a popup still faded in (no sound, no command); true then.
  bool Back();
  /// The buttons are laid out again at the next draw.
  void ClearButtons();
  /// Closes, then runs a copy of the button's command (when not empty) as
  /// a console command line. True.
  bool Activate(const UIMenuButton& button);
  /// Releases the popup and destroys the buttons; the fade then runs down.
  void Close();

  /// The box's scale and the texts' opacity at `fade`: a text popup pops
  /// in along "Slam" and shows its texts in the second half of the fade; a
  /// popup with buttons is at full size with texts at the fade.
  static SPopIn PopIn(float fade, u32 buttons);

  /// A live popup is wanted on screen.
  bool IsShowing() const { return m_bShown && m_Popup.Get() != nullptr; }
  CMetaData* GetPopup() const { return m_Popup.Get(); }
  i32 GetArgument() const { return m_iArgument; }
  float GetFade() const { return m_fFade; }
  i32 GetSelected() const { return m_iSelected; }
  const TArray<UIMenuButton>& GetButtons() const { return m_aButtons; }
  TArray<UIMenuButton>& GetButtons() { return m_aButtons; }
  const Rect& GetBox() const { return m_Box; }
  const Rect& GetTextRect() const { return m_TextRect; }

 private:
  CDB_popup* GetLivePopup() const;
  bool HandleAction(const Event_Key& event, const CGameInput* input, CUISoundBank* sounds);
  /// The first enabled, unlocked button from `start` stepping by `step`
  /// with wrap-around; `start` when none is.
  i32 FindSelectable(i32 start, i32 step) const;

  CUISoundBank* Sounds() const;

  IGameServices* m_pServices = nullptr;
  TWeakPtr<CMetaData> m_Popup;
  TArray<UIMenuButton> m_aButtons;
  i32 m_iSelected = -1;
  i32 m_iArgument = 0;
  bool m_bShown = false;
  float m_fFade = 0.0f;
  Rect m_Box;
  Rect m_TextRect;
};

}  // namespace vost
