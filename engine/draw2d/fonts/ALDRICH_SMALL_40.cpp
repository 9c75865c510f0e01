/*
 * Builds the small Aldrich face from two constant tables: glyph rows and kerning rules that the
 * compiler expands into sorted pairs. The constructor puts the rows into glyphs 0 to 189 and the
 * icons behind them, and the lookups then work on the shared code map and the pairs. The rows must
 * stand in the order of that code map, because a code's index is computed and not searched for.
 */
#include "draw2d/fonts/ALDRICH_SMALL_40.h"

#include "draw2d/fonts/AldrichFace.h"

#include <new>

namespace vost {

namespace {

const SGlyphRow kRows[kAldrichRowCount] = {
#include "draw2d/fonts/ALDRICH_SMALL_40_Rows.inc"
};

#define A_ VOST_ALDRICH_A
#define Y_ VOST_ALDRICH_Y
#define a_ VOST_ALDRICH_a
#define e_ VOST_ALDRICH_e
#define o_ VOST_ALDRICH_o
#define u_ VOST_ALDRICH_u

constexpr SKernRule kRules[] = {
    {A_, u"\"'TV" Y_, -2}, {A_, u"W", -1},
    {u"F", u"J", -9},      {u"F", u",.", -4},
    {u"F", A_, -1},        {u"L", u"\"'", -6},
    {u"L", u"T" Y_, -4},   {u"L", u"V", -3},
    {u"L", u"W", -2},      {u"P", u"J", -5},
    {u"P", u",.", -3},     {u"P", A_, -2},
    {u"R", u"J", -2},      {u"T", u"J", -5},
    {u"T", u",.", -3},     {u"T", A_ a_ e_ o_ u"rs" u_ u"wy", -2},
    {u"T", u"\u00EF", 1},  {u"V", u"J", -3},
    {u"V", u",." A_, -2},  {u"V", a_ u"c" e_ o_ u"rs" u_, -1},
    {u"W", u"J", -2},      {u"W", u",." A_ a_ e_ u"m" o_ u"rst" u_, -1},
    {Y_, u",.J", -4},      {Y_, A_ a_ u"d" e_ o_ u"prs" u_, -2},
    {Y_, u"vz", -1},
};

#undef A_
#undef Y_
#undef a_
#undef e_
#undef o_
#undef u_

constexpr size_t kPairCount = CountKernPairs(kRules);
static_assert(kPairCount == kAldrichKernPairs, "the face lists 266 kerning pairs");
constexpr auto kPairs = ExpandKernPairs<kPairCount>(kRules);
static_assert(HasUniqueKeys(kPairs), "each pair is listed once");

}  // namespace

ALDRICH_SMALL_40::ALDRICH_SMALL_40(CTileMap* map) : CGlyphFont(kGlyphCount, kSize) {
  // FillGlyphRows checks the table size itself but FillAldrichIcons does not, so a font whose
  // table could not be allocated must leave here.
  if (GetGlyphCount() != kGlyphCount) return;
  FillGlyphRows(*this, "ALDRICH_SMALL_40", kRows, kAldrichRowCount, map);
  FillAldrichIcons(*this, kIconExtraAdvance);
}

TSmartPtr<CGlyphFont> ALDRICH_SMALL_40::Clone(CTileMap* map) const {
  return TSmartPtr<CGlyphFont>(new (std::nothrow) ALDRICH_SMALL_40(map));
}

// The key is (first << 16) | second: F before J is 0x0046004A and yields -9.
i32 ALDRICH_SMALL_40::GetKerning(u32 pairKey) const { return FindKerning(kPairs, pairKey); }

i32 ALDRICH_SMALL_40::GetGlyphIndex(i32 code) const { return AldrichGlyphIndex(code); }

}  // namespace vost
