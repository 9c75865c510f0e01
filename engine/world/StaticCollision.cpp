/*
 * Lays out, fills and empties the sparse cell grid that the triangles are filed in. Setup picks
 * key bits, bucket count and offset for a box; SetAxisBits and SetCellSize derive from them the
 * shifts, masks and centres that turn positions into keys. A lookup asks the table of recent
 * answers, then the bucket chain, and GetOrCreateCell adds a missing cell through InsertCell,
 * which also grows the occupied box. Stored cells share one array while run-time cells are
 * allocated singly, so clean-up has to unhook the latter while their bucket table still stands.
 */
#include "world/StaticCollision.h"

#include "world/PhysicsNode.h"
#include "world/VectorAxis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

namespace vost {

VOST_DEFINE_RTTI(CStaticCollision, "CStaticCollision", CCollisionResource);
VOST_DEFINE_CLASS_RECORD(CStaticCollision, "STCO", nullptr);

namespace {

/// The largest index of an axis with `bits` key bits.
u32 AxisMax(u32 bits) { return bits ? static_cast<u32>((u64{1} << bits) - 1) : 0; }

/// The bits needed for `n`, plus one (n = 1 takes 2).
u32 SetupBits(i64 n) {
  u32 bits = 0;
  while ((n >> bits) != 0) ++bits;
  // The extra bit leaves over half of the axis spare: n = 5 needs 3 bits and gets 4, so 16 cells
  // hold a box 5 cells long.
  return bits + 1;
}

/// (int)(q) for a grid quotient, kept within what a key can hold: NaN and
/// negatives give 0.
i64 TruncateQuotient(double q) {
  if (!(q > 0)) return 0;
  if (q > 4294967295.0) return 4294967295;
  return static_cast<i64>(q);
}

u32 SmallestPowerOfTwoNotBelow(u64 n) {
  // Stopping at 0x80000000 keeps the shift from reaching 0, with which the loop would never end
  // for a larger n.
  u32 p = 1;
  while (p < n && p < 0x80000000u) p <<= 1;
  return p;
}

}  // namespace

CStaticCollision::CStaticCollision() {
  // Derives the shifts 16, 16, 0 and the masks 0xFFFF0000, 0, 0x0000FFFF from the default bits 16,
  // 0, 16.
  SetAxisBits(m_uAxisBits);
  SetCellSize(Vec3{21, 21, 21});
  for (int a = 0; a < 3; ++a) {
    // An inverted range, so that the first cell inserted sets both ends.
    m_uOccupiedMin[a] = 0xFFFFFFFFu;
    m_uOccupiedMax[a] = 0;
  }
  m_vOccupiedMin = Vec3{FLT_MAX, FLT_MAX, FLT_MAX};
  m_vOccupiedMax = Vec3{-FLT_MAX, -FLT_MAX, -FLT_MAX};
}

CStaticCollision::~CStaticCollision() {
  Clear();
  delete[] m_ppBuckets;
}

void CStaticCollision::Clear() {
  // Has to go first: it walks the cell array by its count and unhooks run-time cells from the
  // bucket table, which the lines below reset.
  ReleaseLinks();
  m_uCellCount = 0;
  m_uIndexCount = 0;
  if (m_ppBuckets) std::fill(m_ppBuckets, m_ppBuckets + m_uBucketCount, nullptr);
  ForgetFound();
  delete[] m_pCells;
  m_pCells = nullptr;
  if (m_pTriangles) m_pTriangles->Destroy();
  m_pTriangles = nullptr;
  delete[] m_pIndices;
  m_pIndices = nullptr;
  m_uCandidateCount = 0;
}

bool CStaticCollision::AllocateBuckets(u32 count) {
  // Value-initialised, so every chain starts empty. On failure the old table stays in use.
  SStaticCell** buckets = new (std::nothrow) SStaticCell*[count]();
  if (!buckets) return false;
  delete[] m_ppBuckets;
  m_ppBuckets = buckets;
  m_uBucketCount = count;
  ForgetFound();
  m_uBucketMask = count - 1;
  return true;
}

bool CStaticCollision::SetAxisBits(const u32 bits[3]) {
  // Each count is tested before the sum, which huge values could wrap back to 32 or less. X lies
  // above Y above Z: bits 10, 11, 11 give shifts 22, 11, 0.
  if (bits[0] > 32 || bits[1] > 32 || bits[2] > 32 || bits[0] + bits[1] + bits[2] > 32) return false;
  const u32 shifts[3] = {bits[1] + bits[2], bits[2], 0};
  for (int a = 0; a < 3; ++a) {
    m_uAxisBits[a] = bits[a];
    m_uAxisShifts[a] = shifts[a];
    // Shifted in 64 bits because a shift can be 32, as for X with bits 0, 32, 0.
    m_uAxisMasks[a] = static_cast<u32>(u64{AxisMax(bits[a])} << shifts[a]);
  }
  return true;
}

void CStaticCollision::SetCellSize(const Vec3& size) {
  for (int a = 0; a < 3; ++a) {
    const float s = AxisOf(size, a);
    AxisOf(m_vCellSize, a) = s;
    AxisOf(m_vInverseCellSize, a) = 1.0f / s;
    AxisOf(m_vHalfCellSize, a) = s / 2;
    const float offsetInCells = AxisOf(m_vOffset, a) / s;
    AxisOf(m_vOffsetInCells, a) = offsetInCells;
    // GetCellIndex returns before it reads the centres of an axis without bits, so those are left
    // alone.
    if (m_uAxisBits[a] != 0) {
      AxisOf(m_vFirstCentre, a) = (0 - offsetInCells) * s + s / 2;
      AxisOf(m_vLastCentre, a) = (static_cast<float>(AxisMax(m_uAxisBits[a])) - offsetInCells) * s + s / 2;
    }
  }
}

bool CStaticCollision::Setup(const Vec3& cellSize, const Vec3& lo, const Vec3& hi) {
  Vec3 size = cellSize;
  for (int a = 0; a < 3; ++a) {
    const float s = AxisOf(size, a);
    if (!(s > 0) || !std::isfinite(s)) return false;
    if (!std::isfinite(AxisOf(lo, a)) || !std::isfinite(AxisOf(hi, a))) return false;
  }
  u32 bits[3];
  for (;;) {
    for (int a = 0; a < 3; ++a) {
      // The added 1 counts the partly filled last cell: an extent of 100 at size 21 truncates to 4
      // and needs 5 cells.
      bits[a] = SetupBits(TruncateQuotient((double(AxisOf(hi, a)) - AxisOf(lo, a)) / AxisOf(size, a)) + 1);
    }
    if (bits[0] + bits[1] + bits[2] <= 32) break;
    // A cube of 100000 at size 21 asks for 14 bits an axis, 42 in all; six growths reach a size of
    // about 239 and 10 bits each.
    size *= 1.5f;
  }
  // Spare key bits go Y, Z, X, ... so that the grid reaches as far as the key
  // allows.
  for (int next = 1; bits[0] + bits[1] + bits[2] < 32; next = (next + 1) % 3) ++bits[next];

  double cells = 1;
  for (int a = 0; a < 3; ++a) cells *= (double(AxisOf(hi, a)) - AxisOf(lo, a)) / AxisOf(size, a);
  // A table larger than a stored one would make a collision that writes a
  // file no reader takes.
  const u32 buckets = BucketCountFor(static_cast<u64>(TruncateQuotient(cells)));
  // Up to here only locals have changed, so a refused box leaves the old grid usable. Clearing
  // must precede the new table, as run-time cells are unhooked from the old one.
  Clear();
  if (!AllocateBuckets(buckets)) return false;

  SetAxisBits(bits);
  for (int a = 0; a < 3; ++a) {
    // Half the grid's length, so that the box centre falls into the middle cell: with size 21, 4
    // bits and a box from 0 to 100, the offset is 168 - 50 = 118, and (50 + 118) / 21 is index 8
    // of 16.
    const double span = double(AxisOf(size, a)) * double(u64{1} << bits[a]) / 2;
    const double centre = (double(AxisOf(lo, a)) + AxisOf(hi, a)) / 2;
    AxisOf(m_vOffset, a) = static_cast<float>(std::clamp(span - centre, -32000.0, 32000.0));
  }
  SetCellSize(size);
  return true;
}

// 5000 cells give 8192 buckets; 40000 would give 65536 and are held to 32768.
u32 CStaticCollision::BucketCountFor(u64 cells) { return std::min(SmallestPowerOfTwoNotBelow(cells), kMaxBuckets); }

// --- Keys and cells ------------------------------------------------------------

float CStaticCollision::CellCentre(int axis, u32 index) const {
  const float s = AxisOf(m_vCellSize, axis);
  return (static_cast<float>(index) - AxisOf(m_vOffsetInCells, axis)) * s + s / 2;
}

SStaticCell* CStaticCollision::FindCell(u32 key) {
  if (!m_ppBuckets) return nullptr;
  SFoundCell& found = FoundEntry(key);
  // A known null is a hit too: the key has no cell. The flag is needed because 0 is a valid key.
  if (found.m_uKnown && found.m_uKey == key) return found.m_pCell;
  SStaticCell* cell = FindInChain(key);
  found = SFoundCell{key, 1, cell};
  return cell;
}

SStaticCell* CStaticCollision::FindInChain(u32 key) {
  SStaticCell** head = &m_ppBuckets[key & m_uBucketMask];
  SStaticCell* previous = nullptr;
  for (SStaticCell* cell = *head; cell; previous = cell, cell = cell->m_pNext) {
    if (cell->m_uKey != key) continue;
    // Only a cell behind the head moves: finding C in A, B, C leaves C, A, B. The walk ends here,
    // so relinking cannot disturb it.
    if (previous) {
      previous->m_pNext = cell->m_pNext;
      cell->m_pNext = *head;
      *head = cell;
    }
    return cell;
  }
  return nullptr;
}

void CStaticCollision::ForgetFound() { std::fill(std::begin(m_aFound), std::end(m_aFound), SFoundCell{}); }

// Expects the grid and bucket table to be set, and does not look for a cell with the same key; a
// newer one would hide the older from lookups.
void CStaticCollision::InsertCell(SStaticCell* cell) {
  // A recent answer may be that the key has no cell.
  FoundEntry(cell->m_uKey).m_uKnown = 0;
  SStaticCell** head = &m_ppBuckets[cell->m_uKey & m_uBucketMask];
  cell->m_pNext = *head;
  *head = cell;
  for (int a = 0; a < 3; ++a) {
    if (m_uAxisBits[a] == 0) {
      AxisOf(m_vOccupiedMin, a) = 0;
      AxisOf(m_vOccupiedMax, a) = 0;
      continue;
    }
    const u32 index = DecodeKey(cell->m_uKey, a);
    // The range only grows; deleting run-time cells does not shrink it.
    m_uOccupiedMin[a] = std::min(m_uOccupiedMin[a], index);
    m_uOccupiedMax[a] = std::max(m_uOccupiedMax[a], index);
    const float half = AxisOf(m_vHalfCellSize, a);
    AxisOf(m_vOccupiedMin, a) = CellCentre(a, m_uOccupiedMin[a]) - half;
    AxisOf(m_vOccupiedMax, a) = CellCentre(a, m_uOccupiedMax[a]) + half;
  }
}

SStaticCell* CStaticCollision::GetOrCreateCell(u32 ix, u32 iy, u32 iz) {
  if (!m_ppBuckets) return nullptr;
  const u32 indices[3] = {ix, iy, iz};
  for (int a = 0; a < 3; ++a) {
    // A larger index would spill into the next axis's bits: with 16 bits for Z, index 0x10000
    // would read as a step in X.
    if (m_uAxisBits[a] != 0 && indices[a] > AxisMax(m_uAxisBits[a])) return nullptr;
  }
  const u32 key = ComposeKey(ix, iy, iz);
  if (SStaticCell* found = FindCell(key)) return found;
  SStaticCell* cell = new (std::nothrow) SStaticCell();
  if (!cell) return nullptr;
  cell->m_uKey = key;
  // Recorded before it enters a chain, so a failed append can delete the cell with nothing
  // pointing at it.
  if (!m_RunTimeCells.Append(cell)) {
    delete cell;
    return nullptr;
  }
  InsertCell(cell);
  return cell;
}

u32 CStaticCollision::GetChainLength(u32 i) const {
  if (i >= m_uBucketCount) return 0;
  u32 length = 0;
  for (const SStaticCell* cell = m_ppBuckets[i]; cell; cell = cell->m_pNext) ++length;
  return length;
}

// --- Clean-up ------------------------------------------------------------------

void CStaticCollision::ReleaseLinks() {
  auto releaseCell = [](SStaticCell& cell) {
    // Reads the list head afresh each round, because destroying a node can change the list.
    while (SNodeLink* link = cell.m_pLinks) {
      link->m_pNode->Destroy();
      // Destroying the node normally unlinks it through its collision world;
      // a link left behind (a node whose world is gone) must not stop the
      // clean-up.
      if (cell.m_pLinks != link) continue;
      cell.m_pLinks = link->m_pNext;
      if (cell.m_pLinks) cell.m_pLinks->m_pPrev = nullptr;
    }
    cell.m_ExtraTriangles.Clear();
  };
  for (u32 i = 0; i < m_uCellCount; ++i) releaseCell(m_pCells[i]);
  // Run-time cells hold links as well; their nodes are released the same way
  // before the cells go.
  for (SStaticCell* cell : m_RunTimeCells) releaseCell(*cell);
  // A second pass, since a node's links can span several cells: none is deleted until all lists
  // are empty.
  for (SStaticCell* cell : m_RunTimeCells) {
    SStaticCell** at = &m_ppBuckets[cell->m_uKey & m_uBucketMask];
    while (*at && *at != cell) at = &(*at)->m_pNext;
    if (*at) *at = cell->m_pNext;
    delete cell;
  }
  // Recent answers may still point at the deleted cells.
  if (!m_RunTimeCells.IsEmpty()) ForgetFound();
  m_RunTimeCells.Clear();
}

}  // namespace vost
