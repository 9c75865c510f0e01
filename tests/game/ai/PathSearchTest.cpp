// The path search over grids built in code: open floors, walls, a walled-off
// goal, claimed cells, narrow gaps for a big searcher, re-targeting, the
// budget, the neighbour order, the heap, and seeded random grids checked
// against a breadth-first search.

#include "AITestSupport.h"
#include "ai/PathSearch.h"
#include "gameworld/GameInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <queue>
#include <random>
#include <set>
#include <vector>

namespace vost::test {
namespace {

/// A client that reaches a goal of its own, keeps the visited nodes when
/// told to, and records the steps it is asked about.
struct SClient final : IPathSearchClient {
  bool IsGoal(u32 cell, float, float, float) override { return cell == m_uGoal; }
  float StepCost(u32, u32, float base) override {
    m_aBases.push_back(base);
    return base;
  }
  bool CanStep(u32 from, u32 to) override {
    m_aSteps.push_back({from, to});
    return true;
  }
  bool KeepOnGoalChange(u32, u32) override { return m_bKeep; }

  u32 m_uGoal = 0;
  bool m_bKeep = false;
  std::vector<std::pair<u32, u32>> m_aSteps;
  std::vector<float> m_aBases;
};

class PathSearchTest : public AIFixture {
 protected:
  /// A fresh search from `start` to `goal`.
  std::vector<u32> Run(u32 start, u32 goal, CGameCharacter* searcher = nullptr, u32 budget = 20) {
    m_pSearch->Clear();
    m_pSearch->Start(searcher, m_pWorld.Get(), start, goal, nullptr);
    return Finish(budget);
  }
  std::vector<u32> Finish(u32 budget = 20) {
    for (int i = 0; i < 100 && !m_pSearch->IsDone(); ++i) m_pSearch->Update(budget);
    return Path();
  }
  /// The route from the cursor on; at every step the cell and the next
  /// node the search keeps beside the cursor are the node's.
  std::vector<u32> Path() {
    std::vector<u32> cells;
    for (CPathNode* node = m_pSearch->GetCursor(); node; node = m_pSearch->Next()) {
      EXPECT_TRUE(m_pSearch->HasCursor());
      EXPECT_EQ(m_pSearch->GetCursorCell(), node->m_uCell);
      EXPECT_EQ(m_pSearch->CursorHasNext(), node->m_pNext.Get() != nullptr);
      cells.push_back(node->m_uCell);
    }
    EXPECT_FALSE(m_pSearch->HasCursor());
    return cells;
  }
  /// A closed room of `width` x `height` free cells with its corner at the
  /// origin, walled around.
  void Room(i32 width, i32 height) {
    for (i32 z = -1; z <= height; ++z) {
      for (i32 x = -1; x <= width; ++x) {
        if (x < 0 || z < 0 || x == width || z == height) Wall(x, z);
      }
    }
  }

