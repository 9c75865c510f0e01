#pragma once

// CApp: the game's application object, the one concrete application. The
// platform's start-up makes it through its application factory (CApp::Create),
// asks it for the start-up configuration and runs the engine application's
// Init, which mounts the game's archives (MountArchives) and ends in the
// game's initialisation (InitGame, AppInit.cpp). The game's folders below
// the application are handed its services face (IGameServices,
// services/GameServices.h) and the screens its screen face (IScreenServices,
// frontend/ScreenServices.h), both of which it implements; only the program
// and the application's own files use CApp itself.
//
// Construction makes the application context, the database (its root named
// "SG", every kind of the game registered: RegisterGameKinds) with its
// command parser, the analytics reporter and the save object keyed by the
// device identifier, binds the event listeners and writes the database's
// template header "templates.inl" into the platform's export folder (never
// into the data folder, which is read-only at run time).
//
// The listeners are connected in two steps: the game's initialisation
// connects the tick, draw, shutdown, purchase and pass-through D listeners;
// FinishStartup, which the "INIT" state calls when its loading is done,
// connects touches, keys, activity and the other platform events, so that
// "INIT" runs without them. The handlers (AppHandlers.cpp) forward every
// event to the current app state of the context's state manager; each state
// call is skipped while no state is current.
//
// The game's console commands (AppCommands.cpp) are registered by the
// game's initialisation with the application as their owner; the developer
// menu is a list of their command lines.
//
// Owns the context, the database and parser, the save object, the drawers,
// the font set and the plate registry (the shared tile map, handed to the
// engine application), the analytics reporter and the achievements manager; the platform owns the
// application. Main thread only; the save made on losing activity runs there
// too, between frames.

#include "app/EngineGameApp.h"
#include "database/DBNodePtr.h"
#include "database/NamedTable.h"
#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "frontend/ScreenServices.h"
#include "gameapp/AppContext.h"
#include "online/StoreDevice.h"
#include "platform/PlatformEvents.h"
#include "saves/AppSave.h"
#include "saves/SaveRetry.h"
#include "services/GameServices.h"

namespace vost {

class CAchievementManager;
class CAnalyticsReporter;
class CAppShaderManager;
class CDB_chapter_def;
class CDBNode;
class CDBParser;
class CDraw2D;
class CDraw3D;
class CFontRegistry;
class CTileMap;

/// One entry of the developer menu: a label and the console command line it
/// runs.
struct CDevMenuEntry {
  String m_sLabel;
  String m_sCommand;

  bool operator==(const CDevMenuEntry& other) const {
    return m_sLabel == other.m_sLabel && m_sCommand == other.m_sCommand;
  }
};

using CDevMenu = TArray<CDevMenuEntry, 0, 8>;

class CApp : public CEngineGameApp, public IScreenServices {
  VOST_DECLARE_RTTI()

 public:
  /// The archives, in mount order.
  static constexpr const char* kArchives[] = {"data.bar", "shaders.bar", "frontend.bar", "missions.bar"};
  /// The archives the game cannot run without: the data with the database,
  /// the shaders, and the missions every floor loads.
  static constexpr const char* kRequiredArchives[] = {"data.bar", "shaders.bar", "missions.bar"};
  /// The compiled database the start-up cannot go on without.
  static constexpr const char* kDatabaseFile = "data/db.qvc";
  /// The template header, in the export folder.
  static constexpr const char* kTemplateHeader = "templates.inl";
  /// How long the frames run on after the application loses activity.
  static constexpr float kStopDelay = 0.05f;
  /// Drawn frames over which the frame rate is measured.
  static constexpr i32 kFrameWindow = 30;

  /// Makes the one application for `platform`; null when it cannot.
  static CApp* Create(CPlatform* platform);
  /// The application; null before one is made and after it is gone.
  static CApp* Get() { return ms_pInstance; }

  explicit CApp(CPlatform* platform);
  /// Unloads the resources under "current_game", releases the drawers, the
  /// plate registry, the font set and the context (the states leave and go),
  /// shuts the engine's network side, then releases the parser before the
  /// database, the reporter, the listeners and the rest.
  ~CApp() override;

  // --- The engine application's operations ------------------------------------------

