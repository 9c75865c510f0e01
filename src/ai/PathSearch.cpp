#include "ai/PathSearch.h"

#include "ai/StepMemo.h"
#include "characters/GameCharacter.h"
#include "gameworld/GameInstance.h"
#include "gameworld/GameWorld.h"
#include "gameworld/GridQuery.h"
#include "gameworld/WorldGrid.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vost {

namespace {

float Manhattan(u32 a, u32 b) {
  return static_cast<float>(std::abs(CWorldGrid::CellX(a) - CWorldGrid::CellX(b)) +
                            std::abs(CWorldGrid::CellZ(a) - CWorldGrid::CellZ(b)));
}

struct SNeighbour {
  i32 m_iX;
  i32 m_iZ;
  float m_fCost;
};

// Diagonals first.
constexpr SNeighbour kNeighbours[8] = {
    {1, 1, CPathSearch::kDiagonalCost},   {1, -1, CPathSearch::kDiagonalCost}, {-1, 1, CPathSearch::kDiagonalCost},
    {-1, -1, CPathSearch::kDiagonalCost}, {1, 0, CPathSearch::kStraightCost},  {0, 1, CPathSearch::kStraightCost},
    {-1, 0, CPathSearch::kStraightCost},  {0, -1, CPathSearch::kStraightCost},
};

// The room a big searcher needs around a cell, tried in this order.
constexpr SNeighbour kClearance[4] = {{1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}};

/// The side of a unit step along one axis: +x 0, +z 1, -x 2, -z 3.
u32 SideOf(i32 dx, i32 dz) {
  if (dx != 0) return dx > 0 ? 0 : 2;
  return dz > 0 ? 1 : 3;
}

/// Whether the step from the key by (dx, dz) takes a half of the key round
/// its wrap.
bool Wraps(u32 key, i32 dx, i32 dz) {
  const i32 x = static_cast<i32>(key & 0xFFFFu) + dx;
  const i32 z = static_cast<i32>(key >> 16) + dz;
  return x < 0 || x > 0xFFFF || z < 0 || z > 0xFFFF;
}

}  // namespace

// --- The open heap -------------------------------------------------------------

bool CPathHeap::Push(CPathNode* node) {
  const u32 index = m_aNodes.GetCount();
  if (!m_aNodes.Append(node)) return false;
  node->m_iHeapIndex = static_cast<i32>(index);
  Rise(index);
  return true;
}

CPathNode* CPathHeap::Pop() {
  if (m_aNodes.IsEmpty()) return nullptr;
  CPathNode* top = m_aNodes[0];
  const u32 last = m_aNodes.GetCount() - 1;
  if (last > 0) Place(m_aNodes[last], 0);
  m_aNodes.RemoveAt(last);
  if (last > 0) Sink(0);
  top->m_iHeapIndex = -1;
  return top;
}

void CPathHeap::Fix(CPathNode* node) {
  if (node->m_iHeapIndex < 0) return;
  const u32 index = static_cast<u32>(node->m_iHeapIndex);
  Rise(index);
  if (node->m_iHeapIndex == static_cast<i32>(index)) Sink(index);
}

void CPathHeap::Clear() {
  for (CPathNode* node : m_aNodes) node->m_iHeapIndex = -1;
  m_aNodes.Clear();
}

void CPathHeap::Place(CPathNode* node, u32 index) {
  m_aNodes[index] = node;
  node->m_iHeapIndex = static_cast<i32>(index);
}

void CPathHeap::Rise(u32 index) {
  CPathNode* node = m_aNodes[index];
  while (index > 0) {
    const u32 parent = index / 2;
    if (!(m_aNodes[parent]->m_fF > node->m_fF)) break;
    Place(m_aNodes[parent], index);
    index = parent;
  }
  Place(node, index);
}

void CPathHeap::Sink(u32 index) {
  CPathNode* node = m_aNodes[index];
  const u32 count = m_aNodes.GetCount();
  for (;;) {
    // The top's children would be itself and entry 1.
    const u32 left = index == 0 ? 1 : 2 * index;
    if (left >= count) break;
    u32 child = left;
    if (index > 0 && left + 1 < count && m_aNodes[left + 1]->m_fF < m_aNodes[left]->m_fF) child = left + 1;
    if (!(node->m_fF > m_aNodes[child]->m_fF)) break;
    Place(m_aNodes[child], index);
    index = child;
  }
  Place(node, index);
}

// --- The search ------------------------------------------------------------------

CPathSearch* CPathSearch::Create() { return new (std::nothrow) CPathSearch(); }

CPathSearch::~CPathSearch() { Reset(); }

