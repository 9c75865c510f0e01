// The four generated faces: code maps, kerning tables, the rows the faces
// fix, icon glyphs from the UI image table, tiles by name and the factory.

#include "FontTestSupport.h"

#include "draw2d/FontRegistry.h"
#include "draw2d/UIAtlas.h"
#include "draw2d/fonts/ALDRICH_48_93.h"
#include "draw2d/fonts/ALDRICH_SMALL_40.h"
#include "draw2d/fonts/ARIAL_RUSSIA_47.h"
#include "draw2d/fonts/DEBUG_FONT_34.h"
#include "draw2d/fonts/GlyphRows.h"
#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

// The key holds the first character in the high 16 bits and the second in the low 16, the layout
// GetKerning expects: Pair('T', 0xEF) is 0x005400EF. A second code above 0xFFFF would spill into
// the first one's half, so the cases stay below that.
u32 Pair(u32 first, u32 second) { return (first << 16) | second; }

// The faces are built with no tile map, so their plain glyphs carry metrics but no tiles. Tests
// that use this struct look only at the tables compiled into the faces.
struct SFaces {
  ALDRICH_SMALL_40 small{nullptr};
  ALDRICH_48_93 large{nullptr};
  DEBUG_FONT_34 debug{nullptr};
  ARIAL_RUSSIA_47 fallback{nullptr};
};

}  // namespace

// The codes sit on both sides of the gaps in each map. In the small face 0x7E is glyph 94, 0x7F is
// missing and 0xA0 goes on at 95; 0xAD is missing too, so 0xAC and 0xAE are neighbours at 107 and
// 108. The debug face does have 0xAD (173), which puts its 0xFF at 190 instead of 189. The
// fallback skips 0x042A, so 0x042F is glyph 31, not 32.
TEST(FontFaces, CodeMapsAnswerTheGlyphIndex) {
  SFaces f;
  const struct {
    const CGlyphFont* font;
    i32 code;
    i32 index;
  } cases[] = {
      {&f.small, 0x20, 0},         {&f.small, 0x7E, 94},       {&f.small, 0x7F, -1},        {&f.small, 0xA0, 95},
      {&f.small, 0xAC, 107},       {&f.small, 0xAD, -1},       {&f.small, 0xAE, 108},       {&f.small, 0xFF, 189},
      {&f.small, 0x100, -1},       {&f.small, 0x2460, 190},    {&f.small, 0x2463, 193},     {&f.small, 0x2464, -1},
      {&f.large, 0xEF, 173},       {&f.large, 0x245F, -1},     {&f.large, -5, -1},          {&f.debug, 31, -1},
      {&f.debug, 32, 0},           {&f.debug, 126, 94},        {&f.debug, 127, -1},         {&f.debug, 159, -1},
      {&f.debug, 160, 95},         {&f.debug, 173, 108},       {&f.debug, 255, 190},        {&f.debug, 256, -1},
      {&f.debug, -1, -1},          {&f.fallback, 0x0301, 0},   {&f.fallback, 0x0410, 1},    {&f.fallback, 0x042A, -1},
      {&f.fallback, 0x042F, 31},   {&f.fallback, 0x044F, 63},  {&f.fallback, 0x0401, -1},   {&f.fallback, 0x0041, -1},
      {&f.fallback, 0x20, -1},     {&f.fallback, 0x2460, 68},  {&f.fallback, 0x3001, 72},   {&f.fallback, 0x3042, 77},
      {&f.fallback, 0x30A1, 148},  {&f.fallback, 0x4E00, 227}, {&f.fallback, 0xAC00, 2065}, {&f.fallback, 0xFF01, 2837},
      {&f.fallback, 0xFF1F, 2846}, {&f.fallback, 0xFF20, -1},
  };
  for (const auto& c : cases) {
    // The glyph count in the message tells the debug face (191) and the fallback (2847) apart. The
    // two Aldrich faces both have 194, so there the code has to identify the case.
    EXPECT_EQ(c.font->GetGlyphIndex(c.code), c.index)
        << std::hex << c.code << " in a face of " << std::dec << c.font->GetGlyphCount();
  }
}

