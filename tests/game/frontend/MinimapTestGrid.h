#pragma once

// The minimap tests' floor, made in memory: open ground from -16 to 27 on
// both axes with a lone wall cell, an east-west wall of five cells, a 2 x 2
// block, a T with one diagonal, crosses with and without their diagonals, a
// tall door, an open cell half a unit down, two wall cells two units down,
// a cell of kind "c" that nothing fills and a pillar a unit tall.

#include "gameworld/WorldGrid.h"
#include "objects/GameDoor.h"

#include <utility>

namespace vost::test {

class CMinimapTestGrid {
 public:
  explicit CMinimapTestGrid(CWorldGrid& grid) : m_Grid(grid) {}

  CWorldGrid::SGridCell& Cell(i32 x, i32 z) { return *m_Grid.GetCell(CWorldGrid::MakeKey(x, z)); }
  void Ground(i32 x, i32 z, i16 floor = 0) {
    Cell(x, z).m_uSurface = 0;
    Cell(x, z).m_iFloor = floor;
    Cell(x, z).m_iOccupantHeight = 0;
  }
  void Wall(i32 x, i32 z, i16 floor = 0) {
    Ground(x, z, floor);
    Cell(x, z).m_iOccupantHeight = static_cast<i16>(10 * 256);
  }

  void Obstacle(i32 x, i32 z, i16 height) {
    Ground(x, z);
    Cell(x, z).m_iOccupantHeight = height;
  }

  void Build() {
    for (i32 x = -16; x < 28; ++x) {
      for (i32 z = -16; z < 28; ++z) Ground(x, z);
    }
    Wall(-10, -10);                               // lone
    for (i32 x = -10; x <= -6; ++x) Wall(x, -4);  // east-west wall
    for (i32 x : {0, 1})
      for (i32 z : {-10, -9}) Wall(x, z);     // 2 x 2 block
    for (i32 x : {10, 11, 12}) Wall(x, -10);  // T, stem down
    Wall(11, -9);
    Wall(12, -9);  // one diagonal of the T
    for (i32 x : {15, 16, 17})
      for (i32 z : {-1, 0, 1}) Wall(x, z);  // cross with diagonals
    for (const auto& [x, z] : {std::pair{20, 10}, {19, 10}, {21, 10}, {20, 9}, {20, 11}}) Wall(x, z);
    Wall(-10, 5);  // the tall door
    m_spDoor = new CGameDoor();
    Cell(-10, 5).m_Occupant = m_spDoor.Get();
    Ground(-6, 5, -128);  // open, half a unit down
    Wall(-2, 5, -512);    // walls two units down
    Wall(-1, 5, -512);
    Ground(2, 5);
    Cell(2, 5).m_uSurface = CWorldGrid::kNoTile;
    Obstacle(-14, -14, 256);  // a pillar below a wall's height
  }

  CWorldGrid& m_Grid;
  TSmartPtr<CGameDoor> m_spDoor;
};

}  // namespace vost::test
