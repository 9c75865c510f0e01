// The two idle behaviours on the path walk: "move_randomly" (the patrol,
// then random hops) and "sniperguard" (home, sweeping the aim over the
// patrol path's nodes).

#include "ai/AIBehaviourPath.h"
#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "foundation/QuickRand.h"

namespace vost {

namespace {

float FlatDistanceSq(const Vec3& a, const Vec3& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return dx * dx + dz * dz;
}

}  // namespace

// --- move_randomly ------------------------------------------------------------------

void CAIMoveRandomly::StartPath(const CDBNodePtr& path, const CAIToken&) {
  SetPath(path, m_path.IsNull(), CAIToken(this));
}

void CAIMoveRandomly::Update(float dt) {
  if (!IsRunning() || !m_pController) return;
  CAIFollowPath::Update(dt);
  CAIActionGoto& go = m_pController->m_Goto;
  const CAIToken self(this);
  // Hops only once the walk is done: a node's wait (or "stop") holds the
  // walker where it stands.
  if (go.IsRunningFor(self) || !m_bPathDone) return;
  const CGameCharacter* character = GetCharacter();
  if (!character) return;
  // The shared generator's three draws, the second unused.
  const float u1 = QuickRand::NextFloat();
  QuickRand::NextFloat();
  const float u3 = QuickRand::NextFloat();
  const Vec3 hop{2.0f * kHopReach * u1 - kHopReach, 0.0f, 2.0f * kHopReach * u3 - kHopReach};
  go.Start(character->GetPosition() + hop, self, kDefaultSpeed);
}

// --- sniperguard ----------------------------------------------------------------------

void CAISniperGuard::StartPath(const CDBNodePtr& path, const CAIToken& token) {
  if (m_path != path || !IsRunningFor(token)) m_bFirstAim = 1;
  CAIFollowPath::StartPath(path, token);
  // Away from home this walks back anew on every call; at home it ends at once.
  if (m_pController) m_pController->m_Goto.Start(m_pController->m_vHomePos, CAIToken(this), 1.0f);
}

void CAISniperGuard::Update(float dt) {
  if (!IsRunning() || !m_pController) return;
  TakeGuardView();
  // NOLINTNEXTLINE(bugprone-parent-virtual-call): CAIFollowPath::Update would stop the aim this guard holds.
  CAITask::Update(dt);
  const CAIToken self(this);
  CAIActionAim& aim = m_pController->m_Aim;
  if (m_pController->m_Goto.IsRunningFor(self)) {
    aim.Stop();
    return;
  }
  if (aim.IsRunningFor(self) && !aim.SucceededFor(self)) return;
  if (!NodeCommand(dt)) return;
  float speed = kDefaultSpeed;
  Vec3 point = NextPathPoint(&speed);
  const CGameCharacter* character = GetCharacter();
  if (!character) return;
  if (FlatDistanceSq(point, character->GetPosition()) < 1.0f) {
    // Nothing to look at here: along the home facing at home, else ahead.
    const bool home = FlatDistanceSq(point, m_pController->m_vHomePos) < 1.0f;
    point += home ? m_pController->m_vHomeDir : character->GetForward();
  }
  aim.StartEx(point, false, self, 1.0f, m_bFirstAim ? kFirstTurnRate : speed);
  m_bFirstAim = 0;
}

}  // namespace vost
