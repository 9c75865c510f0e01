// "Follow": walking after a leader at its pace and aiming where it aims.

#include "ai/AIBehaviourFollow.h"

#include "ai/AIController.h"
#include "characters/GameCharacter.h"

#include <algorithm>
#include <cmath>

namespace vost {

// Following is a loop over two borrowed actions: each update sets or stops the controller's aim
// from the leader's, then restarts the walk if the last one has ended or run long enough. The
// leader is the token of this run, while the follower itself is the token of the aim and the walk.
CAITask** CAIFollow::GetTaskList() { return m_pController ? &m_pController->m_pBehaviourTasks : nullptr; }

void CAIFollow::Start(CGameCharacter* leader) {
  if (!leader || IsRunningFor(CAIToken(leader))) return;
  if (m_pController) {
    m_pController->StopListExcept(&m_pController->m_pAimTasks, nullptr);
    m_pController->StopListExcept(&m_pController->m_pMoveTasks, nullptr);
  }
  CAITask::Start(CAIToken(leader));
  m_pLeader = leader;
}

void CAIFollow::Update(float dt) {
  if (!IsRunning() || !m_pController) return;
  CAITask::Update(dt);
  CGameCharacter* leader = m_pLeader.Get();
  CGameCharacter* character = GetCharacter();
  if (!leader || !character) {
    Stop();
    return;
  }
  const CAIToken self(this);
  if (leader->IsAiming() && character->GetGear().GetCurrentWeapon()) {
    m_pController->m_Aim.Start(leader->GetMotion().GetAimPoint(), false, self);
  } else {
    m_pController->m_Aim.Stop();
  }
  CAIActionGoto& go = m_pController->m_Goto;
  // Comes after the aim, which therefore keeps tracking the leader during a walk.
  if (go.IsRunning() && go.m_fTime < kRewalkTime) return;
  const Vec3& from = character->GetPosition();
  const Vec3& to = leader->GetPosition();
  const float distance = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.z - from.z) * (to.z - from.z));
  // Up close, a leader's move amount of 0.1 is raised to 0.3. From 5 units on, distance * 0.25 is
  // at least 1.25 and is clamped to 1.
  const float speed = distance < kPaceDistance ? std::clamp(leader->GetMotion().GetMoveAmount(), kMinSpeed, 1.0f)
                                               : std::clamp(distance * 0.25f, kMinSpeed, 1.0f);
  const Vec3 point{to.x, 0.0f, to.z};
  go.Start(point, self, speed, kRadius);
  m_pController->m_vHomePos = point;
}

}  // namespace vost
