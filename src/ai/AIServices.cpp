// What the controller offers its tasks and its brain: claiming a grid cell,
// finding a suspicion contact, stopping a task list and a chance roll.

#include "ai/AIController.h"

#include "characters/GameCharacter.h"
#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "gameworld/WorldGrid.h"
#include "platform/Platform.h"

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
  if (!list) return;
  for (CAITask* task = *list; task; task = task->m_pNext) {
    if (task != keep && task->IsRunning()) task->Reset();
  }
}

bool CAIController::RollChance(i32 percent) {
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  const i64 r = random ? (random->NextSigned() & 0x7FFF) : 0;
  // In 64 bits: percent x 32768 overflows 32 for large percentages.
  return r * 100 <= static_cast<i64>(percent) * 32768;
}

}  // namespace vost
