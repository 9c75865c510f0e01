/*
 * Owns the session of the floor in play and the screen over it, and passes the engine's callbacks
 * on to them. OnEnter builds the session first and the screen from it; leaving releases them in
 * the opposite order. m_spRoot and m_spIngame hold the same screen and stay null when the floor
 * could not be loaded or has no player, and the callbacks test them before using the screen or the
 * session. The overlay fades independently of both, so the loading screen also disappears when
 * there is nothing to play.
 */
#include "states/AppStateGame.h"

#include "app/DBLookup.h"
#include "characters/GameCharacter.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "draw2d/Draw2D.h"
#include "floors/LevelGenerator.h"
#include "foundation/MessageText.h"
#include "frontend/LoadScreen.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIGame.h"
#include "gameworld/GameWorld.h"
#include "gameworld/PlaySession.h"
#include "hud/UIIngame.h"
#include "notices/UINotifications.h"
#include "sound/SoundManager.h"
#include "states/FloorRefusal.h"
#include "states/GameCommands.h"
#include "states/MusicPlaylist.h"

#include <new>

namespace vost {

namespace {

constexpr const char* kCurrentGame = "current_game";
constexpr const char* kWorldLink = "world";
constexpr const char* kEnvironmentPath = "game.mission.environment";
constexpr const char* kPlaylistLink = "playlist";

/// The node the link parameter `name` of `node` names; null when either is
/// missing.
CDBNodePtr FollowLink(const CDBNodePtr& node, const char* name) {
  if (!node) return nullptr;
  // A missing parameter reads as the empty text, which is answered with null here and not looked
  // up.
  const String& url = node->GetString(name, String::GetEmpty());
  return url.IsEmpty() ? CDBNodePtr() : CDBNodePtr::ResolveFromRoot(node, url);
}

}  // namespace

CAppState* CAppStateGame::Create(const char* name, CApp* app) {
  return new (std::nothrow) CAppStateGame(name, IScreenServices::Of(app));
}

CAppStateGame::CAppStateGame(const char* name, IScreenServices* app)
    : CAppState(name, app ? app->GetEngineApp() : nullptr), m_pGameApp(app) {
  // Bound once for the object's life; only the registration in the command table comes and goes,
  // with OnEnter and OnLeave.
  m_CommandListener.Bind(this, &CAppStateGame::OnCommand);
}

// Covers destruction without an OnLeave; after one, the three pointers are already null. Both
// screen references must go before the session, since the screen was made over it.
CAppStateGame::~CAppStateGame() {
  m_spIngame.Reset();
  m_spRoot.Reset();
  m_spSession.Reset();
}

CGameWorld* CAppStateGame::GetWorld() const { return m_spSession ? m_spSession->GetWorld() : nullptr; }

// --- Enter and leave ----------------------------------------------------------------------

void CAppStateGame::OnEnter(CAppState*, CContext*) {
  m_fOverlayAlpha = kOverlayStart;
  // Done before loading, so the commands are there even when the floor fails; OnCommand then
  // passes them a null world.
  RegisterCommands();

  const CDBNodePtr worldNode = FollowLink(GetDBNode(GetApp(), kCurrentGame), kWorldLink);

  m_spSession = m_pGameApp ? new (std::nothrow) CPlaySession(*m_pGameApp, m_Request) : nullptr;
  if (!m_spSession || !m_spSession->Load(worldNode)) {
    // No world, no root; the music of the menu plays on.
    m_spSession.Reset();
    return;
  }
  // Needs the loaded session, because HasPlayer looks into its world.
  if (!HasPlayer()) {
    m_spSession.Reset();
    return;
  }
  // A session exists only when m_pGameApp is set, so it can be dereferenced here without another
  // test.
  m_spIngame = UIIngame::Create(*m_spSession, *m_pGameApp);
  m_spRoot = m_spIngame;
  PlayNextTrack();
}

bool CAppStateGame::HasPlayer() {
  CLevelGenerator* generator = m_pGameApp->GetLevelGenerator();
  // A generated floor is played by the player its entry's start point
  // brings; a floor built otherwise may bring its player later.
  if (!generator || !generator->HasLayout() || GetWorld()->m_LocalPlayer.Get()) return true;
  String why;
  why.Format("no player was made: the start point of the slab '%s' brought none",
             MessageText(EntrySlabName(*generator).GetCStr()).GetCStr());
  // Hands over the reason; dropping the session is left to OnEnter, which does it on the false
  // returned below.
  RefuseFloor(m_pGameApp, why);
  return false;
}

void CAppStateGame::OnLeave(CAppState* next, CContext*) {
  // Without a next state the application is going: its context, which
  // holds the banners, is being destroyed around this call.
  UINotifications* banners = next && m_pGameApp ? m_pGameApp->GetNotifications() : nullptr;
  if (banners) banners->Clear();
  if (CDBManager* database = m_pGameApp ? m_pGameApp->GetDBManager() : nullptr) {
    // One call removes all the commands, because RegisterCommands entered each of them under this
    // same listener.
    database->GetCommands().RemoveOwner(m_CommandListener);
  }
  m_spIngame.Reset();
  m_spRoot.Reset();
  m_spSession.Reset();
  if (CSoundManager* sounds = m_pGameApp ? m_pGameApp->GetSoundManager() : nullptr) sounds->StopMusic();
}

// One listener serves the whole table, so OnCommand tells the commands apart by the id in the
// call. Without a database nothing is registered.
void CAppStateGame::RegisterCommands() {
  CDBManager* database = m_pGameApp ? m_pGameApp->GetDBManager() : nullptr;
  if (!database) return;
  CNamedTable& table = database->GetCommands();
  for (const SGameStateCommand& command : kGameStateCommands) {
    table.Register(command.m_uId, command.m_pszName, command.m_pszHelp, m_CommandListener);
  }
}

void CAppStateGame::PlayNextTrack() {
  const CDBNodePtr environment = GetDBNode(GetApp(), kEnvironmentPath);
  // The qualifier is needed: inside the class the plain name finds this method, not the free
  // function. The playlist is null when the mission has no environment or the link is empty.
  vost::PlayNextTrack(m_pGameApp, FollowLink(environment, kPlaylistLink));
}

// --- The frame ------------------------------------------------------------------------------

void CAppStateGame::OnTick(const Event_Tick& event, CContext*) {
  // Falls from 1.1 by 0.05 a tick: 1.05, 1.0, 0.95 and so on, gone after about 22 ticks. The
  // loading resources are unloaded on the tick that reaches 0; later ticks skip the block, so it
  // happens once per enter.
  if (m_fOverlayAlpha > 0.0f) {
    m_fOverlayAlpha -= kOverlayStep;
    if (m_fOverlayAlpha <= 0.0f) {
      m_fOverlayAlpha = 0.0f;
      GetDBNode(GetApp(), kLoadingPath).UnloadResources();
    }
  }
  // The screen is the session's view: without one, no tick runs.
  if (!m_spRoot) return;
  // The session moves first, so the screen updates from this tick's world and not the last one's.
  m_spSession->Tick(event.m_fStep);
  m_spRoot->Update(event.m_fStep);
}

void CAppStateGame::OnDraw(const Event_Draw& event, CContext*) {
  if (m_spIngame) {
    // The screen prepares before the world is rendered, because the render calls back into its
    // listener. The screen itself is drawn after the world, and the overlay last, so that it
    // covers both.
    m_spIngame->PreRender();
    m_spSession->RenderWorld(&m_spIngame->GetRenderListener());
  }
  if (m_spRoot) m_spRoot->OnEvent(event);
  if (m_fOverlayAlpha <= 0.0f) return;
  CDraw2D* draw = m_pGameApp ? m_pGameApp->GetDraw2D() : nullptr;
  if (!draw) return;
  draw->DrawBegin("src/AppStateGame", "OnEvent", __LINE__);
  // The overlay starts above 1, so the clamp keeps it fully opaque for the first ticks before the
  // fade shows.
  CLoadScreen::Draw(draw, m_fOverlayAlpha > 1.0f ? 1.0f : m_fOverlayAlpha);
  draw->DrawEnd("src/AppStateGame", "OnEvent", __LINE__, 0);
}

// --- Forwards to the in-game screen ---------------------------------------------------------

void CAppStateGame::OnPlatformEvent(const Event_Platform& event, CContext*) {
  // Like the forwards below, drops the event when there is no screen, as after a refused floor.
  if (m_spRoot) m_spRoot->OnPlatformEvent(event);
}

void CAppStateGame::OnEventA(const Event_PlatformA& event, CContext*) {
  if (m_spRoot) m_spRoot->OnInputEventA(event);
}

void CAppStateGame::OnEventB(const Event_PlatformB& event, CContext*) {
  if (m_spRoot) m_spRoot->OnWheel(event);
}

void CAppStateGame::OnTouch(const STouchEvent& event, CContext*) {
  if (m_spRoot) m_spRoot->OnRawTouch(event);
}

void CAppStateGame::OnKey(const Event_Key& event, CContext*) {
  if (m_spRoot) m_spRoot->OnKeyAction(event);
}

void CAppStateGame::OnEventC(const Event_PlatformC& event, CContext*) {
  if (m_spRoot) m_spRoot->OnInputEventB(event);
}

void CAppStateGame::OnEventD(const Event_PlatformD& event, CContext*) {
  if (m_spRoot) m_spRoot->Reset(&event);
}

void CAppStateGame::OnActiveChanged(const Event_Active& event, CContext*) {
  if (m_spRoot) m_spRoot->OnAppActivity(event);
}

bool CAppStateGame::HandleBack() { return m_spRoot ? m_spRoot->Back() : true; }

void CAppStateGame::ShowPopup(const CDBNodePtr& popup, i32 argument) {
  // A popup asked for without a screen is lost, not kept for the next enter.
  if (!m_spRoot) return;
  m_spRoot->ShowPopup(popup, argument);
}

}  // namespace vost
