#pragma once

// CAppStateInit: "INIT", the game's first app state. It brings the game from
// a bare engine to the front end through six loading steps run one after the
// other: SPLASH (the busy indicator), GENDEF (the front-end plates, the UI
// images and the fonts), CLOUD (waits for the cloud storage, then reads the
// saves), PARTICLES (the particle plates, the effect images, the particle
// materials), RESOURCE (every resource flagged "load_at_init", one per
// frame) and RESOLVE_SAVEGAME (waits until the cloud is idle, then settles
// the save). At most one step operation runs per drawn frame: a working
// tick sets the wait-for-draw flag and only a draw clears it. When the last
// step is done the state asks for "MENU", lets the application finish its
// start-up and hides the busy indicator.
//
// The draw shows a progress bar (the UI image "BIOHAZARD_SPINNER" filled
// from the left) with "ui_loading" above it, once the drawer has an atlas;
// the first such draw allows the platform to present frames.
//
// CLoadStep: one loading step, counted; the state owns its steps (the step
// list and the active and next step hold references) and each step keeps a
// plain pointer back to it.
//
// Allocation: the six steps at construction, the resource list when RESOURCE
// begins. Main thread only.

#include "app/AppState.h"
#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CApp;
class CAppStateInit;
class IGameServices;

class CLoadStep : public CRefObject {
 public:
  /// Count 0; `name` copied.
  CLoadStep(CAppStateInit* state, const char* name) : m_pState(state), m_sName(name) {}

  /// A short status text; shown nowhere (the screen shows "ui_loading").
  virtual String GetText() { return String("Loading"); }
  /// What the running step adds to the progress, given one step's `share`.
  virtual float GetProgress(float share) {
    (void)share;
    return 0.0f;
  }
  /// Every working tick after the one the step began on.
  virtual void Update(float dt) { (void)dt; }
  /// Once, on the working tick the step becomes active.
  virtual void Begin() {}
  virtual void OnTouch(const STouchEvent& event) { (void)event; }
  virtual void OnEvent(const Event_Platform& event) { (void)event; }

  const String& GetName() const { return m_sName; }

 protected:
  /// The application of the owning state.
  IGameServices* GetApp() const;

  CAppStateInit* m_pState;
  String m_sName;
};

/// RESOURCE: the resources below every node flagged "load_at_init".
class CLoadStepResource : public CLoadStep {
 public:
  using CLoadStep::CLoadStep;

  String GetText() override { return String("Loading Resources"); }
  float GetProgress(float share) override;
  /// Loads the first listed resource not loaded yet; advances once none is
  /// left.
  void Update(float dt) override;
  /// Lists the resources; does not advance.
  void Begin() override;

  u32 GetNextResource() const { return m_iNextResource; }
  u32 GetResourceCount() const { return m_Resources.GetCount(); }

 private:
  u32 m_iNextResource = 0;
  TArray<CDBNodePtr> m_Resources;
};

class CAppStateInit : public CAppState {
 public:
  static constexpr u32 kStepCount = 6;

  /// The state `name` for `app` (the factory of "INIT"); null without memory.
  static CAppState* Create(const char* name, CApp* app);

  CAppStateInit(const char* name, IGameServices* app);
  /// The next step, the active one, then the list in order.
  ~CAppStateInit() override;

  /// Advances.
  void OnEnter(CAppState* previous, CContext* context) override;
  /// The start-up screen.
  void OnDraw(const Event_Draw& event, CContext* context) override;
  /// The step driver.
  void OnTick(const Event_Tick& event, CContext* context) override;
  void OnPlatformEvent(const Event_Platform& event, CContext* context) override;
  void OnTouch(const STouchEvent& event, CContext* context) override;

  /// Makes the step after the active one next (the first while none is
  /// active); after the last, finishes: the request for "MENU", the end of
  /// the application's start-up and the busy indicator hidden.
  void Advance();

  /// The share of the indicator, 0 to 1.
  float GetProgress() const;
  IGameServices* GetGameApp() const { return m_pGameApp; }
  u32 GetStepCount() const { return m_Steps.GetCount(); }
  CLoadStep* GetStep(u32 index) const { return index < m_Steps.GetCount() ? m_Steps[index].Get() : nullptr; }
  CLoadStep* GetActiveStep() const { return m_spActiveStep.Get(); }
  u32 GetNextStepIndex() const { return m_iNextStep; }
  bool IsWaitingForDraw() const { return m_bWaitForDraw; }
  /// Step operations (a step's Begin or Update) run so far: what shows that
  /// no frame runs two.
  u32 GetStepOperations() const { return m_uiStepOperations; }

  /// Loads the subtrees of every node flagged `flag`, in pre-order; a
  /// failed load is passed over.
  static void LoadFlagged(IGameServices* app, const char* flag);

 private:
  void BuildSteps();
  void DrawScreen();

  IGameServices* m_pGameApp;
  TArray<TSmartPtr<CLoadStep>> m_Steps;
  TSmartPtr<CLoadStep> m_spActiveStep;
  TSmartPtr<CLoadStep> m_spNextStep;
  u32 m_iNextStep = 0;
  bool m_bWaitForDraw = false;
  u32 m_uiStepOperations = 0;
};

}  // namespace vost
