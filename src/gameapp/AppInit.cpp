// The game's initialisation: CApp::InitGame, the last step of the engine
// application's Init, with the engine's services standing. Its steps run in
// one fixed order and none stops the sequence: a missing node or service
// makes its step do nothing.

#include "app/DBLookup.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "draw2d/Draw2D.h"
#include "draw2d/Draw3D.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/TileMap.h"
#include "files/FactoryContext.h"
#include "files/FileSystem.h"
#include "files/TextureManagerBase.h"
#include "frontend/LocValues.h"
#include "gameapp/App.h"
#include "gameworld/AppTriangleArray.h"
#include "hud/UINotificationBanners.h"
#include "platform/Platform.h"
#include "platform/ProjectInfo.h"
#include "platform/StartupPhase.h"
#include "shaders/AppRenderMaterialArray.h"
#include "shaders/AppShaderManager.h"
#include "social/Social.h"
#include "states/AppStateFactories.h"

#include <new>

namespace vost {

namespace {

constexpr const char* kTexturePathsPath = "texture_paths";
constexpr const char* kGamePath = "/game";
constexpr const char* kShaderParamName = "draw2d_shaderparam";
constexpr const char* kLanguagesPath = "/platform.language";
constexpr const char* kLexiconPath = "/game.ui.lexicon";
constexpr const char* kLanguageMenuPath = "/game.ui.options.language";
constexpr const char* kLanguageEntryTemplate = "/game.ui.options.language_entry_def";
constexpr const char* kFirstLanguage = "en";
constexpr const char* kFirstState = "INIT";

/// The text values the localised texts embed, each starting at 0.
constexpr const char* kIntValues[] = {"cost", "credits", "credits_iap"};
constexpr const char* kLaterIntValues[] = {"stars", "kills", "bonus", "floor"};

}  // namespace

void CApp::InitGame(CEngineContext* context) {
  CAppContext& app = *m_spContext;
  app.m_GameInput.SetupBindings();
  CStartupPhase shaders("the game's shader programs");
  InstallShaders();
  shaders.End();
  m_spFonts = new (std::nothrow) CFontRegistry();
  m_spPlates = new (std::nothrow) CTileMap(true);
  CreateDrawers();
  SetUpCloud();
  SetPlateRegistry(m_spPlates.Get());
  CStartupPhase databases("databases");
  const bool loaded = LoadDatabase(nullptr);
  databases.End();
  CStartupPhase rest("the game's services, states and texts");
  if (!loaded) {
    CFileSystem* files = GetPlatform() ? GetPlatform()->GetFileDevice() : nullptr;
    String why;
    why.Format("the database '%s' %s; the game cannot run without it", kDatabaseFile,
               files && files->Exists(kDatabaseFile, false) ? "is damaged" : "is missing");
    FailStartup(why);
  }
  RegisterResourceClasses();
  AddTextureSearchPaths();
  if (m_spDraw2D) m_spDraw2D->SetShaderParam(GetDBNode(this, kGamePath).GetOrAddChild(kShaderParamName));

  // The per-game services.
  app.m_spSocial = CSocial::Create(GetDBNode(this, kGamePath));
  app.m_spNotifications = new (std::nothrow) UINotificationBanners();
  app.m_spLevelGenerator = CLevelGenerator::Create(GetDBManager(), GetPlatform());
  app.m_spFloorDifficulty = CFloorDifficulty::Create();
  CreateStates();
  RegisterGameCommands();
  CLocaleManager::SetInstance(&app.m_Locale);
  SetUpTextValues();
  SetUpLanguages();

  OnConnectingListeners();
  if (CPlatform* platform = GetPlatform()) {
    platform->GetTickEvent().Connect(m_TickListener);
    platform->GetDrawEvent().Connect(m_DrawListener);
    platform->GetShutdownEvent().Connect(m_ShutdownListener);
    platform->GetPlatformEventD().Connect(m_EventDListener);
    platform->GetStoreDevice()->GetPurchaseCompletedEvent().Connect(m_PurchaseListener);
  }
  // From now on every line the parser reads is a console command line.
  if (m_pParser) m_pParser->SetConsoleMode(true);
  // "INIT" allows the platform to present once it has drawn its first
  // screen. A start-up that failed enters no state: its first tick says why
  // and ends the run.
  if (m_sStartupFailure.IsEmpty()) app.m_States.Switch(kFirstState, context, false);
  rest.End();
}

void CApp::InstallShaders() {
  // Materials resolve their shaders through the installed manager from the
  // first scene read on, so the game's manager is in before anything loads.
  CPlatform* platform = GetPlatform();
  if (platform && platform->IsGfxApiSupported(kGraphicsMetal)) {
    m_pShaders = new (std::nothrow) CGameShaderManager();
  } else {
    m_pShaders = new (std::nothrow) CAppShaderManagerGLES();
  }
  if (!m_pShaders) return;
  CShaderManager::Set(m_pShaders);
  BuildAppShaders();
}

void CApp::RemoveShaders() {
  if (!m_pShaders) return;
  CShaderManager::Set(nullptr);
  delete m_pShaders;
  m_pShaders = nullptr;
  ReleaseAppShaders();
}

void CApp::CreateDrawers() {
  CPlatform* platform = GetPlatform();
  const float scaleX = platform ? platform->GetScaleX() : 1.0f;
  const float scaleY = platform ? platform->GetScaleY() : 1.0f;
  m_spDraw2D = new (std::nothrow) CDraw2D(scaleX, scaleY);
  if (m_spDraw2D) m_spDraw2D->Init(m_spFonts.Get(), m_spPlates.Get(), true);
  SetUIDrawer(m_spDraw2D.Get());
  for (TSmartPtr<CDraw3D>& draw : m_aspDraw3D) draw = new (std::nothrow) CDraw3D();
  for (TSmartPtr<CDraw3D>& draw : m_aspDraw3D) {
    if (draw) draw->Init(m_spFonts.Get(), m_spPlates.Get(), false);
  }
  // The last two test depth without writing it; the last passes on greater
  // depths.
  if (m_aspDraw3D[2]) m_aspDraw3D[2]->SetDepthMode(true, false, false);
  if (m_aspDraw3D[3]) m_aspDraw3D[3]->SetDepthMode(true, false, true);
}

void CApp::SetUpCloud() {
  if (CPlatform* platform = GetPlatform()) platform->GetCloudStorage()->Setup();
  if (m_spSave) m_spSave->Init();
}

void CApp::RegisterResourceClasses() {
  CFactoryContext* factory = GetFactoryContext();
  if (!factory) return;
  CAppTriangleArray::Register(*factory);
  CAppRenderMaterialArray::Register(*factory);
}

void CApp::AddTextureSearchPaths() {
  CFactoryContext* factory = GetFactoryContext();
  CTextureManagerBase* textures = factory ? factory->m_pTextureManager : nullptr;
  const CDBNodePtr paths = GetDBNode(this, kTexturePathsPath);
  if (!textures || !paths) return;
  for (u32 i = 0; i < paths.GetChildCount(); ++i) {
    const CDBNodePtr child = paths.GetChild(i);
    // A path listed already is not added again.
    textures->AddSearchPath(child->GetString("path", String::GetEmpty()).GetCStr(), CTextureManagerBase::kAppend);
  }
}

void CApp::CreateStates() {
  CAppStateManager& states = m_spContext->m_States;
  for (const char* name : CAppStateFactories::kNames) {
    CAppState* state = CAppStateFactories::Create(name, this);
    // A state the manager cannot take is not its: it goes here.
    if (state && !states.Register(state)) delete state;
  }
}

void CApp::SetUpTextValues() {
  for (const char* name : kIntValues) LocValues::SetInt(this, name, 0);
  LocValues::SetString(this, "item_name", StringW(u"error"));
  for (const char* name : kLaterIntValues) LocValues::SetInt(this, name, 0);
}

void CApp::SetUpLanguages() {
  CLocaleManager& locale = m_spContext->m_Locale;
  locale.Init(GetDBNode(this, kLanguagesPath), GetDBNode(this, kLexiconPath));
  locale.SetLanguage(String(kFirstLanguage), false);
  BuildLanguageMenu();
}

void CApp::BuildLanguageMenu() {
  const CLocaleManager& locale = m_spContext->m_Locale;
  const CDBNodePtr menu = GetDBNode(this, kLanguageMenuPath);
  const CDBNodePtr languages = GetDBNode(this, kLanguagesPath);
  if (!menu) return;
  for (u32 i = 0; i < locale.GetLanguageCount(); ++i) {
    const String& name = locale.GetLanguageName(i);
    const CDBNodePtr entry = menu.InstantiateFromURL(kLanguageEntryTemplate, name.GetCStr());
    if (!entry) continue;
    entry->SetString("title", locale.GetLanguageAsciiName(i).GetCStr());
    entry->SetStringW("desc", locale.GetLanguageDisplayName(i).GetCStr());
    const CDBNodePtr language = languages ? languages.ResolveChild(name.GetCStr()) : CDBNodePtr();
    entry->SetString("icon", language ? language->GetString("box", String::GetEmpty()).GetCStr() : "");
  }
}

}  // namespace vost
