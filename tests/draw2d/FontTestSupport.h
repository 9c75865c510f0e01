#pragma once

// A small synthetic face for the glyph-font and font-set tests: a handful of
// code points in a table of its own, tiles "TEST_<code>" from a tile map,
// and two kerning pairs.

#include "draw2d/DrawPlate.h"
#include "draw2d/GlyphFont.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace vost::test {

/// Glyph i is kCodes[i]; widths grow with the index so every glyph differs.
class CTestFace : public CGlyphFont {
 public:
  static constexpr i32 kCodes[] = {' ', '*', '0', '1', '2', '9', 'A', 'B', 'T', 'a', 'b', 'Z', 215, 223, 247, 255};
  static constexpr u32 kCount = sizeof kCodes / sizeof kCodes[0];

  explicit CTestFace(CTileMap* map, i32 size = 20) : CGlyphFont(kCount, size) {
    for (u32 i = 0; i < kCount; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "TEST_%d", kCodes[i]);
      const i32 n = static_cast<i32>(i);
      SetGlyph(i, map ? map->FindTile(name) : nullptr, 10 + n, 20 + n, 1, 5 + n, 12 + n, 0);
    }
  }

  TSmartPtr<CGlyphFont> Clone(CTileMap* map) const override {
    return TSmartPtr<CGlyphFont>(new (std::nothrow) CTestFace(map));
  }
  // A, T kerns -2 and T, A -3; nothing else.
  i32 GetKerning(u32 key) const override {
    if (key == ((u32('A') << 16) | 'T')) return -2;
    if (key == ((u32('T') << 16) | 'A')) return -3;
    return 0;
  }
  i32 GetGlyphIndex(i32 code) const override {
    const i32* end = kCodes + kCount;
    const i32* at = std::find(kCodes, end, code);
    return at == end ? -1 : static_cast<i32>(at - kCodes);
  }

  const SGlyph& Of(i32 code) const { return GetGlyph(static_cast<u32>(GetGlyphIndex(code))); }
};

/// A face with one glyph for U+0416 (Cyrillic Zhe) and U+4E00, meant as a
/// fallback.
class CFallbackFace : public CGlyphFont {
 public:
  explicit CFallbackFace(CTileMap* = nullptr) : CGlyphFont(2, 30) {
    SetGlyph(0, nullptr, 7, 8, 0, 9, 25, 0);
    SetGlyph(1, nullptr, 30, 30, 2, 3, 35, 0);
  }
  TSmartPtr<CGlyphFont> Clone(CTileMap* map) const override {
    return TSmartPtr<CGlyphFont>(new (std::nothrow) CFallbackFace(map));
  }
  i32 GetGlyphIndex(i32 code) const override { return code == 0x416 ? 0 : (code == 0x4E00 ? 1 : -1); }
};

/// A tile map holding tiles of the given names, each `width` x `height`.
inline TSmartPtr<CTileMap> MakeTileMap(const std::vector<const char*>& names, u16 width = 16, u16 height = 16) {
  TSmartPtr<CTileMap> map(new CTileMap(false));
  for (const char* name : names) {
    CPlateTile* tile = new CPlateTile;
    tile->m_uWidth = width;
    tile->m_uHeight = height;
    if (!map->AddTile(String(name), tile)) delete tile;
  }
  return map;
}

}  // namespace vost::test
