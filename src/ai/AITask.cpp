/*
 * Moves a task between running and stopped and mirrors that state as a bit in its controller's
 * running set. Start, Stop and Reset change the flag through SetStopped, so the set follows once
 * Register has given the task its bit.
 */
#include "ai/AITask.h"

#include "ai/AIController.h"
#include "characters/GameCharacter.h"

namespace vost {

void CAITask::Stop() {
  m_fTime = 0.0f;
  SetStopped(1);
}

void CAITask::Register(CAIController* controller) {
  m_pController = controller;
  CAITask** list = GetTaskList();
  if (!list) return;
  m_pNext = *list;
  *list = this;
  m_uBit = controller->ListTask(this, list);
  // The flag keeps its value: the call copies it into the running set, which SetStopped could not
  // reach before the task had its bit.
  SetStopped(m_bStopped);
}

void CAITask::Start(const CAIToken& token) {
  m_pToken = token;
  m_fTime = 0.0f;
  SetStopped(0);
  m_bResult = 0;
  if (!m_bExclusive) return;
  CAITask** list = GetTaskList();
  if (!list) return;
  for (CAITask* task = *list; task; task = task->m_pNext) {
    // Stop is virtual, so each kind ends its own work; by now this task already counts as running.
    if (task != this) task->Stop();
  }
}

void CAITask::Finish(bool success) {
  // Stored first, so a kind's own Stop already sees the new result.
  SetResult(success);
  Stop();
}

void CAITask::Reset() {
  Stop();
  m_pToken = nullptr;
  m_bResult = 0;
  m_fTime = 0.0f;
  SetStopped(1);
}

void CAITask::SetStopped(u8 stopped) {
  m_bStopped = stopped;
  if (m_pController && m_uBit) m_pController->MarkRunning(m_uBit, stopped == 0);
}

CGameCharacter* CAITask::GetCharacter() const { return m_pController ? m_pController->m_pCharacter : nullptr; }

CPathSearch* CAITask::GetPathSearch() const { return m_pController ? m_pController->m_pPathSearch.Get() : nullptr; }

CPathSearch* CAITask::GetThreatSearch() const {
  return m_pController ? m_pController->m_pThreatPathSearch.Get() : nullptr;
}

CGameWorld* CAITask::GetGameWorld() const {
  const CGameCharacter* character = GetCharacter();
  return character ? character->GetGameWorld() : nullptr;
}

}  // namespace vost
