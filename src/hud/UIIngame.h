#pragma once

// UIIngame: the root of the user interface during play. The play state makes
// one over the floor's session (gameworld/PlaySession.h), feeds it every
// tick, frame and input event and releases it on leaving. It is the
// session's view: it names the camera play is seen through, lets the keys
// move the player while the controls overlay allows, and runs its share of
// the tick before the world moves (the touch reports, the popups), saying
// whether the world may advance (not while a popup is up or play is paused
// or complete). Its own tick keeps the shared set-up record's animation
// phases running and updates the pages. Each frame the state calls its
// pre-render, then the session's world render with this screen's render
// listener, then its draw of the pages over the world. It owns a popup
// manager that sees input first, and runs the pause and resume flows that
// the back request drives.
//
// Raw touches feed its touch controller (the application has turned the
// input mode to touch before they arrive); the controller tells
// OnTouchBegin of each begin at once and OnTouchReport of each decided
// touch once per tick, from the update, before the world moves. Reports,
// keys and back reach the popup manager first and then the pages from the
// top down; keys and back carry a record that stands for no touch. While
// the transition runs no input reaches the controller, the popup manager or
// a page.
//
// It registers the screen's twenty-two script commands
// (UIIngameCommands.cpp) under its command listener and removes them all by
// owner when it goes, so that no line reaches a screen that is gone. While
// it lives it also hears the changed settings (notices/PlayNotices.h), which
// reload the controls as "ui_control_settings_changed" does, and a popup the
// floor asks for, which shows at once as ShowPopup shows one. The floor's end
// is the session's, which tells this screen, its view: the HUD and the
// controls leave before the end rules run, and the stage-end page comes
// after them. "mission_complete" ends the floor as the exit elevator does,
// through the world. Of the
// pages of play it makes the game-over page, the HUD (CreateHud), the
// touch-controls overlay, the stage-end page, the pause page, the sequence
// page, the text printer and the choose-friend (challenge) page, and hands
// the current game's cut-scene flag to the sequence page and the HUD. While
// paused the pause page is the only page updated. Pages added to the root
// (AddPage) follow the HUD in every order. While the local player is dead
// the HUD, the overlay and the added pages are not drawn and are told to
// release every tick.
//
// The keys move the player only while the overlay is active (with no
// overlay, whenever the world has a local player); otherwise the player's
// move stops every tick. The overlay is offered touches after every other
// page, draws before the HUD, and gets the controller keys no other page
// took; when it takes a tap on its weapon-switch zone the HUD switches
// weapons. Pausing disables it and resuming enables it; the stage end
// disables it, and "ui_control_settings_changed" reloads its settings.
//
// Counted, held by the play state. Holds the session and the world (through
// UIGame) counted and the active camera weakly. Allocates nothing per tick. Main thread only.

#include "database/DBNodePtr.h"
#include "database/NamedTable.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "frontend/TouchController.h"
#include "frontend/UIChooseFriend.h"
#include "frontend/UIGame.h"
#include "frontend/UIPopupManager.h"
#include "frontend/UISetup.h"
#include "frontend/UIStageEnd.h"
#include "gameworld/GameWorld.h"
#include "gameworld/PlaySession.h"
#include "hud/UIControls.h"
#include "hud/UIHud.h"
#include "hud/UIPause.h"
#include "notices/PlayNotices.h"
#include "platform/PlatformEvents.h"
#include "platform/TouchEvent.h"

namespace vost {

class CCamera;
class CDraw2D;
class CGameCharacter;
class IScreenServices;
class UIGameOver;
class UISequence;
class UITextPrinter;
struct SUIContext;
struct SUIInputContext;

class UIIngame : public UIGame, public IPlayView {
 public:
  /// Play states.
  enum EPlayState : i32 { kPlaying = 0, kPaused = 1, kStageComplete = 2 };

  /// The spin phase turns once in five seconds.
  static constexpr float kSpinSpeed = 6.283f / 5.0f;
  /// The back action of the game's bindings.
  static constexpr u32 kActionBack = 6;
  static constexpr const char* kUIPath = "/game.ui";
  /// The command that re-reads the control settings, and its id in the
  /// screen's command set.
  static constexpr const char* kControlsChanged = "ui_control_settings_changed";
  static constexpr u32 kControlsChangedId = 15;

