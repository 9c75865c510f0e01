#include "draw2d/fonts/GlyphRows.h"

#include "draw2d/GlyphFont.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"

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

i32 MapCodeRanges(const SCodeRange* ranges, u32 count, i32 code) {
  for (u32 i = 0; i < count; ++i) {
    if (code >= ranges[i].m_iFirst && code <= ranges[i].m_iLast) return ranges[i].m_iIndex + (code - ranges[i].m_iFirst);
  }
  return -1;
}

}  // namespace vost
