// The controller's actions: their lists, "Goto" on hand-built grids, "Aim"
// and "Shoot" with a scripted random source.

#include "AIActionTestSupport.h"
#include "ai/AIPerception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vost::test {
namespace {

using ActionTest = ActionFixture;

// Actions in the move list exclude one another, while the move and aim lists run side by side. The
// aim list has one exception: "Shoot" and "Aim" sit in it together and may both run.
TEST_F(ActionTest, TheActionsJoinTheirListsInRegistrationOrder) {
  TSmartPtr<CActionCharacter> guard = Place({0.5f, 0, 0.5f});
  CAIController& ai = guard->AI();
  using Names = std::vector<std::string>;
  // The qualifier is needed because the local alias Names hides the fixture's helper of the same
  // name.
  EXPECT_EQ(ActionFixture::Names(ai.m_pMoveTasks), (Names{"FindMeleePos", "FindCombatPos", "GoLookAt", "Goto"}));
  EXPECT_EQ(ActionFixture::Names(ai.m_pAimTasks), (Names{"Shoot", "Aim"}));
  EXPECT_EQ(ActionFixture::Names(ai.m_pThinkTasks), (Names{"ThinkFindThreat"}));

  // "Shoot" drives the controller's "Aim" for itself; neither stops the other.
  ai.m_Shoot.Start({5, 0, 0}, 1, 3, 1, 1, m_Token, 1);
  EXPECT_TRUE(ai.m_Shoot.IsRunningFor(m_Token));
  // "Aim" was started with the "Shoot" action itself as its token, not with m_Token, so its
  // outcome is reported to "Shoot".
  EXPECT_TRUE(ai.m_Aim.IsRunningFor(CAIToken(&ai.m_Shoot)));
  // A moving action stops the one before it.
  ai.m_Goto.Start({9.5f, 0, 0.5f}, m_Token, 1);
  EXPECT_TRUE(ai.m_Goto.IsRunning());
  ai.m_GoLookAt.Start({9.5f, 0, 0.5f}, m_Token, 1);
  EXPECT_FALSE(ai.m_Goto.IsRunning());
  // "Shoot" belongs to the aim list, so swapping one moving action for another leaves it alone.
  EXPECT_TRUE(ai.m_Shoot.IsRunning());
}

TEST_F(ActionTest, GotoWithinReachSucceedsAtOnceWithoutASearch) {
  TSmartPtr<CActionCharacter> guard = Place({0.5f, 0, 0.5f});
  CAIController& ai = guard->AI();
  // Reach at the start is the radius plus 0.4: with radius 2, a target 2.39 away counts as reached
  // and one 2.41 away needs a search.
  const struct {
    float m_fDistance;
    float m_fRadius;
    bool m_bSearches;
  } cases[] = {{0.39f, 0, false}, {0.41f, 0, true}, {2.39f, 2, false}, {2.41f, 2, true}};
  for (const auto& c : cases) {
    // A case that searches leaves a visited cell behind; clearing keeps it out of the next case's
    // count.
    ai.m_pPathSearch->Clear();
    // The target lies 5 above the guard, yet the short cases still succeed, so only the horizontal
    // distance counts.
    ai.m_Goto.Start({0.5f + c.m_fDistance, 5.0f, 0.5f}, m_Token, 1, c.m_fRadius);
    EXPECT_EQ(ai.m_Goto.IsRunningFor(m_Token), c.m_bSearches) << c.m_fDistance;
    // Start alone already visits one cell, before any Update.
    EXPECT_EQ(ai.m_pPathSearch->GetVisitedCount(), c.m_bSearches ? 1u : 0u) << c.m_fDistance;
    if (!c.m_bSearches) {
      EXPECT_TRUE(ai.m_Goto.SucceededFor(m_Token)) << c.m_fDistance;
    }
  }
}

TEST_F(ActionTest, GotoSeeksTheExactCellOrTheFirstWithinItsRadius) {
  TSmartPtr<CActionCharacter> guard = Place({0.5f, 0, 0.5f});
  CAIController& ai = guard->AI();
  ai.m_Goto.Start({6.5f, 0, 0.5f}, m_Token, 0.5f);
  ai.m_Goto.Update(kFrame);
  // Without a radius argument only the target's own cell ends the search.
  EXPECT_EQ(Route(*ai.m_pPathSearch).back(), Key(6, 0));
  EXPECT_EQ(ai.m_fMoveSpeed, 0.5f);

  ai.m_Goto.Start({6.5f, 0, 0.5f}, m_Token, 3.0f, 2.0f);
  // The requested speed of 3 is capped at 1.
  EXPECT_EQ(ai.m_Goto.m_fSpeed, 1.0f);
  ai.m_Goto.Update(kFrame);
  // (4, 0) lies exactly 2 from the target.
  const std::vector<u32> route = Route(*ai.m_pPathSearch);
  // The radius is inclusive: the centre of (4, 0) is at x = 4.5, and 6.5 - 4.5 = 2. The cells from
  // (0, 0) to (4, 0) make five.
  ASSERT_EQ(route.size(), 5u);
  EXPECT_EQ(route.back(), Key(4, 0));
}

TEST_F(ActionTest, GotoWalksNodeByNodeAndWaitsForAHeldLastCell) {
  Cell(2, 0);  // claims mark only the cells of stored chunks
  TSmartPtr<CActionCharacter> guard = Place({0.02f, 0, 0.98f});
  TSmartPtr<CActionCharacter> other = Place({5.5f, 0, 5.5f});
  CAIController& ai = guard->AI();
  ai.m_Goto.Start({2.5f, 0, 0.5f}, m_Token, 1);
  ai.m_Goto.Update(kFrame);
  ASSERT_EQ(Route(*ai.m_pPathSearch), (std::vector<u32>{Key(0, 0), Key(1, 0), Key(2, 0)}));
  // 0.679 from the first node: it still walks there.
  EXPECT_TRUE(ai.m_bMove);
  EXPECT_EQ(ai.m_pPathSearch->GetCursor()->m_uCell, Key(0, 0));
  // The move direction is the plain offset to the node's centre, not a unit vector: 0.5 - 0.02 =
  // 0.48.
  EXPECT_NEAR(ai.m_vMoveDir.x, 0.48f, 1e-5f);
  // 0.64 from it: on to the next.
  guard->MoveTo({0.95f, 0, 0.95f});
  ai.m_Goto.Update(kFrame);
  EXPECT_EQ(ai.m_pPathSearch->GetCursor()->m_uCell, Key(1, 0));
  EXPECT_NEAR(ai.m_vMoveDir.x, 0.55f, 1e-5f);
  EXPECT_NEAR(ai.m_vMoveDir.z, -0.45f, 1e-5f);

  // The last cell is held: the move request stays as it was.
  ASSERT_TRUE(other->AI().ClaimCell(Key(2, 0)));
  // Standing on the centre of (1, 0) moves the cursor on to the last node, the one cell here that
  // the other character holds.
  guard->MoveTo({1.5f, 0, 0.5f});
  // Cleared by hand, since an earlier Update set it; if the next one requested a move in spite of
  // the claim, it would show.
  ai.m_bMove = 0;
  ai.m_Goto.Update(kFrame);
  EXPECT_EQ(ai.m_pPathSearch->GetCursor()->m_uCell, Key(2, 0));
  EXPECT_FALSE(ai.m_bMove);
  EXPECT_TRUE(ai.m_Goto.IsRunning());
  // Freed, it is claimed and walked to.
  other->AI().ReleaseCell();
  ai.m_Goto.Update(kFrame);
  EXPECT_TRUE(ai.m_bMove);
  EXPECT_EQ(ai.m_uClaimedCell, Key(2, 0));
  EXPECT_NEAR(ai.m_vMoveDir.x, 1.0f, 1e-5f);
  // Within 0.25 of its centre: success, the move off, the search cleared.
  guard->MoveTo({2.26f, 0, 0.5f});
  ai.m_Goto.Update(kFrame);
  EXPECT_TRUE(ai.m_Goto.IsDoneFor(m_Token));
  EXPECT_TRUE(ai.m_Goto.SucceededFor(m_Token));
  EXPECT_FALSE(ai.m_bMove);
  // Success switches the move off but leaves the last direction in place: 2.5 - 2.26 = 0.24.
  EXPECT_NEAR(ai.m_vMoveDir.x, 0.24f, 1e-5f);
  EXPECT_EQ(ai.m_pPathSearch->GetVisitedCount(), 0u);
}

TEST_F(ActionTest, GotoToAWalledTargetEndsAfterFiveSeconds) {
  // Eight walls close the ring, corners included. The nearest centres, such as (9, 10), are
  // exactly 1 from the target and would satisfy the radius, but they are walled, so the search
  // finds no goal.
  for (i32 z = 9; z <= 11; ++z) {
    for (i32 x = 9; x <= 11; ++x) {
      if (x != 10 || z != 10) Wall(x, z);
    }
  }
  for (const bool near : {false, true}) {
    TSmartPtr<CActionCharacter> guard = Place({5.5f, 0, 10.5f});
    CAIController& ai = guard->AI();
    ai.m_Goto.Start({10.5f, 0, 10.5f}, m_Token, 1, 1.0f);
    // It may stand within reach when the time is up (the radius plus 0.25).
    if (near) guard->MoveTo({9.26f, 0, 10.5f});
    const int frames = RunUntilDone(ai.m_Goto, 400);
    // Five seconds at 60 frames a second are 300 frames; the slack absorbs rounding in the summed
    // time.
    EXPECT_GE(frames, 300) << near;
    EXPECT_LE(frames, 302) << near;
    EXPECT_EQ(ai.m_Goto.SucceededFor(m_Token), near);
    EXPECT_FALSE(ai.m_bMove);
  }
}

TEST_F(ActionTest, AimTurnsAtItsRateOrAtOnce) {
  TSmartPtr<CActionCharacter> guard = Place({0, 0, 0});
  CAIController& ai = guard->AI();
  // Facing +z, the target a quarter turn away.
  ai.m_Aim.Start({10, 2, 0}, true, m_Token);
  ai.m_Aim.Update(kFrame);
  const float turned = 4.71225f / 60.0f;
  EXPECT_NEAR(turned, 0.0785f, 1e-4f);
  EXPECT_TRUE(ai.m_bAim);
  // The aim point swings on a circle of the target's horizontal distance, 10, starting from +z,
  // hence sine for x and cosine for z. Height is not turned: it takes the target's 2 in the first
  // frame.
  EXPECT_NEAR(ai.m_vAimAt.x, 10.0f * std::sin(turned), 1e-4f);
  EXPECT_NEAR(ai.m_vAimAt.z, 10.0f * std::cos(turned), 1e-4f);
  EXPECT_EQ(ai.m_vAimAt.y, 2.0f);
  EXPECT_TRUE(ai.m_Aim.IsRunning());
  EXPECT_FALSE(ai.m_Aim.SucceededFor(m_Token));
  // Already facing it: lined up, and the aim is ready (no puppet): done.
  guard->Face({1, 0, 0});
  ai.m_Aim.Update(kFrame);
  EXPECT_TRUE(ai.m_Aim.IsDoneFor(m_Token));
  EXPECT_TRUE(ai.m_Aim.SucceededFor(m_Token));
  EXPECT_FALSE(ai.m_bAim);

  guard->Face({0, 0, 1});
  for (const bool finish : {true, false}) {
    ai.m_Aim.StartEx({10, 2, 0}, finish, m_Token, 3.0f, 100.0f);
    // Both arguments are capped: the rate of 100 to 6.283 and the accuracy of 3 to 1.
    EXPECT_EQ(ai.m_Aim.m_fTurnRate, 6.283f);
    EXPECT_EQ(ai.m_Aim.m_fAccuracy, 1.0f);
    ai.m_Aim.Update(kFrame);
    // At 6.283 a second one frame would cover only about 0.105 radians of the quarter turn, so the
    // top rate is treated as instant.
    EXPECT_EQ(ai.m_vAimAt, (Vec3{10, 2, 0}));
    EXPECT_TRUE(ai.m_Aim.SucceededFor(m_Token)) << finish;
    // Without the finish flag the action reports success but keeps running and holds the aim.
    EXPECT_EQ(ai.m_Aim.IsRunning(), !finish);
    EXPECT_EQ(ai.m_bAim != 0, !finish);
  }
}

TEST_F(ActionTest, PickAimOffsetMissesByTheInaccuracy) {
  TSmartPtr<CActionCharacter> guard = Place({0, 0, 0});
  CAIActionAim& aim = guard->AI().m_Aim;
  aim.StartEx({10, 0, 0}, false, m_Token, 1.0f, 1.0f);
  m_Platform.m_Random.m_Floats = {0.3f};
  aim.PickAimOffset();
  EXPECT_EQ(aim.m_vAimOffset, Vec3{});
  // The queued number is still there: full accuracy draws nothing from the random source.
  EXPECT_EQ(m_Platform.m_Random.m_Floats.size(), 1u);

  // At 10 units and accuracy 0.5 the miss reaches 5 across and 0.4 down,
  // 0.5 up.
  aim.StartEx({10, 0, 0}, false, m_Token, 0.5f, 1.0f);
  const struct {
    float m_fDraw;
    Vec3 m_vOffset;
  } cases[] = {{0.0f, {-5, -0.4f, -5}}, {0.5f, {0, -0.4f, 0}}, {0.9f, {4, 0.25f, 4}}, {1.0f, {5, 0.5f, 5}}};
  for (const auto& c : cases) {
    // Three equal draws make the result independent of the order in which the axes take them.
    m_Platform.m_Random.m_Floats = {c.m_fDraw, c.m_fDraw, c.m_fDraw};
    aim.PickAimOffset();
    EXPECT_NEAR(aim.m_vAimOffset.x, c.m_vOffset.x, 1e-5f) << c.m_fDraw;
    EXPECT_NEAR(aim.m_vAimOffset.y, c.m_vOffset.y, 1e-5f) << c.m_fDraw;
    EXPECT_NEAR(aim.m_vAimOffset.z, c.m_vOffset.z, 1e-5f) << c.m_fDraw;
  }
  // The miss moves the point aimed at.
  aim.m_fTurnRate = CAIActionAim::kInstantTurn;
  aim.Update(kFrame);
  // Update keeps the offset picked last, for the draw of 1: 10 + 5 = 15.
  EXPECT_EQ(guard->AI().m_vAimAt.x, 15.0f);
  EXPECT_NEAR(guard->AI().m_vAimAt.y, 0.5f, 1e-6f);
  EXPECT_EQ(guard->AI().m_vAimAt.z, 5.0f);
}

TEST_F(ActionTest, ShootFiresInItsWindowUntilTheBurstIsSpent) {
  TSmartPtr<CActionCharacter> guard = Place({0, 0, 0});
  CAIController& ai = guard->AI();
  // No aim time: ready and firing from the first frame.
  ai.m_Shoot.Start({5, 0, 0}, 0, 3, 1, 1, m_Token, 1);
  ai.m_Shoot.Update(kFrame);
  EXPECT_EQ(ai.m_fAimProgress, 1.0f);
  EXPECT_TRUE(ai.m_bFire);

  const struct {
    float m_fBurst;
    int m_iFirstShot;
    int m_iEnd;
    bool m_bSuccess;
  } cases[] = {{3, 60, 181, false}, {1, 60, 121, true}};
  for (const auto& c : cases) {
    ai.m_Shoot.Start({5, 0, 0}, 1, 3, c.m_fBurst, c.m_fBurst, m_Token, 1);
    EXPECT_TRUE(ai.m_Aim.IsRunningFor(CAIToken(&ai.m_Shoot)));
    int firstShot = -1;
    int frame = 0;
    while (ai.m_Shoot.IsRunning() && frame < 400) {
      // Reset before each Update, so that a set flag means this very frame fired.
      ai.m_bFire = 0;
      ai.m_Shoot.Update(kFrame);
      ++frame;
      if (frame == 30) {
        EXPECT_NEAR(ai.m_fAimProgress, 0.5f, 1e-4f);
      }
      if (ai.m_bFire && firstShot < 0) firstShot = frame;
    }
    EXPECT_NEAR(firstShot, c.m_iFirstShot, 1) << c.m_fBurst;
    EXPECT_NEAR(frame, c.m_iEnd, 1) << c.m_fBurst;
    EXPECT_EQ(ai.m_Shoot.SucceededFor(m_Token), c.m_bSuccess);
    // A window that closes first takes the aim down with it.
    EXPECT_EQ(ai.m_Aim.IsRunning(), c.m_bSuccess);
  }
}

TEST_F(ActionTest, ShootAtARecordAimsWhereTheRecordBelievesTheEnemyIs) {
  TSmartPtr<CActionCharacter> guard = Place({0, 0, 0});
  CAIController& ai = guard->AI();
  ai.m_Shoot.StartAtPerception(nullptr, 1, 3, 1, 1, m_Token, 1);
  EXPECT_FALSE(ai.m_Shoot.IsRunning());

  TSmartPtr<CAIPerception> record(new CAIPerception(nullptr, kPerceptionDisturbance, m_pWorld.Get()));
  // The two positions differ so that the checks can tell them apart: Start aims at the last known
  // cell, Update at the estimated position raised by 1.5.
  record->m_vLastKnownCell = Vec3{4.5f, 0.25f, 2.5f};
  record->m_vEstimatedPos = Vec3{6, 0, 3};
  ai.m_Shoot.StartAtPerception(record.Get(), 1, 3, 1, 1, m_Token, 2.0f);
  EXPECT_EQ(ai.m_Aim.m_vTarget, record->m_vLastKnownCell);
  // An accuracy of 2 is capped at 1, and the Update below leaves it there.
  EXPECT_EQ(ai.m_Aim.m_fAccuracy, 1.0f);
  ai.m_Shoot.Update(kFrame);
  EXPECT_EQ(ai.m_Aim.m_vTarget, (Vec3{6, 1.5f, 3}));
  EXPECT_EQ(ai.m_Aim.m_fAccuracy, 1.0f);
  EXPECT_TRUE(ai.m_Aim.IsRunningFor(CAIToken(&ai.m_Shoot)));
  // Forgotten, it leaves the aim where it was.
  record.Reset();
  ai.m_Shoot.Update(kFrame);
  // The last target stays; it does not fall back to the known cell or the origin.
  EXPECT_EQ(ai.m_Aim.m_vTarget, (Vec3{6, 1.5f, 3}));
}

}  // namespace
}  // namespace vost::test