  /// The screen's script commands by id (the order of registration is
  /// kCommands').
  enum ECommand : u32 {
    kCmdScreen = 0,
    kCmdHud = 1,
    kCmdControls = 2,
    kCmdReload = 3,
    kCmdCountdown = 4,
    kCmdStopwatch = 5,
    kCmdPause = 6,
    kCmdResume = 7,
    kCmdExitStage = 8,
    kCmdRestartStage = 9,
    kCmdGotoFrontend = 10,
    kCmdContinue = 11,
    kCmdCamera = 12,
    kCmdLoadout = 13,
    kCmdCutsceneEnd = 14,
    kCmdControlsChanged = kControlsChangedId,
    kCmdHudText = 16,
    kCmdHudQuote = 17,
    kCmdRateGame = 18,
    kCmdChallenge = 19,
    kCmdSetHome = 20,
    kCmdMissionComplete = 21,
  };
  struct SCommand {
    u32 m_uId;
    const char* m_pszName;
    const char* m_pszHelp;
  };
  static constexpr u32 kCommandCount = 22;
  /// In the order they are registered.
  static const SCommand kCommands[kCommandCount];
  /// The in-game UI's own source, which "ui_reload" reads again.
  static constexpr const char* kUISource = "data/db/uigame.hxx";

  /// The screen over `session`'s world, as the session's view, its pages
  /// handed `services` (which must outlive it); null without memory.
  static UIIngame* Create(CPlaySession& session, IScreenServices& services);
  /// A new HUD page; null without memory.
  static TSmartPtr<UIHud> CreateHud();

  UIIngame(CPlaySession& session, IScreenServices& services);
  ~UIIngame() override;
  UIIngame(const UIIngame&) = delete;
  UIIngame& operator=(const UIIngame&) = delete;

  // --- Root operations ---------------------------------------------------------

  /// The screen's share of a tick before the world's update: a dead
  /// player's controls let go, the touch reports, the popups; whether the
  /// world may advance.
  bool BeforeWorldUpdate(float step) override;
  /// The rest of the tick of `step` seconds, after the session's: the
  /// phases, the transition and the pages.
  void Update(float step) override;
  /// Draw.
  void OnEvent(const Event_Draw& event) override;
  /// The free camera, while it is the active camera and no transition
  /// runs, takes the key the event carries (its two-finger gestures' flags);
  /// handled (true) in every case.
  bool OnPlatformEvent(const Event_Platform& event) override;
  /// A raw touch: the free camera turns with it and its touch is released
  /// from the controller, or the touch is fed to the controller; handled.
  bool OnRawTouch(const STouchEvent& event) override;
  /// A decided touch: the popup manager, the challenge page, the stage-end
  /// page, the HUD, then the added pages; whether one took it (true while
  /// the transition runs).
  bool OnTouchReport(CTrackedTouch& touch) override;
  /// A touch begins: the stage-end page's touch-down, then the added
  /// pages'; whether one claimed it (true while the transition runs).
  bool OnTouchBegin(CTrackedTouch& touch) override;
  /// ReleaseTouches.
  void OnTouchRelease(const STouchEvent* event) override;
  /// Every tracked touch released, then every page's release: challenge,
  /// game-over, HUD, the added pages, stage-end, sequence; whether the
  /// sequence page swallowed it (a cut-scene runs).
  bool ReleaseTouches(const STouchEvent* event);
  /// OnKey.
  void OnKeyAction(const Event_Key& event) override;
  /// The pause page is told.
  void OnAppActivity(const Event_Active& event) override;
  /// Shows a popup node unless one is up and faded in (then dropped).
  void ShowPopup(const CDBNodePtr& popup, i32 argument) override;
  /// The stage-end page's, the HUD's and the added pages' reset, the
  /// popup's buttons cleared, the challenge page's reset, and the camera told the drawer's
  /// screen rectangle.
  void Reset(const Event_PlatformD* event) override;
  /// The popup's back first, then the challenge page's, the stage-end
  /// page's and the added pages'; else pauses, or resumes while paused.
  /// Handled.
  bool Back() override;

