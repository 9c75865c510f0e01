#pragma once

// What the two Aldrich faces share: their code map and their icon glyphs.
//
// Internal to the draw2d library: the Aldrich faces' shared tables.

#include "draw2d/fonts/GlyphRows.h"
#include "draw2d/fonts/KerningTable.h"

namespace vost {

class CGlyphFont;

/// Rows of the plain glyphs (0 to 189) and the first icon glyph.
inline constexpr u32 kAldrichRowCount = 190;

/// U+0020 to U+007E, U+00A0 to U+00AC, U+00AE to U+00FF, then the icons.
i32 AldrichGlyphIndex(i32 code);

/// Glyphs 190 to 193: "IOS_A", "IOS_B", "IOS_X", "IOS_Y" of the UI image
/// table, at offset 0, drawn in white.
void FillAldrichIcons(CGlyphFont& font, i32 extraAdvance);

// The letters the Aldrich kerning tables treat alike.
#define VOST_ALDRICH_A u"A\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5"
#define VOST_ALDRICH_Y u"Y\u00DD"
#define VOST_ALDRICH_a u"a\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5"
#define VOST_ALDRICH_e u"e\u00E8\u00E9\u00EA\u00EB"
#define VOST_ALDRICH_o u"o\u00F2\u00F3\u00F4\u00F5\u00F6"
#define VOST_ALDRICH_u u"u\u00F9\u00FA\u00FB\u00FC"

/// Both faces list the same 266 pairs.
inline constexpr size_t kAldrichKernPairs = 266;

}  // namespace vost