// Order matters in a pair: L before T kerns by -4 in the small face, T before L by 0. An accented
// letter may share its base letter's value, as 0xC0 does with A before Y, but not in every group:
// V kerns with c and not with 0xE7. The same pair has its own value in each size, such as F and J
// with -9 and -21.
TEST(FontFaces, KerningTablesListTheirPairsWithTheLetterGroups) {
  SFaces f;
  const struct {
    const CGlyphFont* font;
    u32 key;
    i32 value;
  } cases[] = {
      {&f.small, Pair('T', 0xEF), 1},       {&f.large, Pair('T', 0xEF), 3},  {&f.small, Pair('T', 'i'), 0},
      {&f.small, Pair(0xC0, 'Y'), -2},      {&f.small, Pair('A', 'Y'), -2},  {&f.large, Pair(0xC0, 'Y'), -6},
      {&f.large, Pair(0xC5, 0xDD), -6},     {&f.small, Pair('L', 'T'), -4},  {&f.small, Pair('T', 'L'), 0},
      {&f.small, Pair('V', 'c'), -1},       {&f.small, Pair('V', 0xE7), 0},  {&f.small, Pair('F', 'J'), -9},
      {&f.large, Pair('F', 'J'), -21},      {&f.small, Pair(0xDD, 'z'), -1}, {&f.large, Pair('Y', 'v'), -2},
      {&f.small, Pair('W', 't'), -1},       {&f.small, Pair('"', 'A'), 0},   {&f.debug, Pair(' ', 'A'), -1},
      {&f.debug, Pair('A', ' '), -1},       {&f.debug, Pair('1', '1'), -2},  {&f.debug, Pair('T', 'O'), -1},
      {&f.debug, Pair('T', 'o'), -2},       {&f.debug, Pair('Y', 'q'), -2},  {&f.debug, Pair(0xC0, 'Y'), 0},
      {&f.fallback, Pair(0x410, 0x414), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.font->GetKerning(c.key), c.value) << std::hex << c.key;
  }
}

TEST(FontFaces, TellingRowsAreExact) {
  SFaces f;
  const struct {
    const CGlyphFont* font;
    i32 code;
    // Image width and height, image offset, then advance, in the order SetGlyph takes them.
    float w, h, x, y, advance;
  } rows[] = {
      {&f.small, 0x20, 1, 1, 0, 27, 10},        {&f.small, 0x30, 19, 21, 3, 6, 24},
      {&f.small, 0x41, 22, 21, 1, 6, 23},       {&f.small, 0x6A, 6, 29, 0, 5, 8},
      {&f.small, 0xEF, 11, 22, 0, 5, 8},        {&f.small, 0xFF, 18, 29, 0, 5, 18},
      {&f.large, 0x21, 12, 49, 5, 14, 22},      {&f.large, 0x57, 72, 49, 2, 14, 76},
      {&f.large, 0xEF, 24, 50, -1, 13, 20},     {&f.large, 0x67, 36, 51, 6, 27, 48},
      {&f.debug, 0x20, 3, 3, -1, 26, 8},        {&f.debug, 0x41, 21, 23, -1, 5, 19},
      {&f.debug, 0x6A, 9, 29, -2, 5, 8},        {&f.debug, 0xFF, 19, 29, -1, 5, 16},
      {&f.fallback, 0x0301, 7, 5, -12, 10, 0},  {&f.fallback, 0x0410, 24, 23, 0, 11, 23},
      {&f.fallback, 0x0430, 17, 18, 1, 16, 19}, {&f.fallback, 0x2014, 36, 3, 0, 24, 35},
      {&f.fallback, 0x2116, 34, 23, 2, 11, 37}, {&f.fallback, 0x3001, 9, 9, 3, 28, 35},
      {&f.fallback, 0x4E00, 27, 4, 4, 19, 35},  {&f.fallback, 0xAC00, 30, 29, 3, 7, 35},
      {&f.fallback, 0xFF1F, 17, 24, 9, 10, 35},
  };
  for (const auto& r : rows) {
    // GetGlyph takes an unsigned index, so the -1 of a missing code would turn into a huge one.
    // The table above may therefore list only codes its face has.
    const SGlyph& g = r.font->GetGlyph(static_cast<u32>(r.font->GetGlyphIndex(r.code)));
    EXPECT_EQ(g.m_pTile, nullptr);
    // Plain glyphs have no flags set, while icon glyphs carry the value 3.
    EXPECT_EQ(g.m_uFlags, 0u);
    EXPECT_FLOAT_EQ(g.m_fWidth, r.w) << std::hex << r.code;
    EXPECT_FLOAT_EQ(g.m_fHeight, r.h) << std::hex << r.code;
    EXPECT_FLOAT_EQ(g.m_fOffsetX, r.x) << std::hex << r.code;
    EXPECT_FLOAT_EQ(g.m_fOffsetY, r.y) << std::hex << r.code;
    EXPECT_FLOAT_EQ(g.m_fAdvance, r.advance) << std::hex << r.code;
  }
}