  TSmartPtr<CPathSearch> m_pSearch{CPathSearch::Create()};
};

TEST_F(PathSearchTest, AStartAtTheGoalIsAOneNodePath) {
  ASSERT_TRUE(m_pSearch);
  EXPECT_TRUE(m_pSearch->IsDone());
  m_pSearch->Start(nullptr, m_pWorld.Get(), Key(3, 4), Key(3, 4), nullptr);
  EXPECT_FALSE(m_pSearch->IsDone());
  EXPECT_EQ(m_pSearch->GetCursor(), nullptr);
  m_pSearch->Update(20);
  EXPECT_EQ(m_pSearch->GetExpansions(), 1u);
  ASSERT_NE(m_pSearch->GetCursor(), nullptr);
  EXPECT_EQ(m_pSearch->GetCursor()->m_uCell, Key(3, 4));
  EXPECT_EQ(m_pSearch->Next(), nullptr);
  EXPECT_EQ(m_pSearch->Next(), nullptr);
}

TEST_F(PathSearchTest, AStraightRunGoesCellByCellAndTheWeightsAreThePartsOwn) {
  EXPECT_EQ(CPathSearch::kDiagonalCost, 1.41419995f);
  const std::vector<u32> path = Run(Key(0, 0), Key(5, 0));
  ASSERT_EQ(path.size(), 6u);
  for (i32 x = 0; x <= 5; ++x) EXPECT_EQ(path[x], Key(x, 0));
  const CPathNode* goal = m_pSearch->FindVisited(Key(5, 0));
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->m_fG, 5.0f);
  EXPECT_EQ(goal->m_fF, 0.15f * 5.0f);
  EXPECT_EQ(goal->m_iHeapIndex, -1);
  // A diagonal neighbour of the start: g 1.4142, f 0.15 g + 5 cells away.
  const CPathNode* diagonal = m_pSearch->FindVisited(Key(1, 1));
  ASSERT_NE(diagonal, nullptr);
  EXPECT_EQ(diagonal->m_fG, 1.41419995f);
  EXPECT_EQ(diagonal->m_fF, 0.15f * 1.41419995f + 5.0f);
}

TEST_F(PathSearchTest, AWalledOffGoalEndsTheSearchWithoutAPath) {
  // On an open floor the search gives up past 200 visited cells.
  for (i32 z = 9; z <= 11; ++z) {
    for (i32 x = 9; x <= 11; ++x) {
      if (x != 10 || z != 10) Wall(x, z);
    }
  }
  EXPECT_TRUE(Run(Key(0, 0), Key(10, 10)).empty());
  EXPECT_TRUE(m_pSearch->IsDone());
  EXPECT_GT(m_pSearch->GetVisitedCount(), 200u);
  EXPECT_EQ(m_pSearch->GetCursor(), nullptr);
  const u32 expansions = m_pSearch->GetExpansions();
  m_pSearch->Update(20);
  EXPECT_EQ(m_pSearch->GetExpansions(), expansions);

  // In a closed room it runs out of open cells first.
  TSmartPtr<CGameWorld> room(new CGameWorld());
  m_pWorld = room;
  Room(5, 5);
  EXPECT_TRUE(Run(Key(0, 0), Key(10, 10)).empty());
  EXPECT_TRUE(m_pSearch->IsDone());
  EXPECT_TRUE(m_pSearch->GetHeap().IsEmpty());
  EXPECT_EQ(m_pSearch->GetVisitedCount(), 25u);
}

TEST_F(PathSearchTest, StartingAgainRewindsOrRetargets) {
  Room(8, 8);
  const std::vector<u32> first = Run(Key(0, 0), Key(6, 6));
  ASSERT_FALSE(first.empty());
  const u32 visited = m_pSearch->GetVisitedCount();

  // The same arguments: the cursor is back at the start, nothing searched.
  m_pSearch->Start(nullptr, m_pWorld.Get(), Key(0, 0), Key(6, 6), nullptr);
  EXPECT_EQ(m_pSearch->GetExpansions(), 0u);
  m_pSearch->Update(20);
  EXPECT_EQ(m_pSearch->GetExpansions(), 0u);
  EXPECT_EQ(Path(), first);
  EXPECT_EQ(m_pSearch->GetVisitedCount(), visited);

  // A new goal without a client that keeps: a fresh search.
  m_pSearch->Start(nullptr, m_pWorld.Get(), Key(0, 0), Key(6, 0), nullptr);
  EXPECT_EQ(m_pSearch->GetVisitedCount(), 1u);
  EXPECT_EQ(m_pSearch->GetCursor(), nullptr);
  EXPECT_EQ(Finish().back(), Key(6, 0));

  // A client that keeps: the visited nodes stay and are scored again.
  SClient client;
  client.m_uGoal = Key(6, 6);
  client.m_bKeep = true;
  m_pSearch->Start(nullptr, m_pWorld.Get(), Key(0, 0), Key(6, 6), &client);
  const std::vector<u32> kept = Finish();
  ASSERT_FALSE(kept.empty());
  const u32 before = m_pSearch->GetVisitedCount();
  client.m_uGoal = Key(0, 6);
  m_pSearch->Start(nullptr, m_pWorld.Get(), Key(0, 0), Key(0, 6), &client);
  EXPECT_TRUE(m_pSearch->IsRescoring());
  EXPECT_EQ(m_pSearch->GetCursor(), nullptr);
  EXPECT_FALSE(m_pSearch->HasCursor());
  EXPECT_EQ(m_pSearch->GetVisitedCount(), before);
  // Scored again over the updates, one node per unit of budget: the start
  // node was stored first.
  const CPathNode* start = m_pSearch->FindVisited(Key(0, 0));
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->m_fF, 12.0f);
  m_pSearch->Update(1);
  EXPECT_EQ(start->m_fF, 6.0f);
  EXPECT_EQ(m_pSearch->GetExpansions(), 0u);
  EXPECT_TRUE(m_pSearch->IsRescoring());
  const std::vector<u32> retargeted = Finish();
  ASSERT_FALSE(retargeted.empty());
  EXPECT_EQ(retargeted.front(), Key(0, 0));
  EXPECT_EQ(retargeted.back(), Key(0, 6));
  EXPECT_FALSE(m_pSearch->IsRescoring());

