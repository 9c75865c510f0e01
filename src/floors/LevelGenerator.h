#pragma once

// CLevelGenerator: turns a floor's seed into a grid of at most 12 x 12
// layout cells, each a 20 x 20 unit square that one slab fills: the floor's
// size, an entry and an exit cell on opposite borders, the links between
// neighbouring cells, the cells that carry objectives, and each cell's slab
// type and rotation. The world, the slabs and the characters ask it about
// the floor while it is played.
//
// The same seed, data and difficulty must give the same floor, so every draw
// comes from the generator's own random stream in a fixed order; nothing
// else draws from it and it never touches the shared stream.
//
// One generator for the whole run (CApp keeps it). It reads the slab
// catalogue, the creature weights and the slabs from the database it is
// given when made, which outlives it, and logs a failed floor to the
// platform it is given, if any. The attempt loop
// allocates nothing once warm: the visit sets are fixed flags per cell and
// the stack a fixed array of 144 cells; the candidate list keeps its
// storage. The slabs registered in the cells are held weakly (a destroyed
// slab reads as none). Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "gameworld/GameInstance.h"
#include "services/FloorRequest.h"

namespace vost {

class CDBGameLocator;
class CDBManager;
class CFactoryContext;
class CFloorDifficulty;
class CPlatform;
class CGameSlab;
class CGameWorld;

/// One set of catalogued slabs (ordinary, entry, exit or objective): the
/// slab definition names of each slab type, those not used yet on this
/// floor, and whether a type received any slab.
class CSlabGroup {
 public:
  static constexpr i32 kTypeCount = 6;

  /// Empties every bucket and every flag.
  void Clear();

  TArray<String> m_Buckets[kTypeCount];
  TArray<String> m_Remaining[kTypeCount];
  bool m_bHasSlab[kTypeCount] = {};
};

/// A creature definition under "/game.actor" and its chance within its
/// kind; a kind's weights sum to 1.
struct SWeightedActor {
  CDBNodePtr m_Actor;
  float m_fWeight = 0;
};

class CLevelGenerator : public CRefObject {
 public:
  static constexpr i32 kMaxCells = 12;
  static constexpr i32 kCellSize = 20;
  static constexpr i32 kMaxAttempts = 10000;

  /// Link bits of a layout cell, by direction index (north 0 .. west 3).
  enum ELink : u32 { LinkNorth = 1, LinkEast = 2, LinkSouth = 4, LinkWest = 8 };
  /// The special of a layout or slab cell value (bits 8-11).
  enum ESpecial : u32 { SpecialNone = 0, SpecialEntry = 0x100, SpecialExit = 0x200, SpecialObjective = 0x300 };
  /// The special's bits of a layout or slab cell value.
  static constexpr u32 kSpecialMask = 0xF00;
  enum ESlabType : i32 { SlabNothing = 0, SlabDeadEnd, SlabTurn, SlabStraight, SlabSplit, SlabCross };
  /// Creature kinds: four grades and the nests.
  enum EKind : i32 { KindA = 0, KindB, KindC, KindD, KindNest, KindCount };
  enum EGroup : i32 { GroupOrdinary = 0, GroupEntry, GroupExit, GroupObjective, GroupCount };

  /// A new generator without a layout that reads `database` (none: it finds
  /// no slab and no creature) and logs failed floors to `log` (none: no
  /// log); null when memory runs out.
  static TSmartPtr<CLevelGenerator> Create(CDBManager* database, CPlatform* log = nullptr);

  /// x in the low and y in the high 16 bits.
  static u32 Pack(i32 x, i32 y) { return (static_cast<u32>(y) << 16) | (static_cast<u32>(x) & 0xFFFF); }
  static i32 PackedX(u32 packed) { return static_cast<i32>(packed & 0xFFFF); }
  static i32 PackedY(u32 packed) { return static_cast<i32>(packed >> 16); }
  /// The cells a layout of `width` x `height` must reach: 70 % in single
  /// precision, cut toward zero.
  static i32 TargetCountFor(i32 width, i32 height);

