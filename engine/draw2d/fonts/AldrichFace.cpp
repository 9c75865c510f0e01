#include "draw2d/fonts/AldrichFace.h"

#include "draw2d/GlyphFont.h"
#include "draw2d/UIAtlas.h"

namespace vost {

namespace {

const SCodeRange kRanges[] = {
    {0x20, 0x7E, 0},
    {0xA0, 0xAC, 95},
    {0xAE, 0xFF, 108},
    {0x2460, 0x2463, 190},
};

}  // namespace

i32 AldrichGlyphIndex(i32 code) { return MapCodeRanges(kRanges, sizeof kRanges / sizeof kRanges[0], code); }

void FillAldrichIcons(CGlyphFont& font, i32 extraAdvance) {
  // The button pictures are the UI's, not the font's: the face's own tile
  // map is not asked for them.
  const EUIImage images[] = {EUIImage::IOS_A, EUIImage::IOS_B, EUIImage::IOS_X, EUIImage::IOS_Y};
  for (u32 i = 0; i < 4; ++i) {
    font.SetIconGlyph(kAldrichRowCount + i, UIAtlas_GetTile(images[i]), 0, 0, extraAdvance,
                      static_cast<i32>(SGlyph::kIcon | SGlyph::kIconWhite));
  }
}

}  // namespace vost
