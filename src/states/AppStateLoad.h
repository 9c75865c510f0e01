#pragma once

// CAppStateLoad: "LOAD", the app state that builds a floor while the loading
// screen shows. The stage start hands it the floor it asks for
// (SFloorRequest) before it is entered; it hands that on to "GAME" when it
// asks for it. Entering it fills the screen's texts (the hint, the
// requested chapter's name, the floor label), starts the elevator screen's
// "TransOut" transition with the doors in their closed pose, resets the
// rating screen and clears the HUD's weapon highlights. Each tick then runs
// one load step:
//
//   0  nothing
//   1  waits until the elevator's transition is done
//   2  saves the game and loads the mission database stage_path + stage
//      ("data/missions/" + "/game.current" "stage"), the previous
//      "/game.mission" detached first
//   3  loads the resources of "/game.mission"
//   4  a generated stage ("slabs_random" or "slabs_empty", exact): the floor
//      difficulty recomputed and the requested floor laid out; any other
//      stage is hand-made: the layout cleared and loading is done
//   5  the generator's slabs loaded
//   6  the meshes outside the slabs loaded
//   7  loading is done
//
// A floor that cannot be played is not entered: a floor its chapter does
// not have, a mission that does not load, a layout the generator cannot
// make, a layout without its entry or exit slab, a placed slab whose file
// or scene does not load, or one that lacks what its cell needs (the
// entry's start point, the exit's exit trigger, an objective slab's
// objectives) end the load. The reason, naming the file, goes to the log and out as an
// alert (a window's message box) and the state returns to "MENU".
//
// Once loading is done the screen pulses "ui_tap_to_start"; the first tap
// after that (a touch that ends, a key 16 press from a gamepad in gamepad
// mode, a platform event with its flag set) asks for "GAME" on the next
// tick. The draw (AppStateLoadDraw.cpp) is the loading screen with the
// elevator screen over it.
//
// Allocation: the texts at enter. Main thread only.

#include "app/AppState.h"
#include "files/LocString.h"
#include "foundation/Types.h"
#include "frontend/TextReveal.h"
#include "services/FloorRequest.h"

namespace vost {

class CApp;
class CDraw2D;
class IScreenServices;

class CAppStateLoad : public CAppState {
 public:
  /// The stages the level generator lays out (compared exactly).
  static constexpr const char* kRandomStage = "slabs_random";
  static constexpr const char* kEmptyStage = "slabs_empty";
  /// The gamepad's confirm key.
  static constexpr u16 kConfirmKey = 16;
  /// The pulse phase's growth per second and its sine's rate.
  static constexpr float kPulseSpeed = 0.55f;
  static constexpr float kPulseRate = 6.9f;

  /// The state `name` for `app` (the factory of "LOAD"); null without memory.
  static CAppState* Create(const char* name, CApp* app);

  CAppStateLoad(const char* name, IScreenServices* app);

  /// The floor the next enter builds and names.
  void SetFloorRequest(const SFloorRequest& request) { m_Request = request; }
  const SFloorRequest& GetFloorRequest() const { return m_Request; }

  void OnEnter(CAppState* previous, CContext* context) override;
  void OnDraw(const Event_Draw& event, CContext* context) override;
  void OnTick(const Event_Tick& event, CContext* context) override;
  /// A tap once loaded when the event's flag is set.
  void OnPlatformEvent(const Event_Platform& event, CContext* context) override;
  /// A tap once loaded when the touch ends.
  void OnTouch(const STouchEvent& event, CContext* context) override;
  /// A tap once loaded for a press of kConfirmKey, from a gamepad or the
  /// keyboard.
  void OnKey(const Event_Key& event, CContext* context) override;

  /// The chapter and floor lines, ending at x `right` from y `top`.
  void DrawHeader(CDraw2D& draw, float right, float top, float opacity);
  /// The hint's dark panel with its title and wrapped body.
  void DrawHintPanel(CDraw2D& draw, const Rect& rect, float opacity);

  u32 GetStep() const { return m_iStep; }
  bool IsLoaded() const { return m_bLoaded; }
  bool IsTapped() const { return m_bTapped; }
  /// Load steps run so far (a step that waits counts each time it runs):
  /// what shows that no frame runs two.
  u32 GetStepOperations() const { return m_uiStepOperations; }
  /// The step that ran last since entering; -1 before the first.
  i32 GetLastStepRun() const { return m_iLastStepRun; }
  float GetPulsePhase() const { return m_fPulsePhase; }
  float GetPulse() const { return m_fPulse; }
  CTextReveal& GetChapterText() { return m_ChapterText; }
  CTextReveal& GetFloorText() { return m_FloorText; }
  CLocString& GetHintTitle() { return m_HintTitle; }
  CLocString& GetHintBody() { return m_HintBody; }

 private:
  void PrepareTexts();
  /// "GAME" handed the request and asked for.
  void StartPlay();
  /// Runs step m_iStep; whether it is done.
  bool RunStep();
  bool LoadMission();
  bool LayOutFloor();
  /// After the slabs loaded: false, having failed the load, when a placed
  /// slab's file or resources did not load or it lacks what its cell needs
  /// (the entry's and the exit's named first).
  bool CheckSlabs();
  /// Then: false, having failed the load, when the player's definition is
  /// there but gives no puppet scene.
  bool CheckPlayer();
  /// Names why the floor cannot be played and returns to "MENU".
  void FailLoad(const String& why);
  void DrawBand(CDraw2D& draw);

  IScreenServices* m_pGameApp;
  SFloorRequest m_Request;
  bool m_bLoaded = false;
  bool m_bTapped = false;
  float m_fPulsePhase = 0.0f;
  float m_fPulse = 0.0f;
  CTextReveal m_ChapterText;
  CTextReveal m_FloorText;
  CLocString m_HintTitle;
  CLocString m_HintBody;
  u32 m_iStep = 0;
  u32 m_uiStepOperations = 0;
  i32 m_iLastStepRun = -1;
};

}  // namespace vost
