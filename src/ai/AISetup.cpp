// Where an AI belongs: its home, task, patrol path and aggression script,
// taken from the locator it was spawned or relocated at, and the patrol
// path the flow changes later.

#include "ai/AIController.h"

#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "gameworld/GamePaths.h"
#include "gameworld/GameWorld.h"
#include "world/WorldLocator.h"

namespace vost {

namespace {

/// The path container's child called `name`; null for an empty name, one
/// that names no path, or "..", which would step out of the container.
CDBNodePtr FindPath(const CGameCharacter* character, const String& name) {
  CGameWorld* world = character ? character->GetGameWorld() : nullptr;
  if (name.IsEmpty() || name == ".." || !world || !world->m_spPaths) return CDBNodePtr();
  return world->m_spPaths->GetInstanceRoot().ResolveChild(name.GetCStr());
}

}  // namespace

void CAIController::Setup(CWorldLocator& locator) {
  m_vHomePos = locator.m_Transform[3];
  m_vHomeDir = locator.m_Transform[2];
  m_strTask = CDBNode::GetStringByURL(locator.m_Def, CDBURL("task"), String::GetEmpty());
  m_pPatrolPath =
      FindPath(m_pCharacter, CDBNode::GetStringByURL(locator.m_Def, CDBURL("patrol_path"), String::GetEmpty()));
  m_pOnAggroScript = m_pCharacter ? m_pCharacter->m_Scripts.FindScript("OnAggro") : CDBNodePtr();
}

void CAIController::SetPatrolPath(const String& name) {
  if (!name.IsEmpty()) {
    m_pPatrolPath = FindPath(m_pCharacter, name);
    return;
  }
  // No path: the AI stays where it stands now.
  m_pPatrolPath = CDBNodePtr();
  if (m_pCharacter) {
    m_vHomePos = m_pCharacter->GetPosition();
    m_vHomeDir = m_pCharacter->GetForward();
  }
  m_strTask.Clear();
}

}  // namespace vost
