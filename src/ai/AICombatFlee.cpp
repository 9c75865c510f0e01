// "CombatFlee": seek a far, covered position and hold fire.

#include "ai/AICombatFlee.h"

#include "ai/AIController.h"

namespace vost {

void CAICombatFlee::Update(float dt) {
  if (!UpdateCommon(dt)) return;
  CAIController* controller = m_pController;
  controller->m_iAlertState = kAlertFleeing;
  if (IsReposDue(dt)) {
    SeekCombatPosition(true, false, false, 1.0f);
    // Written after the seek, so these distances replace any the seek set itself.
    CAIActionFindCombatPos& find = controller->m_FindCombatPos;
    find.m_fNearPoint = kMinDistance;
    find.m_fFarEnemy = kMaxDistance;
    find.m_fCloseEnemy = kSearchLimit;
    m_fReposTimer = controller->m_fReposDelay;
  }
  if (!HasLivePerception()) {
    Finish(true);
    return;
  }
  if (controller->m_bCanTakeCover) UpdateCover(false, dt);
  // Comes last, so that an aim or shot started earlier in this update is cancelled too, with or
  // without cover.
  controller->m_Shoot.Stop();
  controller->m_Aim.Stop();
}

}  // namespace vost