  /// The configuration of a device of class `deviceClass` (the platform's
  /// device-model table's numbering): size and tick rate by class, version
  /// 1.2.1, seed 1, graphics type 1 (3 with Metal), orientations 10.
  CProjectInfo GetStartupConfig(u32 platformId, u32 deviceClass, SDeviceInfo* device) override;
  /// Mounts kArchives in order. An archive that cannot be mounted is named
  /// in the log; without one of kRequiredArchives the start-up fails
  /// (FailStartup), without another the game goes on without its contents.
  void MountArchives(CFileSystem* files, CPlatform* platform, CProjectInfo& config) override;
  CDBManager* GetDBManager() override { return m_spDatabase.Get(); }
  CDBParser* GetParser() override { return m_pParser; }
  /// The game's initialisation (AppInit.cpp).
  void InitGame(CEngineContext* context) override;

  // --- Start-up -------------------------------------------------------------------------

  /// Loads "data/db", then "data/db/ios", into `database` (null: the
  /// application's own); false when "data/db" loads nothing (the device's
  /// additions are optional).
  virtual bool LoadDatabase(CDBManager* database);
  /// Why the start-up cannot go on (the first reason; every reason is logged
  /// as it is found); empty while it can. Once set, the game enters no state:
  /// the first tick shows the reason as an alert (a window's message box)
  /// and asks the platform to exit with 1.
  const String& GetStartupFailure() const { return m_sStartupFailure; }
  void FailStartup(const String& why);
  /// Whether an archive of kRequiredArchives that cannot be mounted fails
  /// the start-up (the default, before Init). A data folder that holds the
  /// game's files loose, as a developer's or a test's does, needs none: the
  /// file layer reads loose files before archived ones.
  void SetArchivesRequired(bool required) { m_bArchivesRequired = required; }
  /// The end of start-up, called once by the "INIT" state: binds the UI
  /// animations, the key bindings and the UI sounds, makes the elevator and
  /// rating screens, chooses the language, connects the remaining listeners, readies
  /// the game network, hands "/achievements" to the achievements manager,
  /// has the platform fade the launch picture out over 1.5 seconds, tells
  /// every state the application is ready and asks the store for the offers
  /// of "/game.store".
  void FinishStartup() override;
  /// Points the parser's current and last node at `node`.
  static void SetParserNode(CDBParser* parser, const CDBNodePtr& node);

  // --- Services ---------------------------------------------------------------------------

  // The services for moving through the game (AppServices.cpp). Switches by
  // name never force and pass no context: a name no state has, or the
  // current state's, changes nothing; with a state current the switch is
  // applied at the next tick.

