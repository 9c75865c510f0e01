#pragma once

// The records of the game world's grid queries (CGridQueries): the hit
// record a ray cast fills, the masks that choose the faces a cast or a line of
// sight tests, and the context of one step test. Plain values; the caller
// owns its hit record.

#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "gameworld/GridFaces.h"
#include "gameworld/WorldGrid.h"

#include <cmath>

namespace vost {

class CGameCharacter;

/// Where a ray met a grid face.
struct SGridHit {
  /// The distance along the ray (its direction has unit length); the
  /// requested length while no face was hit.
  float m_fT = 0;
  /// The hit point's offsets from the face's centre along its a and b axes.
  float m_fU = 0;
  float m_fV = 0;
  /// The face hit, copied whole (its surface code last).
  SGridFace m_Face;
  /// The key of the walked cell whose list held the face.
  u32 m_uCell = 0;
};

/// Bits of the query mask of RayCastGrid and LineOfSight; other bits have no
/// effect there.
enum EGridQueryMask : u32 {
  /// The low four bits equal to this: a ray cast tests each cell's simple
  /// faces (floor and side walls); a line of sight tests the full list still.
  kGridSimpleFaces = 0x1,
  kGridLowBits = 0xF,
  /// Only vertical faces.
  kGridVerticalOnly = 0x02,
  /// Ledge faces too; without it they are skipped.
  kGridLedges = 0x40,
  /// The masks in use: every line of sight, the collision world's casts, and
  /// a character's horizontal wall probes.
  kGridMaskSight = 0x10,
  kGridMaskCollision = 0x30,
  kGridMaskWallProbe = 0x02,
  kGridMaskLedgeProbe = 0x42
};

/// One TraceMove or TraceMoveAllowDrop while its steps are tested.
struct SStepTest {
  /// kDropsNeverBlock, or kDeepDropsBlock: a drop of more than 1.0 blocks.
  enum EMode : u8 { kDropsNeverBlock = 0, kDeepDropsBlock = 1 };

  u8 m_uMode = kDeepDropsBlock;
  CWorldGrid* m_pGrid = nullptr;
  /// Null for no walker.
  CGameCharacter* m_pWalker = nullptr;
  /// 1 while every step passed; the first blocked step clears it.
  u8 m_uResult = 1;
};

/// Walks the cells from the one holding `from` to the one holding `end`,
/// calling visit(key, sx, sz) for each with the walk's step signs (-1, 0 or 1
/// per axis, by where the end cell lies) until it answers true; whether it
/// did. Exactly |x1 - x0| + |z1 - z0| + 1 cells are visited, the start cell
/// first, in cell coordinates as the keys wrap them. The crossings are
/// compared without dividing, each weighed by the other axis's component of
/// `d` (any multiple of the segment's direction); where they tie the walk
/// moves in z. Allocates nothing.
template <typename Visit>
bool WalkGridCells(const Vec3& from, const Vec3& end, const Vec3& d, Visit&& visit) {
  u32 key = CWorldGrid::KeyFromPoint(from.x, from.z);
  const u32 endKey = CWorldGrid::KeyFromPoint(end.x, end.z);
  const i32 x0 = CWorldGrid::CellX(key);
  const i32 z0 = CWorldGrid::CellZ(key);
  const i32 x1 = CWorldGrid::CellX(endKey);
  const i32 z1 = CWorldGrid::CellZ(endKey);
  const i32 sx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
  const i32 sz = z1 > z0 ? 1 : (z1 < z0 ? -1 : 0);
  constexpr float kNever = 3.4028235e38f;
  const float adx = std::fabs(d.x);
  const float adz = std::fabs(d.z);
  const float fx = from.x - static_cast<float>(x0);
  const float fz = from.z - static_cast<float>(z0);
  float tx = sx > 0 ? adz * (1 - fx) : (sx < 0 ? adz * fx : kNever);
  float tz = sz > 0 ? adx * (1 - fz) : (sz < 0 ? adx * fz : kNever);
  const u32 cells = static_cast<u32>((x1 > x0 ? x1 - x0 : x0 - x1) + (z1 > z0 ? z1 - z0 : z0 - z1)) + 1;
  for (u32 n = 0; n < cells; ++n) {
    if (visit(key, sx, sz)) return true;
    if (tx < tz) {
      key = CWorldGrid::StepKey(key, sx, 0);
      tx += adz;
    } else {
      key = CWorldGrid::StepKey(key, 0, sz);
      tz += adx;
    }
  }
  return false;
}

}  // namespace vost
