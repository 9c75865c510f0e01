// What the controller offers its tasks and its brain: claiming a grid cell,
// finding a suspicion contact, stopping a task list and a chance roll.

#include "ai/AIController.h"

#include "characters/GameCharacter.h"
#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "gameworld/WorldGrid.h"
#include "platform/Platform.h"

#include <bit>

namespace vost {

namespace {

// The claimable cell of the key: only cells of stored chunks take an
// occupant, so a key outside the grid never marks the shared default cell.
CWorldGrid::SGridCell* FindClaimableCell(const CGameCharacter* character, u32 key) {
  CGameWorld* world = character ? character->GetGameWorld() : nullptr;
  return world ? world->m_Grid.FindCellToWrite(key) : nullptr;
}

}  // namespace

bool CAIController::ClaimCell(u32 key) {
  if (key == kNoCell) return false;
  if (key == m_uClaimedCell) return true;
  if (m_pCharacter) {
    const Vec3& position = m_pCharacter->GetPosition();
    if (key == CWorldGrid::KeyFromPoint(position.x, position.z)) return true;
  }
  CWorldGrid::SGridCell* cell = FindClaimableCell(m_pCharacter, key);
  if (cell) {
    const CGameCharacter* occupant = cell->m_Character.Get();
    if (occupant && occupant != m_pCharacter) return false;
  }
  ReleaseCell();
  if (!m_pCharacter) return true;
  if (cell) cell->m_Character = m_pCharacter;
  m_uClaimedCell = key;
  return true;
}

void CAIController::ReleaseCell() {
  if (m_uClaimedCell == kNoCell) return;
  CWorldGrid::SGridCell* cell = FindClaimableCell(m_pCharacter, m_uClaimedCell);
  if (cell && m_pCharacter && cell->m_Character.Get() == m_pCharacter) cell->m_Character.Reset();
  m_uClaimedCell = kNoCell;
}

CAIContact* CAIController::FindSuspicion(const CWorldObject* object) const {
  for (const TSmartPtr<CAIContact>& contact : m_aSuspicions) {
    if (contact && static_cast<const CWorldObject*>(contact->m_pOther.Get()) == object) return contact.Get();
  }
  return nullptr;
}

void CAIController::StopTasksExcept(CAITask** list, const CAITask* keep) {
  if (list && *list) StopListed((*list)->m_pController, list, keep);
}

void CAIController::StopListed(const CAIController* controller, CAITask** list, const CAITask* keep) {
  const u32 listed = controller ? controller->GetListBits(list) : 0;
  if (!listed) {
    for (CAITask* task = *list; task; task = task->m_pNext) {
      if (task != keep && task->IsRunning()) task->Reset();
    }
    return;
  }
  // The running ones from the head down, as the walk meets them: the set is
  // read again after each reset, which may stop or start the others.
  for (u32 bits = listed & controller->m_uRunningTasks; bits;) {
    const u32 index = 31u - static_cast<u32>(std::countl_zero(bits));
    CAITask* task = controller->m_apListedTasks[index];
    if (task != keep) task->Reset();
    bits = listed & controller->m_uRunningTasks & ((1u << index) - 1u);
  }
}

u32 CAIController::GetListBits(CAITask* const* list) const {
  if (m_bWalkTaskLists) return 0;
  CAITask* const* const heads[] = {&m_pBehaviourTasks, &m_pMoveTasks, &m_pAimTasks, &m_pThinkTasks};
  for (u32 i = 0; i < 4; ++i) {
    if (heads[i] == list) return m_auListBits[i];
  }
  return 0;
}

bool CAIController::RollChance(i32 percent) {
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  const i64 r = random ? (random->NextSigned() & 0x7FFF) : 0;
  // In 64 bits: percent x 32768 overflows 32 for large percentages.
  return r * 100 <= static_cast<i64>(percent) * 32768;
}

}  // namespace vost
