#pragma once

// The play state's tests' world: the states' application with the game's own
// "GAME" state, on a platform whose held keys and walk axis the test sets,
// and a mission built in the database the way loading leaves one: a
// "current_game" link to "/game.mission", whose environment has an empty
// scene and links a playlist of plain track nodes. A screen tested on its
// own plays over a session of its own, ticked and drawn as the play state
// does.

#include "../gameworld/DBPath.h"
#include "StatesTestSupport.h"
#include "files/DBResource.h"
#include "gameworld/PlaySession.h"
#include "hud/UIIngame.h"
#include "scenegraph/SGGroup.h"
#include "services/GameServices.h"
#include "states/AppStateGame.h"

#include <string>

namespace vost::test {

/// Keys held and the walk axis as the test says.
class CKeysPlatform : public CStatesPlatform {
 public:
  using CStatesPlatform::CStatesPlatform;
  bool IsKeyDown(u32 key) override { return key != 0 && (m_uiKeys & key) == key; }
  float GetAxisValue(u32 axis) override { return axis == 23 ? m_fWalk : 0.0f; }
  u32 m_uiKeys = 0;
  float m_fWalk = 0.0f;
};

struct SGameStateWorld : SStatesWorld {
  static constexpr const char* kPlaylist = "/music.pl_test";

  SGameStateWorld() {
    platform = std::make_unique<CKeysPlatform>(settings);
    CAppStateFactories::Set("GAME", &CAppStateGame::Create);
    // A sound manager to play the playlist's tracks.
    UseServices();
  }

  CKeysPlatform& Keys() { return static_cast<CKeysPlatform&>(*platform); }
  CDBNodePtr Root() const { return app->GetDBManager()->GetRoot(); }
  CAppStateGame& Game() { return *static_cast<CAppStateGame*>(app->GetStates().Find("GAME")); }

  /// `resource` as the object of the resource node `name` under `parent`.
  static void SetResource(const CDBNodePtr& parent, const char* name, CRefObject* resource) {
    KindCast<CDBResource>(parent.FindOrCreateChild("res", name).GetNode())->SetObject(resource);
  }
  /// The mission "/game.mission" with an empty scene, linked from
  /// "current_game", and its playlist of `tracks` tracks ("track<i>",
  /// linking "/music.l<i>" and "/music.r<i>").
  void MakeMission(u32 tracks) {
    FindOrMakePath(Root(), "current_game")->SetString("world", "/game.mission");
    const CDBNodePtr environment = FindOrMakePath(Root(), "game.mission.environment");
    SetResource(environment, "scene", new CSGGroup());
    environment->SetString("playlist", kPlaylist);
    const CDBNodePtr playlist = FindOrMakePath(Root(), "music.pl_test");
    for (u32 i = 0; i < tracks; ++i) {
      const std::string index = std::to_string(i);
      const CDBNodePtr track = FindOrMakePath(playlist, ("track" + index).c_str());
      FindOrMakePath(Root(), ("music.l" + index).c_str());
      FindOrMakePath(Root(), ("music.r" + index).c_str());
      track->SetString("music_l", ("/music.l" + index).c_str());
      track->SetString("music_r", ("/music.r" + index).c_str());
    }
  }
  CDBNodePtr Playlist() const { return Node(kPlaylist); }
  /// Asks for "GAME" and ticks once: the state enters and has its first tick.
  void EnterGame() {
    app->GetStates().Switch("GAME", Context(), false);
    Tick();
  }
  /// Back to "MENU" (the play state leaves), one tick.
  void LeaveGame() {
    app->GetStates().Switch("MENU", Context(), false);
    Tick();
  }
  /// The left music node the sound manager plays now.
  CDBNodePtr MusicLeft() const { return app->GetSoundManager()->GetCurrentMusic().m_Left; }
};

/// A session of `request` for `app` over `world`; null without memory.
inline TSmartPtr<CPlaySession> MakeSession(CApp* app, CGameWorld* world, const SFloorRequest& request = {}) {
  TSmartPtr<CPlaySession> session(new (std::nothrow) CPlaySession(*IGameServices::Of(app), request));
  if (session) session->UseWorld(world);
  return session;
}

/// A screen over its own session of `request` for `app` over `world`; null
/// without memory.
inline TSmartPtr<UIIngame> MakeIngame(CApp* app, CGameWorld* world, const SFloorRequest& request = {}) {
  const TSmartPtr<CPlaySession> session = MakeSession(app, world, request);
  return TSmartPtr<UIIngame>(session ? UIIngame::Create(*session, *app) : nullptr);
}

/// One tick as the play state runs it: the session's, then the screen's.
inline void TickPlay(UIIngame& root, float step) {
  root.GetSession().Tick(step);
  root.Update(step);
}

/// One frame as the play state draws it.
inline void DrawPlay(UIIngame& root) {
  root.PreRender();
  root.GetSession().RenderWorld(&root.GetRenderListener());
  root.OnEvent(Event_Draw{});
}

}  // namespace vost::test
