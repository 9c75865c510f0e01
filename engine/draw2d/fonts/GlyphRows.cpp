/*
 * Turns constant glyph rows into a font's table and answers which row belongs to a code point.
 * Three lookups serve different tables: halving for sorted rows, a bitmap index for large sorted
 * ones, and ranges for faces whose codes run in a few blocks.
 */
#include "draw2d/fonts/GlyphRows.h"

#include "draw2d/DrawPlate.h"
#include "draw2d/GlyphFont.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"

#include <bit>
#include <cstdio>

namespace vost {

void FillGlyphRows(CGlyphFont& font, const char* prefix, const SGlyphRow* rows, u32 count, const CTileMap* map) {
  if (font.GetGlyphCount() < count) return;
  char name[64];
  for (u32 i = 0; i < count; ++i) {
    const SGlyphRow& row = rows[i];
    std::snprintf(name, sizeof name, "%s_%d", prefix, static_cast<int>(row.m_iCode));
    CPlateTile* tile = map ? map->FindTile(name) : nullptr;
    font.SetGlyph(i, tile, row.m_iWidth, row.m_iHeight, row.m_iOffsetX, row.m_iOffsetY, row.m_iAdvance, 0);
  }
}

// Rows before low are below the code and rows from high on are not, so low ends on the first
// candidate, or on count when all are smaller.
i32 FindGlyphRow(const SGlyphRow* rows, u32 count, i32 code) {
  u32 low = 0;
  u32 high = count;
  while (low < high) {
    const u32 mid = low + (high - low) / 2;
    if (rows[mid].m_iCode < code) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return (low < count && rows[low].m_iCode == code) ? static_cast<i32>(low) : -1;
}

CGlyphRowIndex::CGlyphRowIndex(const SGlyphRow* rows, u32 count) : m_pRows(rows), m_uCount(count) {
  u32 row = 0;
  for (u32 page = 0; page < kPages; ++page) {
    const i32 start = static_cast<i32>(page << 8);
    while (row < count && rows[row].m_iCode < start) ++row;
    m_auFirst[page] = row;
    // The scan uses its own counter; row stays at the page's first entry until the next page skips
    // past it.
    for (u32 i = row; i < count && rows[i].m_iCode < start + 256; ++i) {
      const u32 bit = static_cast<u32>(rows[i].m_iCode - start);
      m_auBits[page][bit >> 6] |= u64(1) << (bit & 63);
    }
  }
}

i32 CGlyphRowIndex::Find(i32 code) const {
  if (code < 0 || code >= static_cast<i32>(kPages << 8)) return FindGlyphRow(m_pRows, m_uCount, code);
  const u32 page = static_cast<u32>(code) >> 8;
  const u32 bit = static_cast<u32>(code) & 255;
  const u64* bits = m_auBits[page];
  const u64 word = bits[bit >> 6];
  if (!((word >> (bit & 63)) & 1)) return -1;
  // Code 0x0450 is bit 80 of page 4, so bit 16 of word 1: the set bits below it count here, those
  // of word 0 in the loop.
  u32 index = m_auFirst[page] + static_cast<u32>(std::popcount(word & ((u64(1) << (bit & 63)) - 1)));
  for (u32 w = 0; w < (bit >> 6); ++w) index += static_cast<u32>(std::popcount(bits[w]));
  return static_cast<i32>(index);
}

i32 MapCodeRanges(const SCodeRange* ranges, u32 count, i32 code) {
  for (u32 i = 0; i < count; ++i) {
    if (code >= ranges[i].m_iFirst && code <= ranges[i].m_iLast)
      return ranges[i].m_iIndex + (code - ranges[i].m_iFirst);
  }
  return -1;
}

}  // namespace vost