  // Clear forgets everything: the same arguments start afresh.
  m_pSearch->Clear();
  EXPECT_EQ(m_pSearch->GetVisitedCount(), 0u);
  m_pSearch->Start(nullptr, m_pWorld.Get(), Key(0, 0), Key(0, 6), &client);
  EXPECT_EQ(m_pSearch->GetVisitedCount(), 1u);
}

TEST_F(PathSearchTest, AGoalFoundWhileRescoringIsAFoundSearchThatUpdatesLeaveAlone) {
  Room(8, 8);
  SClient client;
  client.m_uGoal = Key(6, 6);
  client.m_bKeep = true;
  m_pSearch->Start(nullptr, m_pWorld.Get(), Key(0, 0), Key(6, 6), &client);
  ASSERT_FALSE(Finish().empty());
  // A goal among the visited cells: the re-scoring itself finds it.
  client.m_uGoal = Key(2, 2);
  m_pSearch->Start(nullptr, m_pWorld.Get(), Key(0, 0), Key(2, 2), &client);
  ASSERT_TRUE(m_pSearch->IsRescoring());
  for (int i = 0; i < 300 && !m_pSearch->HasCursor(); ++i) m_pSearch->Update(1);
  ASSERT_TRUE(m_pSearch->HasCursor());
  EXPECT_EQ(m_pSearch->GetExpansions(), 0u);
  EXPECT_FALSE(m_pSearch->IsRescoring());
  // A walker on its way is not sent back to the start by a later update.
  const CPathNode* second = m_pSearch->Next();
  ASSERT_NE(second, nullptr);
  m_pSearch->Update(20);
  EXPECT_EQ(m_pSearch->GetCursor(), second);
}

TEST_F(PathSearchTest, APathToAVisitedCellEndsThereWhateverAnEarlierPathLinked) {
  Room(8, 8);
  const std::vector<u32> whole = Run(Key(0, 0), Key(6, 6));
  ASSERT_GE(whole.size(), 4u);
  // A cell halfway along the path found: the path to it stops there rather
  // than running on to the old goal.
  const std::vector<u32> half(whole.begin(), whole.begin() + 3);
  ASSERT_TRUE(m_pSearch->PathToVisited(half.back()));
  EXPECT_EQ(Path(), half);
  EXPECT_FALSE(m_pSearch->PathToVisited(Key(20, 20)));
}

