#pragma once

// DEBUG_FONT_34: the debug face ("debug_font"): Basic Latin and all of
// Latin-1, proportional but with digits of one width, no icon glyphs.
// Tiles are "DEBUG_FONT_34_<code point>". Rows: DEBUG_FONT_34_Rows.inc
// (tools/fontgen).
//
// Internal to the draw2d library: the font set makes the face by its name.

#include "draw2d/GlyphFont.h"

namespace vost {

class DEBUG_FONT_34 : public CGlyphFont {
 public:
  static constexpr u32 kGlyphCount = 191;
  static constexpr i32 kSize = 34;

  /// Builds the face against `map` (null: no tiles).
  explicit DEBUG_FONT_34(CTileMap* map);

  TSmartPtr<CGlyphFont> Clone(CTileMap* map) const override;
  i32 GetKerning(u32 pairKey) const override;
  /// By ranges: 32 to 126 and 160 to 255; -1 outside them.
  i32 GetGlyphIndex(i32 code) const override;
};

}  // namespace vost
