// The actions that rate the cells their search visits: "GoLookAt",
// "FindCombatPos", "FindMeleePos" and "ThinkFindThreat", on hand-built grids.

#include "AIActionTestSupport.h"
#include "gameworld/GridQuery.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

using ActionSearchTest = ActionFixture;

TEST_F(ActionSearchTest, GoLookAtRatesACellByWhatItsEyesWouldSee) {
  // The look point is (10.5, 0.5, 0.5). From (8, 3) the view passes the
  // wall east of (9, 0) above its end, but the side point 0.25 to the
  // guard's left (facing -z: toward -x) lies behind it.
  Cell(9, 0).m_iEdgeX = 512;
  TSmartPtr<CActionCharacter> guard = Place({0.5f, 0, 0.5f});
  guard->GetMotion().m_vFacing = Vec3{0, 0, -1};
  CAIActionGoLookAt& look = guard->AI().m_GoLookAt;
  look.Start({10.3f, 7, 0.7f}, m_Token, 2);
  EXPECT_EQ(look.m_vLookPoint, (Vec3{10.5f, 0.5f, 0.5f}));
  EXPECT_EQ(look.m_fSpeed, 1.0f);

  const auto score = [&](i32 x, i32 z) {
    float f = -1, value = -1;
    EXPECT_TRUE(look.Heuristic(Key(x, z), 2.0f, &f, &value));
    EXPECT_EQ(value, 0.0f);
    return f;
  };
  // The view point stands half the eye height (0.8) above the cell.
  EXPECT_FLOAT_EQ(score(10, 3), 2.0f);
  EXPECT_FLOAT_EQ(score(8, 3), 13.09f + 2 + 2000);
  EXPECT_FLOAT_EQ(score(20, 0), 100.09f + 2 + 1000);
  Wall(10, 2);
  EXPECT_FLOAT_EQ(score(10, 3), 9.09f + 2 + 3000);

  // A cell is a goal when it sees the point and can be claimed.
  EXPECT_FALSE(look.IsGoal(Key(20, 0), 2.0f, 1002.0f, 0));
  EXPECT_TRUE(look.IsGoal(Key(10, 3), 2.0f, 2.0f + 999.0f, 0));
  TSmartPtr<CActionCharacter> other = Place({3.5f, 0, 3.5f});
  ASSERT_TRUE(other->AI().ClaimCell(Key(10, 4)));
  EXPECT_FALSE(look.IsGoal(Key(10, 4), 2.0f, 2.0f, 0));
}

TEST_F(ActionSearchTest, GoLookAtWithoutARouteEndsWithTheView) {
  // Penned in by walls too high to climb: low ones it sees over, tall ones
  // it does not.
  for (const i16 height : {i16{102}, i16{512}}) {
    TSmartPtr<CGameWorld> world(new CGameWorld());
    m_pWorld = world;
    for (i32 z = -1; z <= 1; ++z) {
      for (i32 x = -1; x <= 1; ++x) {
        if (x != 0 || z != 0) Cell(x, z).m_iOccupantHeight = height;
      }
    }
    TSmartPtr<CActionCharacter> guard = Place({0.5f, 0, 0.5f});
    CAIActionGoLookAt& look = guard->AI().m_GoLookAt;
    look.Start({10.5f, 0, 0.5f}, m_Token, 1);
    EXPECT_LE(RunUntilDone(look, 10), 2);
    EXPECT_TRUE(look.IsDoneFor(m_Token));
    EXPECT_EQ(look.SucceededFor(m_Token), height < 256) << height;
    EXPECT_FALSE(guard->AI().m_bMove);
  }
}

TEST_F(ActionSearchTest, FindCombatPosStartedAtTheEnemyDoesNothing) {
  TSmartPtr<CActionCharacter> guard = Place({3.5f, 0, 0.5f});
  CAIActionFindCombatPos& find = guard->AI().m_FindCombatPos;
  find.Start({3.505f, 0, 0.5f}, {0, 0, 0}, m_Token, 1);
  EXPECT_FALSE(find.IsRunning());
  EXPECT_FALSE(find.IsDoneFor(m_Token));
  EXPECT_EQ(guard->AI().m_pPathSearch->GetVisitedCount(), 0u);
}

