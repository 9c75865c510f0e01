#pragma once

// UIIngame: the root of the user interface during play. The play state makes
// one over the loaded world, feeds it every tick, frame and input event and
// releases it on leaving. Each tick it turns the keyboard's move
// (input/KeyboardMove.h) into a move request for the local player, advances the world (unless a popup is up or
// play is paused or complete), the active camera and the sound listener, and
// keeps the shared set-up record's animation phases running; each frame it
// renders the world through the active camera with itself as the render
// listener. It owns a popup manager that sees input first, and runs the
// pause and resume flows that the back request drives.
//
// Raw touches feed its touch controller (the input mode turns to touch);
// the controller tells OnTouchBegin of each begin at once and OnTouchReport
// of each decided touch once per tick, from the update, before the world
// moves. Reports, keys and back reach the popup manager first and then the
// pages from the top down; keys and back carry a record that stands for no
// touch. While the transition runs no input reaches the controller, the
// popup manager or a page.
//
// Of the screen's own script commands it registers
// "ui_control_settings_changed" (the settings code runs it after applying the
// player's settings). Of the pages of play it makes the HUD (CreateHud), the
// stage-end page, the pause page and the choose-friend (challenge) page, and
// sends the HUD the current game's cut-scene flag; the game-over page, the
// controls overlay, the sequence page and the text printer are not made, and
// their places in the orders are empty. While paused the pause page is the
// only page updated. Pages added to the root
// (AddPage) follow the HUD in every order. While the local player is dead
// the HUD and the added pages are not drawn and are told to release every
// tick. With no
// controls overlay direct movement counts as allowed whenever the world has
// a local player.
//
// Counted, held by the play state. Holds the world (through UIGame) counted
// and the active camera weakly. Allocates nothing per tick. Main thread only.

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
#include "hud/UIHud.h"
#include "hud/UIPause.h"
#include "platform/PlatformEvents.h"
#include "platform/TouchEvent.h"

namespace vost {

class CCamera;
class CDraw2D;
class CGameCharacter;
struct SUIContext;
struct SUIInputContext;

class UIIngame : public UIGame {
 public:
  /// Play states.
  enum EPlayState : i32 { kPlaying = 0, kPaused = 1, kStageComplete = 2 };

  /// The spin phase turns once in five seconds.
  static constexpr float kSpinSpeed = 6.283f / 5.0f;
  static constexpr const char* kUIPath = "/game.ui";
  /// The command that re-reads the control settings, and its id in the
  /// screen's command set.
  static constexpr const char* kControlsChanged = "ui_control_settings_changed";
  static constexpr u32 kControlsChangedId = 15;

  /// The screen over `world` (not null); null without memory.
  static UIIngame* Create(CGameWorld* world);
  /// A new HUD page; null without memory.
  static TSmartPtr<UIHud> CreateHud();

  explicit UIIngame(CGameWorld* world);
  ~UIIngame() override;
  UIIngame(const UIIngame&) = delete;
  UIIngame& operator=(const UIIngame&) = delete;

  // --- Root operations ---------------------------------------------------------

  /// One tick of `step` seconds.
  void Update(float step) override;
  /// Draw.
  void OnEvent(const Event_Draw& event) override;
  /// Handled (true) in every case.
  bool OnPlatformEvent(const Event_Platform& event) override;
  /// A raw touch: the input mode turns to touch, then the free camera
  /// turns with it and its touch is released from the controller, or the
  /// touch is fed to the controller; handled.
  bool OnRawTouch(const STouchEvent& event) override;
  /// A decided touch: the popup manager, the challenge page, the stage-end
  /// page, the HUD, then the added pages; whether one took it (true while
  /// the transition runs).
  bool OnTouchReport(CTrackedTouch& touch) override;
  /// A touch begins: the stage-end page's touch-down, then the added
  /// pages'; whether one claimed it (true while the transition runs).
  bool OnTouchBegin(CTrackedTouch& touch) override;
  /// Every tracked touch released, then every page's release: challenge,
  /// HUD, the added pages, stage-end.
  void OnTouchRelease(const STouchEvent* event) override;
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

