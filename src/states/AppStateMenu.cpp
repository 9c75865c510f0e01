#include "states/AppStateMenu.h"

#include "app/DBLookup.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "frontend/ScreenServices.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "states/MusicPlaylist.h"

#include <new>

namespace vost {

namespace {}  // namespace

CAppState* CAppStateMenu::Create(const char* name, CApp* app) {
  return new (std::nothrow) CAppStateMenu(name, IScreenServices::Of(app));
}

CAppStateMenu::CAppStateMenu(const char* name, IScreenServices* app, FrontendMaker maker)
    : CAppState(name, app ? app->GetEngineApp() : nullptr),
      m_pGameApp(app),
      m_spWorld(app ? new (std::nothrow) CGameWorld(*app) : new (std::nothrow) CGameWorld()) {
  // The backdrop exchanges no world messages. Left registered, its mailbox
  // would hold the key that the world in play takes over on entering GAME
  // (with the manager's "already registered!" complaint), and would stay
  // deaf after play ends.
  if (m_spWorld) m_spWorld->GetMailbox().Unregister();
  // Without a world the front end would make one of its own; the state
  // keeps none then, as it could not make one either. Without services
  // there is nothing to hand it.
  if (m_spWorld && maker && app) m_spFrontend = maker(*app, m_spWorld.Get());
}

CAppStateMenu::~CAppStateMenu() {
  m_spFrontend.Reset();
  m_spWorld.Reset();
}

void CAppStateMenu::OnEnter(CAppState*, CContext*) {
  PlayNextTrack(m_pGameApp, GetDBNode(GetApp(), kPlaylistPath));
  if (m_spFrontend) m_spFrontend->OnEnter();
  const TSmartPtr<CDB_chapter_def> chapter = GetChapterDefByIndex(0);
  const TSmartPtr<CDB_floor_stats> floor = GetFloorStats(GetActiveProfile().Get(), chapter.Get(), 0);
  if (m_pGameApp && (!floor || !floor->m_bStarted)) {
    m_pGameApp->ShowMenuPopup(GetDBNode(GetApp(), kIntroPopup), 0);
  }
}

void CAppStateMenu::OnLeave(CAppState*, CContext*) {
  if (m_spFrontend) m_spFrontend->OnLeave();
}

void CAppStateMenu::OnAppReady() {
  if (m_spFrontend) m_spFrontend->OnDataLoaded();
}

void CAppStateMenu::OnDraw(const Event_Draw& event, CContext*) {
  if (m_spFrontend) m_spFrontend->OnEvent(event);
}

void CAppStateMenu::OnTick(const Event_Tick& event, CContext*) {
  if (m_spFrontend) m_spFrontend->Update(event.m_fStep);
}

void CAppStateMenu::OnPlatformEvent(const Event_Platform& event, CContext*) {
  if (m_spFrontend) m_spFrontend->OnPlatformEvent(event);
}

void CAppStateMenu::OnEventA(const Event_PlatformA& event, CContext*) {
  if (m_spFrontend) m_spFrontend->OnInputEventA(event);
}

void CAppStateMenu::OnEventB(const Event_PlatformB& event, CContext*) {
  if (m_spFrontend) m_spFrontend->OnWheel(event);
}

void CAppStateMenu::OnTouch(const STouchEvent& event, CContext*) {
  if (m_spFrontend) m_spFrontend->OnRawTouch(event);
}

void CAppStateMenu::OnKey(const Event_Key& event, CContext*) {
  if (m_spFrontend) m_spFrontend->OnKeyAction(event);
}

void CAppStateMenu::OnEventC(const Event_PlatformC& event, CContext*) {
  if (m_spFrontend) m_spFrontend->OnInputEventB(event);
}

void CAppStateMenu::OnEventD(const Event_PlatformD& event, CContext*) {
  if (m_spFrontend) m_spFrontend->Reset(&event);
}

void CAppStateMenu::OnActiveChanged(const Event_Active& event, CContext*) {
  if (m_spFrontend && (event.m_uiInactive != 0 || event.m_uiFiller != 0)) m_spFrontend->OnTouchRelease(nullptr);
}

bool CAppStateMenu::HandleBack() { return m_spFrontend ? m_spFrontend->Back() : true; }

void CAppStateMenu::ShowPopup(const CDBNodePtr& popup, i32 argument) {
  if (m_spFrontend) m_spFrontend->ShowPopup(popup, argument);
}

void CAppStateMenu::QueuePopup(const CDBNodePtr& popup, i32 argument) {
  if (m_spFrontend) m_spFrontend->QueuePopup(popup, argument);
}

}  // namespace vost