TEST_F(ActionSearchTest, FindCombatPosTakesHalfCoverOverAnOpenCell) {
  // A block of 0.5 west of (5, 0): cover toward the enemy, who can still be
  // shot at over it.
  Cell(4, 0).m_iOccupantHeight = 128;
  TSmartPtr<CActionCharacter> guard = Place({6.5f, 0, 0.5f});
  CAIController& ai = guard->AI();
  CAIActionFindCombatPos& find = ai.m_FindCombatPos;
  const Vec3 enemy{0.5f, 0, 0.5f};
  find.Start(enemy, enemy, m_Token, 0.5f);
  EXPECT_TRUE(find.IsRunningFor(m_Token));
  EXPECT_FLOAT_EQ(find.m_vAwayDir.x, 1.0f);

  const struct {
    i32 m_iX;
    i32 m_iZ;
    float m_fF;
    float m_fValue;
  } cases[] = {
      {5, 0, 0.675f, 1.125f / 4 - 0.3f},  // covered: value quartered
      {7, 0, 0.9f, 1.125f / 2 - 0.3f},    // open: halved
      {20, 0, 6.0f, 1.75f},               // beyond the close distance
  };
  for (const auto& c : cases) {
    float f = 0, value = 0;
    EXPECT_TRUE(find.Heuristic(Key(c.m_iX, c.m_iZ), 1.0f, &f, &value));
    EXPECT_FLOAT_EQ(f, c.m_fF) << c.m_iX;
    EXPECT_FLOAT_EQ(value, c.m_fValue) << c.m_iX;
  }

  // The covered cell is the goal, at once: the guard heads there.
  find.Update(kFrame);
  EXPECT_EQ(Route(*ai.m_pPathSearch), (std::vector<u32>{Key(6, 0), Key(5, 0)}));
  EXPECT_EQ(ai.m_pPathSearch->GetCursor()->m_uCell, Key(5, 0));
  EXPECT_EQ(find.GetBestPosition(), (Vec3{5.5f, 0, 0.5f}));
  EXPECT_TRUE(ai.m_bMove);
  EXPECT_EQ(ai.m_vMoveDir, (Vec3{-1, 0, 0}));
  EXPECT_EQ(ai.m_fMoveSpeed, 0.5f);
  guard->MoveTo({5.7f, 0, 0.6f});
  find.Update(kFrame);
  EXPECT_TRUE(find.IsDoneFor(m_Token));
  EXPECT_FALSE(find.SucceededFor(m_Token));
  EXPECT_FALSE(ai.m_bMove);
}

TEST_F(ActionSearchTest, FindMeleePosPlansShortRoutesAnewAndSearchesHalfASecond) {
  TSmartPtr<CActionCharacter> guard = Place({20.5f, 0, 0.5f});
  CAIController& ai = guard->AI();
  CAIActionFindMeleePos& find = ai.m_FindMeleePos;
  const Vec3 target{0.5f, 0, 0.5f};
  find.Start(target, target, m_Token);
  EXPECT_EQ(find.GetTarget(), target);

  float f = 0, value = 0;
  find.Heuristic(Key(20, 0), 1.0f, &f, &value);
  EXPECT_FLOAT_EQ(value, 5.0f);
  EXPECT_FLOAT_EQ(f, 6.0f);
  find.Heuristic(Key(2, 0), 1.0f, &f, &value);
  EXPECT_FLOAT_EQ(value, 2.0f);
  find.Heuristic(Key(10, 0), 1.0f, &f, &value);
  EXPECT_EQ(value, 0.0f);
  Wall(5, 0);
  find.Heuristic(Key(10, 0), 1.0f, &f, &value);
  EXPECT_FLOAT_EQ(value, 0.1f);
  EXPECT_FLOAT_EQ(f, 1.1f);
  Cell(5, 0).m_iOccupantHeight = 0;

  // 15 away is in reach: found within a frame's budget, one step walked at
  // full speed, and the search begun again.
  find.Update(kFrame);
  EXPECT_EQ(find.GetBestPosition(), (Vec3{15.5f, 0, 0.5f}));
  EXPECT_TRUE(ai.m_bMove);
  EXPECT_EQ(ai.m_fMoveSpeed, 1.0f);
  EXPECT_EQ(ai.m_vMoveDir, (Vec3{-1, 0, 0}));
  EXPECT_EQ(ai.m_uClaimedCell, Key(19, 0));
  EXPECT_EQ(ai.m_pPathSearch->GetCursor(), nullptr);
  EXPECT_EQ(ai.m_pPathSearch->GetVisitedCount(), 1u);
  // Past half a second it no longer searches.
  const int frames = RunUntilDone(find, 100);
  EXPECT_GE(frames, 29);
  EXPECT_LE(frames, 31);
  EXPECT_FALSE(find.SucceededFor(m_Token));
}

