#pragma once

// The application's named states ("INIT", "MENU", "LOAD", "GAME", "MAP") and
// their switch. One state is current at a time and receives the frame and
// input events through the virtual operations of CAppState. A switch is asked
// for by name (exact, letter case counts): the very first one enters at once;
// later ones are only recorded as pending (the last request wins) and are
// applied by ApplyPending, which the application's tick calls first, so that
// no state leaves while one of its own operations is still running.
//
// CNamedState: the base of every state, its name and its manager.
// CAppState: a state of the application, with the event operations, each
// empty here. CAppStateManager: the registered states (owned), the current
// and the pending one.
//
// Allocation: the name, and the manager's list as states register. Main
// thread only; no locks. A state belongs to at most one manager, which
// deletes it.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "platform/PlatformEvents.h"
#include "platform/TouchEvent.h"

namespace vost {

class CAppState;
class CAppStateManager;
class CContext;
class CEngineGameApp;

class CNamedState : public IObject {
 public:
  explicit CNamedState(const char* name) : m_sName(name) {}
  CNamedState(const CNamedState&) = delete;
  CNamedState& operator=(const CNamedState&) = delete;

  /// Asks the manager to switch to the state named `name`. Without `force`,
  /// false (and nothing changes) when no state has that name or it is the
  /// current one; with it, the current state may be asked for again (it is
  /// dropped at the next tick). False without a manager.
  virtual bool SwitchState(const char* name, CContext* context, bool force);
  /// This state becomes current; `previous` is null for the first state.
  virtual void OnEnter(CAppState* previous, CContext* context);
  /// This state stops being current; `next` is null when the manager goes.
  virtual void OnLeave(CAppState* next, CContext* context);
  /// The application has finished starting; called once per state.
  virtual void OnAppReady() {}

  const String& GetName() const { return m_sName; }
  /// Null until the state is registered.
  CAppStateManager* GetManager() const { return m_pManager; }

 private:
  friend class CAppStateManager;

  String m_sName;
  CAppStateManager* m_pManager = nullptr;
};

class CAppState : public CNamedState {
  VOST_DECLARE_RTTI()

 public:
  /// `app` is not owned.
  CAppState(const char* name, CEngineGameApp* app) : CNamedState(name), m_pApp(app) {}

  virtual void OnDraw(const Event_Draw& event, CContext* context);
  virtual void OnTick(const Event_Tick& event, CContext* context);
  /// The platform's general event (kind 8 with the flag: leave request).
  virtual void OnPlatformEvent(const Event_Platform& event, CContext* context);
  /// The four further platform events, passed on as they come; D arrives
  /// without a context.
  virtual void OnEventA(const Event_PlatformA& event, CContext* context);
  virtual void OnEventB(const Event_PlatformB& event, CContext* context);
  virtual void OnTouch(const STouchEvent& event, CContext* context);
  virtual void OnKey(const Event_Key& event, CContext* context);
  virtual void OnEventC(const Event_PlatformC& event, CContext* context);
  virtual void OnEventD(const Event_PlatformD& event, CContext* context);
  virtual void OnActiveChanged(const Event_Active& event, CContext* context);
  /// The application lost activity; `event` reads 1.
  virtual void OnSuspend(const Event_Active& event, CContext* context);
  /// The player asked to go back or leave. True when the state took the
  /// request (the default): the application then does not exit.
  virtual bool HandleBack() { return true; }
  /// Shows the popup at `popup` with `argument` now.
  virtual void ShowPopup(const CDBNodePtr& popup, i32 argument);
  /// Keeps the popup to show when this state next runs.
  virtual void QueuePopup(const CDBNodePtr& popup, i32 argument);

  CEngineGameApp* GetApp() const { return m_pApp; }

 private:
  CEngineGameApp* m_pApp;
};

class CAppStateManager {
 public:
  CAppStateManager() = default;
  CAppStateManager(const CAppStateManager&) = delete;
  CAppStateManager& operator=(const CAppStateManager&) = delete;
  /// Leaves the current state (OnLeave with null, null), then deletes every
  /// registered state in registration order.
  ~CAppStateManager();

  /// Takes `state` over and makes this its manager. Null is skipped (false);
  /// a state listed already is not listed twice. False when the list cannot
  /// grow (the state is then not owned).
  bool Register(CAppState* state);
  /// The first registered state named exactly `name`, or null.
  CAppState* Find(const char* name) const;
  /// The switch rule of CNamedState::SwitchState.
  bool Switch(const char* name, CContext* context, bool force);
  /// At the start of the application's tick: a pending state equal to the
  /// current one is dropped; otherwise the current state leaves (OnLeave with
  /// the pending one), the state pending after that becomes current and
  /// enters (OnEnter with the old one). A leave that leaves nothing pending
  /// keeps the current state, and nothing more is called.
  void ApplyPending(CContext* context);

  CAppState* GetCurrent() const { return m_pCurrent; }
  CAppState* GetPending() const { return m_pPending; }
  u32 GetStateCount() const { return m_aStates.GetCount(); }
  CAppState* GetState(u32 index) const { return index < m_aStates.GetCount() ? m_aStates[index] : nullptr; }

 private:
  CAppState* m_pCurrent = nullptr;
  CAppState* m_pPending = nullptr;
  TArray<CAppState*> m_aStates;
};

}  // namespace vost