  /// Starts `floor` of `chapter`: the request of that floor, its floor and
  /// chapter recorded as the current game's, then LaunchStage of
  /// "slabs_empty" with it, all within the call. Nothing for no chapter.
  void StartStage(const CDB_chapter_def* chapter, u32 floor) override;
  /// The request for `floor` of `chapter`: the seed is "base_level_seed" +
  /// floor (32 bits, wrapping).
  static SFloorRequest MakeFloorRequest(const CDB_chapter_def& chapter, u32 floor);
  /// What the console's "start <stage>" and StartStage both do: `request`
  /// becomes the floor last asked for, the current game's mission and
  /// `stage` recorded, the floor's start reported, then SwitchToLoad with
  /// `request`.
  void LaunchStage(const String& stage, const SFloorRequest& request);
  /// Resets the run (ResetCurrentGame), picks the loading screen
  /// (PrepareLoadingScreen), hands "LOAD" `request` to build, then switches
  /// to it.
  void SwitchToLoad(const SFloorRequest& request);
  /// Switches to "MENU" (the end of start-up).
  void SwitchToMenu() override;
  /// Switches to "MENU" (a level that cannot load, the in-game screens).
  void ReturnToMenu() override;
  /// Shows the popup at `popup` on the current state with `argument`; false,
  /// showing nothing, for a null popup or without a current state.
  bool ShowPopup(const CDBNodePtr& popup, i32 argument) override;
  /// Queues the popup on the state "MENU", whichever state is current, so
  /// that the front end shows it when it next runs; false, queuing nothing,
  /// for a null popup or without that state.
  bool ShowMenuPopup(const CDBNodePtr& popup, i32 argument) override;
  /// Sets the text values "cost" and "item_name" from the definition, then
  /// shows "/game.ui.cant_afford" when the active profile cannot afford it,
  /// else keeps the definition (weakly) as the item awaiting purchase and
  /// shows "/game.ui.confirm_purchase"; ShowPopup's answer. False for none.
  bool ConfirmPurchase(CDBNode* definition) override;
  /// True when the active profile has completed at least 5 floors, the
  /// rate-prompt countdown has run out and "/savegame.settings"
  /// "rate_game_shown" is not set. Shows nothing itself.
  bool MaybeShowRateGame() override;
  /// The save object's save (argument 0); false always.
  bool SaveGame() override;
  /// The save object's start-up load (CAppSave::StartLoad): whether a cloud
  /// read was started. False without a save object.
  bool StartSaveLoad() override;
  /// Whether the save object's cloud storage still has work in flight.
  bool IsCloudBusy() override;
  /// The save object's resolution, kept in the context's save-resolved byte,
  /// then Settings::Load. Nothing without a save object.
  void ResolveSave() override;
  /// Hands `address` to the platform (not in the game's own browser) when
  /// CanOpenURL allows it.
  void OpenURL(const String& address) override;
  /// The platform's first key-state query (its axis value) for `code`; 0
  /// without a platform.
  float ReadAxis(u32 code) override;
  /// The platform's second key-state query (whether the key is down) for
  /// `code`; false without a platform.
  bool ReadButton(u32 code) override;
  /// A 2D drawer for an off-screen canvas of `screen`'s size: pixel scale
  /// (1, 1), `quads` quads, y down when `yDown` is set, the application's
  /// fonts and plates, and the "/game" "draw2d_shaderparam" parameters (the
  /// node is made when missing). Null when the drawer cannot be made.
  TSmartPtr<CDraw2D> CreateDraw2D(const Rect& screen, bool yDown, u32 quads) override;

  // --- Console (AppCommands.cpp) -----------------------------------------------------------

  /// The game's command ids, as the command table holds them.
  enum ECommand : u32 {
    kCmdStart = 0,
    kCmdDir = 1,
    kCmdCd = 2,
    kCmdCcd = 3,
    kCmdExec = 4,
    kCmdLoad = 5,
    kCmdStateSwitch = 6,
    kCmdWho = 7,
    kCmdPrint = 8,
    kCmdHelp = 9,
    kCmdDb = 10,
    kCmdBind = 11,
    kCmdUnbind = 12,
    kCmdReloadShaders = 14,
    kCmdReloadTextures = 15,
    kCmdReloadUI = 16,
    kCmdDevMenu = 17,
    kCmdFlipBool = 19,
    kCmdGameSave = 20,
    kCmdGameLoad = 21,
    kCmdGoHome = 22,
    kCmdRateGame = 23,
    kCmdConfirmPurchase = 24,
    kCmdShowLeaderboards = 25,
    kCmdSignInOut = 26,
    kCmdWww = 27,
    kCmdGiveAchievement = 28,
    kCmdShowAchievement = 29,
    kCmdResetProfile = 30,
  };
  /// The thirty names, in registration order.
  static constexpr u32 kCommandCount = 30;

  /// The developer menu: five labelled command lines, a new list each call.
  virtual CDevMenu GetDevMenu();

  // --- Accessors ----------------------------------------------------------------------------

