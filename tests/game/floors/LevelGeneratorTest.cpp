// The level generator's layout core: the floor's random stream against the
// recurrence's published first values, the target counts, the cell
// classification (draws steered by choosing the state before them), and the
// shape of generated layouts over many seeds, with its two failures.

#include "GeneratorTestSupport.h"
#include "floors/LevelGenerator.h"
#include "gameworld/WorldGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <new>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vost::test {
namespace {

// A range of 32768 covers all 15 bits of a draw, so the raw values come out unreduced. From seed 0
// the first state is 2531011, and 2531011 >> 16 gives 38; from seed 1 it is 2745024, which gives
// 41.
TEST(LevelGeneratorTest, StreamMatchesTheRecurrence) {
  const std::pair<u32, std::array<i32, 4>> cases[] = {{0, {38, 7719, 21238, 2437}}, {1, {41, 18467, 6334, 26500}}};
  for (const auto& [seed, values] : cases) {
    TSmartPtr<CLevelGenerator> generator = CLevelGenerator::Create(nullptr);
    ASSERT_TRUE(generator);
    generator->SetSeed(seed);
    for (i32 value : values) EXPECT_EQ(generator->Random(32768), value) << "seed " << seed;
  }
  TSmartPtr<CLevelGenerator> generator = CLevelGenerator::Create(nullptr);
  generator->SetSeed(7);
  // An empty range yields 0 without a draw: the state stays at 7, so such a call does not shift
  // the values that later calls get.
  EXPECT_EQ(generator->Random(0), 0);
  EXPECT_EQ(generator->GetRandomState(), 7u);
}

TEST(LevelGeneratorTest, CoinHoldsUpToHalf) {
  TSmartPtr<TestGenerator> generator = TestGenerator::Make();
  // StateBefore runs the recurrence backwards, so the next state is 16384 << 16 and the draw is
  // exactly 16384, half of 32768. That value still holds; 16385 does not.
  generator->SetState(StateBefore(16384));
  EXPECT_TRUE(generator->Coin());
  generator->SetState(StateBefore(16385));
  EXPECT_FALSE(generator->Coin());
}

TEST(LevelGeneratorTest, TargetCounts) {
  // The expected counts are seven tenths of the cells, rounded down: 3 x 5 has 15 cells, 10.5
  // becomes 10, and 5 x 5 has 25, where 17.5 becomes 17.
  const struct { i32 w, h, target; } cases[] = {{3, 3, 6}, {3, 4, 8}, {3, 5, 10}, {4, 4, 11}, {4, 5, 14}, {5, 5, 17}};
  for (const auto& c : cases) EXPECT_EQ(CLevelGenerator::TargetCountFor(c.w, c.h), c.target) << c.w << "x" << c.h;
}

TEST(LevelGeneratorTest, ClassifyCell) {
  // {mask, 15-bit value of the draw (or -1 for none), type, rotation}
  const struct {
    // Bits 0 to 3 are links towards y - 1, x + 1, y + 1 and x - 1. A dead end's rotation is the
    // index of its one link and a split's is the index of the missing one: 13 lacks bit 1, so
    // rotation 1. The last case, 0x301, shows that the special bits above the links do not change
    // the result.
    u32 mask;
    // Only straights and crosses draw. A straight takes the lower of its two rotations when the
    // coin holds (16384) and the other when it does not (16385). A cross takes the draw's low two
    // bits: 0x1235 gives 1, 0x7FFE gives 2.
    i32 draw, type, rotation;
  } cases[] = {
      {0, -1, 0, 0},      {1, -1, 1, 0},     {2, -1, 1, 1},      {4, -1, 1, 2},      {8, -1, 1, 3},
      {3, -1, 2, 0},      {6, -1, 2, 1},     {12, -1, 2, 2},     {9, -1, 2, 3},      {5, 16385, 3, 2},
      {5, 16384, 3, 0},   {10, 16385, 3, 3}, {10, 16384, 3, 1},  {14, -1, 4, 0},     {13, -1, 4, 1},
      {11, -1, 4, 2},     {7, -1, 4, 3},     {15, 0x1234, 5, 0}, {15, 0x1235, 5, 1}, {15, 0x7FFE, 5, 2},
      {15, 0x7FFF, 5, 3}, {0x301, -1, 1, 0},
  };
  TSmartPtr<TestGenerator> generator = TestGenerator::Make();
  for (const auto& c : cases) {
    // Where no draw is expected the state is an arbitrary 99, which must come back untouched.
    const u32 state = c.draw >= 0 ? StateBefore(static_cast<u32>(c.draw)) : 99;
    generator->SetState(state);
    // Starting from -1 shows that both results are written even for mask 0, whose type and
    // rotation are 0.
    i32 type = -1;
    i32 rotation = -1;
    generator->ClassifyCell(c.mask, type, rotation);
    EXPECT_EQ(type, c.type) << "mask " << c.mask;
    EXPECT_EQ(rotation, c.rotation) << "mask " << c.mask;
    // A draw steps the state exactly once; no draw leaves it alone.
    const u32 expected = c.draw < 0 ? state : state * kMultiplier + kIncrement;
    EXPECT_EQ(generator->GetRandomState(), expected) << "mask " << c.mask;
  }
}

/// The properties every accepted layout keeps.
void ExpectSoundLayout(const CLevelGenerator& g, i32 objectives, u32 seed) {
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const i32 w = g.GetWidth();
  const i32 h = g.GetHeight();
  const i32 ex = CLevelGenerator::PackedX(g.GetEntryCell());
  const i32 ey = CLevelGenerator::PackedY(g.GetEntryCell());
  const i32 xx = CLevelGenerator::PackedX(g.GetExitCell());
  const i32 xy = CLevelGenerator::PackedY(g.GetExitCell());
  EXPECT_NE(g.GetEntryCell(), g.GetExitCell());
  // Entry and exit lie on opposite edges, in columns or in rows. Either pair is enough, since the
  // floor may run along x or along z.
  const bool oppositeColumns = (ex == 0 && xx == w - 1) || (ex == w - 1 && xx == 0);
  const bool oppositeRows = (ey == 0 && xy == h - 1) || (ey == h - 1 && xy == 0);
  EXPECT_TRUE(oppositeColumns || oppositeRows);
  // Bits 8 to 11 of a layout cell hold its special kind: 0x100 for the entry, 0x200 for the exit,
  // 0x300 for an objective. The links stay in the low four bits.
  EXPECT_EQ(g.GetLayoutCell(ex, ey) & 0xF00, 0x100u);
  EXPECT_EQ(g.GetLayoutCell(xx, xy) & 0xF00, 0x200u);

  std::set<u32> candidates(g.GetCandidates().begin(), g.GetCandidates().end());
  i32 cells = 0;
  i32 objectiveCells = 0;
  // The steps are in the order of the link bits, so the direction opposite d is (d + 2) % 4. A
  // cell with bit 1 set needs bit 3 set in its neighbour at x + 1.
  const i32 dx[4] = {0, 1, 0, -1};
  const i32 dy[4] = {-1, 0, 1, 0};
  for (i32 x = 0; x < w; ++x) {
    for (i32 y = 0; y < h; ++y) {
      const u32 value = g.GetLayoutCell(x, y);
      if (value != 0) ++cells;
      for (i32 d = 0; d < 4; ++d) {
        if (!(value & (1u << d))) continue;
        const u32 other = g.GetLayoutCell(x + dx[d], y + dy[d]);
        EXPECT_TRUE(x + dx[d] >= 0 && x + dx[d] < w && y + dy[d] >= 0 && y + dy[d] < h);
        EXPECT_TRUE(other & (1u << ((d + 2) % 4))) << "(" << x << ", " << y << ") link " << d;
      }
      if ((value & 0xF00) == 0x300) {
        ++objectiveCells;
        EXPECT_TRUE(candidates.count(CLevelGenerator::Pack(x, y)));
      }
      // A slab cell packs the type in bits 0 to 3 and the rotation in bits 4 to 7, and carries the
      // layout cell's special kind over unchanged.
      const u32 slab = g.GetSlabCell(x, y);
      EXPECT_EQ(slab & 0xF00, value & 0xF00);
      EXPECT_LT((slab >> 4) & 0xF, 4u);
    }
  }
  EXPECT_EQ(cells, g.GetCellCount());
  // The target is a lower bound, so a layout may end up with more cells than it asked for.
  EXPECT_GE(cells, g.GetTargetCount());
  EXPECT_EQ(objectiveCells, objectives);
  // Objectives are placed on candidates, so keeping the entry and exit out of the set means
  // neither can be overwritten by an objective.
  EXPECT_FALSE(candidates.count(g.GetEntryCell()));
  EXPECT_FALSE(candidates.count(g.GetExitCell()));
}

TEST(LevelGeneratorTest, LayoutsAreSoundAndRepeatable) {
  const struct { i32 a, b, objectives; } sizes[] = {{3, 3, 1}, {3, 4, 2}, {4, 3, 2}, {4, 5, 3}, {5, 5, 4}};
  // Both generators are reused for every size and seed, so a layout must depend on the seed and
  // sizes and not on what an earlier build left behind.
  TSmartPtr<TestGenerator> generator = TestGenerator::Make();
  TSmartPtr<TestGenerator> again = TestGenerator::Make();
  generator->AllowObjectives();
  again->AllowObjectives();
  for (const auto& size : sizes) {
    for (u32 seed = 0; seed < 200; ++seed) {
      generator->SetSeed(seed);
      ASSERT_TRUE(generator->BuildLayout(size.a, size.b, size.objectives));
      ExpectSoundLayout(*generator, size.objectives, seed);
      again->SetSeed(seed);
      ASSERT_TRUE(again->BuildLayout(size.a, size.b, size.objectives));
      // Equal end states mean that both builds took the same number of draws, so anything drawn
      // afterwards would agree as well.
      EXPECT_EQ(again->GetRandomState(), generator->GetRandomState());
      for (i32 x = 0; x < CLevelGenerator::kMaxCells; ++x) {
        for (i32 y = 0; y < CLevelGenerator::kMaxCells; ++y)
          EXPECT_EQ(again->GetSlabCell(x, y), generator->GetSlabCell(x, y));
      }
    }
  }
}

TEST(LevelGeneratorTest, FailuresLeaveNoLayout) {
  TSmartPtr<TestGenerator> generator = TestGenerator::Make();
  generator->SetSeed(3);
  // No objective slab of any type: fails before the first attempt.
  EXPECT_FALSE(generator->BuildLayout(3, 3, 1));
  // The attempt count tells the two failures apart: 0 when the catalogue rules the floor out
  // beforehand, kMaxAttempts when every try was rejected.
  EXPECT_EQ(generator->GetAttemptCount(), 0);
  EXPECT_FALSE(generator->HasLayout());
  // More objectives than a 3 x 3 floor has cells: the cap ends it.
  generator->AllowObjectives();
  EXPECT_FALSE(generator->BuildLayout(3, 3, 10));
  EXPECT_EQ(generator->GetAttemptCount(), CLevelGenerator::kMaxAttempts);
  EXPECT_FALSE(generator->HasLayout());
  // All four start as true, so the query has to clear them itself when there is no layout.
  bool n = true, e = true, s = true, w = true;
  generator->GetCellLinks(0, 0, n, e, s, w);
  EXPECT_FALSE(n || e || s || w);
}

TEST(LevelGeneratorTest, SidesBeyondTheGridAreHeldToIt) {
  // A side of 0 would draw modulo 0 as the entry is placed, and one past 12
  // would write past the 12 x 12 cells.
  TSmartPtr<TestGenerator> generator = TestGenerator::Make();
  generator->AllowObjectives();
  for (const auto& [a, b] : {std::pair{0, 3}, std::pair{-4, 3}, std::pair{13, 3}, std::pair{40, 40}}) {
    SCOPED_TRACE(testing::Message() << a << " x " << b);
    generator->SetSeed(7);
    // The result is not checked, because a floor as narrow as 1 x 3 may fail to build. What
    // matters is that at least one attempt ran with the sides held to the range.
    generator->BuildLayout(a, b, 0);
    EXPECT_GE(generator->GetAttemptCount(), 1);
    if (!generator->HasLayout()) continue;
    // Comparing the shorter and longer sides leaves open which one became the width. A request of
    // -4 x 3 must give sides 1 and 3, and 13 x 3 must give 3 and 12.
    EXPECT_EQ(std::min(generator->GetWidth(), generator->GetHeight()), std::clamp(std::min(a, b), 1, 12));
    EXPECT_EQ(std::max(generator->GetWidth(), generator->GetHeight()), std::clamp(std::max(a, b), 1, 12));
  }
}

TEST(LevelGeneratorTest, LinkQueries) {
  TSmartPtr<TestGenerator> generator = TestGenerator::Make();
  generator->AllowObjectives();
  generator->SetSeed(11);
  ASSERT_TRUE(generator->BuildLayout(4, 4, 1));
  const i32 ex = CLevelGenerator::PackedX(generator->GetEntryCell());
  const i32 ey = CLevelGenerator::PackedY(generator->GetEntryCell());
  const Vec3 entry = generator->GetEntryPosition();
  // A layout cell is 20 units wide and the entry position is its centre, so column 2 gives x = 50.
  EXPECT_EQ(entry.x, static_cast<float>(20 * ex + 10));
  EXPECT_EQ(entry.z, static_cast<float>(20 * ey + 10));
  // The entry links to exactly one neighbour, both ways.
  const u32 link = generator->GetLayoutCell(ex, ey) & 0xF;
  // The entry has a single link, so the lowest set bit is its direction: a link value of 4 gives d
  // = 2, a step of 20 along z.
  const i32 d = std::countr_zero(link);
  const Vec3 step[4] = {{0, 0, -20}, {20, 0, 0}, {0, 0, 20}, {-20, 0, 0}};
  EXPECT_TRUE(generator->AreCellsLinked(entry, entry + step[d]));
  EXPECT_TRUE(generator->AreCellsLinked(entry + step[d], entry));
  // An offset of 5 from the centre stays within the same 20-unit cell, and a cell does not count
  // as linked to itself. The next check steps diagonally, where no link can exist.
  EXPECT_FALSE(generator->AreCellsLinked(entry, entry + Vec3{5, 0, 5}));
  EXPECT_FALSE(generator->AreCellsLinked(entry, entry + Vec3{20, 0, 20}));
  // Queries outside the layout are held to its edge.
  bool n = false, e = false, s = false, w = false;
  // Column -3 is held to 0 and row 99 to the last row, so the answer must be that of the corner
  // cell.
  generator->GetCellLinks(-3, 99, n, e, s, w);
  const u32 corner = generator->GetLayoutCell(0, generator->GetHeight() - 1);
  EXPECT_EQ(n, (corner & 1) != 0);
  EXPECT_EQ(w, (corner & 8) != 0);

  generator->Reset();
  EXPECT_FALSE(generator->HasLayout());
  EXPECT_FALSE(generator->AreCellsLinked(entry, entry + step[d]));
  for (i32 x = 0; x < CLevelGenerator::kMaxCells; ++x) {
    for (i32 y = 0; y < CLevelGenerator::kMaxCells; ++y) {
      generator->GetCellLinks(x, y, n, e, s, w);
      EXPECT_FALSE(n || e || s || w);
    }
  }
}

TEST(LevelGeneratorTest, PlacementTurnsWithTheSlab) {
  // Layout cell (2, 3): {rotation, origin X, Z, facing X, Z}
  const struct {
    // Cell (2, 3) covers x from 40 to 59 and z from 60 to 79. The origin moves round its four
    // corners with the rotation, and the facing cell is one unit further along an edge: rotation 1
    // starts at (59, 60) and faces (58, 60).
    i32 rotation, ox, oz, fx, fz;
  } cases[] = {{0, 40, 60, 40, 61}, {1, 59, 60, 58, 60}, {2, 59, 79, 59, 78}, {3, 40, 79, 41, 79}};
  for (const auto& c : cases) {
    SSlabPlacement placement;
    CLevelGenerator::PlaceSlab(2, 3, c.rotation, placement);
    EXPECT_EQ(placement.m_vOrigin.x, static_cast<float>(c.ox)) << c.rotation;
    EXPECT_EQ(placement.m_vOrigin.z, static_cast<float>(c.oz)) << c.rotation;
    EXPECT_EQ(placement.m_uOriginCell, CWorldGrid::MakeKey(c.ox, c.oz)) << c.rotation;
    EXPECT_EQ(placement.m_uFacingCell, CWorldGrid::MakeKey(c.fx, c.fz)) << c.rotation;
  }
}

TEST(LevelGeneratorTest, AssignmentUsesEverySlabBeforeARepeat) {
  TSmartPtr<TestGenerator> generator = TestGenerator::Make();
  const char* const turns[] = {"turn_a", "turn_b", "turn_c"};
  const char* const entries[] = {"entry_a", "entry_b", "entry_c"};
  for (u32 seed = 0; seed < 50; ++seed) {
    // The catalogue is filled anew for each seed because the assignment empties the buckets and
    // clears the flags, as the end of the loop body checks.
    generator->AllowObjectives();
    for (i32 type = CLevelGenerator::SlabDeadEnd; type <= CLevelGenerator::SlabCross; ++type) {
      CSlabGroup& ordinary = generator->GetSlabGroup(CLevelGenerator::GroupOrdinary);
      if (type == CLevelGenerator::SlabTurn) {
        for (const char* name : turns) ordinary.m_Buckets[type].Append(String(name));
      } else {
        ordinary.m_Buckets[type].Append(String("other"));
      }
      generator->GetSlabGroup(CLevelGenerator::GroupObjective).m_Buckets[type].Append(String("objective"));
      generator->GetSlabGroup(CLevelGenerator::GroupExit).m_Buckets[type].Append(String("exit"));
    }
    for (const char* name : entries) {
      // The entry has exactly one link, so its slab can only be a dead end and the other entry
      // buckets may stay empty.
      generator->GetSlabGroup(CLevelGenerator::GroupEntry).m_Buckets[CLevelGenerator::SlabDeadEnd].Append(String(name));
    }
    generator->SetSeed(seed);
    ASSERT_TRUE(generator->BuildLayout(5, 5, 2));
    // The number passed picks the entry slab by its remainder over the three entries,
    // independently of the seed.
    generator->AssignSlabsFor(7);

    std::vector<std::string> turnsUsed;
    // The turns are gathered column by column. The check on runs of three relies on this being the
    // order in which the slabs were assigned.
    for (i32 x = 0; x < generator->GetWidth(); ++x) {
      for (i32 y = 0; y < generator->GetHeight(); ++y) {
        const u32 cell = generator->GetSlabCell(x, y);
        const std::string path = generator->GetPlacement(x, y).m_sPath.GetCStr();
        EXPECT_EQ(path.empty(), (cell & 0xF) == 0) << "seed " << seed;
        if ((cell & 0xF00) == CLevelGenerator::SpecialEntry) {
          EXPECT_EQ(path, "/game.slabs.entry_b");  // 7 mod 3
        }
        // Turns that hold an objective draw from another group, so counting them would break up
        // the runs of ordinary turns.
        if ((cell & 0xF00) == 0 && (cell & 0xF) == CLevelGenerator::SlabTurn) turnsUsed.push_back(path);
      }
    }
    // Every run of three turns uses each turn once.
    for (size_t start = 0; start + 3 <= turnsUsed.size(); start += 3) {
      // Runs start at 0, 3, 6 and so on, each one a full pass through the three names. One or two
      // turns left at the end are not checked.
      std::set<std::string> run(turnsUsed.begin() + static_cast<long>(start),
                                turnsUsed.begin() + static_cast<long>(start) + 3);
      EXPECT_EQ(run.size(), 3u) << "seed " << seed;
    }
    for (i32 group = 0; group < CLevelGenerator::GroupCount; ++group) {
      const CSlabGroup& slabs = generator->GetSlabGroup(static_cast<CLevelGenerator::EGroup>(group));
      for (i32 type = 0; type < CSlabGroup::kTypeCount; ++type) {
        EXPECT_TRUE(slabs.m_Buckets[type].IsEmpty());
        EXPECT_TRUE(slabs.m_Remaining[type].IsEmpty());
        EXPECT_FALSE(slabs.m_bHasSlab[type]);
      }
    }
  }
}

}  // namespace
}  // namespace vost::test
