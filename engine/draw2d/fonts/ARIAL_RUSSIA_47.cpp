#include "draw2d/fonts/ARIAL_RUSSIA_47.h"

#include "draw2d/fonts/GlyphRows.h"

#include <new>

namespace vost {

namespace {

const SGlyphRow kRows[ARIAL_RUSSIA_47::kGlyphCount] = {
#include "draw2d/fonts/ARIAL_RUSSIA_47_Rows.inc"
};

}  // namespace

ARIAL_RUSSIA_47::ARIAL_RUSSIA_47(CTileMap* map) : CGlyphFont(kGlyphCount, kSize) {
  FillGlyphRows(*this, "ARIAL_RUSSIA_47", kRows, kGlyphCount, map);
}

TSmartPtr<CGlyphFont> ARIAL_RUSSIA_47::Clone(CTileMap* map) const {
  return TSmartPtr<CGlyphFont>(new (std::nothrow) ARIAL_RUSSIA_47(map));
}

i32 ARIAL_RUSSIA_47::GetKerning(u32) const { return 0; }

// Text in this face looks up each character several times a line (width,
// fallback test, drawing): the index answers without halving 2847 rows.
i32 ARIAL_RUSSIA_47::GetGlyphIndex(i32 code) const {
  static const CGlyphRowIndex index(kRows, kGlyphCount);
  return index.Find(code);
}

}  // namespace vost
