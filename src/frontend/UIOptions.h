#pragma once

// UIOptions: the options page. One large button per entry of
// "/game.ui.frontend.options", over the blurred, dimmed backdrop with the
// title and a back button. Most entries open the options list on the group
// of "/game.ui.options" of their name, which then draws and takes the input
// in place of the buttons; "achievement" opens the game network's
// achievements (or says they are unavailable while signed out) and
// "reset_profile" asks for confirmation first. "graphics" shows only where
// the render scale is offered, outside play; "social" never shows with the
// online mode this game runs in, "achievement" always does.
//
// The page fades in and out by itself at 4 per second and takes every tap
// while shown. The buttons are built at the first draw and again after
// Reset, so a language change shows the new captions.
//
// Counted: the front end holds one (not in play), the pause page another.
// Owns its buttons, its list, its popup manager and the backdrop. Main
// thread only.

#include "draw2d/ScreenBlur.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIOptionsList.h"
#include "frontend/UIPopupManager.h"

namespace vost {

class IScreenServices;

class UIOptions : public UIGameSubClass {
 public:
  static constexpr const char* kEntriesPath = "/game.ui.frontend.options";
  static constexpr const char* kAchievementUnavailablePopup = "/game.ui.popup_achievement_unavailable";
  static constexpr const char* kConfirmResetPopup = "/game.ui.confirm_reset";
  /// Fade change per second.
  static constexpr float kFadeRate = 4.0f;
  /// The backdrop's blur downscale.
  static constexpr i32 kBackdropDownscale = 2;

  /// A new page over `services`, which outlive it; null without memory.
  static TSmartPtr<UIOptions> Create(IScreenServices& services, bool inGame);

  UIOptions(IScreenServices& services, bool inGame);
  ~UIOptions() override;

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  /// False while hidden, else true.
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override { (void)event; }
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  /// The buttons dropped; the next draw builds them.
  void Reset(const Event_PlatformD* event) override;
  void Show(bool show) override;
  /// A popup closes, else the list, else the page hides; false while
  /// hidden.
  bool OnBack(SUIInputContext& context) override;

  /// Runs the entry `command` with the caption `captionKey`; the
  /// achievements through the context's operations.
  void OpenEntry(const String& command, const String& captionKey, SUIInputContext& context);
  /// The buttons of the entries shown, stacked in a centred column.
  void BuildButtons();
  /// Backdrop, dimming and title.
  void DrawHeader(SUIDrawContext& context);

  bool IsShown() const override { return m_bShown != 0; }
  bool IsInGame() const { return m_bInGame != 0; }
  float GetFade() const { return m_fFade; }
  u32 GetButtonCount() const { return m_aButtons.GetCount(); }
  UIMenuButton& GetButton(u32 index) { return m_aButtons[index]; }
  i32 GetSelection() const { return m_iSelection; }
  UIOptionsList& GetList() { return m_list; }
  UIPopupManager& GetPopups() { return m_popups; }
  UIButton& GetBackButton() { return m_back; }
  CScreenBlur* GetBackground() const { return m_background.Get(); }

 private:
  /// Key navigation over the page buttons (19, 20).
  void Navigate(i32 action, SUIInputContext& context);
  void Hide(SUIInputContext& context);

  IScreenServices& m_Services;
  TArray<UIMenuButton> m_aButtons;
  i32 m_iSelection = -1;
  UIOptionsList m_list;
  UIPopupManager m_popups;
  u8 m_bShown = 0;
  float m_fFade = 0.0f;
  UIButton m_back;
  u8 m_bInGame = 0;
  TSmartPtr<CScreenBlur> m_background;
};

}  // namespace vost
