/*
 * Carries out the switching between application states and gives the state events empty bodies, so
 * that a state overrides just those it needs. SwitchState passes the request to the manager, where
 * Switch looks the name up and, once a state is current, leaves the target in m_pPending.
 * ApplyPending later turns it into an OnLeave and OnEnter pair. Both callbacks may ask for a
 * further switch, so the order in which the two pointers change matters.
 */
#include "app/AppState.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CAppState, "CAppState", IObject);

// --- CNamedState ------------------------------------------------------------------

bool CNamedState::SwitchState(const char* name, CContext* context, bool force) {
  return m_pManager ? m_pManager->Switch(name, context, force) : false;
}

void CNamedState::OnEnter(CAppState*, CContext*) {}

void CNamedState::OnLeave(CAppState*, CContext*) {}

// --- CAppState ----------------------------------------------------------------------

void CAppState::OnDraw(const Event_Draw&, CContext*) {}

void CAppState::OnTick(const Event_Tick&, CContext*) {}

void CAppState::OnPlatformEvent(const Event_Platform&, CContext*) {}

void CAppState::OnEventA(const Event_PlatformA&, CContext*) {}

void CAppState::OnEventB(const Event_PlatformB&, CContext*) {}

void CAppState::OnTouch(const STouchEvent&, CContext*) {}

void CAppState::OnKey(const Event_Key&, CContext*) {}

void CAppState::OnEventC(const Event_PlatformC&, CContext*) {}

void CAppState::OnEventD(const Event_PlatformD&, CContext*) {}

void CAppState::OnActiveChanged(const Event_Active&, CContext*) {}

void CAppState::OnSuspend(const Event_Active&, CContext*) {}

void CAppState::ShowPopup(const CDBNodePtr&, i32) {}

void CAppState::QueuePopup(const CDBNodePtr&, i32) {}

// --- CAppStateManager -----------------------------------------------------------------

CAppStateManager::~CAppStateManager() {
  if (m_pCurrent) {
    CAppState* current = m_pCurrent;
    m_pCurrent = nullptr;
    current->OnLeave(nullptr, nullptr);
  }
  m_pPending = nullptr;
  for (CAppState* state : m_aStates) delete state;
  m_aStates.Clear();
}

bool CAppStateManager::Register(CAppState* state) {
  if (!state) return false;
  // Find compares pointers, not names: a second state of the same name is listed too, but lookup
  // by name keeps giving the first. The manager is set after the append has succeeded, so a
  // refused state keeps the one it had.
  if (m_aStates.Find(state) == TArray<CAppState*>::kNotFound && !m_aStates.Append(state)) return false;
  state->m_pManager = this;
  return true;
}

CAppState* CAppStateManager::Find(const char* name) const {
  if (!name) return nullptr;
  for (CAppState* state : m_aStates) {
    if (std::strcmp(state->GetName().GetCStr(), name) == 0) return state;
  }
  return nullptr;
}

bool CAppStateManager::Switch(const char* name, CContext* context, bool force) {
  CAppState* target = Find(name);
  if (!target) return false;
  if (!force && target == m_pCurrent) return false;
  // With MENU current and GAME pending, a forced request for MENU replaces GAME; ApplyPending then
  // drops it and MENU stays.
  if (m_pCurrent) {
    m_pPending = target;
    return true;
  }
  // Set before OnEnter, so that a switch asked for in there becomes pending instead of entering a
  // second state inside the first.
  m_pCurrent = target;
  target->OnEnter(nullptr, context);
  return true;
}

void CAppStateManager::ApplyPending(CContext* context) {
  if (!m_pPending) return;
  if (m_pPending == m_pCurrent) {
    m_pPending = nullptr;
    return;
  }
  CAppState* previous = m_pCurrent;
  if (previous) previous->OnLeave(m_pPending, context);
  // The leave may have changed the request; the one standing now is entered.
  CAppState* next = m_pPending;
  // Cleared before OnEnter, so that a switch requested there survives until the next call.
  m_pPending = nullptr;
  if (!next) return;
  m_pCurrent = next;
  next->OnEnter(previous, context);
}

}  // namespace vost