TEST_F(PathSearchTest, ClaimedCellsAreAvoidedUnlessTheSearcherOrNoOneHoldsThem) {
  // A corridor three cells long, one wide.
  for (i32 x = -1; x <= 3; ++x) {
    Wall(x, -1);
    Wall(x, 1);
  }
  Wall(-1, 0);
  Wall(3, 0);
  TSmartPtr<CGameCharacter> searcher = AddCharacter();
  TSmartPtr<CGameCharacter> other = AddCharacter();
  Cell(1, 0).m_Character = other.Get();
  // Held by another character that exists (dead or alive): no way through.
  EXPECT_TRUE(Run(Key(0, 0), Key(2, 0), searcher.Get()).empty());
  // Without a searcher nothing is avoided.
  EXPECT_EQ(Run(Key(0, 0), Key(2, 0)).size(), 3u);
  // Held by the searcher itself.
  Cell(1, 0).m_Character = searcher.Get();
  m_pSearch->Clear();
  EXPECT_EQ(Run(Key(0, 0), Key(2, 0), searcher.Get()).size(), 3u);
  // Held by a character that is gone.
  Cell(1, 0).m_Character = other.Get();
  other.Reset();
  m_pSearch->Clear();
  EXPECT_EQ(Run(Key(0, 0), Key(2, 0), searcher.Get()).size(), 3u);
}

TEST_F(PathSearchTest, ABigSearcherPassesOnlyWhereADiagonalIsOpen) {
  // Two corridors from x = 0 to 6: one cell wide at z = 0 and two wide at
  // z = 3 and 4.
  for (i32 x = -1; x <= 7; ++x) {
    for (i32 z : {-1, 1, 2, 5}) Wall(x, z);
  }
  for (i32 z : {0, 3, 4}) {
    Wall(-1, z);
    Wall(7, z);
  }
  TSmartPtr<CGameCharacter> big = AddCharacter();
  big->m_bBigDude = 1;
  TSmartPtr<CGameCharacter> small = AddCharacter();
  EXPECT_EQ(Run(Key(0, 0), Key(6, 0), small.Get()).size(), 7u);
  m_pSearch->Clear();
  EXPECT_TRUE(Run(Key(0, 0), Key(6, 0), big.Get()).empty());
  m_pSearch->Clear();
  const std::vector<u32> wide = Run(Key(0, 3), Key(6, 3), big.Get());
  ASSERT_FALSE(wide.empty());
  EXPECT_EQ(wide.back(), Key(6, 3));
}

TEST_F(PathSearchTest, DiagonalNeighboursAreTriedFirst) {
  SClient client;
  client.m_uGoal = Key(50, 50);
  m_pSearch->Start(nullptr, m_pWorld.Get(), Key(0, 0), client.m_uGoal, &client);
  m_pSearch->Update(1);
  const std::vector<std::pair<i32, i32>> expected = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1},
                                                     {1, 0}, {0, 1},  {-1, 0}, {0, -1}};
  ASSERT_EQ(client.m_aSteps.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(client.m_aSteps[i].first, Key(0, 0));
    EXPECT_EQ(client.m_aSteps[i].second, Key(expected[i].first, expected[i].second)) << i;
    EXPECT_EQ(client.m_aBases[i], i < 4 ? CPathSearch::kDiagonalCost : 1.0f);
  }
}

TEST_F(PathSearchTest, NoUpdateTakesMoreExpansionsThanItsBudget) {
  Wall(5, 5);
  for (u32 budget : {1u, 3u, 7u}) {
    m_pSearch->Start(nullptr, m_pWorld.Get(), Key(0, 0), Key(40, 3), nullptr);
    u32 before = 0;
    for (int i = 0; i < 400 && !m_pSearch->IsDone(); ++i) {
      m_pSearch->Update(budget);
      EXPECT_LE(m_pSearch->GetExpansions() - before, budget);
      before = m_pSearch->GetExpansions();
    }
    EXPECT_TRUE(m_pSearch->IsDone());
    m_pSearch->Clear();
  }
}