// The fallback mixes proportional letters at the front of its table with a long run of cells that
// share one advance, so the ranges are checked by glyph index and not by code.
TEST(FontFaces, TheFallbackFacesCellsAreFullWidth) {
  ARIAL_RUSSIA_47 face(nullptr);
  // The ranges below are tied to the table's exact size, so a different count ends the test before
  // any glyph is read.
  ASSERT_EQ(face.GetGlyphCount(), 2847u);
  // Glyph 68 is U+2460, and from there to the last glyph, 2846, the advance is 35.
  for (u32 i = 68; i < face.GetGlyphCount(); ++i) {
    EXPECT_FLOAT_EQ(face.GetGlyph(i).m_fAdvance, 35.0f) << i;
  }
  // Glyphs 1 to 63 are U+0410 to U+044F without U+042A. Glyph 0, the combining mark U+0301, is
  // left out because its advance is 0.
  for (u32 i = 1; i < 64; ++i) {
    EXPECT_GE(face.GetGlyph(i).m_fAdvance, 13.0f) << i;
    EXPECT_LE(face.GetGlyph(i).m_fAdvance, 35.0f) << i;
  }
  // Glyphs 65 and 66 lie between the letters and the full-width run and are narrower than both.
  EXPECT_FLOAT_EQ(face.GetGlyph(65).m_fAdvance, 11.0f);
  EXPECT_FLOAT_EQ(face.GetGlyph(66).m_fAdvance, 11.0f);
}

// Both values are worked out from the glyph rows when the font is added. In the small face a
// capital A starts at 6 and is 21 high, which gives the baseline 27; the digit width 19 is the
// image width of a digit, not its advance of 24.
TEST(FontFaces, RegisteredLatinFacesHaveTheirBaselineAndDigitWidth) {
  const struct {
    CGlyphFont* font;
    float baseline, digitWidth;
  } cases[] = {
      {new ALDRICH_SMALL_40(nullptr), 27, 19},
      {new ALDRICH_48_93(nullptr), 63, 44},
      {new DEBUG_FONT_34(nullptr), 28, 17},
  };
  // The set holds the faces, so it is declared outside the loop: the debug face is read again
  // after the loop ends.
  CFontRegistry set;
  for (const auto& c : cases) {
    // All three fonts go in under one name. The set accepts that, and the test reaches them by
    // pointer, so no lookup is needed.
    set.AddFont(String("face"), c.font, 0, 0);
    EXPECT_FLOAT_EQ(c.font->m_fBaseline, c.baseline);
    EXPECT_FLOAT_EQ(c.font->m_fDigitWidth, c.digitWidth);
    // Every capital but Q stands on the baseline.
    for (i32 code = 'A'; code <= 'Z'; ++code) {
      if (code == 'Q') continue;
      const SGlyph& g = c.font->GetGlyph(static_cast<u32>(c.font->GetGlyphIndex(code)));
      EXPECT_FLOAT_EQ(g.m_fOffsetY + g.m_fHeight, c.baseline) << char(code);
    }
  }
  // Tabular figures in the debug face.
  const CGlyphFont* debug = cases[2].font;
  // Equal advances keep columns of numbers aligned. The advance of 16 is one less than the digit
  // width of 17, because that is measured on the images.
  for (i32 code = '0'; code <= '9'; ++code) {
    EXPECT_FLOAT_EQ(debug->GetGlyph(static_cast<u32>(debug->GetGlyphIndex(code))).m_fAdvance, 16.0f);
  }
}