class ThinkFindThreatTest : public ActionFixture {
 protected:
  /// A wall of two units along x = 3, from z = -12 to 12; the guard west of
  /// it at the origin's cell, looking east.
  ThinkFindThreatTest() {
    for (i32 z = -12; z <= 12; ++z) Wall(3, z);
    m_pGuard->GetMotion().m_vFacing = Vec3{1, 0, 0};
  }
  bool Hidden(u32 cell) {
    const Vec3 point = m_pWorld->m_Grid.GetCellPosition(cell) + Vec3{0, 0.5f, 0};
    return m_pWorld->m_GridQueries.LineOfSight(m_pGuard->GetMotion().GetEyePos(), point, kGridMaskSight);
  }
  float Distance(u32 cell) {
    return (m_pWorld->m_Grid.GetCellPosition(cell) + Vec3{0, 0.5f, 0} - m_pGuard->GetMotion().GetEyePos()).Length();
  }

  TSmartPtr<CActionCharacter> m_pGuard = Place({0.5f, 0, 0.5f});
  CAIActionThinkFindThreat& m_Think = m_pGuard->AI().m_ThinkFindThreat;
};

TEST_F(ThinkFindThreatTest, ItListsHiddenCellsAroundTheLostThreat) {
  m_Think.Start({5.5f, 0, 0.5f}, m_Token);
  ASSERT_EQ(m_Think.GetFoundCells().GetCount(), 1u);
  m_Think.Update(kFrame);
  const TArray<u32>& cells = m_Think.GetFoundCells();
  ASSERT_GE(cells.GetCount(), 4u);
  EXPECT_EQ(m_Think.m_uListed, cells.GetCount());
  // The first is hidden and in view range; the flood only goes on through
  // cells the guard cannot see.
  EXPECT_EQ(cells[0], Key(5, 0));
  EXPECT_LE(Distance(cells[0]), 10.0f);
  for (u32 cell : cells) {
    EXPECT_TRUE(Hidden(cell) || Distance(cell) > 10.0f) << CWorldGrid::CellX(cell) << "," << CWorldGrid::CellZ(cell);
  }
  // Four waiting: no more search.
  const u32 listed = m_Think.m_uListed;
  m_Think.Update(kFrame);
  EXPECT_EQ(m_Think.m_uListed, listed);
  EXPECT_TRUE(m_Think.IsRunningFor(m_Token));

  // Without candidates it searches on until 151 cells were listed.
  for (int i = 0; i < 40; ++i) {
    m_Think.GetFoundCells().Clear();
    m_Think.Update(kFrame);
  }
  EXPECT_GE(m_Think.m_uListed, 151u);
  EXPECT_LT(m_Think.m_uListed, 151u + 8 * 20);
  const u32 all = m_Think.m_uListed;
  m_Think.GetFoundCells().Clear();
  m_Think.Update(kFrame);
  EXPECT_EQ(m_Think.m_uListed, all);
  EXPECT_TRUE(m_Think.GetFoundCells().IsEmpty());
}

TEST_F(ThinkFindThreatTest, ACellTheGuardCanSeeIsDropped) {
  m_Think.Start({5.5f, 0, 0.5f}, m_Token);
  // (2, 0) lies in front of the guard, this side of the wall.
  TArray<u32>& cells = m_Think.GetFoundCells();
  cells.Clear();
  ASSERT_TRUE(cells.Append(Key(2, 0)));
  ASSERT_TRUE(cells.Append(Key(5, 0)));
  m_Think.Update(kFrame);
  ASSERT_FALSE(cells.IsEmpty());
  EXPECT_EQ(cells[0], Key(5, 0));
  EXPECT_EQ(m_Think.m_iIndex, 1);

  // A null token only stops it.
  m_Think.Start({5.5f, 0, 0.5f}, nullptr);
  EXPECT_FALSE(m_Think.IsRunning());
  EXPECT_TRUE(m_Think.IsDoneFor(m_Token));
  EXPECT_TRUE(cells.IsEmpty());
}

}  // namespace
}  // namespace vost::test
