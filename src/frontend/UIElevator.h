#pragma once

// UIElevator: the full-screen 3D overlay between the game's screens: a pair
// of elevator doors ("/game.ui.level_end.elevator_doors", clips
// "Elevator_Open" and "Elevator_Close") and a transition
// ("/game.ui.level_end.transitions", clips "TransIn" and "TransOut") that
// covers the screen and uncovers it again. Each is the screen's own copy of
// a scene group with the first camera and the first animation node found in
// it; the screen plays their clips, draws them with their own cameras over
// what was drawn before, and answers whether a clip has finished. A missing
// group, camera, animation node or clip is tolerated: operations on it do
// nothing and the done questions answer true.
//
// One for the whole application, made at the end of start-up and kept by
// the application context (CApp::GetElevatorScreen). Counted; owns both
// groups and cameras (the animation nodes live in their groups). Main
// thread only.

#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "platform/PlatformEvents.h"

namespace vost {

class CDraw2D;
class CFactoryContext;
class CSGAnimation;
class CSGCamera;
class CSGGroup;
class IGameServices;

class UIElevator : public CRefObject {
 public:
  /// The far and near planes of the scenes' cameras.
  static constexpr float kNear = 0.1f;
  static constexpr float kFar = 50.0f;

  /// Loads "/game.ui.level_end" of `services`' database (which outlive the
  /// screen) and takes its two scenes; null without memory.
  static TSmartPtr<UIElevator> Create(IGameServices& services);

  /// Draws both scenes over the frame (depth cleared, colour kept), with the
  /// game's default shader; a 2D block the drawer is in is ended first and
  /// begun again after.
  virtual void Draw(CDraw2D* draw);
  /// Advances both scenes' animations by `dt` seconds.
  virtual void Update(float dt);
  /// The open clip, with the sound "ELEVATOR_open".
  virtual void OpenDoors();
  /// The close clip, with the sound "ELEVATOR_close".
  virtual void CloseDoors();
  virtual bool AreDoorsDone();
  /// The doors in the first pose of the close clip, no door clip playing.
  virtual void ResetDoors();
  /// 75 transition out, 76 in, 79 open, 80 close (the event's code).
  virtual void OnKey(const Event_Key& event);
  virtual void PlayTransitionIn();
  virtual void PlayTransitionOut();
  virtual bool IsTransitionDone();

  i32 GetCloseClip() const { return m_iCloseClip; }
  i32 GetOpenClip() const { return m_iOpenClip; }
  i32 GetTransInClip() const { return m_iTransInClip; }
  i32 GetTransOutClip() const { return m_iTransOutClip; }
  CSGGroup* GetDoors() const;
  CSGGroup* GetTransitions() const;
  CSGAnimation* GetDoorsAnimation() const { return m_Doors.m_pAnimation; }
  CSGAnimation* GetTransitionsAnimation() const { return m_Transitions.m_pAnimation; }

 protected:
  /// Without services (a stand-in that overrides what it plays) no scene
  /// loads and no door sound plays.
  explicit UIElevator(IGameServices* services = nullptr);
  ~UIElevator() override;

 private:
  struct SElevatorScene {
    TSmartPtr<CSGGroup> m_spGroup;
    TSmartPtr<CSGCamera> m_spCamera;
    CSGAnimation* m_pAnimation = nullptr;
  };

  static void LoadScene(const CDBNodePtr& root, const char* name, SElevatorScene& scene, CFactoryContext* factory);
  static void PlayClip(SElevatorScene& scene, i32 clip);
  static bool IsIdle(const SElevatorScene& scene);
  static void DrawScene(SElevatorScene& scene);
  void PlayDoorSound(const char* name);

  IGameServices* m_pServices = nullptr;
  SElevatorScene m_Doors;
  SElevatorScene m_Transitions;
  i32 m_iCloseClip = -1;
  i32 m_iOpenClip = -1;
  i32 m_iTransInClip = -1;
  i32 m_iTransOutClip = -1;
};

}  // namespace vost