TEST(FontFaces, IconGlyphsShowTheUIImagesOrAHollowSquare) {
  // The UI image table is shared by the whole program. It is emptied here so that no tile from an
  // earlier test fills an icon, and again at the end for the tests that follow.
  UIAtlas_Clear();
  {
    ALDRICH_SMALL_40 small(nullptr);
    ALDRICH_48_93 large(nullptr);
    // Glyphs 190 to 193 are the codes 0x2460 to 0x2463, the last four of both Aldrich faces.
    for (u32 i = 190; i < 194; ++i) {
      EXPECT_EQ(small.GetGlyph(i).m_pTile, nullptr);
      EXPECT_EQ(small.GetGlyph(i).m_uFlags, 3u);
      EXPECT_FLOAT_EQ(small.GetGlyph(i).m_fWidth, 10.0f);
      EXPECT_FLOAT_EQ(small.GetGlyph(i).m_fHeight, 10.0f);
      // With no image an icon measures 10 by 10, and the face adds its own padding to the advance:
      // 10 + 4 in the small face, 10 + 6 in the large one.
      EXPECT_FLOAT_EQ(small.GetGlyph(i).m_fAdvance, 14.0f);
      EXPECT_FLOAT_EQ(large.GetGlyph(i).m_fAdvance, 16.0f);
    }
  }
  // The images come from the UI table, by name, not from the face's map.
  TSmartPtr<CTileMap> ui = MakeTileMap({"ios_a", "IOS_X"}, 24, 20);
  // IOS_B exists only in the face's own map. If icons were looked up there, glyph 191 would get a
  // tile and the null check below would fail.
  TSmartPtr<CTileMap> glyphs = MakeTileMap({"IOS_B"});
  // The table has to be filled before the face is built, since the face takes its icon tiles from
  // it.
  UIAtlas_Load(ui.Get());
  EXPECT_EQ(UIAtlas_GetTile(EUIImage::IOS_A), ui->FindTile("IOS_A"));
  EXPECT_EQ(UIAtlas_GetTile(EUIImage::IOS_B), nullptr);
  EXPECT_STREQ(UIAtlas_GetName(EUIImage::IOS_Y), "IOS_Y");
  ALDRICH_48_93 large(glyphs.Get());
  EXPECT_EQ(large.GetGlyph(190).m_pTile, ui->FindTile("IOS_A"));
  EXPECT_FLOAT_EQ(large.GetGlyph(190).m_fWidth, 24.0f);
  EXPECT_FLOAT_EQ(large.GetGlyph(190).m_fHeight, 20.0f);
  // The advance follows the image: 24 wide plus the large face's padding of 6.
  EXPECT_FLOAT_EQ(large.GetGlyph(190).m_fAdvance, 30.0f);
  EXPECT_EQ(large.GetGlyph(191).m_pTile, nullptr);
  EXPECT_EQ(large.GetGlyph(192).m_pTile, ui->FindTile("IOS_X"));
  // The table's entries are weak: a map that has gone leaves them empty.
  ui.Reset();
  EXPECT_EQ(UIAtlas_GetTile(EUIImage::IOS_A), nullptr);
  UIAtlas_Clear();
}

