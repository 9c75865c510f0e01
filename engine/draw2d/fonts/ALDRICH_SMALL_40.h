#pragma once

// ALDRICH_SMALL_40: the Aldrich face at its small size ("aldrich_small"): Basic Latin and
// Latin-1 without the soft hyphen, and four icon glyphs at U+2460 to U+2463
// that show the controller-button images of the UI image table. Tiles are
// "ALDRICH_SMALL_40_<code point>". Rows: ALDRICH_SMALL_40_Rows.inc (tools/fontgen).
//
// Internal to the draw2d library: the font set makes the face by its name.

#include "draw2d/GlyphFont.h"

namespace vost {

class ALDRICH_SMALL_40 : public CGlyphFont {
 public:
  static constexpr u32 kGlyphCount = 194;
  static constexpr i32 kSize = 36;
  /// Advance of an icon glyph beyond its image's width.
  static constexpr i32 kIconExtraAdvance = 4;

  /// Builds the face against `map` (null: no tiles); the icon images come
  /// from the UI image table, which must be loaded first.
  explicit ALDRICH_SMALL_40(CTileMap* map);

  TSmartPtr<CGlyphFont> Clone(CTileMap* map) const override;
  i32 GetKerning(u32 pairKey) const override;
  i32 GetGlyphIndex(i32 code) const override;
};

}  // namespace vost
