#pragma once

// CAppStateMenu: "MENU", the state in which the player is in the front end.
// It owns a backdrop game world and the front end (UIFrontend) drawn over
// it, both made at construction and kept through every leave and return.
// Entering plays the next track of the menu playlist ("/music.pl_menu",
// whose children are the tracks, each with the links "music_l" and
// "music_r"; the playlist keeps "last_played") and, for a player who has
// never started the first floor of the first chapter, queues the first
// shaft's intro popup. Everything else the state receives goes to the
// front end.
//
// Made once at start-up, lives as long as the application. Owns the front
// end and the world (the front end released first). Main thread only.

#include "app/AppState.h"
#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "frontend/UIFrontend.h"
#include "gameworld/GameWorld.h"

namespace vost {

class CApp;
class IScreenServices;

class CAppStateMenu : public CAppState {
 public:
  static constexpr const char* kPlaylistPath = "/music.pl_menu";
  static constexpr const char* kIntroPopup = "/game.ui.intro_shaft1";

  /// Makes the front end over the backdrop world, handed the state's
  /// services.
  using FrontendMaker = TSmartPtr<UIFrontend> (*)(IScreenServices& services, CGameWorld* world);

  /// The state `name` for `app` (the factory of "MENU"); null without memory.
  static CAppState* Create(const char* name, CApp* app);

  /// A new backdrop world, then the front end over it made by `maker`.
  CAppStateMenu(const char* name, IScreenServices* app, FrontendMaker maker = &UIFrontend::Create);
  /// The front end, then the world.
  ~CAppStateMenu() override;

  /// The next playlist track, the front end's entry, the intro popup.
  void OnEnter(CAppState* previous, CContext* context) override;
  void OnLeave(CAppState* next, CContext* context) override;
  /// The front end's start-up loading is done.
  void OnAppReady() override;
  void OnDraw(const Event_Draw& event, CContext* context) override;
  void OnTick(const Event_Tick& event, CContext* context) override;
  void OnPlatformEvent(const Event_Platform& event, CContext* context) override;
  void OnEventA(const Event_PlatformA& event, CContext* context) override;
  void OnEventB(const Event_PlatformB& event, CContext* context) override;
  void OnTouch(const STouchEvent& event, CContext* context) override;
  void OnKey(const Event_Key& event, CContext* context) override;
  void OnEventC(const Event_PlatformC& event, CContext* context) override;
  /// The front end's reset.
  void OnEventD(const Event_PlatformD& event, CContext* context) override;
  /// Either flag set: every touch of the front end released.
  void OnActiveChanged(const Event_Active& event, CContext* context) override;
  bool HandleBack() override;
  void ShowPopup(const CDBNodePtr& popup, i32 argument) override;
  void QueuePopup(const CDBNodePtr& popup, i32 argument) override;

  CGameWorld* GetWorld() const { return m_spWorld.Get(); }
  UIFrontend* GetFrontend() const { return m_spFrontend.Get(); }

 private:
  IScreenServices* m_pGameApp;
  TSmartPtr<CGameWorld> m_spWorld;
  TSmartPtr<UIFrontend> m_spFrontend;
};

}  // namespace vost