// A tile is named after its face and the decimal character code, not the glyph index. Code 65 is
// glyph 33 of the small face (65 - 32), 1040 is U+0410 and glyph 1 of the fallback, and 173 is
// glyph 108 of the debug face.
TEST(FontFaces, GlyphTilesAreFoundByNameWithoutLetterCase) {
  TSmartPtr<CTileMap> map = MakeTileMap({"aldrich_small_40_65", "ARIAL_RUSSIA_47_1040", "DEBUG_FONT_34_173"});
  ALDRICH_SMALL_40 small(map.Get());
  ARIAL_RUSSIA_47 fallback(map.Get());
  DEBUG_FONT_34 debug(map.Get());
  EXPECT_EQ(small.GetGlyph(33).m_pTile, map->FindTile("ALDRICH_SMALL_40_65"));
  // Code 66 has no tile in the map. The glyph still exists and just has a null tile.
  EXPECT_EQ(small.GetGlyph(34).m_pTile, nullptr);
  EXPECT_EQ(fallback.GetGlyph(1).m_pTile, map->FindTile("ARIAL_RUSSIA_47_1040"));
  EXPECT_EQ(debug.GetGlyph(108).m_pTile, map->FindTile("DEBUG_FONT_34_173"));
  // The record points back to its face, which is how a glyph supplied by a fallback can be told
  // from the font's own.
  EXPECT_EQ(debug.GetGlyph(108).m_pFont, &debug);
}

// Unlike lookup in a font set, the factory compares names with their letter case. The sizes are
// line heights and need not match the number in the name: aldrich_48 has 83.
TEST(FontFaces, TheFactoryBuildsFacesByTheirExactNames) {
  const struct {
    const char* name;
    u32 glyphs;
    float size;
  } cases[] = {
      {"debug_font", 191, 34},
      {"aldrich_48", 194, 83},
      {"aldrich_small", 194, 36},
      {"arial_RUSSIA", 2847, 42},
  };
  for (const auto& c : cases) {
    // A new font starts with a reference count of 0, so a unique_ptr can own it as long as no
    // smart pointer ever takes a reference.
    std::unique_ptr<CGlyphFont> font(CreateGlyphFont(String(c.name), nullptr));
    ASSERT_NE(font, nullptr) << c.name;
    EXPECT_EQ(font->m_uiRefCnt, 0u);
    EXPECT_EQ(font->GetGlyphCount(), c.glyphs);
    EXPECT_FLOAT_EQ(font->m_fLineHeight, c.size);
    EXPECT_FLOAT_EQ(font->m_fWrapLineSpacing, c.size);

    // A clone is held once and answers alike.
    TSmartPtr<CGlyphFont> clone = font->Clone(nullptr);
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->m_uiRefCnt, 1u);
    EXPECT_EQ(clone->GetGlyphCount(), c.glyphs);
    EXPECT_EQ(clone->GetGlyphIndex(0xE9), font->GetGlyphIndex(0xE9));
    EXPECT_EQ(clone->GetKerning(Pair('T', 'e')), font->GetKerning(Pair('T', 'e')));
  }
  // These differ from a known name by case, are empty or are only the start of one. Each gives
  // null and not some default face.
  for (const char* name : {"Debug_font", "", "aldrich", "arial_russia"}) {
    EXPECT_EQ(CreateGlyphFont(String(name), nullptr), nullptr) << name;
  }
}

