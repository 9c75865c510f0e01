// "sniperguard" and "Follow": the sniper's walk home and its sweep of the
// aim over its path, and the follower's pace, stop distance, aim and end.

#include "CalmTestSupport.h"
#include "items/GameWeapon.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

using SniperGuardTest = CalmFixture;

// Both calls to StartPath name the same owner, yet the second one starts the walk over. The sniper
// stands 5 away from home, so the walk begins inside StartPath itself, before any update.
TEST_F(SniperGuardTest, AwayFromHomeEveryStartWalksHomeAnewAndTheAimWaits) {
  TSmartPtr<CActionCharacter> sniper = Place({5.5f, 0, 0.5f});
  CAIController& ai = sniper->AI();
  ai.m_vHomePos = Vec3{0.5f, 0, 0.5f};
  CAISniperGuard& task = ai.m_SniperGuard;
  task.StartPath(Path("sniper"), &task);
  ASSERT_TRUE(ai.m_Goto.IsRunningFor(&task));
  EXPECT_EQ(ai.m_Goto.m_fSpeed, 1.0f);
  // The aim is started by hand for no owner, so that the update has something to stop: while the
  // walk home runs, the sniper must not hold an aim.
  ai.m_Aim.Start({9, 0, 9}, false, nullptr);
  task.Update(kDt);
  EXPECT_FALSE(ai.m_Aim.IsRunning());
  // A walk left running would still read 2.0 after the next StartPath; the 0 expected below is
  // proof of a new start.
  ai.m_Goto.m_fTime = 2.0f;
  task.StartPath(Path("sniper"), &task);
  EXPECT_TRUE(ai.m_Goto.IsRunningFor(&task));
  EXPECT_EQ(ai.m_Goto.m_fTime, 0.0f);
  EXPECT_TRUE(task.IsRunningFor(&task));
}

TEST_F(SniperGuardTest, AtHomeTheAimSweepsTheNodesAtThePathsSpeed) {
  TSmartPtr<CActionCharacter> sniper = Place({0.5f, 0, 0.5f});
  CAIController& ai = sniper->AI();
  ai.m_Senses.m_fViewRange = 20.0f;
  CAISniperGuard& task = ai.m_SniperGuard;
  task.StartPath(Path("sniper"), &task);
  // The walk home has already succeeded when StartPath returns, because the sniper stands there.
  // The first update can therefore aim at once.
  EXPECT_TRUE(ai.m_Goto.SucceededFor(&task));
  const Vec3 near = NodeAt("sniper", 0);
  const Vec3 far = NodeAt("sniper", 1);
  // The first aim turns at 1.0; then the nodes' speed_mod x the path's 0.3.
  const struct {
    Vec3 m_vTarget;
    float m_fTurnRate;
  } sweep[] = {{near, 1.0f}, {far, 0.6f}, {far, 0.6f}, {near, 0.3f}};
  // The targets run through nodes 0, 1, 1, 0: the end node is aimed at twice before the sweep
  // turns back. The rate belongs to the node aimed at, so with the path's 0.3 the far node's
  // factor is 2 (0.6) and the near node's is 1 (0.3).
  for (const auto& aim : sweep) {
    task.Update(kDt);
    ASSERT_TRUE(ai.m_Aim.IsRunningFor(&task));
    ExpectNear(ai.m_Aim.m_vTarget, aim.m_vTarget);
    EXPECT_FLOAT_EQ(ai.m_Aim.m_fTurnRate, aim.m_fTurnRate);
    EXPECT_EQ(ai.m_Aim.m_fAccuracy, 1.0f);
    // Still turning: the aim keeps its point.
    task.Update(kDt);
    ExpectNear(ai.m_Aim.m_vTarget, aim.m_vTarget);
    // Ends the aim as if the turn were complete; only then does the next update pick another node.
    ai.m_Aim.SetResult(true);
  }
  EXPECT_EQ(ai.m_Senses.m_fViewRange, ai.m_fGuardDOV);
  EXPECT_EQ(ai.m_Senses.m_fViewCos, ai.m_fGuardFOV);
  EXPECT_EQ(ai.m_iAlertState, kAlertCalm);
}

