#pragma once

// What the generated faces are built from: constant glyph rows (the tables
// tools/fontgen writes), code-point range tables, and the helpers that fill
// a font's table from rows and answer a code point's glyph index.
//
// Internal to the draw2d library: what the generated faces are built from.

#include "foundation/Types.h"

namespace vost {

class CGlyphFont;
class CTileMap;

/// One glyph of a face, in pixels of the plate textures.
struct SGlyphRow {
  i32 m_iCode;
  i16 m_iWidth;
  i16 m_iHeight;
  i16 m_iOffsetX;
  i16 m_iOffsetY;
  i16 m_iAdvance;
};

/// Code points first to last map to glyphs from `index` on.
struct SCodeRange {
  i32 m_iFirst;
  i32 m_iLast;
  i32 m_iIndex;
};

/// Fills glyphs 0 to count - 1 of `font` from `rows` (flags 0), each tile
/// looked up in `map` as "<prefix>_<code point in decimal>"; a missing tile
/// (or map) leaves the glyph without one. Writes nothing when the font's
/// table is smaller than the rows (its allocation failed).
void FillGlyphRows(CGlyphFont& font, const char* prefix, const SGlyphRow* rows, u32 count, const CTileMap* map);

/// The glyph index of `code` in rows sorted by code point (halving), or -1.
i32 FindGlyphRow(const SGlyphRow* rows, u32 count, i32 code);

/// FindGlyphRow's answers in constant time for the code points below
/// 0x10000: per page of 256 code points one bit per code point that has a
/// row and the index of the page's first row, so that a glyph's index is
/// that index plus the bits set before its own. Other code points are found
/// by halving. Built once from rows sorted by code point without repeats
/// (the generated tables); about 9 KiB; the rows must outlive it.
class CGlyphRowIndex {
 public:
  CGlyphRowIndex(const SGlyphRow* rows, u32 count);
  i32 Find(i32 code) const;

 private:
  static constexpr u32 kPages = 256;
  u64 m_auBits[kPages][4] = {};
  u32 m_auFirst[kPages] = {};
  const SGlyphRow* m_pRows;
  u32 m_uCount;
};

/// The glyph index of `code` by the ranges, or -1 outside them all.
i32 MapCodeRanges(const SCodeRange* ranges, u32 count, i32 code);

}  // namespace vost