TEST(FontFaces, ARussianWordThroughTheFallbackTakesItsGlyphsAndNoKerning) {
  CFontRegistry set;
  CGlyphFont* latin = CreateGlyphFont(String("aldrich_small"), nullptr);
  CGlyphFont* cyrillic = CreateGlyphFont(String("arial_RUSSIA"), nullptr);
  // The definition only names the fallback. The pointer is set by LinkFallbacks, which looks the
  // name up in the set, so both fonts must be added before it runs.
  latin->GetDefinition().m_sFallback = "cyr";
  set.AddFont(String("latin"), latin, 1, 0);
  set.AddFont(String("cyr"), cyrillic, 0, 0);
  set.LinkFallbacks();
  const char16_t word[] = u"\u0414\u0410 \u0414";  // "ДА Д"
  const SGlyph& d = cyrillic->GetGlyph(static_cast<u32>(cyrillic->GetGlyphIndex(0x414)));
  const SGlyph& a = cyrillic->GetGlyph(1);
  const SGlyph& space = latin->GetGlyph(0);
  // Each glyph but the last adds its advance and the spacing of the font it came from: 0 for the
  // two Cyrillic letters, 1 for the Latin space. The last one counts with its image width.
  EXPECT_FLOAT_EQ(latin->GetTextWidthW(word), d.m_fAdvance + a.m_fAdvance + space.m_fAdvance + 1 + d.m_fWidth);
  // The A is the Latin face's own glyph, which is enough to make the answer false. The space in
  // the word below comes from the Latin face too, but spaces are not counted.
  EXPECT_FALSE(latin->IsAllFallbackW(u"A\u0414"));
  EXPECT_TRUE(latin->IsAllFallbackW(word));
  // Used directly, the fallback face shows a Latin letter as its glyph 0.
  EXPECT_EQ(cyrillic->ResolveGlyph('A'), &cyrillic->GetGlyph(0));
}

TEST(FontFaces, OutOfMemoryLeavesAnEmptyFaceAndTheSetUnchanged) {
  // An argument of 1 makes the next allocation fail and 0 ends the failures. The face is
  // constructed in between, so its table stays empty and filling it must cope with that.
  FailNthAllocation(1);  // the glyph table
  ARIAL_RUSSIA_47 face(nullptr);
  FailNthAllocation(0);
  EXPECT_EQ(face.GetGlyphCount(), 0u);
  EXPECT_FLOAT_EQ(face.GetTextWidthW(u"\u0410\u0411"), 0.0f);

  CFontRegistry set;
  // The font is made before the failure is armed, so that it hits the set and not the font. When
  // AddFont fails it takes no reference, and the unique_ptr remains the sole owner.
  std::unique_ptr<CGlyphFont> font(new DEBUG_FONT_34(nullptr));
  FailNthAllocation(1);  // the font list
  EXPECT_EQ(set.AddFont(String("debug"), font.get(), 0, 1), -1);
  FailNthAllocation(0);
  EXPECT_EQ(font->m_uiRefCnt, 0u);
  EXPECT_EQ(set.GetFontCount(), 0u);
  EXPECT_EQ(set.GetDebugFontIndex(), 0);
}

// The plain search by halving serves as the reference, and the index has to give the same answer
// for present and missing codes alike.
TEST(FontFaces, RowIndexAnswersAsHalvingDoes) {
  // Rows at both ends of pages and words, a full run across a page boundary,
  // a page's last code point and code points past the indexed pages.
  std::vector<SGlyphRow> rows;
  for (i32 code : {0, 1, 63, 64, 127, 255, 256, 0x3FF, 0x4E00, 0xFFFF, 0x10000, 0x1F600})
    rows.push_back({code, 0, 0, 0, 0, 0});
  // This adds 140 consecutive codes, 0x4FBA to 0x5045, with 0x5000 in the middle.
  for (i32 code = 0x5000 - 70; code < 0x5000 + 70; ++code) rows.push_back({code, 0, 0, 0, 0, 0});
  // The run was appended after 0x1F600, so the rows are out of order here. Halving finds a row
  // only if the codes ascend.
  std::sort(rows.begin(), rows.end(), [](const SGlyphRow& a, const SGlyphRow& b) { return a.m_iCode < b.m_iCode; });
  // The rows are complete by now; another push_back could move the buffer whose address is passed
  // here.
  const CGlyphRowIndex index(rows.data(), u32(rows.size()));
  std::vector<i32> codes = {0x1F5FF, 0x1F600, 0x1F601, 0x7FFFFFFF};
  // The sweep takes in two negative codes, the whole 16-bit range and 256 codes beyond it.
  for (i32 code = -2; code < 0x10100; ++code) codes.push_back(code);
  for (i32 code : codes) {
    // An assertion stops at the first difference; an expectation could report tens of thousands of
    // them.
    ASSERT_EQ(index.Find(code), FindGlyphRow(rows.data(), u32(rows.size()), code)) << std::hex << code;
  }
}
