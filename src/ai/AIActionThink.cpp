// "ThinkFindThreat": a flood of the controller's second search from the
// cell where a threat was lost, through the cells the character cannot see;
// the hidden cells it reaches wait as candidates until the controller looks
// at them.

#include "ai/AIActions.h"
#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "gameworld/GameWorld.h"
#include "gameworld/GridQuery.h"
#include "gameworld/WorldGrid.h"

namespace vost {

CAITask** CAIActionThinkFindThreat::GetTaskList() { return m_pController ? &m_pController->m_pThinkTasks : nullptr; }

void CAIActionThinkFindThreat::Start(const Vec3& lastKnown, const CAIToken& token) {
  if (token.IsNull()) {
    Stop();
    return;
  }
  CAITask::Start(token);
  m_uListed = 0;
  m_iIndex = 0;
  m_aCandidates.Clear();
  CPathSearch* search = GetThreatSearch();
  if (!search) return;
  search->Clear();
  // Start and goal are one cell and no cell is a goal: the search floods.
  const u32 cell = CWorldGrid::KeyFromPoint(lastKnown.x, lastKnown.z);
  search->Start(nullptr, GetGameWorld(), cell, cell, this);
}

Vec3 CAIActionThinkFindThreat::LookPoint(u32 cell) const {
  CGameWorld* world = GetGameWorld();
  const Vec3 position = world ? world->m_Grid.GetCellPosition(cell) : Vec3{};
  return position + Vec3{0.0f, kLookHeight, 0.0f};
}

bool CAIActionThinkFindThreat::IsHidden(u32 cell, bool* inRange) const {
  const CGameCharacter* character = GetCharacter();
  CGameWorld* world = GetGameWorld();
  if (!character || !world || !m_pController) {
    *inRange = false;
    return true;
  }
  const Vec3 eyes = character->GetMotion().GetEyePos();
  const Vec3 point = LookPoint(cell);
  const float range = m_pController->GetViewRange();
  *inRange = (point - eyes).LengthSquared() <= range * range;
  return world->m_GridQueries.LineOfSight(eyes, point, kGridMaskSight);
}

bool CAIActionThinkFindThreat::CanStep(u32, u32 to) {
  if (m_uListed == 0) return true;
  bool inRange = false;
  const bool hidden = IsHidden(to, &inRange);
  return !inRange || hidden;
}

bool CAIActionThinkFindThreat::Heuristic(u32 cell, float, float*, float*) {
  bool list = m_uListed > 0;
  if (!list) {
    bool inRange = false;
    list = IsHidden(cell, &inRange) && inRange;
  }
  if (list && m_aCandidates.Append(cell)) ++m_uListed;
  return false;
}

void CAIActionThinkFindThreat::Update(float dt) {
  CAITask::Update(dt);
  if (m_iIndex < 0 || m_iIndex >= static_cast<i32>(m_aCandidates.GetCount())) m_iIndex = 0;
  if (!m_aCandidates.IsEmpty() && m_pController) {
    const u32 index = static_cast<u32>(m_iIndex);
    if (m_pController->m_Senses.CanSeePoint(LookPoint(m_aCandidates[index]))) m_aCandidates.RemoveAt(index);
  }
  ++m_iIndex;
  CPathSearch* search = GetThreatSearch();
  if (search && m_uListed < kMaxListed && m_aCandidates.GetCount() < kMaxCandidates) search->Update(kSearchBudget);
}

void CAIActionThinkFindThreat::Stop() {
  m_aCandidates.Clear();
  CAITask::Stop();
}

}  // namespace vost
