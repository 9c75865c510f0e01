#pragma once

// UIFrontend: the user interface of the MENU state, drawn over the state's
// backdrop world. It plays the elevator transition when the menu is
// entered (doors opening) and when a stage is started (doors closing),
// keeps the sound listener at its camera, advances the animation phases its
// set-up block hands to every page, and shows the popups other parts of the
// game queue for the menu: one per tick once none is up, the last queued
// first.
//
// Its pages reach it as their IUIOperations, the console through its seven
// commands, which call the same operations. StartStage ("fe_startstage")
// is the road from the menu to a floor: the loadout check (a missing weapon, a missing outfit and the same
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
// Its six pages (main menu, world, loadout, armour, options, social) are
// made in that order through the page record (FrontendPages.h) and listed
// in the order main menu, world, options, social, loadout, armour: updates
// run down that list, input and back up it. The draw has an order of its
// own: the world first, the render device's queues flushed so its scene
// lies under everything 2D, then the main menu, social, loadout, armour and
// options pages. Pages added later (AddPage) sit above all six. Six of its
// seven commands show pages; only "fe_levelselect" hides one (the main
// menu).
//
// Counted; the MENU state holds it. Owns its pages, camera, touch
// controller, popup manager and the queued popup references; holds the
// world through UIGame. Main thread only.

#include "database/DBNodePtr.h"
#include "database/NamedTable.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "frontend/FrontendPages.h"
#include "frontend/TouchController.h"
#include "frontend/UIGame.h"
#include "frontend/UIPageList.h"
#include "frontend/UIPopupManager.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"

namespace vost {

class CContext;
class CSGCamera;
class IScreenServices;
class UISocial;
struct SUIContext;
struct SUIInputContext;

class UIFrontend : public UIGame, public IWorldRenderListener {
 public:
  /// The command ids, within the front end's own set.
  enum ECommand : u32 {
    kCmdMain,
    kCmdLevelSelect,
    kCmdOptions,
    kCmdSocial,
    kCmdWeaponSelect,
    kCmdArmorSelect,
    kCmdStartStage,
    kCommandCount
  };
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

  /// The front end over `world` (a new empty world for null), its pages
  /// handed `services` (which must outlive it); null without memory.
  static TSmartPtr<UIFrontend> Create(IScreenServices& services, CGameWorld* world);
  /// The page record front ends made from now on use (their pages'
  /// makers and operations).
  static void SetPages(const SFrontendPages& pages);
  static const SFrontendPages& GetPages();

  UIFrontend(IScreenServices& services, CGameWorld* world);
  /// The queue, the commands (taken out of the command table), the
  /// transition's target, the page list, the popup's buttons, then the
  /// pages: main menu, social, options, armour, loadout, world.
  ~UIFrontend() override;

  /// The world page loads its scene.
  void OnDataLoaded() override;
  void Update(float dt) override;
  /// The frame: cleared to dark blue, the pages in the draw order, the
  /// popup, the banners, the transition on top.
  void OnEvent(const Event_Draw& event) override;
  /// Answers true.
  bool OnPlatformEvent(const Event_Platform& event) override;
  /// Unless the transition runs, offered to the world page's free camera,
  /// then fed to the touch controller; true.
  bool OnRawTouch(const STouchEvent& event) override;
  /// The popup manager first, then the pages from the top down; true while
  /// the transition runs.
  bool OnTouchReport(CTrackedTouch& touch) override;
  /// The tracked touches released, then every page's release; not blocked
  /// by the transition.
  void OnTouchRelease(const STouchEvent* event) override;
  /// The wheel, to the world page's free camera; true.
  bool OnWheel(const Event_PlatformB& event) override;
  /// To the popup, then the pages, unless the transition runs.
  void OnKeyAction(const Event_Key& event) override;
  /// The popup, when it is a popup node; the popup manager's answer is
  /// ignored.
  void ShowPopup(const CDBNodePtr& popup, i32 argument) override;
  /// Appended to the queue.
  void QueuePopup(const CDBNodePtr& popup, i32 argument) override;
  /// Every page reset (list order), the popup laid out again.
  void Reset(const Event_PlatformD* event) override;
  /// The popup closes when one shows, else the pages' back; true in every
  /// case.
  bool Back() override;
  /// The particle limit restored, the world's emitters renewed, the doors
  /// reset and opening (nothing called back), then the rate-game popup when
  /// it is due.
  void OnEnter() override;
  /// The transition no longer drawn; the world's emitters expire.
  void OnLeave() override;

