#pragma once

// The grid of the world's query tests: data/queries.tiles (see queries.map
// for what stands where) read unturned at the origin into a game world's
// grid, so that local cell (i, j) is world cell (i, j).

#include "TileFixtures.h"
#include "gameworld/GameWorld.h"

namespace vost::test {

inline u32 Key(i32 x, i32 z) { return CWorldGrid::MakeKey(x, z); }

struct SQueryWorld : STileDatabase {
  SQueryWorld() { world.m_Grid.ReadTiles(MakeTiles(TileFixture("queries.tiles")), Key(0, 0), 20, {1, 0}, {0, 1}); }
  CWorldGrid::SGridCell& Cell(i32 x, i32 z) { return *world.m_Grid.GetCell(Key(x, z)); }

  CGameWorld world;
  CGridQueries& queries = world.m_GridQueries;
};

/// A unit vector along `v`, in double precision.
inline Vec3 Unit(const Vec3& v) {
  const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  return Vec3{float(v.x / length), float(v.y / length), float(v.z / length)};
}

}  // namespace vost::test