  /// The frame's start, before the session renders the world: the
  /// pages' preparations, the billboard axes, the drawer begun.
  void PreRender();
  /// Over the rendered world: the pages, the popup and the screen
  /// transition, the drawer ended.
  void Draw();
  /// The listener the world's render tells of characters drawn.
  IWorldRenderListener& GetRenderListener() { return m_RenderListener; }
  /// A key or pad action: the popup sees it first, then the challenge
  /// page, the stage-end page, the HUD and the added pages; a key none of
  /// them takes goes nowhere, but the second back key (the desktop
  /// keyboard's Escape, CGameInput::kKeyBack2) runs Back. Handled.
  bool OnKey(const Event_Key& event);
  /// "camera_set" <camera> [<adjust_for_aspect_ratio>] views through a
  /// scene camera (false when there is none by that name); "anim" attaches
  /// the sequence page to the clip; every other name answers true.
  bool OnStateCommand(const char* name, const TArray<String>& args) override;

  /// The pause page's five open options, 1 to 5 at 0 to 4.
  struct SPauseOptions {
    bool m_abOn[5] = {true, true, true, true, true};
  };
  /// The options the world's pause words leave on: "no_world" turns 1 off,
  /// "no_local" 2, "no_options" 3, "no_back" 4 (found anywhere, in any
  /// letter case); 5 stays on.
  static SPauseOptions ReadPauseOptions(const String& words);

  /// From playing to paused, with the options of the world's pause words
  /// kept for the pause page, the HUD fading out and the pause page opened
  /// with the options; nothing otherwise ("pause", "exit_stage").
  void Pause() override;
  /// From paused to playing, the pause page fading out and the HUD fading
  /// in; nothing otherwise ("resume").
  void Resume() override;
  /// The leave reported ("restart"), then the elevator closes and the
  /// floor starts again ("restart_stage").
  void RestartStage() override;
  /// "/game.ui" into the set-up record.
  void LoadUISetup();

  // --- The stage flow (UIIngameCommands.cpp) ------------------------------------------------

  /// The screen's command handler: one of ECommand; a larger id does
  /// nothing.
  void OnCommand(const CDBCommandCall& call, CContext* context);
  using ExitCallback = void (UIIngame::*)();
  /// The elevator closes over the screen; once it is done `callback` runs
  /// once on this screen, while it lives. A second call rebinds and starts
  /// again.
  void StartExitTransition(ExitCallback callback);
  /// The current chapter's current floor, from the start.
  void RestartStageCallback();
  /// Back to the "MENU" state.
  void ReturnToMenuCallback();
  /// "mission_complete": the world's floor end raised, which its session
  /// hears (OnFloorEnding, the end rules, ShowFloorEnd). Nothing once
  /// complete.
  void MissionComplete();
  /// "camera" [verb] [speed] target_type [target_name]: the chase camera
  /// to the target; nothing when it is not found.
  void RunCameraCommand(const CDBCommandCall& call);
  /// "ui_reload": "/game.ui" read again from kUISource; kept when the file
  /// is missing or its load leaves no "/game.ui".
  void ReloadUI();

  /// The cached camera while it lives, else the world's current camera
  /// (cached); null without one.
  CCamera* GetCamera() override;
  CSGCamera* GetTouchCamera() override;
  bool IsFreeCameraActive() override;
  /// Whether the keys may move the player now: while the controls overlay
  /// is active, or always without one.
  bool AllowsDirectMovement() override;
  /// The HUD fades out and the controls are disabled.
  void OnFloorEnding() override;
  /// The stage-end page fades in; the stage is complete and the world
  /// stands from then on.
  void ShowFloorEnd() override;
  CPlaySession& GetSession() const { return *m_spSession; }
  CTouchController* GetTouchController() const { return m_spTouch.Get(); }

  i32 GetPlayState() const { return m_iPlayState; }
  const SPauseOptions& GetPauseOptions() const { return m_PauseOptions; }
  UISetup& GetSetup() { return m_Setup; }
  UIPopupManager& GetPopups() { return m_Popups; }
  UIHud* GetHud() const { return m_spHud.Get(); }
  /// `hud` in the HUD's place (tests record the orders with one).
  void UseHud(const TSmartPtr<UIHud>& hud) { m_spHud = hud; }
  UIControls* GetControls() const { return m_spControls.Get(); }
  /// `controls` in the touch-controls overlay's place; null leaves none.
  void UseControls(const TSmartPtr<UIControls>& controls) { m_spControls = controls; }
  UIStageEnd* GetStageEnd() const { return m_spStageEnd.Get(); }
  /// `page` in the stage-end page's place (tests record the orders with
  /// one); null leaves none.
  void UseStageEnd(const TSmartPtr<UIStageEnd>& page) { m_spStageEnd = page; }
  UIPause* GetPause() const { return m_spPause.Get(); }
  UIChooseFriend* GetChallenge() const { return m_spChallenge.Get(); }
  /// `page` in the challenge page's place; null leaves none.
  void UseChallenge(const TSmartPtr<UIChooseFriend>& page) { m_spChallenge = page; }
  UIGameOver* GetGameOver() const { return m_spGameOver.Get(); }
  UISequence* GetSequence() const { return m_spSequence.Get(); }
  UITextPrinter* GetPrinter() const { return m_spPrinter.Get(); }
  float GetTime() const { return m_fTime; }
  float GetSpinAngle() const { return m_fSpinAngle; }