  // --- IWorldRenderListener: the front end never attaches itself ------------------------

  void OnWorldRendered() override {}
  void OnObjectRendered(CWorldObject* object) override { (void)object; }

  // --- Commands and the stage start --------------------------------------------------------

  /// The seven commands by id; an id above 6 does nothing.
  void OnCommand(const CDBCommandCall& call, CContext* context);

  // --- IUIOperations: the commands' operations, which the pages call too ------------------

  /// The world at the overview, the main menu shown.
  void ShowMain() override;
  /// The world glides to the selected chapter; when it does, the main menu
  /// hides and "LEVEL_SELECT_SHOWN" is reported.
  void ShowLevelSelect() override;
  void ShowOptions() override;
  /// The social page shown, reported as a usage event.
  void ShowSocial() override;
  /// The loadout page shown and reported; given a slot, the page is told
  /// to edit it (the command reads its second word as ReadArgInteger does
  /// and gives none without one).
  void ShowWeaponSelect(std::optional<i32> slot) override;
  /// The armour page shown and reported.
  void ShowArmorSelect() override;
  /// When CanStartStage, the doors close and OnStartStage follows.
  void StartStage() override;
  /// The popup the active loadout calls for, in order of precedence: a
  /// weapon slot empty, the outfit empty, the same weapon in both slots
  /// (case counting); null when the stage may start.
  static const char* GetLoadoutProblem();
  /// True when GetLoadoutProblem finds none; else its popup is shown.
  bool CanStartStage();
  /// The transition's completion: the active challenge's floor, or the
  /// selected floor of the selected chapter; then the armour and loadout
  /// pages hidden at once. A challenge game without a challenge starts
  /// nothing and hides nothing.
  void OnStartStage();

  // --- The pages (null when their slot is empty) -------------------------------------------

  UIGameSubClass* GetMainMenu() const { return m_spMainMenu.Get(); }
  UIGameSubClass* GetWorldPage() const { return m_spWorldPage.Get(); }
  UIGameSubClass* GetLoadoutPage() const { return m_spLoadout.Get(); }
  UIGameSubClass* GetArmourPage() const { return m_spArmour.Get(); }
  UIGameSubClass* GetOptionsPage() const { return m_spOptions.Get(); }
  /// The social page when it is the game's own class.
  UISocial* GetSocialPage() const;
  /// The page list: main menu, world, options, social, loadout, armour
  /// (the empty slots left out).
  const UIPageList& GetPageList() const { return m_PageList; }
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
  /// The pages made and listed.
  void MakePages();
  /// The world page's view hook; false without one.
  bool ShowWorldView(i32 view);
  void FillContext(SUIContext& context);
  void FillInput(SUIInputContext& context, CTrackedTouch& touch);
  void UpdateListener(float dt);
  void UpdatePhases(float dt);
  /// The last queued popup, once none is up.
  void ShowNextQueued();
  void RegisterCommands();

  IScreenServices& m_Services;
  SFrontendPages m_Hooks;
  UISetup m_Setup;
  float m_fTime = 0.0f;
  TSmartPtr<CTouchController> m_spTouch;
  TSmartPtr<CSGCamera> m_spCamera;
  TSmartPtr<UIGameSubClass> m_spWorldPage;
  TSmartPtr<UIGameSubClass> m_spLoadout;
  TSmartPtr<UIGameSubClass> m_spArmour;
  TSmartPtr<UIGameSubClass> m_spOptions;
  TSmartPtr<UIGameSubClass> m_spSocial;
  TSmartPtr<UIGameSubClass> m_spMainMenu;
  UIPopupManager m_Popups;
  UIPageList m_PageList;
  float m_fAngle = 0.0f;
  float m_fAngularSpeed = kAngularSpeed;
  CDBCommandListener m_CommandListener;
  TArray<SQueuedPopup> m_aPopupQueue;
};

}  // namespace vost