  /// Builds the whole floor `request` names (its chapter's slabs, whether it
  /// is the chapter's last, its seed) with the values of `difficulty`,
  /// already recomputed for that request. False, with no layout, when the
  /// floor cannot be met (see BuildLayout); a failed load for the caller.
  virtual bool Generate(const CFloorDifficulty& difficulty, const SFloorRequest& request);
  /// Leaves no layout: used for mission levels.
  virtual void Reset();
  /// Reads the file of every slab the layout uses into the database root's
  /// "Slabs" node, once per slab name for the whole run, and loads the
  /// resources of the definitions read anew with `context`.
  virtual void LoadSlabs(CFactoryContext* context);
  /// Hands every cell's placement, x-major and empty ones included, to the
  /// world's locators, then publishes the objective counter as the world's
  /// script variable "all_objective".
  virtual void SpawnSlabs(CGameWorld* world);
  /// For n >= 1: one draw, and above a fraction of 0.1 a second one that
  /// switches the slab's channel 1 + (value modulo n) on.
  virtual void SwitchOnRandomChannel(CGameSlab* slab, i32 n);
  /// The creature for one spawn of the slab: none near the entry at
  /// difficulty 0, else by the slab's population record, the caps and the
  /// kind weights; draws from the floor's stream.
  virtual CDBNodePtr PickCreature(CGameSlab* slab);
  /// Answers 0 without a draw for n = 0, else one draw modulo n.
  virtual i32 Random(i32 n);
  /// A weighted choice within one kind; always one draw, even for an empty
  /// list. Null when the kind has no actor.
  virtual CDBNodePtr PickActorOfKind(i32 kind);
  /// All false without a layout; x and y are held inside the layout.
  virtual void GetCellLinks(i32 x, i32 y, bool& north, bool& east, bool& south, bool& west) const;
  virtual bool HasLayout() const { return m_iWidth >= 1 && m_iHeight >= 1; }
  /// Keeps the slab (weakly) in the layout cell under its position; nothing
  /// for null or a cell outside 0..11.
  virtual void RegisterSlab(CGameSlab* slab);
  virtual void AddObjectives(i32 n) { m_iObjectiveCounter += n; }
  virtual i32 GetObjectiveCount() const { return m_iObjectiveCounter; }
  /// The "checkpoint" locator population gave the slab at `p`; null for
  /// none.
  virtual CDBGameLocator* GetCheckpointAt(const Vec3& p) const;
  /// True only for 4-neighbour cells linked from both sides.
  virtual bool AreCellsLinked(const Vec3& a, const Vec3& b) const;
  virtual const Vec3& GetEntryPosition() const { return m_vEntryPosition; }
  virtual const Vec3& GetExitPosition() const { return m_vExitPosition; }
  /// The slab registered in the cell of `p` while it lives; null outside
  /// -19..239 on either axis (the 19 units before 0 count as cell 0). The
  /// layout's size is not consulted.
  virtual CGameSlab* GetSlabAt(const Vec3& p) const;
  virtual void ToggleFocusOnPlayer() { m_bFocusOnPlayer = !m_bFocusOnPlayer; }
  /// While the focus is switched on and the world holds a local player:
  /// true with that player's position; otherwise false.
  virtual bool GetFocusPosition(const CGameWorld* world, Vec3& position) const;

  /// Fills the four slab groups from the slab definitions under
  /// "/game.slabs" that serve shaft `shaft` (the chapter's index in
  /// "/game.chapters", -1 when not listed) and, for objective slabs, the
  /// final-floor flag. Draws nothing.
  void BuildSlabCatalogueFor(i32 shaft);
  /// The floor is the last of its chapter; Generate sets it.
  void SetFinalFloor(bool finalFloor) { m_bFinalFloor = finalFloor; }

  /// Chooses each cell's slab from the catalogue and places it; empties the
  /// catalogue after. Ordinary slabs take one draw each; entry, exit and
  /// objective slabs are chosen by difficulty index d.
  void AssignSlabsFor(i32 d);
  /// The placement of cell (x, y); a cell outside the grid answers a
  /// placement without a slab.
  const SSlabPlacement& GetPlacement(i32 x, i32 y) const;
  /// The origin corner and the facing point (X, Z) of a slab in cell (x, y)
  /// turned by `rotation` quarter turns.
  static void PlaceSlab(i32 x, i32 y, i32 rotation, SSlabPlacement& placement);

  /// The floor's caps, kind weights and actor lists for difficulty index d.
  /// Draws nothing.
  void ChooseCreatureMixFor(i32 d);
  i32 GetCap(i32 kind) const { return kind >= 0 && kind < KindCount ? m_iCaps[kind] : 0; }
  float GetKindWeight(i32 kind) const { return kind >= 0 && kind < KindCount ? m_fKindWeights[kind] : 0.0f; }
  const TArray<SWeightedActor>& GetActors(i32 kind) const { return m_Actors[kind]; }

  /// (type, rotation) of a link mask; draws for straights and crosses.
  void ClassifyCell(u32 mask, i32& type, i32& rotation);

  /// The layout half of a generation over layout sides a and b, from the
  /// stream where it stands: the size, the attempt loop, the objectives and
  /// the classification. False, with no
  /// layout left, when no attempt is accepted within kMaxAttempts or when
  /// objectives are needed and the objective group has no slab at all.
  bool BuildLayout(i32 a, i32 b, i32 objectivesNeeded);

