// The moving actions that choose their own goal cell by rating the cells
// they visit: "GoLookAt", "FindCombatPos" and "FindMeleePos".

#include "ai/AIActions.h"
#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "gameworld/GameWorld.h"
#include "gameworld/GridQuery.h"
#include "gameworld/WorldGrid.h"

#include <algorithm>

namespace vost {

namespace {

// Rates grid cells so that a path search can choose where a character should go: to see a point,
// to fight from, or to stand within melee reach. Each action starts a search with itself as the
// rater; Heuristic gives a cell its search score and its own value, and IsGoal decides whether the
// search may end there. Update then waits for a route, follows its nodes and finishes when there
// is none. The combat and melee actions also remember the best cell met, as a fallback for a
// search that finds no perfect one.
constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};

u32 CellOf(const Vec3& point) { return CWorldGrid::KeyFromPoint(point.x, point.z); }

bool IsBlocked(CGameWorld* world, const Vec3& from, const Vec3& to) {
  return world && world->m_GridQueries.LineOfSight(from, to, kGridMaskSight);
}

}  // namespace

Vec3 CAIMoveAction::CellPosition(u32 cell) const {
  CGameWorld* world = GetGameWorld();
  return world ? world->m_Grid.GetCellPosition(cell) : Vec3{};
}

// --- GoLookAt ------------------------------------------------------------------------

void CAIActionGoLookAt::Start(const Vec3& point, const CAIToken& token, float speed) {
  CAITask::Start(token);
  const u32 cell = CellOf(point);
  // The look point is the position of the point's cell raised by 0.5, so the height of the point
  // passed in is not used.
  m_vLookPoint = CellPosition(cell) + kUp * 0.5f;
  m_fSpeed = std::clamp(speed, 0.0f, 1.0f);
  StartSearch(cell, this);
}

bool CAIActionGoLookAt::Heuristic(u32 cell, float g, float* f, float* clientValue) {
  *clientValue = 0.0f;
  const CGameCharacter* character = GetCharacter();
  CGameWorld* world = GetGameWorld();
  if (!character) {
    *f = g;
    return true;
  }
  // Where the character's eyes would be standing on the cell.
  const Vec3 view = CellPosition(cell) + (character->GetMotion().GetEyePos() - character->GetPosition()) * 0.5f;
  const float d2 = (m_vLookPoint - view).LengthSquared();
  if (d2 > kViewDistanceSq) {
    *f = d2 + g + kFarPenalty;
  } else if (IsBlocked(world, view, m_vLookPoint)) {
    *f = d2 + g + kBlockedPenalty;
  } else {
    const Vec3& facing = character->GetFacing();
    // A second ray goes to a spot 0.25 beside the look point, at right angles to the facing. A
    // cell that sees only the point itself, as through a narrow gap, thus scores worse than one
    // with both rays clear.
    const Vec3 side = m_vLookPoint + Vec3{facing.z, 0.0f, -facing.x} * 0.25f;
    *f = IsBlocked(world, view, side) ? d2 + g + kSideBlockedPenalty : g;
  }
  return true;
}

bool CAIActionGoLookAt::IsGoal(u32 cell, float g, float f, float) {
  // Subtracting g leaves the penalty Heuristic added, so cells beyond the view distance are turned
  // down before any claim is tried.
  if (f - g >= kFarPenalty) return false;
  return m_pController && m_pController->ClaimCell(cell);
}

void CAIActionGoLookAt::Update(float dt) {
  CAITask::Update(dt);
  CPathSearch* search = GetPathSearch();
  const CGameCharacter* character = GetCharacter();
  if (!search || !character) return;
  const ERoute route = SeekRoute(m_fTime <= kSearchTimeout && !search->IsDone(), false, nullptr);
  if (route == ERoute::kWaiting) return;
  if (route == ERoute::kEnded) {
    Finish(character->GetMotion().HasLineOfSight(m_vLookPoint));
    return;
  }
  CPathNode* node = AdvanceRoute();
  if (node->m_pNext) {
    MoveToward(node, m_fSpeed);
    return;
  }
  // Only the last cell of the route is claimed here. If the claim fails, or the character is
  // within 0.1 of it (0.01 squared), the search is moved on and the walking stops; Finish is left
  // to the kEnded branch.
  if (!m_pController->ClaimCell(node->m_uCell) || FlatDistanceSq(node) < 0.01f) {
    search->Next();
    Stop();
    return;
  }
  MoveToward(node, m_fSpeed);
}

