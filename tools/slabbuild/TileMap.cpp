/*
 * Turns the text of a slab's tile map into an in-memory grid of tiles, and that grid into a
 * fixed-size little-endian blob. Parse walks the lines through a legend section and then a map
 * section: ParseLegend fills a table indexed by character, and each map character copies its entry
 * from that table into the grid. MakeBlob only reads the grid, so it needs a Parse that returned
 * true to give the map's contents. Legend entries stay set between calls, so each map is parsed
 * with a new object.
 */
#include "TileMap.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace vost::tools {

namespace {

// The whole text must be consumed, so "1.5x" and an empty value fail. The finite check is needed
// because from_chars also accepts "inf" and "nan".
bool ParseFloat(const std::string& text, float& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

/// Units to 1/256 unit, cut toward zero; false when it does not fit an i16.
bool ToHeight(const std::string& text, i16& height) {
  float units = 0;
  if (!ParseFloat(text, units)) return false;
  // 1.5 becomes 384 and -0.3 becomes -76 (from -76.8). The range is tested while still a float,
  // since casting an out-of-range float to i16 is undefined; 128 units gives 32768 and is refused.
  const float scaled = std::trunc(units * 256.0f);
  if (scaled < std::numeric_limits<i16>::min() || scaled > std::numeric_limits<i16>::max()) return false;
  height = static_cast<i16>(scaled);
  return true;
}

// Decimal digits only: a minus sign fails because the target is unsigned, and 256 fails the range
// test.
bool ToByte(const std::string& text, u8& byte) {
  u32 value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end || value > 255) return false;
  byte = static_cast<u8>(value);
  return true;
}

void PutU16(std::vector<u8>& out, u16 value) {
  out.push_back(static_cast<u8>(value & 0xFF));
  out.push_back(static_cast<u8>(value >> 8));
}

void PutU32(std::vector<u8>& out, u32 value) {
  for (i32 shift = 0; shift < 32; shift += 8) out.push_back(static_cast<u8>((value >> shift) & 0xFF));
}

}  // namespace

// Needs a non-empty line, which Parse ensures by skipping empty ones.
bool CTileMap::ParseLegend(const std::string& line, std::string& error) {
  // The cast keeps bytes above 127 from becoming negative indices where char is signed.
  const u8 code = static_cast<u8>(line[0]);
  if (line.size() > 1 && line[1] != ' ') {
    error = "a legend line is one character, a space and its keys";
    return false;
  }
  if (m_bDefined[code]) {
    error = std::string("'") + line[0] + "' is in the legend twice";
    return false;
  }
  STile tile;
  std::istringstream words(line.substr(1));
  std::string word;
  while (words >> word) {
    const size_t equals = word.find('=');
    const std::string key = word.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
    bool ok = equals != std::string::npos;
    // A word without '=' goes straight to the "bad value" error below, not "unknown key".
    if (!ok) {
    } else if (key == "floor") {
      ok = ToHeight(value, tile.floor);
    } else if (key == "occupant") {
      ok = ToHeight(value, tile.occupant);
    } else if (key == "edge_x") {
      ok = ToHeight(value, tile.edgeX);
    } else if (key == "edge_z") {
      ok = ToHeight(value, tile.edgeZ);
    } else if (key == "surface") {
      ok = ToByte(value, tile.surface);
    } else if (key == "occupant_code") {
      ok = ToByte(value, tile.occupantCode);
    } else if (key == "edge_x_code") {
      ok = ToByte(value, tile.edgeXCode);
    } else if (key == "edge_z_code") {
      ok = ToByte(value, tile.edgeZCode);
    } else if (key == "indoor") {
      ok = value == "0" || value == "1";
      if (value == "1") tile.flags |= 1u;
    } else {
      error = "unknown key '" + key + "'";
      return false;
    }
    if (!ok) {
      error = "bad value in '" + word + "'";
      return false;
    }
  }
  // Stored only once every key has parsed, so a rejected line leaves the table unchanged.
  m_Legend[code] = tile;
  m_bDefined[code] = true;
  return true;
}

bool CTileMap::Parse(const std::string& text, std::string& error) {
  enum { kNone, kLegend, kMap } section = kNone;
  i32 rows = 0;
  i32 lineNumber = 0;
  std::istringstream lines(text);
  std::string line;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    if (line == "legend" && section == kNone) {
      section = kLegend;
    } else if (line == "map" && section == kLegend) {
      section = kMap;
    } else if (section == kLegend) {
      // Passing error to fail, which assigns to it, works because the new string is built in full
      // before the assignment.
      if (!ParseLegend(line, error)) return fail(error);
    } else if (section == kMap) {
      // Checked before the row is stored, as a 21st row would write past the grid.
      if (rows == kSize) return fail("more than 20 map rows");
      if (line.size() != kSize) return fail("a map row is 20 characters");
      for (i32 i = 0; i < kSize; ++i) {
        const u8 code = static_cast<u8>(line[static_cast<size_t>(i)]);
        if (!m_bDefined[code]) return fail(std::string("'") + line[static_cast<size_t>(i)] + "' is not in the legend");
        // Column first, then row: the third character of the first row lands in m_Tiles[2][0].
        m_Tiles[i][rows] = m_Legend[code];
      }
      ++rows;
    } else {
      return fail("expected \"legend\", then \"map\"");
    }
  }
  if (rows != kSize) {
    error = "the map has " + std::to_string(rows) + " rows, not 20";
    return false;
  }
  return true;
}

std::vector<u8> CTileMap::MakeBlob() const {
  std::vector<u8> out;
  out.reserve(kBlobSize);
  PutU32(out, kChunkTag);
  PutU32(out, 0);
  // The x index is the outer loop, so tile (1, 0) starts at byte 8 + 16 * 20 = 328.
  for (i32 i = 0; i < kSize; ++i) {
    for (i32 j = 0; j < kSize; ++j) {
      const STile& tile = m_Tiles[i][j];
      // The cast keeps the two's complement bits: -256 is written as bytes 00 FF.
      PutU16(out, static_cast<u16>(tile.floor));
      PutU16(out, static_cast<u16>(tile.occupant));
      PutU16(out, static_cast<u16>(tile.edgeZ));
      PutU16(out, static_cast<u16>(tile.edgeX));
      out.push_back(tile.surface);
      out.push_back(tile.occupantCode);
      out.push_back(tile.edgeZCode);
      out.push_back(tile.edgeXCode);
      PutU32(out, tile.flags);
    }
  }
  return out;
}

}  // namespace vost::tools
