/*
 * Builds the application object and carries it through start-up and teardown: it makes the
 * context, the database and its parser, picks a screen size and tick rate by device class, mounts
 * the archives, loads the data and connects the platform's events. The constructor can stop half
 * way when memory runs out, and Create turns such an object into null. Later steps meet in the
 * database, where the node paths below are looked up, and in the context, which holds the run's
 * services. LoadDatabase belongs before FinishStartup, which reads animations, settings,
 * achievements and store products from the loaded nodes. The destructor releases users before what
 * they use.
 */
#include "gameapp/App.h"

#include "analytics/AnalyticsReporter.h"
#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "draw2d/Draw2D.h"
#include "draw2d/Draw3D.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/TileMap.h"
#include "files/FileSystem.h"
#include "floors/SlabCuller.h"
#include "gameapp/GameKinds.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameWeaponDef.h"
#include "kinds/EngineDBKinds.h"
#include "online/Leaderboards.h"
#include "platform/Platform.h"
#include "progress/AchievementManager.h"
#include "scenegraph/SGResourceFinder.h"
#include "social/PhotoCache.h"
#include "social/Social.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CApp, "CApp", CEngineGameApp);

// Set in the constructor and cleared in the destructor, so it is null outside the lifetime of an
// application.
CApp* CApp::ms_pInstance = nullptr;

namespace {

constexpr const char* kDatabase = "data/db";
/// The device's additions, loaded after the main database so that they win.
constexpr const char* kDeviceDatabase = "data/db/ios";
constexpr const char* kCurrentGamePath = "current_game";
constexpr const char* kSettingsPath = "/savegame.settings";
constexpr const char* kAnimationsPath = "/game.ui.anim";
constexpr const char* kUISoundsPath = "/game.ui.sounds";
constexpr const char* kStorePath = "/game.store";
constexpr const char* kAchievementsPath = "/achievements";
constexpr const char* kDefaultLanguage = "en";
/// How long the launch picture takes to fade out once the start-up is done.
constexpr float kSplashFadeSeconds = 1.5f;

/// The device classes of the platform's device-model table.
constexpr u32 kClassUnknown = 3;
constexpr u32 kClassSimulator = 8;
constexpr u32 kFirstTablet = 11;
constexpr u32 kFirstPlayer = 18;
constexpr u32 kLastPlayer = 23;

// Both ends count, so 18 and 23 are players and 24 is not. These classes lie above kFirstTablet,
// so a plain comparison with that constant would take them for tablets.
bool IsPlayerClass(u32 deviceClass) { return deviceClass >= kFirstPlayer && deviceClass <= kLastPlayer; }

}  // namespace

// The constructor cannot return a failure, so the three parts checked here tell whether it got
// through. The reporter, the achievements and the save are not checked: the application can start
// without them.
CApp* CApp::Create(CPlatform* platform) {
  CApp* app = new (std::nothrow) CApp(platform);
  if (app && (!app->m_spContext || !app->m_spDatabase || !app->m_pParser)) {
    delete app;
    return nullptr;
  }
  return app;
}

// --- Construction ------------------------------------------------------------------------

