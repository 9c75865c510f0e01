#pragma once

// The tile map of a slab folder ("tiles.map") and the tile blob it becomes.
//
// The map draws the slab from above in 20 text rows of 20 characters: row j
// is the slab's local z index j (row 0 its north edge), column i its local
// x index i. A legend before the map gives each character its tile:
//
//   legend
//   <char> floor=<units> occupant=<units> occupant_code=<n> surface=<n>
//          edge_x=<units> edge_x_code=<n> edge_z=<units> edge_z_code=<n>
//          indoor=<0|1>                       (one line; keys in any order)
//   map
//   <20 rows of 20 characters>
//
// Lines starting with "//" and empty lines are skipped. Keys left out are 0.
// Heights are world units, stored in 1/256 unit; "edge_x" is the wall on the
// tile's local +x edge, "edge_z" on its local +z edge.
//
// The blob: u32 chunk tag 0xb10bda7a, u32 chunk version 0, then one 16-byte
// record per tile, record (i, j) at 8 + 16 (20 i + j), all little-endian:
// i16 floor, i16 occupant height, i16 +z edge height, i16 +x edge height,
// u8 surface, u8 occupant surface, u8 +z edge code, u8 +x edge code, u32
// flags (bit 0 indoors). 6,408 bytes in all.
//
// Plain values; no allocation beyond the strings and the byte vector.

#include "foundation/Types.h"

#include <string>
#include <vector>

namespace vost::tools {

struct STile {
  i16 floor = 0;
  i16 occupant = 0;
  i16 edgeZ = 0;
  i16 edgeX = 0;
  u8 surface = 0;
  u8 occupantCode = 0;
  u8 edgeZCode = 0;
  u8 edgeXCode = 0;
  u32 flags = 0;
};

class CTileMap {
 public:
  static constexpr i32 kSize = 20;
  static constexpr u32 kChunkTag = 0xb10bda7au;
  static constexpr u32 kRecordSize = 16;
  static constexpr u32 kBlobSize = 8 + kRecordSize * kSize * kSize;

  /// Parses the map text; false with `error` set ("line N: ...") on the
  /// first problem.
  bool Parse(const std::string& text, std::string& error);
  /// The tile at local (i, j).
  const STile& At(i32 i, i32 j) const { return m_Tiles[i][j]; }
  /// The tile blob, kBlobSize bytes.
  std::vector<u8> MakeBlob() const;

 private:
  bool ParseLegend(const std::string& line, std::string& error);
  STile m_Legend[256];
  bool m_bDefined[256] = {};
  STile m_Tiles[kSize][kSize];
};

}  // namespace vost::tools
