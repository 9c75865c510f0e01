// The tile map: its buckets, names without letter case, the first tile of a
// name winning, the plate list, and the drawn size of turned tiles.

#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

TEST(TileMapTest, BucketsOfNames) {
  EXPECT_EQ(CTileMap::GetBucket("abc"), 16u);
  EXPECT_EQ(CTileMap::GetBucket("ABC"), 16u);
  EXPECT_EQ(CTileMap::GetBucket("flatbox"), 32u);
  // A C string is hashed whatever its length; a String key of length 0 is not.
  EXPECT_EQ(CTileMap::GetBucket(""), 20u);
  EXPECT_EQ(CTileMap::GetBucket(String("")), 0u);
  EXPECT_EQ(CTileMap::GetBucket(String("aBc")), 16u);
}

TEST(TileMapTest, FirstTileOfANameWinsWhateverItsCase) {
  CTileMap map;
  TSmartPtr<CPlateTile> first = new CPlateTile();
  TSmartPtr<CPlateTile> second = new CPlateTile();
  EXPECT_TRUE(map.AddTile(String("Icon"), first.Get()));
  EXPECT_FALSE(map.AddTile(String("ICON"), second.Get()));
  EXPECT_EQ(map.GetTileCount(), 1u);
  EXPECT_EQ(map.FindTile("icon"), first.Get());
  EXPECT_EQ(map.FindTile("iCoN"), first.Get());
  EXPECT_EQ(map.FindTile("ico"), nullptr);
  EXPECT_EQ(map.FindTile("icons"), nullptr);
  EXPECT_EQ(map.FindTile(nullptr), nullptr);
  EXPECT_EQ(first->m_uiRefCnt, 2u);
  EXPECT_EQ(second->m_uiRefCnt, 1u);
}

TEST(TileMapTest, AnEmptyNameIsStoredButNotFound) {
  CTileMap map;
  TSmartPtr<CPlateTile> tile = new CPlateTile();
  EXPECT_TRUE(map.AddTile(String(""), tile.Get()));
  EXPECT_EQ(map.FindTile(""), nullptr);
}

TEST(TileMapTest, PlatesAreListedOnlyWhenTheMapKeepsThem) {
  TSmartPtr<CDrawPlate> plate = new CDrawPlate();
  CTileMap shared(true);
  CTileMap own(false);
  shared.AddPlate(plate.Get());
  own.AddPlate(plate.Get());
  EXPECT_EQ(shared.GetPlateCount(), 1u);
  EXPECT_EQ(shared.GetPlate(0), plate.Get());
  EXPECT_EQ(shared.GetPlate(1), nullptr);
  EXPECT_EQ(own.GetPlateCount(), 0u);
  EXPECT_EQ(plate->m_uiRefCnt, 2u);
}

TEST(TileMapTest, ATurnedTileSwapsItsDrawnSize) {
  CPlateTile tile;
  tile.m_uWidth = 32;
  tile.m_uHeight = 64;
  for (u32 flags : {0x4000u, 0x8000u, 0xC000u}) {
    tile.m_uFlags = flags;
    EXPECT_EQ(tile.GetWidth(), 64) << flags;
    EXPECT_EQ(tile.GetHeight(), 32) << flags;
  }
  tile.m_uFlags = 0x3FFF;
  EXPECT_EQ(tile.GetWidth(), 32);
  EXPECT_EQ(tile.GetHeight(), 64);
}

}  // namespace
}  // namespace vost