TEST_F(PathSearchTest, AnExpansionAdmitsTheNeighboursTheWorldsTraceLetsIn) {
  // Seeded patches of floor, one about the origin and one across the keys'
  // wrap in x: floors a step or a drop apart, low and tall blocks, edge
  // walls and cells claimed by the searcher or another. Each searcher
  // expands each inner cell once; the neighbours it takes must be those the
  // world's trace between the centres lets in (the step tests before they
  // were shared), with a big searcher's diagonal beyond.
  TSmartPtr<CGameCharacter> small = AddCharacter();
  TSmartPtr<CGameCharacter> big = AddCharacter();
  big->m_bBigDude = 1;
  TSmartPtr<CGameCharacter> other = AddCharacter();
  const i16 kFloors[] = {0, 0, 0, 64, 90, 256, 300};
  const i16 kBlocks[] = {0, 0, 0, 0, 40, 80, 512};
  const i16 kEdges[] = {0, 0, 0, 0, 0, 128};
  std::mt19937 random(20261215);
  auto pick = [&](const auto& table) { return table[random() % std::size(table)]; };
  u32 admitted = 0;
  u32 refused = 0;
  for (const i32 x0 : {-6, 32762}) {
    for (i32 z = -6; z < 6; ++z) {
      for (i32 x = x0; x < x0 + 12; ++x) {
        CWorldGrid::SGridCell& cell = Cell(x, z);
        cell.m_iFloor = pick(kFloors);
        cell.m_iOccupantHeight = pick(kBlocks);
        cell.m_iEdgeX = pick(kEdges);
        cell.m_iEdgeZ = pick(kEdges);
        const u32 claim = random() % 10;
        cell.m_Character = claim == 0 ? other.Get() : (claim == 1 ? small.Get() : nullptr);
      }
    }
    for (CGameCharacter* searcher : {static_cast<CGameCharacter*>(nullptr), small.Get(), big.Get()}) {
      for (i32 z = -5; z < 5; ++z) {
        for (i32 x = x0 + 1; x < x0 + 11; ++x) {
          SCOPED_TRACE(testing::Message() << x << ", " << z << (searcher == big.Get() ? " big" : ""));
          const u32 start = Key(x, z);
          m_pSearch->Clear();
          m_pSearch->Start(searcher, m_pWorld.Get(), start, Key(x + 100, z), nullptr);
          m_pSearch->Update(1);
          ASSERT_EQ(m_pSearch->GetExpansions(), 1u);
          const Vec3 centre = CellCentre(start);
          for (i32 dz = -1; dz <= 1; ++dz) {
            for (i32 dx = -1; dx <= 1; ++dx) {
              if (!dx && !dz) continue;
              const u32 to = CWorldGrid::StepKey(start, dx, dz);
              const CGameCharacter* holder = m_pWorld->m_Grid.FindCell(to).m_Character.Get();
              bool expected = !(holder && searcher && holder != searcher) &&
                              m_pWorld->m_GridQueries.TraceMove(searcher, centre, CellCentre(to));
              if (expected && searcher == big.Get()) {
                const Vec3 c = CellCentre(to);
                expected = false;
                for (const Vec3 reach :
                     {c + Vec3{1, 0, 1}, c + Vec3{1, 0, -1}, c + Vec3{-1, 0, 1}, c + Vec3{-1, 0, -1}}) {
                  expected = expected || m_pWorld->m_GridQueries.TraceMoveAllowDrop(searcher, c, reach);
                }
              }
              EXPECT_EQ(m_pSearch->FindVisited(to) != nullptr, expected) << dx << ", " << dz;
              ++(expected ? admitted : refused);
            }
          }
        }
      }
    }
  }
  // The seed gives both answers often.
  EXPECT_GT(admitted, 500u);
  EXPECT_GT(refused, 500u);
}