void CAIActionGoLookAt::Stop() {
  CAITask::Stop();
  MoveOff();
}

// --- Best cell -----------------------------------------------------------------------

bool CAIBestCellAction::IsGoal(u32 cell, float, float, float clientValue) {
  // TakeCell is asked only about a cell that would be kept, as it may claim it. With values 1.4,
  // 1.6 and 0.9 the first and third are kept if taken, and the search goes on. A value of zero or
  // less passes even when it does not beat the best, so a restarted search can again end on a
  // perfect cell.
  if (!(clientValue < m_fBestValue || clientValue <= 0.0f) || !TakeCell(cell)) return false;
  m_fBestValue = clientValue;
  m_vBestPos = CellPosition(cell);
  return clientValue <= 0.0f;
}

// --- FindCombatPos -------------------------------------------------------------------

void CAIActionFindCombatPos::Start(const Vec3& enemy, const Vec3& point, const CAIToken& token, float speed) {
  m_fSpeed = std::clamp(speed, 0.0f, 1.0f);
  const CGameCharacter* character = GetCharacter();
  if (!character) return;
  const Vec3 p = character->GetPosition();
  const Vec3 away = p - enemy;
  // Too close to the enemy there is no direction to normalise; the action is then not started.
  if (away.LengthSquared() < 0.0001f) return;
  m_vAwayDir = Normalise(away);
  m_vEnemy = enemy;
  m_vPoint = point;
  CAITask::Start(token);
  m_vStart = p;
  if (CPathSearch* search = GetPathSearch()) search->Clear();
  StartSearch(CellOf(enemy), this);
  m_vBestPos = p;
  // FLT_MAX means no cell has been taken yet; until that changes, Update offers SeekRoute no
  // fallback position.
  m_fBestValue = FLT_MAX;
}

bool CAIActionFindCombatPos::Heuristic(u32 cell, float g, float* f, float* clientValue) {
  const Vec3 q = CellPosition(cell);
  const float d1 = (q - m_vEnemy).Length();
  const float d2 = (q - m_vPoint).Length();
  // Adds to g how far the cell falls short of m_fNearPoint from the point, and how far it lies
  // beyond m_fFarEnemy from the enemy.
  float score = g + std::max(0.0f, m_fNearPoint - d2) + std::max(0.0f, d1 - m_fFarEnemy);
  float value = 1.0f + std::min(1.0f, std::max(0.0f, score / 8.0f));
  if (m_fStartAreaWeight > 0.0f) {
    // Keeps the character from settling where it began: with a weight of 1, a cell 4.5 from the
    // start gains 4.75, one 4 away the full 5.5, and one 5 or more away nothing.
    value += std::min(5.5f, std::max(0.0f, 25.0f * m_fStartAreaWeight - (q - m_vStart).LengthSquared()));
  }
  if (d1 < m_fCloseEnemy) {
    value *= 0.5f;
    score *= 0.9f;
    CGameWorld* world = GetGameWorld();
    const float cover = world ? world->m_GridQueries.GetObstacleHeight(q, m_vPoint) : 0.0f;
    // Cover is a wall one can shoot over: between crouching and standing.
    if (!m_bHalfCoverCheck || (cover > 0.2f && cover < 1.2f)) {
      value *= 0.5f;
      score *= 0.75f;
    }
    const Vec3 aim = m_vEnemy + kUp * (m_bCoverRay ? 0.1f : 1.15f);
    // This can take the value to zero or below and end the search: a score of 0 gives 1, halved
    // twice to 0.25, and a clear line makes it -0.05. Without both halvings it stays above zero.
    if (!IsBlocked(world, q + kUp * 1.15f, aim)) value -= 0.3f;
  }
  *f = score;
  *clientValue = value;
  return true;
}

bool CAIActionFindCombatPos::TakeCell(u32 cell) { return m_pController && m_pController->ClaimCell(cell); }

