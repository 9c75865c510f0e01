#pragma once

// CAITask: the base of every unit of work an AI controller runs: the calm
// behaviours, the investigation, the combat states and the actions that
// carry them out. A task has a name, an exclusive flag, the token of the
// run it is on, a stopped flag, the result of its last run and the time
// since it started; it sits in one of its controller's four task lists,
// which its kind names through GetTaskList.
//
// Protocol: Start (token) begins a run (an exclusive task stops every other
// task of its list through each one's own Stop); Update advances it; Stop
// ends it and keeps token and result; Finish stores the result, then stops;
// Reset stops and forgets token and result. Whoever started a task asks
// about its own run only, by the token it gave (IsRunningFor, IsDoneFor,
// SucceededFor, FailedFor): a run restarted for another token no longer
// answers for the first.
//
// Every controller holds one instance of each kind for its whole life,
// registers it once and reuses it; a task is never unlinked. A task
// allocates nothing; its token holds the proxy of an object token counted.
// Used by the AI's kinds across src/ai. Main thread only.

#include "ai/AIToken.h"
#include "foundation/Types.h"

namespace vost {

class CAIController;
class CGameCharacter;
class CGameWorld;
class CPathSearch;

class CAITask {
 public:
  /// Stopped, with no list, controller or token.
  CAITask(bool exclusive, const char* name) : m_bExclusive(exclusive ? 1 : 0), m_szName(name) {}
  CAITask(const CAITask&) = delete;
  CAITask& operator=(const CAITask&) = delete;
  virtual ~CAITask() = default;

  /// One tick of work; the base counts the time.
  virtual void Update(float dt) { m_fTime += dt; }
  /// Ends the run: time 0, stopped; token and result stay.
  virtual void Stop();
  /// A slot no kind fills and nothing calls.
  virtual void OnStarted() {}
  /// The address of the controller's head of the list this kind belongs to;
  /// the base belongs to none.
  virtual CAITask** GetTaskList() { return nullptr; }

  /// Stores the controller, then pushes the task at the head of its list and
  /// takes its bit in the controller's running set.
  void Register(CAIController* controller);
  /// Begins a run for `token`, also when one is going: clock and result
  /// cleared. An exclusive task then stops every other task of its list.
  void Start(const CAIToken& token);
  /// Stores the result, then the kind's Stop.
  void Finish(bool success);
  /// Stores the result; a running task keeps running.
  void SetResult(bool success) { m_bResult = success ? 1 : 0; }
  /// The kind's Stop, then token, result and time cleared.
  void Reset();

  bool IsRunning() const { return !m_bStopped; }
  bool IsRunningFor(const CAIToken& token) const { return token == m_pToken && !m_bStopped; }
  bool IsDoneFor(const CAIToken& token) const { return token == m_pToken && m_bStopped; }
  bool SucceededFor(const CAIToken& token) const { return token == m_pToken && m_bResult; }
  /// Also true while such a run still goes: ask after IsRunningFor said no.
  bool FailedFor(const CAIToken& token) const { return token == m_pToken && !m_bResult; }

  CAIController* GetController() const { return m_pController; }
  /// The controller's character, world and searches; null without them.
  CGameCharacter* GetCharacter() const;
  CPathSearch* GetPathSearch() const;
  CPathSearch* GetThreatSearch() const;
  CGameWorld* GetGameWorld() const;

  CAITask* m_pNext = nullptr;
  CAIController* m_pController = nullptr;
  /// The task's bit in its controller's running set
  /// (CAIController::m_uRunningTasks), 0 when it has none.
  u32 m_uBit = 0;
  u8 m_bExclusive = 0;
  /// Written only through SetStopped, which keeps the running set.
  u8 m_bStopped = 1;
  u8 m_bResult = 0;
  float m_fTime = 0.0f;
  CAIToken m_pToken;
  const char* m_szName = nullptr;

 private:
  void SetStopped(u8 stopped);
};

}  // namespace vost
