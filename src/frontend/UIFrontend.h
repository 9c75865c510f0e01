#pragma once

// UIFrontend: the user interface of the MENU state, drawn over the state's
// backdrop world. It plays the elevator transition when the menu is
// entered (doors opening) and when a stage is started (doors closing),
// keeps the sound listener at its camera, advances the animation phases its
// set-up block hands to every page, and shows the popups other parts of the
// game queue for the menu: one per tick once none is up, the last queued
// first.
//
// Its console command "fe_startstage" is the road from the menu to a
// floor: the loadout check (a missing weapon, a missing outfit and the same
// weapon twice each show their popup and start nothing), the doors closing,
// then the selected floor of the selected chapter (or the active
// challenge's) started, which asks for "LOAD".
//
// Raw touches feed its touch controller; once per tick the controller
// pairs and classifies them, and its reports of decided touches come back
// to OnTouchReport, which offers them to the popup manager and then to the
// pages from the top down. Keys and back take the same road with a record
// that stands for no touch. While the transition runs none of it reaches
// the controller, the popup manager or a page.
//
// Of the front-end pages it makes the social page, which "fe_social"
// shows; the others (main menu, world, loadout, armour, options) are the
// ones added to it, and the five commands that only show them are not
// registered.
//
// Counted; the MENU state holds it. Owns its camera, its touch controller,
// its popup manager and the queued popup references; holds the world through UIGame. Main thread
// only.

#include "database/DBNodePtr.h"
#include "database/NamedTable.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "frontend/TouchController.h"
#include "frontend/UIGame.h"
#include "frontend/UIPopupManager.h"
#include "frontend/UISetup.h"
#include "frontend/UISocial.h"
#include "gameworld/GameWorld.h"

namespace vost {

class CContext;
class CSGCamera;
struct SUIContext;
struct SUIInputContext;

class UIFrontend : public UIGame, public IWorldRenderListener {
 public:
  /// The command ids, within the front end's own set.
  enum ECommand : u32 { kCmdSocial = 3, kCmdStartStage = 6 };
  /// The angle phase turns once in five seconds.
  static constexpr float kAngularSpeed = 6.283f / 5.0f;
  /// The listener sits this far above the world's view position.
  static constexpr float kListenerHeight = 10.0f;
  static constexpr const char* kRateGamePopup = "/game.ui.rate_game";
  static constexpr const char* kMustEquipWeaponPopup = "/game.ui.popup_must_equip_weapon";
  static constexpr const char* kMustEquipArmorPopup = "/game.ui.popup_must_equip_armor";
  static constexpr const char* kSameWeaponPopup = "/game.ui.popup_same_weapon";

  /// A popup waiting to be shown.
  struct SQueuedPopup {
    CDBNodePtr m_Popup;
    i32 m_iArgument = 0;
  };

  /// The front end over `world` (a new empty world for null); null without
  /// memory.
  static TSmartPtr<UIFrontend> Create(CGameWorld* world);

  explicit UIFrontend(CGameWorld* world);
  /// The queue, then the commands taken out of the command table.
  ~UIFrontend() override;

  void Update(float dt) override;
  /// The frame: cleared to dark blue, the popup, the transition on top.
  void OnEvent(const Event_Draw& event) override;
  /// Answers true.
  bool OnPlatformEvent(const Event_Platform& event) override;
  /// Fed to the touch controller unless the transition runs; true.
  bool OnRawTouch(const STouchEvent& event) override;
  /// The popup manager first, then the pages from the top down; true while
  /// the transition runs.
  bool OnTouchReport(CTrackedTouch& touch) override;
  /// The tracked touches released, then every page's release; not blocked
  /// by the transition.
  void OnTouchRelease(const STouchEvent* event) override;
  bool OnPlatformEventB(const Event_PlatformB& event) override;
  /// To the popup, then the pages, unless the transition runs.
  void OnKeyAction(const Event_Key& event) override;
  /// The popup, when it is a popup node; the popup manager's answer is
  /// ignored.
  void ShowPopup(const CDBNodePtr& popup, i32 argument) override;
  /// Appended to the queue.
  void QueuePopup(const CDBNodePtr& popup, i32 argument) override;
  /// The popup laid out again.
  void Reset(const Event_PlatformD* event) override;
  /// The popup closes when one shows, else the pages' back; true in every
  /// case.
  bool Back() override;
  /// The particle limit restored, the doors reset and opening (nothing
  /// called back), then the rate-game popup when it is due.
  void OnEnter() override;
  /// The transition no longer drawn.
  void OnLeave() override;

  // --- IWorldRenderListener: the front end never attaches itself ------------------------

  void OnWorldRendered() override {}
  void OnObjectRendered(CWorldObject* object) override { (void)object; }

  // --- Commands and the stage start --------------------------------------------------------

  void OnCommand(const CDBCommandCall& call, CContext* context);
  /// The social page shown, reported as a usage event.
  void ShowSocial();
  /// The popup the active loadout calls for, in order of precedence: a
  /// weapon slot empty, the outfit empty, the same weapon in both slots
  /// (case counting); null when the stage may start.
  static const char* GetLoadoutProblem();
  /// True when GetLoadoutProblem finds none; else its popup is shown.
  bool CanStartStage();
  /// The transition's completion: the active challenge's floor, or the
  /// selected floor of the selected chapter.
  void OnStartStage();

  /// The social page, shown by "fe_social"; null without memory.
  UISocial* GetSocialPage() const { return m_spSocial.Get(); }
  UISetup& GetSetup() { return m_Setup; }
  UIPopupManager& GetPopups() { return m_Popups; }
  CSGCamera* GetCamera() const { return m_spCamera.Get(); }
  CSGCamera* GetTouchCamera() override { return m_spCamera.Get(); }
  CTouchController* GetTouchController() const { return m_spTouch.Get(); }
  float GetTime() const { return m_fTime; }
  float GetAngle() const { return m_fAngle; }
  u32 GetQueuedPopupCount() const { return m_aPopupQueue.GetCount(); }
  const SQueuedPopup& GetQueuedPopup(u32 index) const { return m_aPopupQueue[index]; }

 private:
  void FillContext(SUIContext& context);
  void FillInput(SUIInputContext& context, CTrackedTouch& touch);
  void UpdateListener(float dt);
  void UpdatePhases(float dt);
  /// The last queued popup, once none is up.
  void ShowNextQueued();
  void RegisterCommands();

  UISetup m_Setup;
  float m_fTime = 0.0f;
  TSmartPtr<CSGCamera> m_spCamera;
  TSmartPtr<CTouchController> m_spTouch;
  UIPopupManager m_Popups;
  float m_fAngle = 0.0f;
  float m_fAngularSpeed = kAngularSpeed;
  CDBCommandListener m_CommandListener;
  TArray<SQueuedPopup> m_aPopupQueue;
  TSmartPtr<UISocial> m_spSocial;
};

}  // namespace vost
