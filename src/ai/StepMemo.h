#pragma once

// CStepMemo: which of its eight neighbours a walker may reach from a grid
// cell in one step, as the route search asks it (CPathSearch::CanWalk: the
// step along each axis the walk takes, CGridQueries::CanStepBetween with deep
// drops blocking, and on a diagonal both ways round the corner), kept per
// cell so that the searches of every AI reuse the answers.
//
// A step's answer comes from the two cells' ground (floors, what stands on
// them, the edge between), which changes only through the grid's counted
// writes (CWorldGrid::GetGroundWrites): the memo forgets everything when the
// count moves. Only an automatic door standing on the cell stepped into lets
// the walker decide; a cell with a door among its neighbours is answered
// from the grid every time. The memo covers the box of the grid's chunks as
// it was when the count last moved; steps from cells beyond it, or across
// the keys' wrap, are the caller's to ask.
//
// Allocation: a 16-bit entry per cell of the box, made again (and grown
// only when the box outgrows it) when the count moves; no box larger than
// kMaxCells is kept. Main thread only.

#include "foundation/Array.h"
#include "foundation/Types.h"

namespace vost {

class CWorldGrid;

class CStepMemo {
 public:
  /// The largest box kept, in cells (2 MB of entries).
  static constexpr u32 kMaxCells = 1u << 20;

  /// The bit of neighbour (dx, dz) (each -1, 0 or 1, not both 0) in Reach's
  /// answer.
  static constexpr u32 Bit(i32 dx, i32 dz) { return 1u << static_cast<u32>((dx + 1) * 3 + (dz + 1)); }

  /// The neighbours of `from` a walker may step to, a bit each (Bit), or
  /// kAsk when the memo holds no answer for the cell: beyond the box, a
  /// door among its neighbours, or a box too large to keep.
  u32 Reach(CWorldGrid& grid, u32 from);

  /// Reach's answer when the grid must be asked.
  static constexpr u32 kAsk = 0x8000u;

 private:
  /// An entry's bits beside the neighbours': worked out, and asked of the
  /// grid every time.
  static constexpr u16 kKnown = 0x4000u;
  static constexpr u16 kDoorNear = 0x2000u;
  static constexpr u16 kNeighbours = 0x01FFu;

  /// Starts afresh over the grid's chunks as they are now.
  void Renew(const CWorldGrid& grid);
  /// Works out the cell's entry from the grid.
  static u16 Work(CWorldGrid& grid, u32 from);

  TArray<u16> m_aEntries;
  const CWorldGrid* m_pGrid = nullptr;
  u64 m_uWrites = 0;
  /// The box, in the keys' unwrapped halves: x from m_uX, z from m_uZ.
  u32 m_uX = 0;
  u32 m_uZ = 0;
  u32 m_uWidth = 0;
  u32 m_uHeight = 0;
};

}  // namespace vost