CApp::CApp(CPlatform* platform) : CEngineGameApp(platform) {
  m_spContext = new (std::nothrow) CAppContext();
  IClock* clock = platform ? platform->GetTimer() : nullptr;
  // Without a platform or a timer the start time keeps the context's own initial value.
  if (m_spContext && clock) m_spContext->m_uiStartTime = clock->GetElapsedMs();
  ms_pInstance = this;
  BindListeners();
  m_CommandListener.Bind(this, &CApp::OnConsoleCommand);

  // Every kind a database may hold is known before the database is made.
  RegisterEngineDBKinds();
  RegisterSceneGraphResourceFinder();
  m_spDatabase = new (std::nothrow) CDBManager();
  // Leaves the parser null as well; the destructor allows for both, since Create deletes such an
  // object.
  if (!m_spDatabase) return;
  CFileSystem* files = platform ? platform->GetFileDevice() : nullptr;
  m_spDatabase->SetFileSystem(files);
  // Exports go to the player's folder; the data folder is never written.
  m_spDatabase->SetExportFileSystem(platform ? platform->GetExportFileDevice() : nullptr);
  // One listener serves the database and the parser, so the messages of both reach the log through
  // OnDatabaseText.
  m_TextListener.Bind(this, &CApp::OnDatabaseText);
  m_spDatabase->SetTextListener(&m_TextListener);
  m_pParser = new (std::nothrow) CDBParser(m_spDatabase.Get(), files);
  if (m_pParser) m_pParser->GetOutputEvent().Connect(m_TextListener);

  m_pAnalytics = CAnalyticsReporter::Create();
  m_pAchievements = CAchievementManager::Create();
  m_spSave = new (std::nothrow) CAppSave(m_spDatabase.Get());
  // The save's integrity key is this device's identifier, so it differs from device to device.
  if (m_spSave && platform) m_spSave->SetIntegrityKey(platform->GetDeviceUniqueId());

  m_spDatabase->GetRoot().Rename("SG");
  RegisterGameKinds(*m_spDatabase);
  // Whether it could be written is the database's business.
  m_spDatabase->WriteTemplateHeader(kTemplateHeader);
}

CApp::~CApp() {
  // Goes first because the lookup needs the database, and the unloading comes before the drawers
  // and shaders are torn down.
  if (m_spDatabase) GetDBNode(this, kCurrentGamePath).UnloadResources();
  // The shared pointer is cleared before the drawer it names is released, so nothing can reach a
  // dead drawer through it. The plate registry below follows the same order.
  SetUIDrawer(nullptr);
  m_spDraw2D.Reset();
  SetPlateRegistry(nullptr);
  m_spPlates.Reset();
  m_spFonts.Reset();
  // The states leave and go while the database they read still stands.
  m_spContext.Reset();
  // The slab culler's outside meshes are process-wide and outlive any culler
  // that was never destroyed (a run that quits in GAME): they go with the run,
  // while their textures still stand, so the next run never frees them late.
  CSlabCuller::ReleaseOutsideMeshes(GetDBManager());
  RemoveShaders();
  // The network side holds the database and the parser.
  CEngineGameApp::Shutdown();
  // The parser was built on the database pointer, so it goes before the database does.
  delete m_pParser;
  m_pParser = nullptr;
  m_spDatabase.Reset();
  delete m_pAnalytics;
  m_pAnalytics = nullptr;
  delete m_pAchievements;
  m_pAchievements = nullptr;
  m_spSave.Reset();
  for (TSmartPtr<CDraw3D>& draw : m_aspDraw3D) draw.Reset();
  // An application made after this one has already put itself here, and its pointer must survive.
  if (ms_pInstance == this) ms_pInstance = nullptr;
}

CSocial* CApp::GetSocial() const { return m_spContext->m_spSocial.Get(); }

// Makes the cache on first use. The reference is to the context's own pointer, so the cache lives
// and dies with the context; when memory runs out the result is null and the next call tries
// again.
CPhotoCache* CApp::GetPhotoCache() {
  std::unique_ptr<CPhotoCache>& cache = m_spContext->m_pPhotoCache;
  if (!cache) {
    CPlatform* platform = GetPlatform();
    cache.reset(new (std::nothrow) CPhotoCache(platform ? platform->GetLeaderboards() : nullptr));
  }
  return cache.get();
}

// --- The engine application's operations --------------------------------------------------

