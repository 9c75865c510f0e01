/*
 * Builds one size of a glyph font and answers its kerning and glyph index lookups. Kerning rules,
 * each pairing two groups of characters with one value, are expanded at compile time into the
 * table that GetKerning searches. The constructor fills the glyph rows and then the icons, and
 * Clone repeats that construction against another map.
 */
#include "draw2d/fonts/ALDRICH_48_93.h"

#include "draw2d/fonts/AldrichFace.h"

#include <new>

namespace vost {

namespace {

const SGlyphRow kRows[kAldrichRowCount] = {
#include "draw2d/fonts/ALDRICH_48_93_Rows.inc"
};

// These must expand to string literals, since the rules join them to neighbouring literals by
// adjacency.
#define A_ VOST_ALDRICH_A
#define Y_ VOST_ALDRICH_Y
#define a_ VOST_ALDRICH_a
#define e_ VOST_ALDRICH_e
#define o_ VOST_ALDRICH_o
#define u_ VOST_ALDRICH_u

// The small face's pairs with the large face's values.
constexpr SKernRule kRules[] = {
    {A_, u"T" Y_, -6},
    {A_, u"\"'V", -5},
    {A_, u"W", -3},
    {u"F", u"J", -21},
    {u"F", u",.", -9},
    {u"F", A_, -3},
    {u"L", u"\"'", -15},
    {u"L", u"T" Y_, -9},
    {u"L", u"V", -7},
    {u"L", u"W", -5},
    {u"P", u"J", -11},
    {u"P", u",.", -7},
    {u"P", A_, -4},
    {u"R", u"J", -4},
    {u"T", u"J", -12},
    {u"T", u",.", -7},
    {u"T", A_, -6},
    {u"T", a_ e_ o_ u"rs" u_ u"wy", -4},
    {u"T", u"\u00EF", 3},
    {u"V", u"J", -7},
    {u"V", A_, -5},
    {u"V", u",.", -4},
    {u"V", a_ u"c" e_ o_ u"rs" u_, -3},
    {u"W", u"J", -5},
    {u"W", u",." A_, -3},
    {u"W", a_ e_ u"m" o_ u"rst" u_, -2},
    {Y_, u",.J", -9},
    {Y_, A_, -6},
    {Y_, a_ u"d" e_ o_ u"prs" u_, -4},
    {Y_, u"z", -3},
    {Y_, u"v", -2},
};

#undef A_
#undef Y_
#undef a_
#undef e_
#undef o_
#undef u_

// Adding or removing a pair in the rules changes this count, so kAldrichKernPairs must change with
// it or the build stops.
constexpr size_t kPairCount = CountKernPairs(kRules);
static_assert(kPairCount == kAldrichKernPairs, "the face lists 266 kerning pairs");
constexpr auto kPairs = ExpandKernPairs<kPairCount>(kRules);
static_assert(HasUniqueKeys(kPairs), "each pair is listed once");

}  // namespace

ALDRICH_48_93::ALDRICH_48_93(CTileMap* map) : CGlyphFont(kGlyphCount, kSize) {
  // Without its full set of glyphs the font is left unfilled.
  if (GetGlyphCount() != kGlyphCount) return;
  FillGlyphRows(*this, "ALDRICH_48_93", kRows, kAldrichRowCount, map);
  FillAldrichIcons(*this, kIconExtraAdvance);
}

TSmartPtr<CGlyphFont> ALDRICH_48_93::Clone(CTileMap* map) const {
  // When memory runs out the result is a null pointer, not an exception.
  return TSmartPtr<CGlyphFont>(new (std::nothrow) ALDRICH_48_93(map));
}

i32 ALDRICH_48_93::GetKerning(u32 pairKey) const { return FindKerning(kPairs, pairKey); }

i32 ALDRICH_48_93::GetGlyphIndex(i32 code) const { return AldrichGlyphIndex(code); }

}  // namespace vost
