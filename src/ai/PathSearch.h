#pragma once

// CPathSearch: a route over the cells of a game world's grid from the
// searcher's cell to a goal cell, for the AI's moving actions. An A* whose
// cost so far weighs only 0.15 against the Manhattan distance to the goal,
// so that it runs almost greedily; the work is spread over frames (each
// Update expands at most its budget of nodes) and a search gives up once it
// has visited more than 200 cells. A step passes when the world lets the
// searcher walk it (TraceMove; the world's step memo, CStepMemo, keeps the
// grid's answers between writes), no other character has claimed the cell
// (the grid cell's character, written by CAIController::ClaimCell) and, for
// a big searcher, one diagonal around the cell is open. A client
// (IPathSearchClient, usually the moving action) may replace the goal test,
// the step cost, the estimate and the step test, and may keep the visited
// nodes when only the goal moves. The finished route is a chain of nodes
// from the start to the goal that the client walks with GetCursor and Next.
//
// Allocation: a counted node per visited cell (from the engine's object
// slots, AllocObject), kept in a map of 256 buckets (store of 256 entries,
// grown by 64); the open heap grows by 8 entries. A node the map or heap
// cannot take is left out. The search owns its nodes;
// the heap and the nodes' came-from links are plain pointers into them. The
// searcher, world and client are not owned. Main thread only.

#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/Memory.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CGameCharacter;
class CGameWorld;

/// A visited cell: how it was reached and how good it looks.
class CPathNode : public CRefObject {
 public:
  // A search makes and drops its nodes by the hundred: freed slots serve the
  // next ones.
  VOST_OBJECT_SLOTS()

  explicit CPathNode(u32 cell) : m_uCell(cell) {}

  u32 m_uCell;
  /// The following node of the finished path; null at its end.
  TSmartPtr<CPathNode> m_pNext;
  CPathNode* m_pCameFrom = nullptr;
  /// Written by the client's estimate, handed to its goal test.
  float m_fClientValue = 0.0f;
  /// The heap key.
  float m_fF = 0.0f;
  /// Cost from the start.
  float m_fG = 0.0f;
  /// Place in the open heap; -1 when closed.
  i32 m_iHeapIndex = -1;
};

/// What a search asks of its client; every operation but the goal test has
/// a default.
class IPathSearchClient {
 public:
  /// This node ends the search.
  virtual bool IsGoal(u32 cell, float g, float f, float clientValue) = 0;
  /// The cost of a step; `base` is 1 straight and 1.41419995 diagonal.
  virtual float StepCost(u32 from, u32 to, float base) {
    (void)from;
    (void)to;
    return base;
  }
  /// Writes f (and a value for the goal test) and answers true, or leaves
  /// the search's own estimate.
  virtual bool Heuristic(u32 cell, float g, float* f, float* clientValue) {
    (void)cell;
    (void)g;
    (void)f;
    (void)clientValue;
    return false;
  }
  virtual bool CanStep(u32 from, u32 to) {
    (void)from;
    (void)to;
    return true;
  }
  /// Keep the visited nodes and score them again for the new goal.
  virtual bool KeepOnGoalChange(u32 oldGoal, u32 newGoal) {
    (void)oldGoal;
    (void)newGoal;
    return false;
  }

 protected:
  ~IPathSearchClient() = default;
};

/// The open list: a min-heap on f in an array, entry i's parent at i / 2 and
/// its children at 2i and 2i + 1 (the top's single child is entry 1). A node
/// rises while its parent's f is strictly greater and sinks towards the
/// smaller child (the left one on equal keys) while its own is strictly
/// greater; every move writes the node's heap index.
class CPathHeap {
 public:
  u32 GetCount() const { return m_aNodes.GetCount(); }
  bool IsEmpty() const { return m_aNodes.IsEmpty(); }
  /// Adds the node and lets it rise; false when the array cannot grow.
  bool Push(CPathNode* node);
  /// Takes the least node off (heap index -1); null when empty.
  CPathNode* Pop();
  /// Moves a node whose key changed to its place.
  void Fix(CPathNode* node);
  /// Closes every node and empties the array.
  void Clear();

 private:
  void Place(CPathNode* node, u32 index);
  void Rise(u32 index);
  void Sink(u32 index);

  TArray<CPathNode*> m_aNodes;
};

class CPathSearch : public CRefObject {
 public:
  /// The visited-cell limit.
  static constexpr u32 kMaxVisited = 200;
  /// The re-scoring cursor when there is none.
  static constexpr u32 kNoEntry = 0x7FFFFFFFu;
  /// The diagonal step: 1.41419995, a little below the square root of 2.
  static constexpr float kDiagonalCost = 1.4142f;
  static constexpr float kStraightCost = 1.0f;
  static constexpr float kCostWeight = 0.15f;

  /// A counted new search; null when it cannot be allocated.
  static CPathSearch* Create();
  ~CPathSearch() override;