// A target at the sniper's own position gives no direction, so the task looks one unit ahead
// instead. At home that is along m_vHomeDir: 0.5 - 1 = -0.5 in z. Elsewhere it is along the
// character's facing: 0.5 + 1 = 1.5 in x.
TEST_F(SniperGuardTest, APointAtTheSniperIsLookedAlongTheHomeFacingOrAhead) {
  TSmartPtr<CActionCharacter> sniper = Place({0.5f, 0, 0.5f});
  sniper->Face({1, 0, 0});
  CAIController& ai = sniper->AI();
  ai.m_vHomeDir = Vec3{0, 0, -1};
  CAISniperGuard& task = ai.m_SniperGuard;
  // Without a path the point is home, where the sniper stands.
  task.StartPath(CDBNodePtr(), &task);
  task.Update(kDt);
  ExpectNear(ai.m_Aim.m_vTarget, Vec3{0.5f, 0, -0.5f});
  EXPECT_EQ(ai.m_Aim.m_fTurnRate, 1.0f);

  // The locator's cell is where the sniper stands but home lies elsewhere.
  const CDBNodePtr here = Node("locators.here");
  task.StartPath(here, &task);
  // Home moves only after StartPath. Moved earlier, it would make the start walk there, and the
  // update would wait instead of aiming.
  ai.m_vHomePos = Vec3{9.5f, 0, 9.5f};
  task.Update(kDt);
  ExpectNear(ai.m_Aim.m_vTarget, Vec3{1.5f, 0, 0.5f});
  EXPECT_EQ(ai.m_Aim.m_fTurnRate, 1.0f);
}

class FollowFixture : public CalmFixture {
 protected:
  TSmartPtr<CActionCharacter> m_pFollower = Place({0.5f, 0, 0.5f});
  TSmartPtr<CActionCharacter> m_pLeader = Place({20.5f, 0, 0.5f});
  // These references point into the follower, so m_pFollower has to be declared, and thus built,
  // before them.
  CAIController& m_AI = m_pFollower->AI();
  CAIFollow& m_Task = m_AI.m_Follow;
};

using FollowTaskTest = FollowFixture;

TEST_F(FollowTaskTest, TheFollowerWalksTowardTheLeaderAndRewalksAfterThreeSeconds) {
  m_Task.Start(nullptr);
  EXPECT_FALSE(m_Task.IsRunning());
  m_Task.Start(m_pLeader.Get());
  ASSERT_TRUE(m_Task.IsRunningFor(CAIToken(m_pLeader.Get())));
  m_Task.Update(kDt);
  // Starting again for the same leader keeps the run.
  m_Task.Start(m_pLeader.Get());
  // A restart would have set the clock back to 0.
  EXPECT_EQ(m_Task.m_fTime, kDt);
  CAIActionGoto& go = m_AI.m_Goto;
  ASSERT_TRUE(go.IsRunningFor(&m_Task));
  ExpectNear(go.m_vTarget, Vec3{20.5f, 0, 0.5f});
  EXPECT_EQ(go.m_fRadius, CAIFollow::kRadius);
  ExpectNear(m_AI.m_vHomePos, Vec3{20.5f, 0, 0.5f});

  m_pLeader->MoveTo({20.5f, 0, 10.5f});
  // The walk's clock is set by hand: at 2.9 the old goal stands although the leader has moved, at
  // 3.0 the walk and the home take the new position.
  go.m_fTime = 2.9f;
  m_Task.Update(kDt);
  ExpectNear(go.m_vTarget, Vec3{20.5f, 0, 0.5f});
  go.m_fTime = 3.0f;
  m_Task.Update(kDt);
  ExpectNear(go.m_vTarget, Vec3{20.5f, 0, 10.5f});
  ExpectNear(m_AI.m_vHomePos, Vec3{20.5f, 0, 10.5f});
}

