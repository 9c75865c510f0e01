#pragma once

// CPlaySession: one floor in play. The play state makes it with the
// application's services, which it keeps by reference and hands the world
// it loads, and the floor the stage start asked for (SFloorRequest), which
// it keeps by value; it owns that world. Each tick runs in one order: the player's
// keys, the screen's share before the world (its view, IPlayView), the
// player's move written, the world's update, the view's camera, the sound
// listener and the chase camera's lead point, with its bearing held while
// the keys walk the player (they steer along the screen's axes). The player's move of the
// tick (input/PlayerMove.h) gathers the keys, which the session reads
// first, and the touch stick and the gamepad, which the screen's controls
// read; the session writes it to the player once, after the screen's share
// and before the world. Each frame it renders the world through the view's
// camera with the listener the caller gives. It hears its world's floor end
// (the exit elevator's, a script's "mission_complete") and runs the floor's
// end rules, which are its own: the next home, the floor's score and
// rating, its reward, its result for the requested chapter and floor, the
// challenge, the score post with the request's seed and the save, once a
// floor; the world stands from then on. Its view hears of the end before
// the rules run and is shown the end after them.
//
// The view is whatever screen sits over the floor; it tells the session
// the camera it looks through, whether the keys may move the player and
// whether the world may advance this tick, and shows the floor's end.
// Without a view the world advances every tick through the world's own
// camera.
//
// Counted, held by the play state (and by the screen over it). Holds the
// world counted and the view as a plain pointer its view clears. Allocates
// the world on Load. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Event.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "notices/PlayNotices.h"
#include "services/FloorRequest.h"

namespace vost {

class CCamera;
class CGameCharacter;
class CGameWorld;
class IGameServices;
class IWorldRenderListener;
struct SPlayerMove;

/// The screen over a floor in play, as its session sees it.
class IPlayView {
 public:
  virtual ~IPlayView() = default;
  /// The camera play is seen through; null without one.
  virtual CCamera* GetCamera() = 0;
  /// Whether the free camera is the one seen through (the player's own
  /// controls then leave the player alone).
  virtual bool IsFreeCameraActive() = 0;
  /// Whether the keys may move the player now; otherwise its move stops.
  virtual bool AllowsDirectMovement() = 0;
  /// The screen's share of the tick between the player's input and the
  /// world's update; whether the world may advance in this tick.
  virtual bool BeforeWorldUpdate(float step) = 0;
  /// The floor is over and its end rules run next: the player's controls
  /// and the play screen leave.
  virtual void OnFloorEnding() = 0;
  /// The end rules have run (the floor paid, scored and saved): the floor's
  /// end shows what it brought.
  virtual void ShowFloorEnd() = 0;
};

class CPlaySession : public CRefObject {
 public:
  /// The listener stands this far above the focus point.
  static constexpr float kListenerLift = 10.0f;

  /// The floor `request` asked for, played with `services`.
  CPlaySession(IGameServices& services, const SFloorRequest& request);
  ~CPlaySession() override;
  CPlaySession(const CPlaySession&) = delete;
  CPlaySession& operator=(const CPlaySession&) = delete;

  /// A world made with the services and loaded from `node`; false leaves
  /// no world.
  bool Load(const CDBNodePtr& node);
  /// `world` as the floor's world, made elsewhere (the tests' worlds). Null
  /// is a caller's fault: the session is then without a world, as after a
  /// failed Load.
  void UseWorld(CGameWorld* world);
  /// Null before Load and after a failed one.
  CGameWorld* GetWorld() const { return m_spWorld.Get(); }
  IGameServices& GetServices() const { return m_Services; }
  /// The floor the stage start asked for: its end rules' chapter, floor and
  /// seed.
  const SFloorRequest& GetFloorRequest() const { return m_Request; }

  void SetView(IPlayView* view) { m_pView = view; }
  IPlayView* GetView() const { return m_pView; }

  /// One tick of `step` seconds, in the order above.
  void Tick(float step);
  /// The world through the view's camera with `listener` told of the main
  /// pass, then the render device's queues flushed.
  void RenderWorld(IWorldRenderListener* listener);

  /// The floor's end, as its world's floor end runs it: the view told, the
  /// end rules, the view shown the end; false, doing nothing, once the
  /// floor has ended.
  bool EndFloor();
  bool HasFloorEnded() const { return m_bFloorEnded; }

  /// `move` written to `player`: nothing, a stop or a move.
  static void ApplyMove(const SPlayerMove& move, CGameCharacter& player);

 private:
  /// A new floor: not ended, no move pending, the last world's floor end
  /// no longer heard.
  void Restart();
  /// The world's floor end heard from now on.
  void ListenToWorld();
  void OnWorldFloorEnd(const PlayNotices::SFloorEnd& notice, CContext* context);
  CCamera* GetCamera() const;
  /// The keys' move, or a stop, into the tick's move as the view allows;
  /// nothing on a gamepad or through the free camera. Whether they walk.
  bool ReadKeys(SPlayerMove& move);
  void UpdateSoundListener(float step);
  /// The player's position ahead by its move, to the chase camera while
  /// it is the current one, which holds its bearing while `keysWalk`.
  void UpdateLeadPoint(const CGameCharacter& player, bool keysWalk);
  /// The floor's score, rating and reward into the profile and the
  /// counters, the challenge reported, the score posted and the game saved.
  void CompleteFloor();
  void PostFloorScore(i32 score);

  IGameServices& m_Services;
  const SFloorRequest m_Request;
  TSmartPtr<CGameWorld> m_spWorld;
  TEventListener<PlayNotices::SFloorEnd> m_FloorEndListener;
  IPlayView* m_pView = nullptr;
  bool m_bFloorEnded = false;
};

}  // namespace vost