  /// Begins a search, walks a finished one again, or re-targets one. With
  /// the start cell, world and client of the current search: the same goal
  /// rewinds the cursor; another goal the client lets it keep releases the
  /// path and re-scores the visited nodes. Anything else starts afresh.
  virtual void Start(CGameCharacter* searcher, CGameWorld* world, u32 start, u32 goal, IPathSearchClient* client);
  /// Re-scores, then expands at most the budget left of nodes.
  virtual void Update(u32 budget);
  /// Releases path, heap and nodes and forgets start cell and world, so the
  /// next Start begins afresh.
  virtual void Clear();
  /// A path exists, more than 200 cells were visited, or nothing is open.
  virtual bool IsDone() const;
  /// Nodes taken off the heap since the last Start.
  virtual u32 GetExpansions() const { return m_uExpansions; }
  /// The node the client walks towards; null until a path exists.
  virtual CPathNode* GetCursor() const { return m_pCursor.Get(); }
  /// Moves the cursor on and returns it; null past the goal.
  virtual CPathNode* Next();
  /// The cursor's cell and whether a node follows it, kept beside the
  /// cursor: a walk asks them every frame without reading the node.
  bool HasCursor() const { return m_pCursor.Get() != nullptr; }
  u32 GetCursorCell() const { return m_uCursorCell; }
  bool CursorHasNext() const { return m_bCursorHasNext != 0; }
  /// Builds the path to the visited node of `cell`; false when there is none.
  virtual bool PathToVisited(u32 cell);

  u32 GetVisitedCount() const { return m_Nodes.GetCount(); }
  CPathNode* FindVisited(u32 cell) const { return m_Nodes.Find(cell, TSmartPtr<CPathNode>()).Get(); }
  CPathNode* GetPathHead() const { return m_pPathHead.Get(); }
  const CPathHeap& GetHeap() const { return m_Heap; }
  bool IsRescoring() const { return m_bRescoring != 0; }

 private:
  CPathSearch() = default;

  void Reset();
  CPathNode* AddNode(u32 cell, float g, CPathNode* cameFrom);
  void Score(CPathNode* node);
  u32 Rescore(u32 budget);
  bool IsGoal(const CPathNode* node);
  void Expand(CPathNode* node);
  void TryNeighbour(CPathNode* node, i32 dx, i32 dz, float base);
  /// Whether the searcher may step from the expanded cell `from` to its
  /// neighbour (dx, dz): the cell is nobody else's and the walk between the
  /// centres passes (for a big searcher, also a diagonal beyond).
  bool CanEnter(u32 from, i32 dx, i32 dz);
  /// CanEnter's step tests and a big searcher's room, past the memo and the
  /// occupant; `known` when the memo answered for the step.
  bool CanEnterPastOccupant(u32 from, i32 dx, i32 dz, bool known);
  /// The walk between the centres of `from` and its neighbour (dx, dz), as
  /// the world's TraceMove answers it, from the expansion's step tests (for
  /// a cell the world's step memo does not hold).
  bool CanWalk(u32 from, i32 dx, i32 dz);
  /// Whether the grid blocks the step from `a` to its side neighbour `b`,
  /// asked once an expansion: `memo` is 0 until asked, then 1 open, 2 blocked.
  bool StepBlocked(u32 a, u32 b, u8& memo) const;
  void BuildPath(CPathNode* node);
  /// Points the cursor at `node` (may be null) and keeps its cell and
  /// whether a node follows it.
  void SetCursor(CPathNode* node);

  /// The cursor first, what a walk reads every frame.
  u32 m_uCursorCell = 0;
  TSmartPtr<CPathNode> m_pCursor;
  u8 m_bCursorHasNext = 0;
  u8 m_bRescoring = 0;
  u32 m_uRescoreCursor = kNoEntry;
  u32 m_uExpansions = 0;
  CGameCharacter* m_pSearcher = nullptr;
  TSmartPtr<CPathNode> m_pPathHead;
  u32 m_uStart = 0;
  u32 m_uGoal = 0;
  CGameWorld* m_pWorld = nullptr;
  CPathHeap m_Heap;
  TMap<u32, TSmartPtr<CPathNode>> m_Nodes;
  IPathSearchClient* m_pClient = nullptr;
  /// The world's step memo's answer for the cell being expanded
  /// (CStepMemo::Reach), read once an expansion.
  u32 m_uReach = 0;
  /// The grid's step tests of the cell being expanded, which its eight
  /// neighbours share (a diagonal walk tests the two side steps on each of
  /// its ways round): from the cell to its sides (+x, +z, -x, -z), and from
  /// each side on to its two corners. Cleared by every expansion: the grid
  /// may change between two frames of a search.
  u8 m_auSideSteps[4] = {};
  u8 m_auCornerSteps[8] = {};
};

}  // namespace vost