TEST_F(FollowTaskTest, ThePaceIsFullFromAfarTheLeadersCloseByAndItStopsWithinReach) {
  const struct {
    float m_fDistance;
    float m_fMoveAmount;
    float m_fSpeed;  // < 0: no walk, the follower is within reach
  } cases[] = {{20, 0, 1}, {6, 0.1f, 1}, {4, 0.6f, 0.6f}, {4, 0, 0.3f}, {3.5f, 1, 1}, {3.3f, 1, -1}};
  // At 6 and beyond the pace is full whatever the leader does. At 4 it copies the leader's move
  // amount, but a standing leader still gives 0.3. Reach ends between 3.3 and 3.5.
  for (const auto& c : cases) {
    // Starting again for the same leader keeps the old run, so both tasks are reset to make each
    // row begin afresh.
    m_Task.Reset();
    m_AI.m_Goto.Reset();
    m_pLeader->MoveTo({0.5f + c.m_fDistance, 0, 0.5f});
    m_pLeader->GetMotion().m_fMoveAmount = c.m_fMoveAmount;
    m_Task.Start(m_pLeader.Get());
    m_Task.Update(kDt);
    if (c.m_fSpeed < 0) {
      EXPECT_TRUE(m_AI.m_Goto.SucceededFor(&m_Task)) << c.m_fDistance;
    } else {
      ASSERT_TRUE(m_AI.m_Goto.IsRunningFor(&m_Task)) << c.m_fDistance;
      EXPECT_FLOAT_EQ(m_AI.m_Goto.m_fSpeed, c.m_fSpeed) << c.m_fDistance;
    }
  }
}

TEST_F(FollowTaskTest, TheFollowerAimsWhereAnAimingLeaderAimsWhenArmed) {
  m_pLeader->GetMotion().m_bAiming = 1;
  m_pLeader->GetMotion().m_bHasAimTarget = 1;
  m_pLeader->GetMotion().m_vAimPoint = Vec3{3, 1, 7};
  m_Task.Start(m_pLeader.Get());
  m_Task.Update(kDt);
  EXPECT_FALSE(m_AI.m_Aim.IsRunning()) << "unarmed";

  m_pFollower->GetGear().m_aWeapons.Append(TSmartPtr<CGameWeapon>(new CGameWeapon()));
  m_pFollower->GetGear().m_iCurrentWeapon = 0;
  m_Task.Update(kDt);
  ASSERT_TRUE(m_AI.m_Aim.IsRunningFor(&m_Task));
  ExpectNear(m_AI.m_Aim.m_vTarget, Vec3{3, 1, 7});
  m_pLeader->GetMotion().m_bAiming = 0;
  m_Task.Update(kDt);
  EXPECT_FALSE(m_AI.m_Aim.IsRunning());
}

// The walk, aim and path walk are started without an owner, which shows that Start stops them
// whoever began them.
TEST_F(FollowTaskTest, AStartDropsOtherWalksAndAGoneLeaderEndsTheFollow) {
  m_AI.m_FollowPath.StartPath(Path("open"), nullptr);
  m_AI.m_Goto.Start({9.5f, 0, 9.5f}, nullptr, 1);
  m_AI.m_Aim.Start({9, 0, 9}, false, nullptr);
  ASSERT_TRUE(m_AI.m_Goto.IsRunning() && m_AI.m_FollowPath.IsRunning());
  m_Task.Start(m_pLeader.Get());
  EXPECT_FALSE(m_AI.m_Goto.IsRunning());
  EXPECT_FALSE(m_AI.m_Aim.IsRunning());
  EXPECT_FALSE(m_AI.m_FollowPath.IsRunning());

  // Drops the test's hold on the leader. The follow can only notice the loss if it does not keep
  // the leader alive itself.
  m_pLeader.Reset();
  m_Task.Update(kDt);
  EXPECT_FALSE(m_Task.IsRunning());
}

}  // namespace
}  // namespace vost::test
