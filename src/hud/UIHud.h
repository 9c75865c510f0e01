#pragma once

// UIHud: the page the in-game root draws over the running world. It holds
// the state of everything laid over the 3D view: a scripted full-screen
// tint, the low-health overlay, the pause button, the tutorial prompts'
// timers, the interaction areas, the weapon selection with the automatic
// grenade switch, the in-game loadout picker, the high-values notice, the
// mission countdown and the stopwatch, the conversation box, the floating
// popups and the widgets (objective markers and task schedule, score panel,
// rating stars, heart monitor, weapon panel and heat gauge, kill streak and
// combo specials, mission time, tutorial prompts, message box), and calls
// them in fixed orders from its draw, update, tap and action.
//
// Its page alpha fades towards its visibility at 4 a second ("hide" and
// "show" jump); every widget draws at that alpha. The tint and the
// low-health overlay are drawn whatever the alpha. While the picker is open
// the page draws and answers only the picker but runs its whole update.
// Timers that stop with the game (countdown, stopwatch, the heart's beat)
// stand while the world is paused; the fades, the tutorial timers and the
// event records' decays run on.
//
// Counted, held by the in-game root (UIIngame::CreateHud). Holds its
// floating popups counted and the remembered weapon weakly. Main thread
// only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Color.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "hud/UIControlButton.h"
#include "hud/UIConversationBox.h"
#include "hud/UIHeartMonitor.h"
#include "hud/UIHighValuesNotice.h"
#include "hud/UIHudLoadout.h"
#include "hud/UIHudRating.h"
#include "hud/UIInteractPrompt.h"
#include "hud/UIKillStreak.h"
#include "hud/UIMessageBox.h"
#include "hud/UIMissionTimer.h"
#include "hud/UIScorePanel.h"
#include "hud/UIScreenTint.h"
#include "hud/UITaskSchedule.h"
#include "hud/UITutorialPrompts.h"
#include "hud/UIWeaponPanel.h"

namespace vost {

class CGameCharacter;
class CGameWeapon;
class UIFloatingPopups;

class UIHud : public UIGameSubClass {
 public:
  /// The tutorial prompts, in record order.
  enum ETutorial : u32 { kTutorialMove = 0, kTutorialShoot = 1, kTutorialSneak = 2, kTutorialCount = 3 };

  /// A tutorial prompt's switch and its two timers.
  using STutorialPrompt = UITutorialPrompt;
  /// Which weapon the player's slot buttons select. Nothing fills the
  /// buttons or remembers a weapon yet, so the flag the script verbs set
  /// is read by nothing.
  struct SWeaponSelection {
    float m_fScale = 1.0f;
    u8 m_uEnabled = 1;
    TArray<UIButton> m_aButtons;
    i32 m_iSelected = -1;
    /// The weapon to go back to when the grenades run out.
    TWeakPtr<CGameWeapon> m_Remembered;
  };
  /// Counts down to a script (run once when it reaches 0).
  using SCountdown = UIMissionTimer;
  using SStopwatch = UIStopwatch;

  /// A new page; null without memory.
  static TSmartPtr<UIHud> Create();
  UIHud();
  ~UIHud() override;

  // --- Page operations ------------------------------------------------------------------

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  /// The picker's tap while it is open; else the message box, the pause
  /// button, the weapon panel, the conversation box, the task schedule, the
  /// slot buttons and the interaction areas, the first that takes it ending
  /// the chain.
  bool OnTap(SUIInputContext& context) override;
  /// Keys, the controller's and the keyboard's alike: the message box, the
  /// interaction key (action 1), the weapon panel's switch keys and the
  /// pause key (action 14).
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;

  // --- The HUD's own ----------------------------------------------------------------------

  /// From the current tint to `color` over `seconds`.
  virtual void SetScreenTint(const Color4& color, float seconds);
  /// The stopwatch's label and run; `reset` sets it to 0.
  virtual void SetStopwatch(const String& label, i32 running, i32 reset);
  /// A countdown of `seconds` to the script `script`; active from 1 s.
  virtual void SetMissionTimer(const String& label, i32 seconds, const String& script);
  virtual void OpenLoadoutPicker(SUIDrawContext& context, const String& slot);
  /// "tutorial_move", "tutorial_shoot", "tutorial_sneak" (shown for a
  /// non-zero value), "disable_weaponsel", "enable_weaponsel", "hide",
  /// "show", "fadeout", "fadein", "cutscene" (on for a non-zero value), in
  /// any letter case; any other verb does nothing.
  virtual void OnScriptVerb(const char* verb, i32 value);
  /// Before the root draws anything; nothing.
  virtual void PreDraw(SUIDrawContext& context);
  /// The world's render drew the local player or another character: their
  /// floating messages, the player's laser, and in the 2D pass the arrows
  /// at the screen's edge (UICharacterOverlays). DrawAwareness shows what a
  /// character other than the player knows and carries; the root does not
  /// call it.
  virtual void OnLocalPlayerRendered(SUIWorldDrawContext& context, CGameCharacter& player);
  virtual void DrawAwareness(SUIWorldDrawContext& context, CGameCharacter& character);
  virtual void DrawEdgeIndicator(SUIDrawContext& context, const Vec2& position, CGameCharacter& character);
  virtual void OnCharacterRendered(SUIWorldDrawContext& context, CGameCharacter& character, u32 colour);
  /// The controls' weapon-switch gesture: the weapon panel switches
  /// (outside its flash) with "HUD_weapon_switch".
  virtual void SwitchWeapon(SUIInputContext& context);

  // --- State, for the root and the tests ------------------------------------------------

  u8 m_uVisible = 1;
  float m_fAlpha = 1.0f;
  u8 m_uCutscene = 0;
  UIScreenTint m_Tint;
  UIConversationBox m_Conversation;
  u8 m_uDialogueWasShowing = 0;
  UIPauseButton m_PauseButton;
  STutorialPrompt m_aTutorials[kTutorialCount];
  UIInteractPrompt m_Interact;
  SWeaponSelection m_WeaponSelection;
  UIHudLoadout m_Picker;
  UIHighValuesNotice m_Notice;
  SCountdown m_Countdown;
  SStopwatch m_Stopwatch;
  UIScorePanel m_ScorePanel;
  UIHudRating m_Rating;
  UIHeartMonitor m_Heart;
  UIWeaponPanel m_WeaponPanel;
  UIHeatGauge m_HeatGauge;
  UITaskSchedule m_TaskSchedule;
  UIKillStreak m_KillStreak;
  UIMessageBox m_MessageBox;
  TSmartPtr<UIFloatingPopups> m_spPopups;

 private:
  /// The overlay that pulses red as health falls, with the combo's damage
  /// flash.
  void DrawLowHealth(SUIDrawContext& context);
  void DrawWidgets(SUIDrawContext& context);
  void UpdateTutorials(float dt);
  void UpdateTimers(SUIUpdateContext& context);
  /// An empty grenade gives way to the next grenade type with ammunition,
  /// else to the remembered weapon.
  void SwitchEmptyGrenade(CGameCharacter& player);
  bool TapPauseButton(SUIInputContext& context);
  bool TapConversation(SUIInputContext& context);
  bool TapInteraction(SUIInputContext& context);
  /// The player uses what it touches, with "MENU_action".
  static void Interact(CGameCharacter& player, SUIInputContext& context);
};

}  // namespace vost
