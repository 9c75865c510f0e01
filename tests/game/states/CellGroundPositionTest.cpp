// The grid's ground position of a packed cell: the cell's centre at its
// floor height only, the default cell's height outside every chunk, and the
// one-chunk memory the lookup moves.

#include "gameworld/WorldGrid.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

TEST(CellGroundPosition, IsTheCentreAtTheFloorHeightOfThePackedCell) {
  CWorldGrid grid;
  const u32 key = CWorldGrid::MakeKey(10, -5);
  ASSERT_EQ(key, 0x7FFA8009u);
  EXPECT_EQ(CWorldGrid::ChunkKey(key), 0x7FF800u);
  EXPECT_EQ(CWorldGrid::ChunkIndex(key), 169u);
  CWorldGrid::SGridCell* cell = grid.GetCell(key);
  ASSERT_NE(cell, nullptr);
  cell->m_iFloor = 384;
  // What stands on the cell does not count.
  cell->m_iOccupantHeight = 512;

  const Vec3 ground = grid.GetCellGroundPosition(key);
  EXPECT_EQ(ground.x, 10.5f);
  EXPECT_EQ(ground.y, 1.5f);
  EXPECT_EQ(ground.z, -4.5f);

  const u32 negative = CWorldGrid::MakeKey(-3, 7);
  grid.GetCell(negative)->m_iFloor = -128;
  const Vec3 low = grid.GetCellGroundPosition(negative);
  EXPECT_EQ(low.x, -2.5f);
  EXPECT_EQ(low.y, -0.5f);
  EXPECT_EQ(low.z, 7.5f);
}

TEST(CellGroundPosition, ACellInNoChunkTakesTheDefaultHeightAndCreatesNothing) {
  CWorldGrid grid;
  grid.GetCell(CWorldGrid::MakeKey(0, 0))->m_iFloor = 256;
  const u32 far = CWorldGrid::MakeKey(100, 100);
  const Vec3 ground = grid.GetCellGroundPosition(far);
  EXPECT_EQ(ground.x, 100.5f);
  EXPECT_EQ(ground.y, static_cast<float>(grid.FindCell(far).m_iFloor) / 256.0f);
  EXPECT_EQ(ground.y, 0.0f);
  EXPECT_EQ(ground.z, 100.5f);
  EXPECT_EQ(grid.GetChunkKeys().GetCount(), 1u);
}

TEST(CellGroundPosition, RemembersTheLastChunkFoundAndKeepsItOnAMiss) {
  CWorldGrid grid;
  const u32 a = CWorldGrid::MakeKey(10, -5);
  const u32 b = CWorldGrid::MakeKey(40, 40);
  grid.GetCell(a);
  grid.GetCell(b);
  grid.GetCellGroundPosition(a);
  EXPECT_EQ(grid.GetCachedChunk(), grid.FindChunk(CWorldGrid::ChunkKey(a)));
  grid.GetCellGroundPosition(b);
  EXPECT_EQ(grid.GetCachedChunk(), grid.FindChunk(CWorldGrid::ChunkKey(b)));
  // A chunk that does not exist is not remembered.
  grid.GetCellGroundPosition(CWorldGrid::MakeKey(-200, 300));
  EXPECT_EQ(grid.GetCachedChunk(), grid.FindChunk(CWorldGrid::ChunkKey(b)));
}

}  // namespace
}  // namespace vost::test