void CPathSearch::Start(CGameCharacter* searcher, CGameWorld* world, u32 start, u32 goal, IPathSearchClient* client) {
  m_pSearcher = searcher;
  m_uExpansions = 0;
  if (start == m_uStart && world == m_pWorld && client == m_pClient && world) {
    if (goal == m_uGoal) {
      SetCursor(m_pPathHead.Get());
      return;
    }
    if (client && client->KeepOnGoalChange(m_uGoal, goal)) {
      m_pPathHead.Reset();
      SetCursor(nullptr);
      m_uGoal = goal;
      m_bRescoring = 1;
      m_uRescoreCursor = kNoEntry;
      for (u32 i = 0; i < m_Nodes.GetUsed(); ++i) {
        if (!m_Nodes.GetEntries()[i].IsFree()) {
          m_uRescoreCursor = i;
          break;
        }
      }
      return;
    }
  }
  Reset();
  m_pClient = client;
  m_uStart = start;
  m_uGoal = goal;
  m_pWorld = world;
  if (CPathNode* node = AddNode(start, 0.0f, nullptr)) m_Heap.Push(node);
}

void CPathSearch::Update(u32 budget) {
  budget = Rescore(budget);
  for (u32 expanded = 0; expanded < budget; ++expanded) {
    if (m_pPathHead || m_Nodes.GetCount() > kMaxVisited) return;
    CPathNode* node = m_Heap.Pop();
    if (!node) return;
    ++m_uExpansions;
    if (IsGoal(node)) {
      BuildPath(node);
      return;
    }
    Expand(node);
  }
}

void CPathSearch::Clear() {
  Reset();
  m_uStart = 0;
  m_pWorld = nullptr;
}

bool CPathSearch::IsDone() const { return m_pPathHead || m_Nodes.GetCount() > kMaxVisited || m_Heap.IsEmpty(); }

CPathNode* CPathSearch::Next() {
  if (!m_pCursor) return nullptr;
  SetCursor(m_pCursor->m_pNext.Get());
  return m_pCursor.Get();
}

bool CPathSearch::PathToVisited(u32 cell) {
  CPathNode* node = FindVisited(cell);
  if (!node) return false;
  BuildPath(node);
  return true;
}

void CPathSearch::Reset() {
  m_pPathHead.Reset();
  SetCursor(nullptr);
  m_Heap.Clear();
  // The nodes' own links would keep chains of them alive past the map.
  for (auto& entry : m_Nodes) entry.m_value->m_pNext.Reset();
  m_Nodes.Clear();
  m_bRescoring = 0;
  m_uRescoreCursor = kNoEntry;
}

CPathNode* CPathSearch::AddNode(u32 cell, float g, CPathNode* cameFrom) {
  TSmartPtr<CPathNode> node(new (std::nothrow) CPathNode(cell));
  if (!node) return nullptr;
  node->m_fG = g;
  node->m_pCameFrom = cameFrom;
  Score(node.Get());
  if (!m_Nodes.Insert(cell, node)) return nullptr;
  return node.Get();
}

void CPathSearch::Score(CPathNode* node) {
  if (m_pClient && m_pClient->Heuristic(node->m_uCell, node->m_fG, &node->m_fF, &node->m_fClientValue)) return;
  node->m_fF = kCostWeight * node->m_fG + Manhattan(node->m_uCell, m_uGoal);
}

u32 CPathSearch::Rescore(u32 budget) {
  if (!m_bRescoring) return budget;
  const u32 used = m_Nodes.GetUsed();
  while (budget > 0 && m_uRescoreCursor < used) {
    CPathNode* node = m_Nodes.GetEntries()[m_uRescoreCursor].m_value.Get();
    Score(node);
    m_Heap.Fix(node);
    if (m_pClient && m_pClient->IsGoal(node->m_uCell, node->m_fG, node->m_fF, node->m_fClientValue)) {
      // A found path ends the re-scoring: the search is over.
      m_bRescoring = 0;
      BuildPath(node);
      return 0;
    }
    do {
      ++m_uRescoreCursor;
    } while (m_uRescoreCursor < used && m_Nodes.GetEntries()[m_uRescoreCursor].IsFree());
    --budget;
  }
  if (m_uRescoreCursor >= used) {
    m_bRescoring = 0;
    m_uRescoreCursor = kNoEntry;
  }
  return budget;
}

bool CPathSearch::IsGoal(const CPathNode* node) {
  if (m_pClient) return m_pClient->IsGoal(node->m_uCell, node->m_fG, node->m_fF, node->m_fClientValue);
  return node->m_uCell == m_uGoal;
}

// CanEnter and TryNeighbour inline into the expansion's eight steps: most
// steps end at the memo's bit or the occupant, and the calls would cost a
// good part of that.
[[gnu::always_inline]] inline bool CPathSearch::CanEnter(u32 from, i32 dx, i32 dz) {
  if (!m_pWorld) return false;
  const u32 to = CWorldGrid::StepKey(from, dx, dz);
  // The memo's answer is a bit test, cheaper than the cell's occupant: it
  // goes first. The step tests of a cell the memo does not hold go last.
  const bool known = m_uReach != CStepMemo::kAsk && !Wraps(from, dx, dz);
  if (known && !(m_uReach & CStepMemo::Bit(dx, dz))) return false;
  const CGameCharacter* occupant = m_pWorld->m_Grid.FindCell(to).m_Character.Get();
  if (occupant && m_pSearcher && occupant != m_pSearcher) return false;
  if (known && (!m_pSearcher || !m_pSearcher->m_bBigDude)) return true;
  return CanEnterPastOccupant(from, dx, dz, known);
}

