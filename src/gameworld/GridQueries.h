#pragma once

// CGridQueries: the game world's queries against its grid, without the
// physics: ray casts and lines of sight walked cell by cell over the cells'
// face lists, the step tests of walkers and the obstacle ahead of them, and
// the face operations the game's collision world shares. Owned by value by
// the world (m_GridQueries) and made with the grid it reads, which outlives
// it. A query reads the grid without creating cells and changes only the
// grid's caches. Main thread.

#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "gameworld/GridFaces.h"
#include "gameworld/GridQuery.h"

namespace vost {

class CGameCharacter;
class CWorldGrid;

class CGridQueries {
 public:
  explicit CGridQueries(CWorldGrid& grid) : m_Grid(grid) {}
  CGridQueries(const CGridQueries&) = delete;
  CGridQueries& operator=(const CGridQueries&) = delete;

  // Directions whose squared length is at most 0.0001 make the step tests
  // false and the obstacle 0.

  /// The first face the ray meets, walking the cells from `from` along the
  /// unit direction `dir` for `length`, of the faces `mask` admits
  /// (EGridQueryMask): in each cell the first face of its list that the ray
  /// crosses within the length wins. `hit` is filled on a hit.
  bool RayCastGrid(const Vec3& from, const Vec3& dir, SGridHit& hit, u32 mask, float length);
  /// True when a face `mask` admits blocks the segment, its ends included;
  /// false when the line is clear. Full face lists always.
  bool LineOfSight(const Vec3& from, const Vec3& to, u32 mask);
  /// Whether `walker` (null for none) standing at `from` can step into the
  /// next cells toward `to`, horizontally: steps up of at most 0.3 above what
  /// stands on its cell, no edge wall, no drop deeper than 1.0.
  bool TraceMove(CGameCharacter* walker, const Vec3& from, const Vec3& to);
  /// As TraceMove, but drops never block and the direction keeps its height.
  bool TraceMoveAllowDrop(CGameCharacter* walker, const Vec3& from, const Vec3& to);
  /// The height to climb from the floor of `from`'s cell into the next cell
  /// toward `to`; 0 when there is none.
  float GetObstacleHeight(const Vec3& from, const Vec3& to);
  /// Whether the step between the adjacent cells is blocked (then the test's
  /// result is cleared); false when it passes. The test names its grid.
  static bool CanStepBetween(SStepTest& test, u32 fromKey, u32 toKey);

  /// Whether the ray from `origin` along `dir` crosses the face from the side
  /// it faces within `maxT` (with 0.0001 to spare); `out` is then the
  /// crossing's offsets along the face's a and b axes, the distance to its
  /// plane along the normal and |dir| along the normal, the offsets and the
  /// distance multiplied by that last one.
  static bool RayHitsFace(const SGridFace& face, const Vec3& origin, const Vec3& dir, float out[4], float maxT);
  /// Corner 0 to 3 of the face, corners running round it the same way seen
  /// from the side it faces.
  static Vec3 GetFaceCorner(const SGridFace& face, u32 corner);
  /// Whether the sphere reaches the face.
  static bool FaceTouchesSphere(const SGridFace& face, const Vec3& centre, float radius);

 private:
  /// TraceMove (mode 1) and TraceMoveAllowDrop (mode 0).
  bool TraceSteps(CGameCharacter* walker, const Vec3& from, const Vec3& to, u8 mode);

  CWorldGrid& m_Grid;
};

}  // namespace vost