TEST_F(PathSearchTest, TheStepMemoFollowsTheGroundThroughEveryWrite) {
  // An AI searcher's steps come from the world's step memo, worked out once
  // and kept until the grid's ground is written. Rounds of seeded rewrites,
  // through each way the grid hands out ground to write, each followed by an
  // expansion of every inner cell against the world's trace between the
  // centres: a memo kept past a write would admit the ground before it.
  TSmartPtr<CGameCharacter> searcher = AddCharacter();
  const i16 kFloors[] = {0, 0, 0, 64, 300};
  const i16 kBlocks[] = {0, 0, 0, 80, 512};
  const i16 kEdges[] = {0, 0, 0, 128};
  std::mt19937 random(151222);
  auto pick = [&](const auto& table) { return table[random() % std::size(table)]; };
  auto rewrite = [&](i32 x, i32 z, u32 writer) {
    const u32 key = Key(x, z);
    CWorldGrid& grid = m_pWorld->m_Grid;
    CWorldGrid::SGridCell* cell = writer == 1 ? grid.FindGroundToWrite(key) : grid.GetCell(key);
    ASSERT_NE(cell, nullptr);
    if (writer == 2) {
      grid.SetEdge(key, {random() % 2 ? 1 : -1, 0}, true, false, 0, pick(kEdges) / 256.0f);
      return;
    }
    cell->m_iFloor = pick(kFloors);
    cell->m_iOccupantHeight = pick(kBlocks);
    cell->m_iEdgeX = pick(kEdges);
    cell->m_iEdgeZ = pick(kEdges);
  };
  for (i32 z = -6; z < 6; ++z) {
    for (i32 x = -6; x < 6; ++x) rewrite(x, z, 0);
  }
  std::vector<bool> before;
  u32 changed = 0;
  for (u32 round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) {
      for (u32 n = 0; n < 6; ++n)
        rewrite(static_cast<i32>(random() % 12) - 6, static_cast<i32>(random() % 12) - 6, round % 3);
    }
    std::vector<bool> admitted;
    for (i32 z = -5; z < 5; ++z) {
      for (i32 x = -5; x < 5; ++x) {
        const u32 start = Key(x, z);
        m_pSearch->Clear();
        m_pSearch->Start(searcher.Get(), m_pWorld.Get(), start, Key(x + 100, z), nullptr);
        m_pSearch->Update(1);
        for (i32 dz = -1; dz <= 1; ++dz) {
          for (i32 dx = -1; dx <= 1; ++dx) {
            if (!dx && !dz) continue;
            const u32 to = CWorldGrid::StepKey(start, dx, dz);
            const bool expected = m_pWorld->m_GridQueries.TraceMove(searcher.Get(), CellCentre(start), CellCentre(to));
            EXPECT_EQ(m_pSearch->FindVisited(to) != nullptr, expected) << x << ", " << z << " to " << dx << ", " << dz;
            admitted.push_back(expected);
          }
        }
        // The answer came from the memo, not from the grid.
        EXPECT_NE(m_pWorld->m_StepMemo.Reach(m_pWorld->m_Grid, start), CStepMemo::kAsk);
      }
    }
    if (!before.empty()) changed += admitted != before ? 1 : 0;
    before = admitted;
  }
  // The seed changes what the expansions admit in most rounds.
  EXPECT_GE(changed, 5u);
}

TEST(PathHeapTest, PopsInPriorityQueueOrderForDistinctKeys) {
  std::mt19937 random(78);
  for (int round = 0; round < 20; ++round) {
    CPathHeap heap;
    std::vector<TSmartPtr<CPathNode>> nodes;
    std::priority_queue<float, std::vector<float>, std::greater<float>> reference;
    std::set<float> used;
    const int count = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < count; ++i) {
      float key;
      do key = static_cast<float>(random() % 100000) / 7.0f;
      while (!used.insert(key).second);
      nodes.push_back(TSmartPtr<CPathNode>(new CPathNode(i)));
      nodes.back()->m_fF = key;
      ASSERT_TRUE(heap.Push(nodes.back().Get()));
      reference.push(key);
      // Now and then a key falls or rises in place.
      if (i % 5 == 4) {
        CPathNode* moved = nodes[random() % nodes.size()].Get();
        if (moved->m_iHeapIndex < 0) continue;
        float changed;
        do changed = static_cast<float>(random() % 100000) / 7.0f;
        while (used.count(changed));
        std::priority_queue<float, std::vector<float>, std::greater<float>> rebuilt;
        while (!reference.empty()) {
          const float top = reference.top();
          reference.pop();
          rebuilt.push(top == moved->m_fF ? changed : top);
        }
        reference = rebuilt;
        used.erase(moved->m_fF);
        used.insert(changed);
        moved->m_fF = changed;
        heap.Fix(moved);
      }
    }
    while (!reference.empty()) {
      CPathNode* popped = heap.Pop();
      ASSERT_NE(popped, nullptr);
      EXPECT_EQ(popped->m_fF, reference.top());
      EXPECT_EQ(popped->m_iHeapIndex, -1);
      reference.pop();
    }
    EXPECT_EQ(heap.Pop(), nullptr);
  }
}