  /// The world through the active camera, then the popup and the screen
  /// transition.
  void Draw();
  /// A key or pad action: the input mode follows the event's source; the
  /// popup sees it first, then the challenge page, the stage-end page, the
  /// HUD and the added pages; handled.
  bool OnKey(const Event_Key& event);
  /// "camera_set" <camera> [<adjust_for_aspect_ratio>] views through a
  /// scene camera (false when there is none by that name); "anim" and every
  /// other name answer true.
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
  /// with the options; nothing otherwise.
  void Pause();
  /// From paused to playing, the pause page fading out and the HUD fading
  /// in; nothing otherwise.
  void Resume();
  /// "/game.ui" into the set-up record.
  void LoadUISetup();

  /// The cached camera while it lives, else the world's current camera
  /// (cached); null without one.
  CCamera* GetCamera();
  CSGCamera* GetTouchCamera() override;
  bool IsFreeCameraActive() override;
  CTouchController* GetTouchController() const { return m_spTouch.Get(); }

  i32 GetPlayState() const { return m_iPlayState; }
  const SPauseOptions& GetPauseOptions() const { return m_PauseOptions; }
  UISetup& GetSetup() { return m_Setup; }
  UIPopupManager& GetPopups() { return m_Popups; }
  UIHud* GetHud() const { return m_spHud.Get(); }
  /// `hud` in the HUD's place (tests record the orders with one).
  void UseHud(const TSmartPtr<UIHud>& hud) { m_spHud = hud; }
  UIStageEnd* GetStageEnd() const { return m_spStageEnd.Get(); }
  UIPause* GetPause() const { return m_spPause.Get(); }
  UIChooseFriend* GetChallenge() const { return m_spChallenge.Get(); }
  float GetTime() const { return m_fTime; }
  float GetSpinAngle() const { return m_fSpinAngle; }

 private:
  /// The world's render listener: characters drawn get their floating
  /// messages and go to the HUD (the local player to its own hook).
  class CRenderListener final : public IWorldRenderListener {
   public:
    explicit CRenderListener(UIIngame& owner) : m_Owner(owner) {}
    void OnWorldRendered() override {}
    void OnObjectRendered(CWorldObject* object) override { m_Owner.OnCharacterRendered(object); }

   private:
    UIIngame& m_Owner;
  };

  /// The keyboard's move (input/KeyboardMove.h) into the local player's
  /// move request, through the active camera.
  void UpdateKeyboardMovement(CGameCharacter& player);
  /// The player's position ahead by its move, to the chase camera while it
  /// is the current one.
  void UpdateLeadPoint(const CGameCharacter& player);
  /// The sticks' home centres in the set-up record: the bottom corners of
  /// the drawer's screen, inset; exchanged with flipped sticks.
  void PlaceStickAnchors(const CDraw2D& draw);
  /// The 3D drawers' billboard axes from the camera: slot 0 upright and
  /// facing it along the ground, slot 1 in its view plane.
  void SetBillboardAxes(CCamera& camera);
  /// Each living character the camera projects, to the HUD's edge
  /// indicator; nothing without a camera.
  void DrawEdgeIndicators(SUIDrawContext& context);
  /// The listener at the active camera's rotation over the focus point.
  void UpdateSoundListener(float step);
  void OnCharacterRendered(CWorldObject* object);
  /// The screen's script commands. Registered for good: once the screen is
  /// gone its names stay listed and reach nobody.
  void RegisterCommands();
  void OnCommand(const CDBCommandCall& call, CContext* context);
  /// The head every page context starts with.
  void FillContext(SUIContext& context);
  void FillInput(SUIInputContext& context, CTrackedTouch& touch);

  /// Draw, update and input go through the pages in the orders below;
  /// a page that could not be made (or is not built) is skipped.
  void UpdatePlayPages(SUIUpdateContext& context);
  void DrawPlayPages(SUIDrawContext& context);
  bool TapPlayPages(SUIInputContext& context);
  bool ActionPlayPages(const Event_Key& event, SUIInputContext& context);

  CRenderListener m_RenderListener;
  TSmartPtr<UIHud> m_spHud;
  TSmartPtr<UIStageEnd> m_spStageEnd;
  TSmartPtr<UIPause> m_spPause;
  TSmartPtr<UIChooseFriend> m_spChallenge;
  CDBCommandListener m_CommandListener;
  UISetup m_Setup;
  float m_fTime = 0.0f;
  float m_fSpinAngle = 0.0f;
  float m_fSpinSpeed = 1.0f;
  UIPopupManager m_Popups;
  i32 m_iPlayState = kPlaying;
  TWeakPtr<CCamera> m_Camera;
  TSmartPtr<CTouchController> m_spTouch;
  SPauseOptions m_PauseOptions;
};

}  // namespace vost