CProjectInfo CApp::GetStartupConfig(u32, u32 deviceClass, SDeviceInfo*) {
  // Starts from a 1024 by 768 tablet at 60 ticks and adjusts by class. Classes 14 and 15 get half
  // as much again, 1536 by 1152; 16 and 17 get double, 2048 by 1536.
  CProjectInfo config;
  config.m_Version.Set(1, 2, 1, CVersion::kAbsent);
  i32 width = 1024;
  i32 height = 768;
  config.m_uiRandomSeed = 1;
  config.m_uiTickRate = 60;
  config.m_sLeaderboardText = "chapter_123";

  if (deviceClass == 14 || deviceClass == 15) {
    width += width / 2;
    height += height / 2;
  } else if (deviceClass == 16 || deviceClass == 17) {
    width *= 2;
    height *= 2;
  }
  const bool slow = IsPlayerClass(deviceClass) || deviceClass == kClassUnknown || deviceClass == 4 ||
                    deviceClass == 5 || deviceClass == 12 || deviceClass == 13;
  if (slow) config.m_uiTickRate = 30;

  CPlatform* platform = GetPlatform();
  // Replaces the size chosen above for every class below the tablets and for the players, but
  // keeps the tick rate. Class 20, for example, stays at 30 ticks and gets 1136 by 640 on a tall
  // screen, 960 by 640 otherwise.
  if (deviceClass < kFirstTablet || IsPlayerClass(deviceClass)) {
    const bool tall = platform && platform->IsTallScreen();
    width = tall ? 1136 : 960;
    height = 640;
    if (deviceClass == kClassUnknown) {
      width = 480;
      height = 320;
    } else if (deviceClass == 6) {
      config.m_uiTickRate = 60;
    } else if (deviceClass == kClassSimulator) {
      config.m_uiTickRate = 60;
      width = 1334;
      height = 750;
    } else if (deviceClass == 9) {
      config.m_uiTickRate = 60;
      width = 1920;
      height = 1080;
    }
  }

  config.m_iScreenWidth = config.m_iRenderWidth = width;
  config.m_iScreenHeight = config.m_iRenderHeight = height;
  const bool metal = platform && platform->IsGfxApiSupported(kGraphicsMetal);
  config.m_uiGraphicsType = metal ? kGraphicsMetal : kGraphicsGLES2;
  config.m_uiAllowedOrientations = kOrientationLandscapeLeft | kOrientationLandscapeRight;
  return config;
}

// Tries every archive even after a failure, so the log names each one that is absent. A null
// `files` fails them all.
void CApp::MountArchives(CFileSystem* files, CPlatform* platform, CProjectInfo&) {
  for (const char* name : kArchives) {
    String why;
    if (files && files->MountArchive(name, false, &why)) continue;
    bool required = false;
    for (const char* needed : kRequiredArchives) required = required || std::strcmp(name, needed) == 0;
    // An archive is fatal only when it is on the required list and this run insists on its
    // archives; otherwise the failure is just logged.
    required = required && m_bArchivesRequired;
    String text;
    text.Format("cannot mount '%s': %s; %s", name, why.IsEmpty() ? "no file system" : why.GetCStr(),
                required ? "the game cannot run without it" : "its contents are not there");
    if (required) {
      FailStartup(text);
    } else if (platform) {
      platform->Log((String("game: ") + text).GetCStr());
    }
  }
}

void CApp::FailStartup(const String& why) {
  if (CPlatform* platform = GetPlatform()) platform->Log((String("game: ") + why).GetCStr());
  // Every failure is logged, but the first one stays as the reason.
  if (m_sStartupFailure.IsEmpty()) m_sStartupFailure = why;
}

// --- Start-up ------------------------------------------------------------------------------

bool CApp::LoadDatabase(CDBManager* database) {
  // A null argument means the application's own database.
  CDBManager* target = database ? database : GetDBManager();
  if (!target) return false;
  // Only the main database decides the result; the device's additions may fail to load without
  // changing it.
  const bool loaded = target->LoadDatabase(kDatabase);
  target->LoadDatabase(kDeviceDatabase);
  // The menus scale their stat bars by the extremes over these lists.
  const CDBNodePtr root = target->GetRoot();
  // Has to follow both loads, or the ranges would leave out what the device's database adds or
  // replaces.
  CDBGameWeaponDef::UpdateStatRanges(root.ResolveString("/game.weapon1h"));
  CDBGameWeaponDef::UpdateStatRanges(root.ResolveString("/game.weapon2h"));
  CDBGameEquipmentDef::UpdateStatMaxima(root.ResolveString("/game.outfit"));
  return loaded;
}

