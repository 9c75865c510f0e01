// Built without floating-point contraction (src/CMakeLists.txt): the floor's
// fractions and its target count must round alike on every machine, or one
// seed would build different floors.

#include "floors/LevelGenerator.h"

#include "characters/GameCharacter.h"
#include "foundation/QuickRand.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameWorld.h"
#include "platform/Platform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <new>

namespace vost {

namespace {

constexpr i32 kDirections = 4;
// Direction indices follow the bit order of ELink: north, east, south, west. Rows grow southward,
// so north is y - 1.
constexpr i32 kStepX[kDirections] = {0, 1, 0, -1};
constexpr i32 kStepY[kDirections] = {-1, 0, 1, 0};
constexpr u32 kLinkMask = 0xF;

u32 LinkBit(i32 direction) { return 1u << direction; }
// The same link seen from the neighbour: two steps round the circle, so east (1) answers to west
// (3), bit 8.
u32 ReciprocalBit(i32 direction) { return 1u << ((direction + 2) % kDirections); }

Vec3 CellCentre(i32 x, i32 y) {
  // The centre of a cell is a whole number of units from the origin.
  const i32 size = CLevelGenerator::kCellSize;
  const i32 centreX = size * x + size / 2;
  const i32 centreY = size * y + size / 2;
  return Vec3{static_cast<float>(centreX), 0.0f, static_cast<float>(centreY)};
}

/// A coordinate's floor, held where an i32 keeps it (no number: far out).
i32 FloorOf(float coordinate) {
  constexpr float kFar = 1.0e7f;
  const float floored = std::floor(coordinate);
  // NaN fails both comparisons and takes the fallback too, since casting it to an integer would be
  // undefined. The fallback, -10000000, divides to cell -500000, which InGrid rejects.
  return floored >= -kFar && floored <= kFar ? static_cast<i32>(floored) : -static_cast<i32>(kFar);
}

/// The layout column or row of a world coordinate: floor, then division
/// cutting toward zero, so the 19 units before 0 count as 0.
i32 CellOf(float coordinate) { return FloorOf(coordinate) / CLevelGenerator::kCellSize; }

void LogFailure(CPlatform* log, u32 seed, i32 objectivesNeeded, const char* reason) {
  if (!log) return;
  char text[160];
  std::snprintf(text, sizeof(text), "Level generation failed (%s): seed %u, %d objectives needed.", reason, seed,
                objectivesNeeded);
  log->Log(text);
}

}  // namespace

void CSlabGroup::Clear() {
  for (i32 type = 0; type < kTypeCount; ++type) {
    m_Buckets[type].Clear();
    m_Remaining[type].Clear();
    m_bHasSlab[type] = false;
  }
}

CLevelGenerator::CLevelGenerator() {
  // No placement points anywhere until a slab is assigned.
  for (auto& column : m_Placements) {
    for (SSlabPlacement& placement : column) placement.m_uOriginCell = placement.m_uFacingCell = 0xFFFFFFFFu;
  }
}

// A failed reservation is treated like a failed allocation, so no caller receives a generator
// whose candidate list could still need memory.
TSmartPtr<CLevelGenerator> CLevelGenerator::Create(CDBManager* database, CPlatform* log) {
  TSmartPtr<CLevelGenerator> generator(new (std::nothrow) CLevelGenerator());
  if (generator) {
    generator->m_pDatabase = database;
    generator->m_pLog = log;
  }
  // Every cell can be a candidate at most once per attempt: reserving them
  // all keeps the attempt loop from allocating or failing to append.
  if (!generator || !generator->m_Candidates.Reserve(kMaxCells * kMaxCells)) return TSmartPtr<CLevelGenerator>();
  return generator;
}

// A 5 x 5 layout gives 17.5, so 17 cells; a 3 x 3 layout gives 6.3, so 6.
i32 CLevelGenerator::TargetCountFor(i32 width, i32 height) {
  const float area = static_cast<float>(width * height);
  const float share = 0.7f;
  return static_cast<i32>(area * share);
}

u32 CLevelGenerator::Draw() { return QuickRand::Next(m_uiRandomState); }

float CLevelGenerator::DrawFraction() { return QuickRand::NextFloat(m_uiRandomState); }

i32 CLevelGenerator::Random(i32 n) {
  if (n == 0) return 0;
  const i32 value = static_cast<i32>(Draw());
  return value % n;
}

void CLevelGenerator::Reset() {
  ResetLayout();
  ClearLayoutCells();
}

// Zero sides are what make HasLayout answer false. The link grid is left alone here: Reset clears
// it as well, and RunAttempt clears it before writing. The random state is kept, so BuildLayout
// continues the stream where it stands.
void CLevelGenerator::ResetLayout() {
  m_bFocusOnPlayer = false;
  m_iObjectiveCounter = 0;
  m_iCandidateCount = 0;
  m_iCellCount = 0;
  m_iTargetCount = 0;
  m_iWidth = 0;
  m_iHeight = 0;
  for (auto& column : m_uiSlabCells) std::fill(std::begin(column), std::end(column), 0u);
  for (auto& column : m_Placements) {
    for (SSlabPlacement& placement : column) placement.m_sPath.Clear();
  }
}

void CLevelGenerator::ClearLayoutCells() {
  for (auto& column : m_uiLayout) std::fill(std::begin(column), std::end(column), 0u);
  m_iCellCount = 0;
}

void CLevelGenerator::ClearVisits() {
  for (auto& column : m_bQueued) std::fill(std::begin(column), std::end(column), false);
  for (auto& column : m_bDone) std::fill(std::begin(column), std::end(column), false);
  m_iStackSize = 0;
}

// Turns the link bits into a slab shape and quarter turns. The type depends on the mask alone, but
// straights and crosses spend one draw on their rotation, so each call can move the stream and the
// order of calls is part of what a seed means.
void CLevelGenerator::ClassifyCell(u32 mask, i32& type, i32& rotation) {
  mask &= kLinkMask;
  type = SlabNothing;
  rotation = 0;
  switch (mask) {
    case 0:
      return;
    case LinkNorth | LinkSouth:
      type = SlabStraight;
      rotation = DrawFraction() > 0.5f ? 2 : 0;
      return;
    case LinkEast | LinkWest:
      type = SlabStraight;
      rotation = DrawFraction() > 0.5f ? 3 : 1;
      return;
    case kLinkMask:
      type = SlabCross;
      rotation = static_cast<i32>(Draw() & 3);
      return;
    default:
      break;
  }
  const i32 links = std::popcount(mask);
  if (links == 1) {
    type = SlabDeadEnd;
    // The single link's index is the rotation: a cell open only to the south (4) gets 2.
    rotation = std::countr_zero(mask);
  } else if (links == 3) {
    type = SlabSplit;
    // A split is turned by the side it lacks: north, east and west (11) leave south, so 2.
    rotation = std::countr_zero(~mask & kLinkMask);
  } else {
    // Two neighbouring links: the rotation is the index of the first link
    // going clockwise, with west+north wrapping to 3.
    type = SlabTurn;
    // East and south (6) give 1. West and north (9) need their own case because the lowest set bit
    // is north, which would give 0, the rotation of north and east.
    rotation = mask == (LinkWest | LinkNorth) ? 3 : std::countr_zero(mask);
  }
}

// Corners force the direction along the border, so they skip the second draw that other border
// cells make.
u32 CLevelGenerator::ChooseBorderLink(bool topOrBottom, i32 x, i32 y) {
  if (Coin()) {
    if (topOrBottom) return y > 0 ? LinkNorth : LinkSouth;
    return x > 0 ? LinkWest : LinkEast;
  }
  if (topOrBottom) {
    if (x == 0) return LinkEast;
    if (x >= m_iWidth - 1) return LinkWest;
    return DrawFraction() > 0.5f ? LinkWest : LinkEast;
  }
  if (y == 0) return LinkSouth;
  if (y >= m_iHeight - 1) return LinkNorth;
  return DrawFraction() > 0.5f ? LinkNorth : LinkSouth;
}

// The entry lies on one of the two shorter sides, at an end of the longer axis: in a layout 3 wide
// and 5 high its row is 0 or 4. A square layout spends an extra coin on choosing the axis.
void CLevelGenerator::PlaceEntry() {
  const i32 w = m_iWidth;
  const i32 h = m_iHeight;
  bool topOrBottom = h > w;
  if (h == w) topOrBottom = Coin();
  i32 x = 0;
  i32 y = 0;
  if (topOrBottom) {
    x = static_cast<i32>(Draw() % static_cast<u32>(w));
    y = Coin() ? 0 : h - 1;
  } else {
    x = Coin() ? 0 : w - 1;
    y = static_cast<i32>(Draw() % static_cast<u32>(h));
  }
  m_uiEntryLink = ChooseBorderLink(topOrBottom, x, y);
  m_uiEntryCell = Pack(x, y);
  m_vEntryPosition = CellCentre(x, y);
  m_uiLayout[x][y] = m_uiEntryLink + SpecialEntry;
}

void CLevelGenerator::PlaceExit() {
  const i32 w = m_iWidth;
  const i32 h = m_iHeight;
  const i32 ex = PackedX(m_uiEntryCell);
  const i32 ey = PackedY(m_uiEntryCell);
  // In a square the axis is read back from the entry's cell. With 4 x 4 and the entry at (3, 2),
  // row 2 is no edge row, so the exit goes to column 0. An entry in a corner counts as top or
  // bottom.
  const bool leftOrRight = h < w || (h == w && ey > 0 && ey < h - 1);
  i32 x = 0;
  i32 y = 0;
  if (leftOrRight) {
    x = ex > 0 ? 0 : w - 1;
    y = static_cast<i32>(Draw() % static_cast<u32>(h));
  } else {
    x = static_cast<i32>(Draw() % static_cast<u32>(w));
    y = ey > 0 ? 0 : h - 1;
  }
  m_uiExitLink = ChooseBorderLink(!leftOrRight, x, y);
  m_uiExitCell = Pack(x, y);
  m_vExitPosition = CellCentre(x, y);
}

void CLevelGenerator::VisitCell(u32 cell) {
  // This test must precede the visited test: RunAttempt marks the exit done beforehand, so it
  // would otherwise be dropped without being noticed.
  if (cell == m_uiExitCell) {
    m_bExitReached = true;
    return;
  }
  const i32 x = PackedX(cell);
  const i32 y = PackedY(cell);
  // A step to -1 unpacks as 65535 and fails InLayout. The two flags let a cell onto the stack at
  // most once per attempt, which bounds the stack at 144 entries.
  if (!InLayout(x, y) || m_bDone[x][y] || m_bQueued[x][y]) return;
  m_uiStack[m_iStackSize++] = cell;
  m_bQueued[x][y] = true;
  ExpandCell(cell);
}

// Fixes a cell's links once, when it is pushed. A neighbour's link towards this cell is always
// answered; a new link opens only towards a cell not yet visited, which will answer it when its
// own turn comes. That keeps links between expanded cells two-sided.
void CLevelGenerator::ExpandCell(u32 cell) {
  const i32 x = PackedX(cell);
  const i32 y = PackedY(cell);
  u32 mask = 0;
  for (i32 direction = 0; direction < kDirections; ++direction) {
    const i32 nx = x + kStepX[direction];
    const i32 ny = y + kStepY[direction];
    if (!InLayout(nx, ny)) continue;
    if (m_uiLayout[nx][ny] & ReciprocalBit(direction)) {
      mask |= LinkBit(direction);
      continue;
    }
    // The draw is made whether or not the neighbour was found already, so
    // that the stream advances alike.
    const bool open = Coin();
    // Queued and done cells have their masks already, so a link towards them would stay one-sided.
    // This also keeps entry and exit at the single link each was given.
    if (open && !m_bQueued[nx][ny] && !m_bDone[nx][ny]) mask |= LinkBit(direction);
  }
  if (m_uiLayout[x][y] == 0 && mask != 0) ++m_iCellCount;
  m_uiLayout[x][y] = mask;
  i32 type = 0;
  i32 rotation = 0;
  // Only the type matters here. The rotation is discarded, and BuildLayout draws the final one,
  // but the draw still counts in the stream.
  ClassifyCell(mask, type, rotation);
  if (m_Groups[GroupObjective].m_bHasSlab[type]) {
    ++m_iCandidateCount;
    m_Candidates.Append(cell);
  }
}

// One depth-first walk from the entry. A rejected attempt leaves the stream advanced, so the next
// one differs while the whole series still follows from the seed.
bool CLevelGenerator::RunAttempt(i32 objectivesNeeded) {
  PlaceEntry();
  PlaceExit();
  ClearLayoutCells();
  m_bExitReached = false;
  m_iCandidateCount = 0;
  m_Candidates.RemoveAt(0, m_Candidates.GetCount());

  const i32 ex = PackedX(m_uiEntryCell);
  const i32 ey = PackedY(m_uiEntryCell);
  const i32 xx = PackedX(m_uiExitCell);
  const i32 xy = PackedY(m_uiExitCell);
  // Both border cells are written after the clearing, which would erase them, and before the walk,
  // since ExpandCell reads their links to answer them. The count of 2 stands for these two cells.
  m_uiLayout[ex][ey] = m_uiEntryLink + SpecialEntry;
  m_uiLayout[xx][xy] = m_uiExitLink + SpecialExit;
  m_iCellCount = 2;

  m_uiStack[m_iStackSize++] = m_uiEntryCell;
  m_bQueued[ex][ey] = true;
  // Marked done, the exit is never expanded, so its link and special stay as set.
  m_bDone[xx][xy] = true;
  while (m_iStackSize > 0) {
    const u32 cell = m_uiStack[--m_iStackSize];
    const i32 x = PackedX(cell);
    const i32 y = PackedY(cell);
    m_bQueued[x][y] = false;
    m_bDone[x][y] = true;
    for (i32 direction = 0; direction < kDirections; ++direction) {
      // The special sits above the four link bits and does not disturb this test.
      if (m_uiLayout[x][y] & LinkBit(direction)) VisitCell(Pack(x + kStepX[direction], y + kStepY[direction]));
    }
  }
  // The next attempt relies on empty flags and an empty stack, so this runs whether or not the
  // attempt succeeded.
  ClearVisits();
  return m_bExitReached && m_iCandidateCount >= objectivesNeeded && m_iCellCount >= m_iTargetCount;
}

bool CLevelGenerator::BuildLayout(i32 a, i32 b, i32 objectivesNeeded) {
  ResetLayout();
  m_iAttempts = 0;
  a = std::clamp(a, 1, kMaxCells);
  b = std::clamp(b, 1, kMaxCells);
  const bool holds = Coin();
  m_iWidth = holds ? a : b;
  m_iHeight = holds ? b : a;
  m_iTargetCount = TargetCountFor(m_iWidth, m_iHeight);

  bool anyObjectiveSlab = false;
  for (bool has : m_Groups[GroupObjective].m_bHasSlab) anyObjectiveSlab = anyObjectiveSlab || has;
  // Without an objective slab of any type ExpandCell records no candidate, so all 10000 attempts
  // would fail; this gives up at once.
  if (objectivesNeeded > 0 && !anyObjectiveSlab) {
    LogFailure(m_pLog, m_uiSeed, objectivesNeeded, "no objective slab");
    Reset();
    return false;
  }
  bool accepted = false;
  while (!accepted && m_iAttempts < kMaxAttempts) {
    ++m_iAttempts;
    accepted = RunAttempt(objectivesNeeded);
  }
  if (!accepted) {
    LogFailure(m_pLog, m_uiSeed, objectivesNeeded, "no attempt accepted");
    Reset();
    return false;
  }

  for (i32 i = 1; i <= objectivesNeeded; ++i) {
    // Takes the candidates expanded last: with 6 found and 2 needed, entries 5 and 4.
    const u32 cell = m_Candidates[static_cast<u32>(m_iCandidateCount - i)];
    u32& value = m_uiLayout[PackedX(cell)][PackedY(cell)];
    if (value == 0) ++m_iCellCount;
    // Adding is enough because entry and exit are never candidates, so the special bits are still
    // zero here.
    value += SpecialObjective;
  }
  // ClassifyCell may draw, so swapping these loops would change the rotations a seed gives.
  for (i32 x = 0; x < m_iWidth; ++x) {
    for (i32 y = 0; y < m_iHeight; ++y) {
      i32 type = 0;
      i32 rotation = 0;
      ClassifyCell(m_uiLayout[x][y], type, rotation);
      // Type in bits 0-3, rotation from bit 4, special in bits 8-11. An objective cell open only
      // to the south, 0x304, becomes 0x300 + 2 * 16 + 1 = 0x321.
      m_uiSlabCells[x][y] = (m_uiLayout[x][y] & kSpecialMask) + static_cast<u32>(rotation * 16 + type);
    }
  }
  return true;
}

void CLevelGenerator::GetCellLinks(i32 x, i32 y, bool& north, bool& east, bool& south, bool& west) const {
  north = east = south = west = false;
  // Without a layout the upper bounds below would be -1, under the lower bound, which std::clamp
  // does not allow.
  if (!HasLayout()) return;
  const i32 cx = static_cast<i32>(std::clamp(static_cast<float>(x), 0.0f, static_cast<float>(m_iWidth - 1)));
  const i32 cy = static_cast<i32>(std::clamp(static_cast<float>(y), 0.0f, static_cast<float>(m_iHeight - 1)));
  const u32 value = m_uiLayout[cx][cy];
  north = (value & LinkNorth) != 0;
  east = (value & LinkEast) != 0;
  south = (value & LinkSouth) != 0;
  west = (value & LinkWest) != 0;
}

// World z is the layout row. Points at x 30 and x 50 with z 10 lie in cells (1, 0) and (2, 0), so
// the first needs its east link and the second its west link.
bool CLevelGenerator::AreCellsLinked(const Vec3& a, const Vec3& b) const {
  const i32 ax = CellOf(a.x);
  const i32 ay = CellOf(a.z);
  const i32 bx = CellOf(b.x);
  const i32 by = CellOf(b.z);
  bool an = false, ae = false, as = false, aw = false;
  bool bn = false, be = false, bs = false, bw = false;
  GetCellLinks(ax, ay, an, ae, as, aw);
  GetCellLinks(bx, by, bn, be, bs, bw);
  if (by == ay && bx == ax + 1) return ae && bw;
  if (by == ay && bx == ax - 1) return aw && be;
  if (bx == ax && by == ay + 1) return as && bn;
  if (bx == ax && by == ay - 1) return an && bs;
  return false;
}

void CLevelGenerator::RegisterSlab(CGameSlab* slab) {
  if (!slab) return;
  const Vec3 position = slab->GetPosition();
  const i32 x = CellOf(position.x);
  const i32 y = CellOf(position.z);
  // A later slab in the same cell replaces the earlier one.
  if (InGrid(x, y)) m_Slabs[x][y] = slab;
}

CGameSlab* CLevelGenerator::GetSlabAt(const Vec3& p) const {
  constexpr i32 kLow = 1 - kCellSize;
  constexpr i32 kHigh = kMaxCells * kCellSize - 1;
  const i32 fx = FloorOf(p.x);
  const i32 fz = FloorOf(p.z);
  // Testing units before dividing keeps both indices in 0..11: -19 / 20 is 0 and 239 / 20 is 11.
  if (fx < kLow || fx > kHigh || fz < kLow || fz > kHigh) return nullptr;
  return m_Slabs[fx / kCellSize][fz / kCellSize].Get();
}

CDBGameLocator* CLevelGenerator::GetCheckpointAt(const Vec3& p) const {
  const CGameSlab* slab = GetSlabAt(p);
  return slab ? slab->m_CheckpointLocator.Get() : nullptr;
}

void CLevelGenerator::SwitchOnRandomChannel(CGameSlab* slab, i32 n) {
  if (n < 1) return;
  if (DrawFraction() <= 0.1f) return;
  const i32 channel = 1 + static_cast<i32>(Draw() % static_cast<u32>(n));
  // The null test comes after the draws, so a missing slab advances the stream just as a present
  // one does. With n = 3 a drawn 7 selects channel 2.
  if (slab) slab->SetChannel(channel, 1.0f);
}

// On false the caller's position is left untouched.
bool CLevelGenerator::GetFocusPosition(const CGameWorld* world, Vec3& position) const {
  if (!m_bFocusOnPlayer || !world) return false;
  const CGameCharacter* player = world->m_LocalPlayer.Get();
  if (!player) return false;
  position = player->GetPosition();
  return true;
}

}  // namespace vost
