#pragma once

// CAppStateGame: "GAME", the state in which a floor is played. "LOAD" hands
// it the floor the stage start asked for before asking for it. Entering it
// registers the in-game console commands, makes the floor's session
// (gameworld/PlaySession.h) of that request, which loads the play world
// from the "world" link that loading left under "current_game", makes the
// in-game screen over it and starts the next track of the mission's
// playlist. While current, each tick runs the session's tick and then the
// screen's; each frame the screen's pre-render, the session's world render
// with the screen's listener and the screen's draw; every input goes to the
// screen.
// It fades the loading screen out over the first ticks of play. Leaving it
// clears the banners, removes the commands, releases screen and session
// and stops the music.
//
// Allocates the session, its world and the screen on every enter (released
// on leave) and the command listener's callback once at construction. Main
// thread only.

#include "app/AppState.h"
#include "database/DBNodePtr.h"
#include "database/NamedTable.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "services/FloorRequest.h"

namespace vost {

class CApp;
class CGameWorld;
class CPlaySession;
class IScreenServices;
class UIGame;
class UIIngame;

class CAppStateGame : public CAppState {
 public:
  /// The overlay's opacity on enter and its fall per tick.
  static constexpr float kOverlayStart = 1.1f;
  static constexpr float kOverlayStep = 0.05f;
  /// The loading screens' subtree, unloaded once the overlay has faded.
  static constexpr const char* kLoadingPath = "/game.loading";

  /// The state `name` for `app` (the factory of "GAME"); null without memory.
  static CAppState* Create(const char* name, CApp* app);

  CAppStateGame(const char* name, IScreenServices* app);
  ~CAppStateGame() override;

  /// The floor the next enter's session plays.
  void SetFloorRequest(const SFloorRequest& request) { m_Request = request; }
  const SFloorRequest& GetFloorRequest() const { return m_Request; }

  void OnEnter(CAppState* previous, CContext* context) override;
  void OnLeave(CAppState* next, CContext* context) override;
  void OnDraw(const Event_Draw& event, CContext* context) override;
  void OnTick(const Event_Tick& event, CContext* context) override;
  void OnPlatformEvent(const Event_Platform& event, CContext* context) override;
  void OnEventA(const Event_PlatformA& event, CContext* context) override;
  void OnEventB(const Event_PlatformB& event, CContext* context) override;
  void OnTouch(const STouchEvent& event, CContext* context) override;
  void OnKey(const Event_Key& event, CContext* context) override;
  void OnEventC(const Event_PlatformC& event, CContext* context) override;
  /// The in-game screen's page reset.
  void OnEventD(const Event_PlatformD& event, CContext* context) override;
  void OnActiveChanged(const Event_Active& event, CContext* context) override;
  /// The screen's back; true when there is no screen.
  bool HandleBack() override;
  /// Hands the screen its own copy of `popup`.
  void ShowPopup(const CDBNodePtr& popup, i32 argument) override;

  /// The in-game console commands, ids 6 to 35: the command table calls it
  /// through m_CommandListener with the command's id and its words.
  void OnCommand(const CDBCommandCall& call, CContext* context);

  IScreenServices* GetGameApp() const { return m_pGameApp; }
  /// Null while not current and when the world failed to load.
  CGameWorld* GetWorld() const;
  CPlaySession* GetSession() const { return m_spSession.Get(); }
  UIIngame* GetIngame() const { return m_spIngame.Get(); }
  float GetOverlayAlpha() const { return m_fOverlayAlpha; }
  CDBCommandListener& GetCommandListener() { return m_CommandListener; }

 private:
  /// Registers the thirty commands under m_CommandListener.
  void RegisterCommands();
  /// False, having refused the floor, when a generated floor was built
  /// without its player.
  bool HasPlayer();
  /// Plays the track after the playlist's "last_played".
  void PlayNextTrack();

  IScreenServices* m_pGameApp;
  SFloorRequest m_Request;
  /// Above 1 is drawn as 1; 0 draws no overlay.
  float m_fOverlayAlpha = 1.0f;
  /// The owner of the in-game commands in the console's table.
  CDBCommandListener m_CommandListener;
  /// The floor in play; null while not current and when its world failed
  /// to load.
  TSmartPtr<CPlaySession> m_spSession;
  /// The root that receives draw, tick and the forwarded events: the
  /// in-game screen, the same object as m_spIngame.
  TSmartPtr<UIGame> m_spRoot;
  TSmartPtr<UIIngame> m_spIngame;
};

}  // namespace vost