// Runs once the data is loaded. The input bindings, sounds, screens and language are set up before
// the platform's events are connected, so a listener finds them in place.
void CApp::FinishStartup() {
  CAppContext& context = *m_spContext;
  if (context.m_spAnimations) context.m_spAnimations->Bind(GetDBNode(this, kAnimationsPath));
  context.m_GameInput.SetupBindings();
  context.m_spUISounds = new (std::nothrow) CUISoundBank(kUISoundsPath);
  context.m_spElevator = UIElevator::Create(*this);
  context.m_spRatingScreen = UIRating::Create(*this);
  ChooseLanguage();

  if (CPlatform* platform = GetPlatform()) {
    platform->GetTouchEvent().Connect(m_TouchListener);
    platform->GetPlatformEvent().Connect(m_PlatformListener);
    platform->GetPlatformEventA().Connect(m_EventAListener);
    platform->GetPlatformEventB().Connect(m_EventBListener);
    platform->GetActiveEvent().Connect(m_ActiveListener);
    platform->GetKeyEvent().Connect(m_KeyListener);
    platform->GetPlatformEventC().Connect(m_EventCListener);
    platform->GetLeaderboards()->Init(SLeaderboardsInit());
  }
  // A missing "/achievements" is handed on as null: nothing is checked then.
  if (m_pAchievements) m_pAchievements->Init(GetDBNode(this, kAchievementsPath));
  OnStartupFinished();
  if (CPlatform* platform = GetPlatform()) platform->RemoveViewWithTag(CPlatform::kSplashViewTag, kSplashFadeSeconds);

  CAppStateManager& states = context.m_States;
  // The states are told last, after the language, the achievements and OnStartupFinished, so they
  // can rely on these.
  for (u32 i = 0; i < states.GetStateCount(); ++i) states.GetState(i)->OnAppReady();
  RequestStoreOffers();
}

// A saved language goes before the device's, and the device's before "en". With nothing saved, the
// candidate is written to the settings only if the locale manager accepts it.
void CApp::ChooseLanguage() {
  CLocaleManager& locale = m_spContext->m_Locale;
  String candidate;
  CPlatform* platform = GetPlatform();
  if (!platform || !platform->GetLanguage(candidate) || candidate.IsEmpty()) candidate = kDefaultLanguage;
  const CDBNodePtr settings = GetSettingsNode();
  const String saved = settings ? settings->GetString("language", String::GetEmpty()) : String();
  if (saved.IsEmpty()) {
    if (locale.SetLanguage(candidate, false) && settings) settings->SetString("language", candidate.GetCStr());
    return;
  }
  // The saved choice stays saved even when this device cannot show it.
  if (!locale.SetLanguage(saved, false)) locale.SetLanguage(candidate, false);
}

void CApp::RequestStoreOffers() {
  TArray<String> products;
  const CDBNodePtr store = GetDBNode(this, kStorePath);
  // The products' identifiers are the names of the store's child nodes. A missing store ends the
  // loop at once, and the request goes out with an empty list.
  for (u32 i = 0; store && i < store.GetChildCount(); ++i) products.Append(store.GetChild(i)->GetName());
  if (CPlatform* platform = GetPlatform()) platform->GetStoreDevice()->RequestOffers(products);
}

void CApp::SetParserNode(CDBParser* parser, const CDBNodePtr& node) {
  if (!parser) return;
  parser->SetCurrentNode(node);
  // Both positions move together, so the parser keeps no last node from an earlier place.
  parser->SetLastNode(node);
}

// --- Services ------------------------------------------------------------------------------

CDBNodePtr CApp::GetSettingsNode() { return GetDBNode(this, kSettingsPath); }

void CApp::OnDatabaseText(const String& text, CContext*) {
  CPlatform* platform = GetPlatform();
  if (!platform) return;
  // Each message ends in "\r\n"; the log takes lines without it.
  String line;
  // Drops line breaks wherever they stand, not just at the end: "a\r\nb\r\n" is logged as "ab".
  for (const char* c = text.GetCStr(); *c; ++c) {
    if (*c != '\r' && *c != '\n') line.AppendChar(*c);
  }
  // A message made only of line breaks logs nothing.
  if (!line.IsEmpty()) platform->Log(line.GetCStr());
}

}  // namespace vost