 private:
  /// The world's render listener: characters drawn get their floating
  /// messages and go to the HUD (the local player to its own hook).
  class CRenderListener final : public IWorldRenderListener {
   public:
    explicit CRenderListener(UIIngame& owner) : m_Owner(owner) {}
    void OnWorldRendered() override { m_Owner.OnWorldRendered(); }
    void OnObjectRendered(CWorldObject* object) override { m_Owner.OnCharacterRendered(object); }

   private:
    UIIngame& m_Owner;
  };

  /// The sticks' home centres in the set-up record: the bottom corners of
  /// the drawer's screen, inset; exchanged with flipped sticks.
  void PlaceStickAnchors(const CDraw2D& draw);
  /// The 3D drawers' billboard axes from the camera: slot 0 upright and
  /// facing it along the ground, slot 1 in its view plane.
  void SetBillboardAxes(CCamera& camera);
  /// Each living character the camera projects, to the HUD's edge
  /// indicator; nothing without a camera.
  void DrawEdgeIndicators(SUIDrawContext& context);
  void OnCharacterRendered(CWorldObject* object);
  /// The controls overlay's part of the world's pass.
  void OnWorldRendered();
  /// The screen's script commands, kCommands in order, owned by the
  /// command listener.
  void RegisterCommands();
  /// Connects the notices' listeners, which unlink themselves with the
  /// screen.
  void ListenToNotices();
  void OnControlsChanged(const PlayNotices::SControlsChanged& notice, CContext* context);
  /// The popup the floor asks for, shown as ShowPopup shows one.
  void OnPopupAsked(const PlayNotices::SPopupAsked& notice, CContext* context);
  /// The controls overlay reloads its settings; without one the set-up
  /// record reads them.
  void ReloadControlSettings();
  /// "anim" <object> <clip>: during a cut-scene the sequence page hears
  /// the end and the events of every such object's clip.
  void AttachClipListeners(const TArray<String>& args);
  /// The head every page context starts with.
  void FillContext(SUIContext& context);
  void FillInput(SUIInputContext& context, CTrackedTouch& touch);

  /// Draw, update and input go through the pages in the orders below;
  /// a page that could not be made (or is not built) is skipped.
  void UpdatePlayPages(SUIUpdateContext& context);
  void DrawPlayPages(SUIDrawContext& context);
  bool TapPlayPages(SUIInputContext& context);
  bool ActionPlayPages(const Event_Key& event, SUIInputContext& context);

  TSmartPtr<CPlaySession> m_spSession;
  IScreenServices& m_Services;
  CRenderListener m_RenderListener;
  TSmartPtr<UIGameOver> m_spGameOver;
  TSmartPtr<UIHud> m_spHud;
  TSmartPtr<UIControls> m_spControls;
  TSmartPtr<UIStageEnd> m_spStageEnd;
  TSmartPtr<UIPause> m_spPause;
  TSmartPtr<UISequence> m_spSequence;
  TSmartPtr<UITextPrinter> m_spPrinter;
  TSmartPtr<UIChooseFriend> m_spChallenge;
  CDBCommandListener m_CommandListener;
  TEventListener<PlayNotices::SControlsChanged> m_ControlsChangedListener;
  TEventListener<PlayNotices::SPopupAsked> m_PopupAskedListener;
  UISetup m_Setup;
  float m_fTime = 0.0f;
  float m_fSpinAngle = 0.0f;
  float m_fSpinSpeed = 1.0f;
  UIPopupManager m_Popups;
  i32 m_iPlayState = kPlaying;
  /// The play state as the tick's touch reports left it, which the rest
  /// of the tick goes by.
  i32 m_iTickState = kPlaying;
  TWeakPtr<CCamera> m_Camera;
  TSmartPtr<CTouchController> m_spTouch;
  SPauseOptions m_PauseOptions;
};

}  // namespace vost
