// The controller itself: construction, destruction and the operations of its
// table that answer from its own fields.

#include "ai/AIController.h"

#include "characters/GameCharacter.h"
#include "gameworld/GameWorld.h"

#include <new>

namespace vost {

namespace {

const Vec3 kNoPosition{};

}  // namespace

CAIController* CAIController::Create(CGameCharacter* character) { return new (std::nothrow) CAIController(character); }

CAIController::CAIController(CGameCharacter* character) : m_pCharacter(character) {
  // The fields hold their construction values; the tasks join their lists
  // as their kinds are registered, each pushed at its list's head. The
  // wandering behaviour goes first, so that a calm guard's two running
  // tasks (it and "Goto") take the running set's first two bits and the
  // table's first two entries; a list's order depends only on the order of
  // its own kinds.
  m_MoveRandomly.Register(this);
  CAITask* const actions[] = {&m_Goto, &m_GoLookAt, &m_FindCombatPos,  &m_FindMeleePos,
                              &m_Aim,  &m_Shoot,    &m_ThinkFindThreat};
  for (CAITask* action : actions) action->Register(this);
  // The other behaviours after them, in one registration order: each is
  // pushed at the head, so the list reads this order backwards.
  CAITask* const behaviours[] = {&m_Investigate, &m_Follow,     &m_FollowPath,   &m_CombatAttack, &m_CombatFlee,
                                 &m_CombatFlank, &m_CombatHunt, &m_SniperAttack, &m_SniperGuard,  &m_MeleeAttack};
  for (CAITask* behaviour : behaviours) behaviour->Register(this);
  m_pPathSearch = CPathSearch::Create();
  m_pThreatPathSearch = CPathSearch::Create();
  ReadParams(character ? character->GetDef().ResolveChild("ai") : CDBNodePtr());
}

CAIController::~CAIController() = default;

u32 CAIController::ListTask(CAITask* task, CAITask** list) {
  CAITask** const heads[] = {&m_pBehaviourTasks, &m_pMoveTasks, &m_pAimTasks, &m_pThinkTasks};
  for (u32 i = 0; i < 4; ++i) {
    if (heads[i] != list || m_uListedTasks >= kMaxListedTasks) continue;
    const u32 bit = 1u << m_uListedTasks;
    m_apListedTasks[m_uListedTasks++] = task;
    m_auListBits[i] |= bit;
    return bit;
  }
  m_bWalkTaskLists = 1;
  return 0;
}

float CAIController::GetKeepActiveRange() { return m_bGuardSniper || IsInCombat() ? kRangeFar : kRangeNear; }

float CAIController::GetWakeRange() { return IsSniper() ? kRangeFar : kRangeNear; }

bool CAIController::IsSniper() { return IsInCombat() ? m_bSniper != 0 : m_bGuardSniper != 0; }

const Vec3& CAIController::GetThreatPosition() {
  if (m_iAlertState != kAlertAlerted) return kNoPosition;
  const CAIPerception* record = m_pThreat.Get();
  if (!record) record = m_pNoticed.Get();
  return record ? record->m_vEstimatedCell : kNoPosition;
}

}  // namespace vost
