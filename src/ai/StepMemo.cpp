/*
 * Answers which neighbouring cells can be stepped to from a given cell, working each cell out on
 * first request and keeping the result in a flat array. Reach compares the grid and its write
 * count with those last seen and calls Renew on a difference, so Work fills entries only for the
 * current ground. While the box is empty, every request ends in kAsk.
 */
#include "ai/StepMemo.h"

#include "gameworld/GameWorld.h"
#include "gameworld/GridQuery.h"
#include "gameworld/WorldGrid.h"
#include "objects/GameDoor.h"

#include <algorithm>

namespace vost {

u32 CStepMemo::Reach(CWorldGrid& grid, u32 from) {
  if (&grid != m_pGrid || grid.GetGroundWrites() != m_uWrites) Renew(grid);
  // The subtraction is unsigned, so a cell below the box's start wraps to a huge value and the one
  // comparison with the size rejects both sides.
  const u32 x = (from & 0xFFFFu) - m_uX;
  const u32 z = (from >> 16) - m_uZ;
  if (x >= m_uWidth || z >= m_uHeight) return kAsk;
  u16& entry = m_aEntries[z * m_uWidth + x];
  if (!(entry & kKnown)) entry = Work(grid, from);
  return (entry & kDoorNear) ? kAsk : (entry & kNeighbours);
}

void CStepMemo::Renew(const CWorldGrid& grid) {
  m_pGrid = &grid;
  m_uWrites = grid.GetGroundWrites();
  // The size stays zero on each early return below, and as the write count is already taken,
  // nothing is tried again until it moves.
  m_uWidth = m_uHeight = 0;
  const TArray<u32> chunks = grid.GetChunkKeys();
  if (chunks.IsEmpty()) return;
  // A chunk key holds the chunk's x (low 12 bits) and z in sixteens of the
  // cell keys' halves.
  u32 minX = 0xFFFu, minZ = 0xFFFu, maxX = 0, maxZ = 0;
  for (const u32 chunk : chunks) {
    minX = std::min(minX, chunk & 0xFFFu);
    maxX = std::max(maxX, chunk & 0xFFFu);
    minZ = std::min(minZ, chunk >> 12);
    maxZ = std::max(maxZ, chunk >> 12);
  }
  // Chunks with x from 3 to 5 give a width of 48 cells starting at cell 48.
  const u32 width = (maxX - minX + 1) * 16;
  const u32 height = (maxZ - minZ + 1) * 16;
  if (static_cast<u64>(width) * height > kMaxCells) return;
  m_aEntries.Clear();
  if (!m_aEntries.SetCount(width * height)) return;
  m_uX = minX * 16;
  m_uZ = minZ * 16;
  m_uWidth = width;
  m_uHeight = height;
}

u16 CStepMemo::Work(CWorldGrid& grid, u32 from) {
  for (i32 dz = -1; dz <= 1; ++dz) {
    for (i32 dx = -1; dx <= 1; ++dx) {
      const CWorldGrid::SGridCell& cell = grid.FindCell(CWorldGrid::StepKey(from, dx, dz));
      if ((dx || dz) && KindCast<CGameDoor>(cell.m_Occupant.Get())) return kKnown | kDoorNear;
    }
  }
  // With no door to open, the walker plays no part in a step's answer.
  SStepTest test;
  test.m_uMode = SStepTest::kDeepDropsBlock;
  test.m_pGrid = &grid;
  auto open = [&test](u32 a, u32 b) { return !CGridQueries::CanStepBetween(test, a, b); };
  u16 entry = kKnown;
  bool sideX[3] = {};
  bool sideZ[3] = {};
  for (const i32 d : {-1, 1}) {
    sideX[d + 1] = open(from, CWorldGrid::StepKey(from, d, 0));
    sideZ[d + 1] = open(from, CWorldGrid::StepKey(from, 0, d));
    if (sideX[d + 1]) entry |= static_cast<u16>(Bit(d, 0));
    if (sideZ[d + 1]) entry |= static_cast<u16>(Bit(0, d));
  }
  for (const i32 dz : {-1, 1}) {
    for (const i32 dx : {-1, 1}) {
      // A diagonal needs both side cells open from here and the corner open from each, so the
      // sides are worked out first.
      if (!sideX[dx + 1] || !sideZ[dz + 1]) continue;
      const u32 to = CWorldGrid::StepKey(from, dx, dz);
      if (open(CWorldGrid::StepKey(from, dx, 0), to) && open(CWorldGrid::StepKey(from, 0, dz), to)) {
        entry |= static_cast<u16>(Bit(dx, dz));
      }
    }
  }
  return entry;
}

}  // namespace vost
