// The services CApp offers for moving through the game: starting a stage,
// the switches between the front end, loading and play, popups on the
// current state or the front end, the purchase confirmation, the rate
// prompt's moment, the save, the web addresses, the key-state queries and
// the off-screen 2D drawers; and the services face's way to the
// application.

#include "app/DBLookup.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "draw2d/Draw2D.h"
#include "files/LocString.h"
#include "frontend/LocValues.h"
#include "gameapp/App.h"
#include "items/Inventory.h"
#include "platform/Platform.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "states/AppStateLoad.h"
#include "states/FloorRefusal.h"
#include "states/LoadingScreen.h"

namespace vost {

namespace {

/// The stage every chapter's floor is: laid out by the generator.
constexpr const char* kGeneratedStage = "slabs_empty";
constexpr const char* kCantAffordPath = "/game.ui.cant_afford";
constexpr const char* kConfirmPurchasePath = "/game.ui.confirm_purchase";
constexpr const char* kLoadState = "LOAD";
constexpr const char* kMenuState = "MENU";
/// Floors a profile completes before the rate prompt may appear.
constexpr i32 kRatePromptMissions = 5;
constexpr const char* kGamePath = "/game";
constexpr const char* kShaderParamName = "draw2d_shaderparam";

}  // namespace

IGameServices* IGameServices::Get() { return CApp::Get(); }

IGameServices* IGameServices::Of(CApp* app) { return app; }

IScreenServices* IScreenServices::Of(CApp* app) { return app; }

void CApp::StartStage(const CDB_chapter_def* chapter, u32 floor) {
  if (!chapter) return;
  const SFloorRequest request = MakeFloorRequest(*chapter, floor);
  // A floor the chapter does not have (a challenge's, a console line's) is
  // neither recorded nor started.
  if (!AcceptFloorRequest(this, request)) return;
  // The save keeps the floor asked for: the menu and a restart start there.
  SetCurrentFloor(request.m_iFloor);
  SetCurrentChapter(request.m_sChapter);
  LaunchStage(String(kGeneratedStage), request);
}

SFloorRequest CApp::MakeFloorRequest(const CDB_chapter_def& chapter, u32 floor) {
  const u32 seed = static_cast<u32>(chapter.m_iBaseLevelSeed) + floor;
  return SFloorRequest{chapter.GetName(), static_cast<i32>(floor), seed};
}

void CApp::SwitchToLoad(const SFloorRequest& request) {
  ResetCurrentGame();
  PrepareLoadingScreen(this);
  if (auto* load = dynamic_cast<CAppStateLoad*>(GetStates().Find(kLoadState))) load->SetFloorRequest(request);
  GetStates().Switch(kLoadState, nullptr, false);
}

void CApp::SwitchToMenu() { GetStates().Switch(kMenuState, nullptr, false); }

void CApp::ReturnToMenu() { GetStates().Switch(kMenuState, nullptr, false); }

bool CApp::ShowPopup(const CDBNodePtr& popup, i32 argument) {
  CAppState* state = GetCurrentState();
  if (!popup || !state) return false;
  state->ShowPopup(popup, argument);
  return true;
}

bool CApp::ShowMenuPopup(const CDBNodePtr& popup, i32 argument) {
  CAppState* menu = GetStates().Find(kMenuState);
  if (!popup || !menu) return false;
  menu->QueuePopup(popup, argument);
  return true;
}

bool CApp::ConfirmPurchase(CDBNode* definition) {
  if (!definition) return false;
  LocValues::SetInt(this, "cost", definition->GetInt("cost", 0));
  LocValues::SetString(this, "item_name", CLocString(definition->GetString("display", String::GetEmpty())).ToString());
  if (!Stats::CanAfford(GetActiveProfile().Get(), definition)) return ShowPopup(GetDBNode(this, kCantAffordPath), 0);
  m_spContext->m_PurchaseItem = definition;
  return ShowPopup(GetDBNode(this, kConfirmPurchasePath), 0);
}

bool CApp::MaybeShowRateGame() {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  if (!stats || stats->m_iMissionsComplete < kRatePromptMissions) return false;
  if (m_spContext->m_fRatePromptCountdown > 0.0f) return false;
  const CDBNodePtr settings = GetSettingsNode();
  return !settings || !settings->GetBool("rate_game_shown", false);
}

bool CApp::SaveGame() {
  Save();
  return false;
}

bool CApp::StartSaveLoad() { return m_spSave && m_spSave->StartLoad() != 0; }

bool CApp::IsCloudBusy() { return m_spSave && m_spSave->IsCloudBusy(); }

void CApp::ResolveSave() {
  if (!m_spSave) return;
  m_spContext->m_uiSaveResolved = static_cast<u8>(m_spSave->Resolve());
  Settings::Load();
}

void CApp::OpenURL(const String& address) {
  CPlatform* platform = GetPlatform();
  if (platform && CanOpenURL()) platform->OpenURL(address, false);
}

float CApp::ReadAxis(u32 code) {
  CPlatform* platform = GetPlatform();
  return platform ? platform->GetAxisValue(code) : 0.0f;
}

bool CApp::ReadButton(u32 code) {
  CPlatform* platform = GetPlatform();
  return platform && platform->IsKeyDown(code);
}

TSmartPtr<CDraw2D> CApp::CreateDraw2D(const Rect& screen, bool yDown, u32 quads) {
  TSmartPtr<CDraw2D> draw(new (std::nothrow) CDraw2D(quads, yDown, 1.0f, 1.0f));
  if (!draw) return draw;
  draw->Init(m_spFonts.Get(), m_spPlates.Get(), false);
  draw->SetScreenSize(screen, false);
  draw->SetShaderParam(GetDBNode(this, kGamePath).GetOrAddChild(kShaderParamName));
  return draw;
}

}  // namespace vost