TEST(PathHeapTest, EqualKeysKeepTheEarlierEntryOnTop) {
  CPathHeap heap;
  TSmartPtr<CPathNode> a(new CPathNode(1)), b(new CPathNode(2)), c(new CPathNode(3));
  for (CPathNode* node : {a.Get(), b.Get(), c.Get()}) heap.Push(node);
  EXPECT_EQ(a->m_iHeapIndex, 0);
  EXPECT_EQ(b->m_iHeapIndex, 1);
  EXPECT_EQ(c->m_iHeapIndex, 2);
  EXPECT_EQ(heap.Pop(), a.Get());
  // The last entry moved up to the top does not sink past an equal child.
  EXPECT_EQ(c->m_iHeapIndex, 0);
  EXPECT_EQ(heap.Pop(), c.Get());
}

class PathSearchRandomTest : public PathSearchTest {
 protected:
  /// Cells reachable from `start` in walks TraceMove allows, inside the
  /// walled square.
  std::set<u32> Reachable(u32 start) {
    std::set<u32> seen{start};
    std::deque<u32> open{start};
    while (!open.empty()) {
      const u32 cell = open.front();
      open.pop_front();
      for (i32 dz = -1; dz <= 1; ++dz) {
        for (i32 dx = -1; dx <= 1; ++dx) {
          const u32 next = CWorldGrid::StepKey(cell, dx, dz);
          if ((dx || dz) && !seen.count(next) &&
              m_pWorld->m_GridQueries.TraceMove(nullptr, CellCentre(cell), CellCentre(next))) {
            seen.insert(next);
            open.push_back(next);
          }
        }
      }
    }
    return seen;
  }
};

TEST_F(PathSearchRandomTest, PathsWalkAndUnreachedGoalsAreUnreachableOrPastTheCap) {
  std::mt19937 random(20261213);
  int found = 0;
  int unreachable = 0;
  int capped = 0;
  for (int grid = 0; grid < 200; ++grid) {
    SCOPED_TRACE(grid);
    m_pWorld = TSmartPtr<CGameWorld>(new CGameWorld());
    const i32 size = 6 + static_cast<i32>(random() % 13);
    Room(size, size);
    const u32 density = 15 + random() % 30;
    for (i32 z = 0; z < size; ++z) {
      for (i32 x = 0; x < size; ++x) {
        if (random() % 100 < density) Wall(x, z);
      }
    }
    const u32 start = Key(0, 0), goal = Key(size - 1, size - 1);
    Cell(0, 0).m_iOccupantHeight = 0;
    Cell(size - 1, size - 1).m_iOccupantHeight = 0;
    m_pSearch->Clear();
    const std::vector<u32> path = Run(start, goal, nullptr, 1 + random() % 30);
    if (path.empty()) {
      if (m_pSearch->GetVisitedCount() > CPathSearch::kMaxVisited) {
        ++capped;
      } else {
        EXPECT_EQ(Reachable(start).count(goal), 0u);
        ++unreachable;
      }
      continue;
    }
    ++found;
    EXPECT_EQ(path.front(), start);
    EXPECT_EQ(path.back(), goal);
    for (size_t i = 1; i < path.size(); ++i) {
      const i32 dx = CWorldGrid::CellX(path[i]) - CWorldGrid::CellX(path[i - 1]);
      const i32 dz = CWorldGrid::CellZ(path[i]) - CWorldGrid::CellZ(path[i - 1]);
      EXPECT_TRUE((dx || dz) && std::abs(dx) <= 1 && std::abs(dz) <= 1);
      EXPECT_TRUE(m_pWorld->m_GridQueries.TraceMove(nullptr, CellCentre(path[i - 1]), CellCentre(path[i])));
    }
  }
  // The seed gives every outcome.
  EXPECT_GT(found, 0);
  EXPECT_GT(unreachable, 0);
  EXPECT_GT(capped, 0);
}

}  // namespace
}  // namespace vost::test
