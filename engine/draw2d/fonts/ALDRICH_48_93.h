#pragma once

// ALDRICH_48_93: the Aldrich face at its large size ("aldrich_48"): Basic Latin and
// Latin-1 without the soft hyphen, and four icon glyphs at U+2460 to U+2463
// that show the controller-button images of the UI image table. Tiles are
// "ALDRICH_48_93_<code point>". Rows: ALDRICH_48_93_Rows.inc (tools/fontgen).

#include "draw2d/GlyphFont.h"

namespace vost {

class ALDRICH_48_93 : public CGlyphFont {
 public:
  static constexpr u32 kGlyphCount = 194;
  static constexpr i32 kSize = 83;
  /// Advance of an icon glyph beyond its image's width.
  static constexpr i32 kIconExtraAdvance = 6;

  /// Builds the face against `map` (null: no tiles); the icon images come
  /// from the UI image table, which must be loaded first.
  explicit ALDRICH_48_93(CTileMap* map);

  TSmartPtr<CGlyphFont> Clone(CTileMap* map) const override;
  i32 GetKerning(u32 pairKey) const override;
  i32 GetGlyphIndex(i32 code) const override;
};

}  // namespace vost