[[gnu::always_inline]] inline void CPathSearch::TryNeighbour(CPathNode* node, i32 dx, i32 dz, float base) {
  const u32 cell = CWorldGrid::StepKey(node->m_uCell, dx, dz);
  if (node->m_pCameFrom && node->m_pCameFrom->m_uCell == cell) return;
  if (!CanEnter(node->m_uCell, dx, dz)) return;
  float cost = base;
  if (m_pClient) {
    if (!m_pClient->CanStep(node->m_uCell, cell)) return;
    cost = m_pClient->StepCost(node->m_uCell, cell, base);
  }
  const float g = node->m_fG + cost;
  CPathNode* visited = FindVisited(cell);
  if (!visited) {
    if (CPathNode* added = AddNode(cell, g, node)) {
      // A node the heap cannot take stays closed.
      m_Heap.Push(added);
    }
    return;
  }
  if (visited->m_fG <= g) return;
  visited->m_fG = g;
  visited->m_pCameFrom = node;
  Score(visited);
  if (visited->m_iHeapIndex < 0) {
    m_Heap.Push(visited);
  } else {
    m_Heap.Fix(visited);
  }
}

void CPathSearch::Expand(CPathNode* node) {
  m_uReach = m_pWorld ? m_pWorld->m_StepMemo.Reach(m_pWorld->m_Grid, node->m_uCell) : CStepMemo::kAsk;
  std::memset(m_auSideSteps, 0, sizeof(m_auSideSteps));
  std::memset(m_auCornerSteps, 0, sizeof(m_auCornerSteps));
#pragma GCC unroll 8
  for (const SNeighbour& step : kNeighbours) TryNeighbour(node, step.m_iX, step.m_iZ, step.m_fCost);
}

bool CPathSearch::CanEnterPastOccupant(u32 from, i32 dx, i32 dz, bool known) {
  if (!known && !CanWalk(from, dx, dz)) return false;
  if (!m_pSearcher || !m_pSearcher->m_bBigDude) return true;
  const Vec3 centre = CellCentre(CWorldGrid::StepKey(from, dx, dz));
  for (const SNeighbour& corner : kClearance) {
    const Vec3 reach{centre.x + static_cast<float>(corner.m_iX), centre.y, centre.z + static_cast<float>(corner.m_iZ)};
    if (m_pWorld->m_GridQueries.TraceMoveAllowDrop(m_pSearcher, centre, reach)) return true;
  }
  return false;
}

bool CPathSearch::CanWalk(u32 from, i32 dx, i32 dz) {
  const u32 to = CWorldGrid::StepKey(from, dx, dz);
  // Across the keys' wrap the two centres lie the grid's width apart and the
  // walk heads the other way: the world's own trace answers that.
  if (Wraps(from, dx, dz)) return m_pWorld->m_GridQueries.TraceMove(m_pSearcher, CellCentre(from), CellCentre(to));
  // Between neighbours' centres TraceMove tests the step along each axis the
  // walk takes, and on a diagonal both ways round the corner.
  if (dz == 0 || dx == 0) return !StepBlocked(from, to, m_auSideSteps[SideOf(dx, dz)]);
  const u32 sideX = CWorldGrid::StepKey(from, dx, 0);
  const u32 sideZ = CWorldGrid::StepKey(from, 0, dz);
  return !(StepBlocked(from, sideX, m_auSideSteps[SideOf(dx, 0)]) ||
           StepBlocked(sideX, to, m_auCornerSteps[2 * SideOf(dx, 0) + (dz < 0 ? 1 : 0)]) ||
           StepBlocked(from, sideZ, m_auSideSteps[SideOf(0, dz)]) ||
           StepBlocked(sideZ, to, m_auCornerSteps[2 * SideOf(0, dz) + (dx < 0 ? 1 : 0)]));
}

bool CPathSearch::StepBlocked(u32 a, u32 b, u8& memo) const {
  if (memo == 0) {
    SStepTest test;
    test.m_uMode = SStepTest::kDeepDropsBlock;
    test.m_pGrid = &m_pWorld->m_Grid;
    test.m_pWalker = m_pSearcher;
    memo = CGridQueries::CanStepBetween(test, a, b) ? 2 : 1;
  }
  return memo == 2;
}

void CPathSearch::BuildPath(CPathNode* node) {
  if (!node) {
    m_pPathHead.Reset();
    SetCursor(nullptr);
    return;
  }
  // The goal ends the path, whatever an earlier path linked it to; the walk
  // back is bounded by the visited count in case a client's costs looped
  // the came-from links.
  node->m_pNext.Reset();
  CPathNode* first = node;
  for (u32 steps = m_Nodes.GetCount(); first->m_pCameFrom && steps > 0; --steps) {
    first->m_pCameFrom->m_pNext = first;
    first = first->m_pCameFrom;
  }
  m_pPathHead = first;
  SetCursor(first);
}

void CPathSearch::SetCursor(CPathNode* node) {
  m_pCursor = node;
  m_uCursorCell = node ? node->m_uCell : 0;
  m_bCursorHasNext = node && node->m_pNext ? 1 : 0;
}

}  // namespace vost
