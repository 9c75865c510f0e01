/*
 * Builds the debug face from constant rows and serves its lookups from tables fixed at compile
 * time. A character's code goes through the ranges to a glyph index, and a pair of characters goes
 * as one key to the sorted kerning pairs. The rows must follow the order of the ranges, since the
 * index is plain arithmetic on the code.
 */
#include "draw2d/fonts/DEBUG_FONT_34.h"

#include "draw2d/fonts/GlyphRows.h"
#include "draw2d/fonts/KerningTable.h"

#include <new>

namespace vost {

namespace {

const SGlyphRow kRows[DEBUG_FONT_34::kGlyphCount] = {
#include "draw2d/fonts/DEBUG_FONT_34_Rows.inc"
};

// Basic Latin and all of Latin-1; 127 to 159 have no glyph.
const SCodeRange kRanges[] = {{32, 126, 0}, {160, 255, 95}};

// Each rule stands for all combinations of its two groups: A before "TVW" makes three pairs of -2.
// The space takes part like a letter.
constexpr SKernRule kRules[] = {
    {u" ", u"AY", -1},   {u"1", u"1", -2},        {u"A", u"Y", -3},       {u"A", u"TVW", -2},
    {u"A", u" vwy", -1}, {u"F", u",.", -3},       {u"F", u"A", -2},       {u"L", u"Y", -3},
    {u"L", u"TVW", -2},  {u"L", u" y", -1},       {u"P", u",.", -4},      {u"P", u"A", -2},
    {u"P", u" ", -1},    {u"R", u"VWY", -1},      {u"T", u",.:", -3},     {u"T", u"-Aacerosuwy", -2},
    {u"T", u"Oi", -1},   {u"V", u",.", -3},       {u"V", u"-:Aaeor", -2}, {u"V", u"iuy", -1},
    {u"W", u",.A", -2},  {u"W", u"-:aeoruy", -1}, {u"Y", u",.A", -3},     {u"Y", u"-:aeopquv", -2},
    {u"Y", u" i", -1},   {u"r", u",.", -2},       {u"v", u",.", -2},      {u"w", u",.", -1},
    {u"y", u",.", -2},
};

constexpr size_t kPairCount = CountKernPairs(kRules);
static_assert(kPairCount == 88, "the face lists 88 kerning pairs");
constexpr auto kPairs = ExpandKernPairs<kPairCount>(kRules);
// Equal keys would be neighbours after sorting, and the search could return either value.
static_assert(HasUniqueKeys(kPairs), "each pair is listed once");

}  // namespace

DEBUG_FONT_34::DEBUG_FONT_34(CTileMap* map) : CGlyphFont(kGlyphCount, kSize) {
  FillGlyphRows(*this, "DEBUG_FONT_34", kRows, kGlyphCount, map);
}

TSmartPtr<CGlyphFont> DEBUG_FONT_34::Clone(CTileMap* map) const {
  return TSmartPtr<CGlyphFont>(new (std::nothrow) DEBUG_FONT_34(map));
}

i32 DEBUG_FONT_34::GetKerning(u32 pairKey) const { return FindKerning(kPairs, pairKey); }

i32 DEBUG_FONT_34::GetGlyphIndex(i32 code) const {
  return MapCodeRanges(kRanges, sizeof kRanges / sizeof kRanges[0], code);
}

}  // namespace vost
