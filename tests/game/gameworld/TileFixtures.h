#pragma once

// Slab tile data for the world grid's tests: the committed fixtures of
// data/make_tiles.py (see its description of the ".tiles" and ".cells"
// files), "tiles" nodes made from them, and the grid's cells dumped in the
// script's ".cells" form.

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/DBBlob.h"
#include "gameworld/WorldGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vost::test {

inline const std::string kTileDataDir = std::string(VOST_SOURCE_DIR) + "/tests/game/gameworld/data";

inline std::string ReadTileFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string TileFixture(const std::string& name) { return ReadTileFile(kTileDataDir + "/" + name); }

/// A database that has the blob kind, and "tiles" nodes under its root.
struct STileDatabase {
  STileDatabase() { RegisterDBBlob(db); }

  /// A "tiles" node from a ".tiles" file's bytes: "version" from the first
  /// four, the rest as the "data" blob.
  CDBNodePtr MakeTiles(const std::string& bytes) {
    // A node of its own for every call: a slab file's node is named "tiles".
    const std::string name = "tiles" + std::to_string(++m_iMade);
    CDBNodePtr tiles = db.GetRoot().GetOrAddChild(name.c_str());
    EXPECT_TRUE(tiles.IsValid());
    i32 version = 0;
    if (bytes.size() >= 4) std::memcpy(&version, bytes.data(), 4);
    tiles->SetI32("version", version);
    CDBNodePtr data = tiles.FindOrCreateChild("blob", "data");
    CDBBlob* blob = KindCast<CDBBlob>(data.Get());
    EXPECT_NE(blob, nullptr);
    if (blob && bytes.size() > 4) blob->m_Payload.Write(bytes.data() + 4, u32(bytes.size() - 4));
    return tiles;
  }

  CDBManager db;
  int m_iMade = 0;
};

/// The placements of the layout cell (2, 3) in its four rotations.
struct STilePlacement {
  i32 m_iX;
  i32 m_iZ;
  CWorldGrid::SStep m_XAxis;
  CWorldGrid::SStep m_ZAxis;
};

inline constexpr STilePlacement kPlacements[4] = {
    {40, 60, {1, 0}, {0, 1}},
    {59, 60, {0, 1}, {-1, 0}},
    {59, 79, {-1, 0}, {0, -1}},
    {40, 79, {0, -1}, {1, 0}},
};

inline void ReadPlaced(CWorldGrid& grid, const CDBNodePtr& tiles, const STilePlacement& at) {
  grid.ReadTiles(tiles, CWorldGrid::MakeKey(at.m_iX, at.m_iZ), 20, at.m_XAxis, at.m_ZAxis);
}

inline bool IsEmptyCell(const CWorldGrid::SGridCell& c) {
  return c.m_iFloor == 0 && c.m_iOccupantHeight == 0 && c.m_iEdgeZ == 0 && c.m_iEdgeX == 0 &&
         c.m_uSurface == CWorldGrid::kNoTile && c.m_uOccupantSurface == 0 && c.m_uEdgeZCode == 0 &&
         c.m_uEdgeXCode == 0 && c.m_uFlags == 0;
}

/// Every cell of the grid that is not empty, in the ".cells" form.
inline std::string DumpCells(CWorldGrid& grid) {
  struct SLine {
    i32 x, z;
    std::string text;
  };
  std::vector<SLine> lines;
  for (u32 chunkKey : grid.GetChunkKeys()) {
    for (u32 index = 0; index < CWorldGrid::SGridChunk::kCells; ++index) {
      const u32 key = (((chunkKey >> 12) << 4 | index >> 4) << 16) | ((chunkKey & 0xFFFu) << 4 | (index & 15u));
      const CWorldGrid::SGridCell& c = grid.FindCell(key);
      if (IsEmptyCell(c)) continue;
      char text[160];
      std::snprintf(text, sizeof(text), "%d %d %d %d %d %d %u %u %u %u %x\n", CWorldGrid::CellX(key),
                    CWorldGrid::CellZ(key), c.m_iFloor, c.m_iOccupantHeight, c.m_iEdgeZ, c.m_iEdgeX, c.m_uSurface,
                    c.m_uOccupantSurface, c.m_uEdgeZCode, c.m_uEdgeXCode, c.m_uFlags);
      lines.push_back({CWorldGrid::CellX(key), CWorldGrid::CellZ(key), text});
    }
  }
  std::sort(lines.begin(), lines.end(),
            [](const SLine& a, const SLine& b) { return a.z != b.z ? a.z < b.z : a.x < b.x; });
  std::string all;
  for (const SLine& line : lines) all += line.text;
  return all;
}

}  // namespace vost::test
