// The route walk the moving actions share, and "Goto".

#include "ai/AIActions.h"
#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "gameworld/GameInstance.h"
#include "gameworld/GameWorld.h"
#include "gameworld/WorldGrid.h"

#include <algorithm>

namespace vost {

namespace {

// Ground distances here ignore height and stay squared, so limits are squared too. Goto first
// finishes at once if the character is near enough; otherwise it starts the controller's path
// search. Each update then asks SeekRoute for a route, steps the cursor with AdvanceRoute and
// writes a move request into the controller, until WalkLastNode finishes the run. The route lives
// in the search object, not in the action, so stopping must clear it there.
float GroundDistanceSq(const Vec3& a, const Vec3& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return dx * dx + dz * dz;
}

}  // namespace

// --- The route walk ------------------------------------------------------------

CAITask** CAIMoveAction::GetTaskList() { return m_pController ? &m_pController->m_pMoveTasks : nullptr; }

CPathNode* CAIMoveAction::AdvanceRoute() {
  // The node itself is read only when the walk moves on to the next one.
  CPathSearch* search = GetPathSearch();
  if (!search || !search->HasCursor()) return nullptr;
  // Moves on by at most one node per call, within 0.675 units of the current one. The last node is
  // never passed here; that is left to the code that decides on arrival.
  if (search->CursorHasNext() && FlatDistanceSq(search->GetCursorCell()) < kNodeReachedSq) return search->Next();
  return search->GetCursor();
}

void CAIMoveAction::MoveToward(const CPathNode* node, float speed) { MoveToward(node->m_uCell, speed); }

void CAIMoveAction::MoveToward(u32 cell, float speed) {
  const CGameCharacter* character = GetCharacter();
  if (!m_pController || !character) return;
  const Vec3 centre = CellCentre(cell);
  const Vec3& p = character->GetPosition();
  m_pController->m_bMove = 1;
  // The offset is not normalised: from (1, 0, 1) to a centre at (3, 0, 1) it is (2, 0, 0). Pace
  // travels separately in m_fMoveSpeed.
  m_pController->m_vMoveDir = Vec3{centre.x - p.x, 0.0f, centre.z - p.z};
  m_pController->m_fMoveSpeed = speed;
}

void CAIMoveAction::MoveOff() {
  if (m_pController) m_pController->m_bMove = 0;
}

float CAIMoveAction::FlatDistanceSq(const CPathNode* node) const { return FlatDistanceSq(node->m_uCell); }

float CAIMoveAction::FlatDistanceSq(u32 cell) const {
  const CGameCharacter* character = GetCharacter();
  // Without a character the result is 0, which every "near enough" test takes as reached.
  return character ? GroundDistanceSq(character->GetPosition(), CellCentre(cell)) : 0.0f;
}

u32 CAIMoveAction::CharacterCell() const {
  const CGameCharacter* character = GetCharacter();
  if (!character) return CAIController::kNoCell;
  const Vec3& p = character->GetPosition();
  return CWorldGrid::KeyFromPoint(p.x, p.z);
}

void CAIMoveAction::StartSearch(u32 goal, IPathSearchClient* client) {
  if (CPathSearch* search = GetPathSearch()) {
    search->Start(GetCharacter(), GetGameWorld(), CharacterCell(), goal, client);
  }
}

CAIMoveAction::ERoute CAIMoveAction::SeekRoute(bool searching, bool endWhenExhausted, const Vec3* fallback) {
  CPathSearch* search = GetPathSearch();
  if (!search) return ERoute::kEnded;
  // An existing route is used before the search is touched, so walking spends none of the search
  // budget.
  if (search->HasCursor()) return ERoute::kReady;
  if (searching) {
    search->Update(kSearchBudget);
    if (search->HasCursor()) return ERoute::kReady;
    // With endWhenExhausted a finished search falls through to the fallback at once; without it
    // the caller keeps waiting until its own time limit turns `searching` off.
    if (!endWhenExhausted || !search->IsDone()) {
      MoveOff();
      return ERoute::kWaiting;
    }
  }
  if (fallback) search->PathToVisited(CWorldGrid::KeyFromPoint(fallback->x, fallback->z));
  return search->HasCursor() ? ERoute::kReady : ERoute::kEnded;
}

bool CAIMoveAction::StopAtEnd(CPathNode* node, float reachSq) {
  if (node->m_pNext || FlatDistanceSq(node) >= reachSq) return false;
  // The cursor is moved before Stop, which may clear the search.
  GetPathSearch()->Next();
  Stop();
  return true;
}

// --- Goto ----------------------------------------------------------------------------

void CAIActionGoto::Start(const Vec3& target, const CAIToken& token, float speed, float radius) {
  CAITask::Start(token);
  m_fRadius = radius;
  const CGameCharacter* character = GetCharacter();
  const float reach = radius + kStartSlack;
  // With radius 3 the run ends at once within 3.4 units. CAITask::Start comes first so that this
  // immediate result belongs to the new token.
  if (!character || GroundDistanceSq(character->GetPosition(), target) <= reach * reach) {
    Finish(true);
    return;
  }
  // IsGoal reads m_vTarget and m_fRadius, so both are stored before the search that calls it
  // begins.
  m_vTarget = target;
  m_fSpeed = std::clamp(speed, 0.0f, 1.0f);
  // Without a radius the search's own goal test seeks the target's cell.
  StartSearch(CWorldGrid::KeyFromPoint(target.x, target.z), radius > 0.0f ? this : nullptr);
}

void CAIActionGoto::Update(float dt) {
  CAITask::Update(dt);
  CPathSearch* search = GetPathSearch();
  const CGameCharacter* character = GetCharacter();
  if (!search || !character) return;
  // An exhausted search still waits out its time: the target may free up.
  const ERoute route = SeekRoute(m_fTime <= kSearchTimeout, false, nullptr);
  if (route == ERoute::kWaiting) return;
  // Time ran out without a route. The result depends on where the character stands: with radius 3,
  // within 3.25 units of the target is still a success.
  if (route == ERoute::kEnded) {
    const float reach = m_fRadius + kArrivalSlack;
    Finish(GroundDistanceSq(character->GetPosition(), m_vTarget) <= reach * reach);
    return;
  }
  CPathNode* node = AdvanceRoute();
  // Tested after AdvanceRoute, so a cursor that has just stepped onto the last node is handled as
  // the last node in the same frame. Cells before it are walked without a claim.
  if (search->CursorHasNext()) {
    MoveToward(search->GetCursorCell(), m_fSpeed);
    return;
  }
  WalkLastNode(node);
}

void CAIActionGoto::WalkLastNode(CPathNode* node) {
  // With radius 0 this is 0.25 units, tighter than the 0.675 used for passing nodes on the way.
  const float reach = m_fRadius + kArrivalSlack;
  if (FlatDistanceSq(node) <= reach * reach) {
    MoveToward(node, m_fSpeed);
    GetPathSearch()->Next();
    Finish(true);
    return;
  }
  // Someone else holds the cell: wait for it.
  if (!m_pController->ClaimCell(node->m_uCell)) return;
  MoveToward(node, m_fSpeed);
}

void CAIActionGoto::Stop() {
  CAITask::Stop();
  MoveOff();
  // SeekRoute takes any cursor it finds as a ready route, and other actions share this search, so
  // a leftover route could be walked by the next one.
  if (CPathSearch* search = GetPathSearch()) search->Clear();
}

bool CAIActionGoto::IsGoal(u32 cell, float, float, float) {
  // Only asked when the radius is above 0. With radius 3, a centre 2.5 units away passes, as 6.25
  // <= 9.
  return GroundDistanceSq(CellCentre(cell), m_vTarget) <= m_fRadius * m_fRadius;
}

}  // namespace vost