  CAppContext& GetContext() { return *m_spContext; }
  CLocaleManager& GetLocale() override { return m_spContext->m_Locale; }
  CGameInput& GetGameInput() override { return m_spContext->m_GameInput; }
  CPerkTable& GetModifierTable() override { return m_spContext->m_PerkTable; }
  CAnimManager* GetUIAnimations() const { return m_spContext->m_spAnimations.Get(); }
  CUISoundBank* GetUISoundEvents() const override { return m_spContext->m_spUISounds.Get(); }
  CSocial* GetSocial() const override;
  CPhotoCache* GetPhotoCache() override;
  UINotifications* GetNotifications() const override { return m_spContext->m_spNotifications.Get(); }
  CLevelGenerator* GetLevelGenerator() const override { return m_spContext->m_spLevelGenerator.Get(); }
  CFloorDifficulty* GetFloorDifficulty() const override { return m_spContext->m_spFloorDifficulty.Get(); }
  const SFloorRequest& GetFloorRequest() const override { return m_spContext->m_FloorRequest; }
  UIRating* GetRatingScreen() const override { return m_spContext->m_spRatingScreen.Get(); }
  IRatingStars* GetRatingStars() const override { return m_spContext->m_spRatingScreen.Get(); }
  UIElevator* GetElevatorScreen() const override { return m_spContext->m_spElevator.Get(); }
  CAchievementManager* GetAchievements() const override { return m_pAchievements; }
  /// "/savegame.settings"; null when missing.
  CDBNodePtr GetSettingsNode();
  CAppStateManager& GetStates() { return m_spContext->m_States; }
  CAppState* GetCurrentState() const { return m_spContext->m_States.GetCurrent(); }
  CAppSave* GetSave() const { return m_spSave.Get(); }
  CAnalyticsReporter* GetAnalytics() const override { return m_pAnalytics; }
  CDraw2D* GetDraw2D() const override { return m_spDraw2D.Get(); }
  CDraw3D* GetDraw3D(u32 index) const override { return index < kDraw3DCount ? m_aspDraw3D[index].Get() : nullptr; }
  /// Makes the 2D drawer and the four 3D drawers over the font set and the
  /// plates (the last two 3D drawers test depth without writing it, the last
  /// passing on greater depths). The game's initialisation runs it; the
  /// world's render tests run it on an application they do not initialise.
  void CreateDrawers();
  CFontRegistry* GetFontSet() const override { return m_spFonts.Get(); }
  CTileMap* GetPlates() const override { return m_spPlates.Get(); }
  /// Over the last window of 30 drawn frames; 0 until the 31st.
  float GetFramesPerSecond() const { return m_fFramesPerSecond; }

  // --- The engine application's, for the services face -------------------------------------

  CEngineGameApp* GetEngineApp() override { return this; }
  CFactoryContext* GetFactoryContext() const override { return CEngineGameApp::GetFactoryContext(); }
  CParticleManager* GetParticleManager() const override { return CEngineGameApp::GetParticleManager(); }
  CSoundManager* GetSoundManager() const override { return CEngineGameApp::GetSoundManager(); }
  CRenderDevice* GetRenderDevice() const override { return CEngineGameApp::GetRenderDevice(); }
  CPlatform* GetPlatform() const override { return CEngineGameApp::GetPlatform(); }
  CTileMap* GetPlateRegistry() const override { return CEngineGameApp::GetPlateRegistry(); }

  // --- Feature switches, read by the screens --------------------------------------------------

  bool GetOnlineMode() override { return true; }
  /// False: the social pages offer no challenges.
  bool AreChallengesEnabled() override { return true; }
  /// False: the application opens no web address.
  bool CanOpenURL() override { return true; }
  /// False: a friend's row offers no challenge or invitation.
  bool CanChallenge() override { return true; }

 protected:
  // --- Hooks; nothing here ------------------------------------------------------------------

  /// Last in FinishStartup.
  virtual void OnStartupFinished() {}
  /// In the game's initialisation, before it connects its listeners.
  virtual void OnConnectingListeners() {}
  /// In every draw, after the state's.
  virtual void OnDrawHook(const Event_Draw&, CContext*) {}
  /// Last in every tick.
  virtual void OnTickHook(const Event_Tick&, CContext*) {}

  /// The platform's general event (kind 8 with the flag: a request to
  /// leave): without a current state, or when the state does not take the
  /// back request, the platform is asked to exit; then the state hears it.
  virtual void OnPlatformEvent(const Event_Platform& event, CContext* context);

 private:
  // --- Game initialisation steps (AppInit.cpp) -------------------------------------------------
  /// Step 2: the game's shader manager installed for the application's life,
  /// its programs built; RemoveShaders puts the engine's manager back.
  void InstallShaders();
  void RemoveShaders();
  void SetUpCloud();
  void RegisterResourceClasses();
  void AddTextureSearchPaths();
  void CreateStates();
  void SetUpTextValues();
  void SetUpLanguages();
  void BuildLanguageMenu();
  void ChooseLanguage();
  void RequestStoreOffers();
  /// Step 16: the game's command set, with this application as owner.
  void RegisterGameCommands();

