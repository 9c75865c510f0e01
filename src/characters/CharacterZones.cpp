// What a character does with the level around it when it steps into
// another grid cell: the cell's occupant, the elevator exit's riders and the
// trigger zones with their "OnEnter_" and "OnLeave_" scripts.

#include <cstring>

#include "characters/GameCharacter.h"
#include "floors/LevelGenerator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameWorld.h"
#include "services/GameServices.h"

namespace vost {

namespace {

constexpr char kElevatorExit[] = "elevator_exit";

// A prefix match, so "elevator_exit_2" counts as well as the bare name; a null trigger is simply
// no exit, which lets HasElevatorExit pass in weak references that have expired.
bool IsElevatorExit(const CDBGameTrigger* trigger) {
  if (!trigger) return false;
  const String& name = trigger->GetName();
  const i32 length = static_cast<i32>(sizeof(kElevatorExit) - 1);
  return name.GetLength() >= length && std::strncmp(name.c_str(), kElevatorExit, sizeof(kElevatorExit) - 1) == 0;
}

/// The slab the level generator reports at its exit; null without one.
CGameSlab* FindExitSlab(const IGameServices* app) {
  const CLevelGenerator* generator = app ? app->GetLevelGenerator() : nullptr;
  return generator ? generator->GetSlabAt(generator->GetExitPosition()) : nullptr;
}

bool HasElevatorExit(const CWorldGrid::SGridCell& cell) {
  for (const TWeakPtr<CDBGameTrigger>& trigger : cell.m_aTriggers) {
    if (IsElevatorExit(trigger.Get())) return true;
  }
  return false;
}

}  // namespace

// Works only on a change of cell: occupant, exit riders and zones are brought up to date in turn,
// and the new key is stored last because the steps before it still need the old one.
void CGameCharacter::UpdateGridCell() {
  CGameWorld* world = GetGameWorld();
  if (!world) return;
  const Vec3& position = GetPosition();
  const u32 key = CWorldGrid::KeyFromPoint(position.x, position.z);
  // Until m_bCellEntered is set, an equal key doesn't end the call, so the first cell is entered
  // even if its key matches the initial m_uGridCell.
  if (key == m_uGridCell && m_bCellEntered) return;

  if (CWorldGrid::SGridCell* old = world->m_Grid.FindCellToWrite(m_uGridCell)) {
    // Cleared only if the entry is this character's own, since another may hold the cell.
    if (old->m_Character.Get() == this) old->m_Character.Reset();
  }
  if (CWorldGrid::SGridCell* cell = world->m_Grid.FindCellToWrite(key)) {
    // The first to come keeps the cell; a later one walks in unrecorded.
    if (!cell->m_Character.Get()) cell->m_Character = this;
  }
  const CWorldGrid::SGridCell& oldCell = world->m_Grid.FindCell(m_uGridCell);
  const CWorldGrid::SGridCell& newCell = world->m_Grid.FindCell(key);
  const bool leaves = HasElevatorExit(oldCell);
  const bool enters = HasElevatorExit(newCell);
  if (leaves || enters) {
    if (CGameSlab* exit = FindExitSlab(GetServices())) {
      // Removal comes before adding: a step from one exit cell to another ends with the character
      // on the list, where the reverse order would drop it.
      if (leaves) exit->RefList_Remove(this);
      if (enters) exit->RefList_AddUnique(this);
    }
  }
  if (m_bHasOnEnter || m_bHasOnLeave) UpdateZones(newCell);
  m_uGridCell = key;
  m_bCellEntered = 1;
}

// Compares the zones held with the cell's triggers. With A and B held and a cell of B and C, B is
// struck from `left`, so A is left and C entered. Both lists are complete before a script runs.
void CGameCharacter::UpdateZones(const CWorldGrid::SGridCell& cell) {
  TArray<CDBGameTrigger*> left;
  for (const TWeakPtr<CDBGameTrigger>& zone : m_aZones) {
    if (zone.Get()) left.Append(zone.Get());
  }
  TArray<CDBGameTrigger*> entered;
  for (const TWeakPtr<CDBGameTrigger>& ref : cell.m_aTriggers) {
    CDBGameTrigger* trigger = ref.Get();
    if (!trigger) continue;
    // A zone barred by the present stance is skipped before the lookup, so one already held stays
    // in `left` and is left.
    if (m_bCrouched ? trigger->m_bCantSneak : trigger->m_bMustSneak) continue;
    const u32 index = left.Find(trigger);
    if (index != TArray<CDBGameTrigger*>::kNotFound) {
      left.RemoveAt(index);
    } else {
      entered.Append(trigger);
    }
  }
  for (CDBGameTrigger* trigger : left) {
    // The flag governs the script alone; the occupant and m_aZones are updated either way.
    if (m_bHasOnLeave) m_Scripts.RunByName((String("OnLeave_") + trigger->GetName()).c_str());
    trigger->RemoveOccupant(this);
    for (u32 i = 0; i < m_aZones.GetCount(); ++i) {
      if (m_aZones[i].Get() == trigger) {
        m_aZones.RemoveAt(i);
        break;
      }
    }
  }
  for (CDBGameTrigger* trigger : entered) {
    if (m_bHasOnEnter) m_Scripts.RunByName((String("OnEnter_") + trigger->GetName()).c_str());
    trigger->AddOccupant(this);
    m_aZones.Append(TWeakPtr<CDBGameTrigger>(trigger));
  }
}

}  // namespace vost