void CAIActionFindCombatPos::Update(float dt) {
  CAITask::Update(dt);
  CPathSearch* search = GetPathSearch();
  if (!search || !m_pController) return;
  const bool searching = m_fTime <= kSearchTimeout && (!m_pController->m_bShortSearch || m_fTime <= kShortSearchTime);
  const ERoute route = SeekRoute(searching, true, m_fBestValue < FLT_MAX ? &m_vBestPos : nullptr);
  if (route == ERoute::kWaiting) return;
  if (route == ERoute::kEnded) {
    Finish(false);
    return;
  }
  CPathNode* node = AdvanceRoute();
  if (StopAtEnd(node, kArrivedSq)) return;
  MoveToward(node, m_fSpeed);
}

void CAIActionFindCombatPos::Stop() {
  CAITask::Stop();
  MoveOff();
}

// --- FindMeleePos --------------------------------------------------------------------

void CAIActionFindMeleePos::Start(const Vec3& target, const Vec3& point, const CAIToken& token) {
  m_vTarget = target;
  m_vPoint = point;
  CAITask::Start(token);
  const CGameCharacter* character = GetCharacter();
  m_vStart = character ? character->GetPosition() : Vec3{};
  Restart();
  m_vBestPos = m_vStart;
  m_fBestValue = FLT_MAX;
}

// Leaves m_fBestValue and m_vBestPos alone, so the best cell found before still serves as the
// fallback.
void CAIActionFindMeleePos::Restart() {
  if (CPathSearch* search = GetPathSearch()) search->Clear();
  StartSearch(CellOf(m_vTarget), this);
}

bool CAIActionFindMeleePos::Heuristic(u32 cell, float g, float* f, float* clientValue) {
  const Vec3 q = CellPosition(cell);
  const float d = (q - m_vTarget).Length();
  float excess = 0.0f;
  if (d > m_fMaxDistance) {
    excess = d - m_fMaxDistance;
  } else if (d < m_fMinDistance) {
    excess = m_fMinDistance - d;
  }
  if (excess > 0.0f) {
    *f = g + excess;
    *clientValue = excess;
    return true;
  }
  // Within the distance band only a clear line gives 0, which lets IsGoal end the search; a
  // blocked cell is merely remembered. Outside it the value is the distance to the band: with
  // limits 1 and 2, a cell at 2.5 gets 0.5.
  const float value = IsBlocked(GetGameWorld(), q + kUp * 0.5f, m_vTarget + kUp * 0.5f) ? 0.1f : 0.0f;
  *f = g + value;
  *clientValue = value;
  return true;
}

// Only looks at who holds the cell, without claiming it; the character's own cell counts as free.
// Update claims the cells as it walks.
bool CAIActionFindMeleePos::TakeCell(u32 cell) {
  CGameWorld* world = GetGameWorld();
  if (!world) return false;
  const CGameCharacter* holder = world->m_Grid.FindCell(cell).m_Character.Get();
  return !holder || holder == GetCharacter();
}

void CAIActionFindMeleePos::Update(float dt) {
  CAITask::Update(dt);
  CPathSearch* search = GetPathSearch();
  if (!search || !m_pController) return;
  const ERoute route = SeekRoute(m_fTime <= kSearchTime, true, m_fBestValue < FLT_MAX ? &m_vBestPos : nullptr);
  if (route == ERoute::kWaiting) return;
  if (route == ERoute::kEnded) {
    Finish(false);
    return;
  }
  CPathNode* node = AdvanceRoute();
  if (StopAtEnd(node, kArrivedSq)) return;
  // Each node walked to must be claimed, not just the last; a refusal plans a new route instead of
  // pushing on.
  if (!m_pController->ClaimCell(node->m_uCell)) {
    Restart();
    return;
  }
  // The move is given before the restart below, which clears the search the node came from.
  MoveToward(node, 1.0f);
  // Short routes are planned anew every frame, following a moving target.
  if (search->GetExpansions() <= kSearchBudget) Restart();
}

void CAIActionFindMeleePos::Stop() {
  CAITask::Stop();
  MoveOff();
}

}  // namespace vost
