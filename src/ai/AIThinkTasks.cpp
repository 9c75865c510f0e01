// The brain's last word: the task that carries the chosen mode out, started
// on every think (a start for the run already going changes nothing).

#include "ai/AIController.h"

#include "characters/GameCharacter.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePath.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/WorldObject.h"

namespace vost {

// Works from m_uMode as Think has just settled it, after orders and insanity. A mode that needs a
// target but has none starts nothing and stops nothing here.
void CAIController::StartModeTask(CAIPerception* target) {
  // The combat states and the investigation work for the target's object.
  const CAIToken token(target ? target->m_pPerceived.Get() : nullptr);
  switch (m_uMode) {
    case kAIModeInvestigate:
      if (!target) return;
      // ChooseMode turns a guard sniper's investigation into idle, but a follower that notices
      // something, or an order, still arrives here with the flag set.
      if (m_bGuardSniper) {
        m_SniperAttack.Start(token);
      } else {
        m_Investigate.Start(token);
      }
      return;
    case kAIModeFollow:
      StartFollowTask();
      return;
    case kAIModeShoot:
      StartShootTask();
      return;
    case kAIModeAttack:
      if (!target) return;
      // Melee is asked first, so it wins when both flags are set.
      if (m_bMelee) {
        m_MeleeAttack.Start(token);
      } else if (m_bSniper) {
        m_SniperAttack.Start(token);
      } else {
        m_CombatAttack.Start(token);
      }
      return;
    case kAIModeFlee:
      if (target) m_CombatFlee.Start(token);
      return;
    case kAIModeFlank:
      if (target) m_CombatFlank.Start(token);
      return;
    case kAIModeHunt:
      // ApplyInsanity can choose the hunt after ChooseTarget has found nothing, so a hunt may
      // arrive here without a target.
      if (!target) return;
      if (m_bSniper) {
        m_SniperAttack.Start(token);
      } else {
        m_CombatHunt.Start(token);
      }
      return;
    default:
      if (m_bGuardSniper) {
        m_SniperGuard.StartPath(m_pPatrolPath, CAIToken(this));
      } else {
        // There is no target to name the run, so the controller itself does, which gives an equal
        // token on every think.
        m_MoveRandomly.StartPath(m_pPatrolPath, CAIToken(this));
      }
      return;
  }
}

void CAIController::StartFollowTask() {
  CRefObject* followed = m_pFollowTarget.Get();
  if (!followed) return;
  if (CGameCharacter* leader = KindCast<CGameCharacter>(followed)) {
    m_Follow.Start(leader);
    return;
  }
  CDBNode* node = KindCast<CDBGamePath>(followed);
  if (!node) node = KindCast<CDBGameLocator>(followed);
  if (!node) return;
  const CAIToken token(node);
  // IsDoneFor asks only whether the run for this node has stopped, not whether it succeeded, so a
  // failed walk ends the order too. Without a follow order in force the walk is started again
  // instead.
  if (m_FollowPath.IsDoneFor(token) && m_uMode == static_cast<u32>(m_iOrderMode)) {
    // The walk ordered is over: the order goes with it.
    m_pFollowTarget.Reset();
    // Mode 0 alone disables the order: ApplyOrder then returns before it looks at the priority.
    m_iOrderMode = 0;
    m_pOrderObject.Reset();
    return;
  }
  m_FollowPath.StartPath(CDBNodePtr(node), token);
}

void CAIController::StartShootTask() {
  CWorldObject* object = KindCast<CWorldObject>(m_pOrderObject.Get());
  CSGObject* aimNode = object ? object->GetAimNode() : nullptr;
  const CSGSpatialBlock* spatial = aimNode ? aimNode->GetSpatial() : nullptr;
  // One test covers a missing object, one that is no world object, and one without an aim node or
  // spatial block: each drops the order.
  if (!spatial) {
    m_iOrderMode = 0;
    m_pOrderObject.Reset();
    return;
  }
  // A run under way is left alone, so the lists below are stopped only when a new one begins.
  if (m_Shoot.IsRunning()) return;
  StopListExcept(&m_pMoveTasks, nullptr);
  StopListExcept(&m_pBehaviourTasks, nullptr);
  m_Shoot.Start(spatial->m_World.m_Transform[3], m_fAimTimeMin, m_fAimTimeMax, m_fFireTimeMin, m_fFireTimeMax,
                CAIToken(this), m_fAccuracy);
}

}  // namespace vost