  // --- Console (AppCommands.cpp) ---------------------------------------------------------------
  void OnConsoleCommand(const CDBCommandCall& call, CContext* context) override;
  void PrintNodeList(const CDBCommandCall& call);
  void MoveCursor(const CDBCommandCall& call);
  void MoveToChild(const CDBCommandCall& call);
  void ImportFile(const CDBCommandCall& call, bool asDatabase);
  void PrintSource(const CDBCommandCall& call);
  void PrintSceneGraph(const CDBCommandCall& call);
  void PrintHelp();
  void ToggleScriptMode();
  void BindKey(const CDBCommandCall& call);
  void UnbindKey(const CDBCommandCall& call);
  void ReloadUI();
  void FlipBool(const CDBCommandCall& call);
  /// "start <stage>": LaunchStage with the request of the current game's
  /// chapter and floor.
  void Start(const CDBCommandCall& call);
  void GoHome();
  void RateGame(const CDBCommandCall& call);
  void SignInOut();
  void OpenWebAddress(const CDBCommandCall& call);
  /// Prints through the parser's console output.
  void Print(const char* format, ...);

  // --- Handlers (AppHandlers.cpp) --------------------------------------------------------------
  void BindListeners();
  void OnTick(const Event_Tick& event, CContext* context);
  /// Once: the start-up's failure as an alert, and the exit with 1.
  void ShowStartupFailure();
  void OnDraw(const Event_Draw& event, CContext* context);
  /// The one place the input mode follows the player: a touch turns it to
  /// touch and a key to the key's source, before the state hears the event.
  void OnTouch(const STouchEvent& event, CContext* context);
  void OnKey(const Event_Key& event, CContext* context);
  void OnActiveChanged(const Event_Active& event, CContext* context);
  void OnShutdown(const Event_Shutdown& event, CContext* context);
  void OnPurchaseResult(const Event_StorePurchaseCompleted& event, CContext* context);
  void OnEventA(const Event_PlatformA& event, CContext* context);
  void OnEventB(const Event_PlatformB& event, CContext* context);
  void OnEventC(const Event_PlatformC& event, CContext* context);
  void OnEventD(const Event_PlatformD& event, CContext* context);
  void UpdateFrameRate();
  /// The save object's save, argument 0; its result is the save's business.
  void Save();
  void OnDatabaseText(const String& text, CContext* context);

  static CApp* ms_pInstance;

  String m_sStartupFailure;
  bool m_bStartupFailureShown = false;
  bool m_bArchivesRequired = true;

  TSmartPtr<CDraw2D> m_spDraw2D;
  TSmartPtr<CDraw3D> m_aspDraw3D[kDraw3DCount];
  TSmartPtr<CFontRegistry> m_spFonts;
  TSmartPtr<CTileMap> m_spPlates;
  TSmartPtr<CAppSave> m_spSave;
  /// Tells of a save that did not reach its slot and tries it again.
  CSaveRetry m_SaveRetry;
  TSmartPtr<CDBManager> m_spDatabase;
  CDBParser* m_pParser = nullptr;
  float m_fFramesPerSecond = 0.0f;
  // The draw handler's measurement: when the window began, the frames drawn
  // in it, and the last window's length (milliseconds).
  bool m_bFrameClockStarted = false;
  u32 m_uiWindowStart = 0;
  i32 m_iWindowFrames = 0;
  u32 m_uiWindowLength = 0;
  TEventListener<String> m_TextListener;
  TEventListener<Event_Tick> m_TickListener;
  TEventListener<Event_Draw> m_DrawListener;
  TEventListener<STouchEvent> m_TouchListener;
  TEventListener<Event_Platform> m_PlatformListener;
  TEventListener<Event_PlatformA> m_EventAListener;
  TEventListener<Event_PlatformB> m_EventBListener;
  TEventListener<Event_Key> m_KeyListener;
  TEventListener<Event_PlatformC> m_EventCListener;
  TEventListener<Event_Shutdown> m_ShutdownListener;
  TEventListener<Event_Active> m_ActiveListener;
  TEventListener<Event_PlatformD> m_EventDListener;
  TEventListener<Event_StorePurchaseCompleted> m_PurchaseListener;
  CDBCommandListener m_CommandListener;
  CAnalyticsReporter* m_pAnalytics = nullptr;
  CAchievementManager* m_pAchievements = nullptr;
  CAppShaderManager* m_pShaders = nullptr;
  TSmartPtr<CAppContext> m_spContext;
};

}  // namespace vost
