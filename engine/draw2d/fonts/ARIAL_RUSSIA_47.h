#pragma once

// ARIAL_RUSSIA_47: the fallback face ("arial_RUSSIA") for what the Latin
// faces lack: Russian Cyrillic, a few marks, kana, 1838 CJK ideographs, 772
// Hangul syllables and some full-width forms; no space, digits or Latin
// letters, no kerning. Tiles are "ARIAL_RUSSIA_47_<code point>". Rows, sorted
// by code point: ARIAL_RUSSIA_47_Rows.inc (tools/fontgen).

#include "draw2d/GlyphFont.h"

namespace vost {

class ARIAL_RUSSIA_47 : public CGlyphFont {
 public:
  static constexpr u32 kGlyphCount = 2847;
  static constexpr i32 kSize = 42;

  /// Builds the face against `map` (null: no tiles).
  explicit ARIAL_RUSSIA_47(CTileMap* map);

  TSmartPtr<CGlyphFont> Clone(CTileMap* map) const override;
  /// 0: the face kerns nothing.
  i32 GetKerning(u32 pairKey) const override;
  /// The row of the code point (CGlyphRowIndex); -1 when there is none.
  i32 GetGlyphIndex(i32 code) const override;
};

}  // namespace vost