  /// Seeds the floor's random stream.
  void SetSeed(u32 seed) { m_uiSeed = m_uiRandomState = seed; }
  u32 GetRandomState() const { return m_uiRandomState; }
  i32 GetWidth() const { return m_iWidth; }
  i32 GetHeight() const { return m_iHeight; }
  i32 GetCellCount() const { return m_iCellCount; }
  i32 GetTargetCount() const { return m_iTargetCount; }
  /// Attempts the last BuildLayout made.
  i32 GetAttemptCount() const { return m_iAttempts; }
  u32 GetLayoutCell(i32 x, i32 y) const { return InLayout(x, y) ? m_uiLayout[x][y] : 0; }
  u32 GetSlabCell(i32 x, i32 y) const { return InLayout(x, y) ? m_uiSlabCells[x][y] : 0; }
  u32 GetEntryCell() const { return m_uiEntryCell; }
  u32 GetExitCell() const { return m_uiExitCell; }
  const TArray<u32>& GetCandidates() const { return m_Candidates; }
  i32 GetCandidateCount() const { return m_iCandidateCount; }
  CSlabGroup& GetSlabGroup(EGroup group) { return m_Groups[group]; }
  bool IsFocusOnPlayer() const { return m_bFocusOnPlayer; }
  /// The database the generator reads; a subclass made without Create is
  /// given it here.
  void SetDatabase(CDBManager* database) { m_pDatabase = database; }
  CDBManager* GetDatabase() const { return m_pDatabase; }

 protected:
  CLevelGenerator();

  /// One draw: the 15-bit value.
  u32 Draw();
  /// One draw as a fraction in [0, 1).
  float DrawFraction();
  /// One draw: holds for a fraction of at most 0.5.
  bool Coin() { return DrawFraction() <= 0.5f; }

  void ResetLayout();
  /// The weighted kind choice of PickCreature: up to five draws, then A.
  i32 ChooseWeightedKind(CGameSlab& slab);
  void PlaceEntry();
  void PlaceExit();
  bool RunAttempt(i32 objectivesNeeded);
  void VisitCell(u32 cell);
  void ExpandCell(u32 cell);

 private:
  static bool InGrid(i32 x, i32 y) { return x >= 0 && y >= 0 && x < kMaxCells && y < kMaxCells; }
  bool InLayout(i32 x, i32 y) const { return x >= 0 && y >= 0 && x < m_iWidth && y < m_iHeight; }
  /// The link of a border cell: inward on a holding coin, else along the
  /// border (one more draw away from the corners).
  u32 ChooseBorderLink(bool topOrBottom, i32 x, i32 y);
  void ClearVisits();
  void ClearLayoutCells();

  u32 m_uiLayout[kMaxCells][kMaxCells] = {};
  u32 m_uiSlabCells[kMaxCells][kMaxCells] = {};
  TWeakPtr<CGameSlab> m_Slabs[kMaxCells][kMaxCells];
  SSlabPlacement m_Placements[kMaxCells][kMaxCells];
  i32 m_iWidth = 0;
  i32 m_iHeight = 0;
  i32 m_iCellCount = 0;
  i32 m_iTargetCount = 0;
  bool m_bQueued[kMaxCells][kMaxCells] = {};
  bool m_bDone[kMaxCells][kMaxCells] = {};
  u32 m_uiStack[kMaxCells * kMaxCells] = {};
  i32 m_iStackSize = 0;
  u32 m_uiEntryCell = 0;
  u32 m_uiExitCell = 0;
  Vec3 m_vEntryPosition;
  Vec3 m_vExitPosition;
  TArray<u32> m_Candidates;
  u32 m_uiEntryLink = 0;
  u32 m_uiExitLink = 0;
  bool m_bExitReached = false;
  i32 m_iObjectiveCounter = 0;
  i32 m_iCandidateCount = 0;
  u32 m_uiSeed = 0;
  u32 m_uiRandomState = 0;
  CSlabGroup m_Groups[GroupCount];
  bool m_bFocusOnPlayer = false;
  /// Per slab: A (unused, no cap), B, C, D and nest.
  i32 m_iCaps[KindCount] = {};
  float m_fKindWeights[KindCount] = {};
  bool m_bFinalFloor = false;
  TArray<SWeightedActor> m_Actors[KindCount];
  i32 m_iAttempts = 0;
  /// The difficulty index the creature mix was chosen for.
  i32 m_iMixDifficulty = 0;
  CDBManager* m_pDatabase = nullptr;
  CPlatform* m_pLog = nullptr;
};

}  // namespace vost
