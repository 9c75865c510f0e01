// Glyph fonts on a small synthetic face: filling, lookup with a weak
// fallback, kerning, measuring, the adjustments and scaled copies.

#include "FontTestSupport.h"

#include "../database/DBFixtures.h"
#include "database/DBManager.h"

#include <gtest/gtest.h>

using namespace vost;
using namespace vost::test;

namespace {

// Image width, height, offsets and advance of a record.
void ExpectMetrics(const SGlyph& g, float w, float h, float x, float y, float advance) {
  // A failure is reported at these lines and not at the caller's, so the values printed have to
  // show which glyph was meant.
  EXPECT_FLOAT_EQ(g.m_fWidth, w);
  EXPECT_FLOAT_EQ(g.m_fHeight, h);
  EXPECT_FLOAT_EQ(g.m_fOffsetX, x);
  EXPECT_FLOAT_EQ(g.m_fOffsetY, y);
  EXPECT_FLOAT_EQ(g.m_fAdvance, advance);
}

}  // namespace

// The base class maps a code to itself without looking at the table size: 65 answers 65 with only
// three glyphs. It cannot clone itself either, and so has no scaled copy.
TEST(GlyphFont, AFreshFontHasDefaultRecordsAndTheBaseAnswers) {
  CGlyphFont font(3, 24);
  ASSERT_EQ(font.GetGlyphCount(), 3u);
  const SGlyph& g = font.GetGlyph(2);
  EXPECT_EQ(g.m_pTile, nullptr);
  EXPECT_EQ(g.m_pFont, nullptr);
  EXPECT_EQ(g.m_uFlags, 0u);
  EXPECT_FLOAT_EQ(g.m_fIconScale, 1.0f);
  ExpectMetrics(g, 0, 0, 0, 0, 1.0f);
  EXPECT_FLOAT_EQ(font.m_fLineHeight, 24.0f);
  EXPECT_FLOAT_EQ(font.m_fWrapLineSpacing, 24.0f);
  EXPECT_FLOAT_EQ(font.m_fShadowOffsetX, 2.0f);
  EXPECT_FLOAT_EQ(font.m_fKerningScale, 1.0f);
  EXPECT_FLOAT_EQ(font.GetDefinition().m_fScaleTo, 1.0f);
  EXPECT_EQ(font.GetGlyphIndex(65), 65);
  EXPECT_EQ(font.GetKerning(0x00410054), 0);
  EXPECT_FALSE(font.Clone(nullptr));
  EXPECT_FALSE(font.CreateScaledCopy(nullptr, 0.5f));
}

// Other fonts show glyph 0 for a missing character. An empty table has no glyph 0, so resolving
// gives null, and measuring and UpdateMetrics must work without a record.
TEST(GlyphFont, AnEmptyTableDrawsNothingAndMeasuresZero) {
  CGlyphFont font(0, 10);
  EXPECT_EQ(font.GetGlyphCount(), 0u);
  EXPECT_EQ(font.ResolveGlyph('A'), nullptr);
  EXPECT_FLOAT_EQ(font.GetTextWidthA("AB"), 0.0f);
  EXPECT_FLOAT_EQ(font.GetMaskedTextWidth(u"ab", true), 0.0f);
  font.UpdateMetrics();
  EXPECT_FLOAT_EQ(font.m_fBaseline, 0.0f);
  EXPECT_FALSE(font.SetGlyph(0, nullptr, 1, 1, 0, 0, 1, 0));
}

TEST(GlyphFont, SettersCheckTheIndexAndIconsTakeTheTilesSize) {
  CGlyphFont font(2, 10);
  // Valid indices end at the glyph count less one, so index 2 of a font with two glyphs is
  // refused.
  EXPECT_FALSE(font.SetGlyph(2, nullptr, 5, 5, 0, 0, 5, 0));
  EXPECT_FALSE(font.SetIconGlyph(7, nullptr, 0, 0, 4, 3));

  ASSERT_TRUE(font.SetIconGlyph(0, nullptr, 1, 2, 4, 3));
  // An icon without a tile counts as 10 by 10, and its advance is that width plus the padding of
  // 4.
  ExpectMetrics(font.GetGlyph(0), 10, 10, 1, 2, 14);
  EXPECT_EQ(font.GetGlyph(0).m_uFlags, 3u);
  EXPECT_EQ(font.GetGlyph(0).m_pFont, &font);

  // A tile turned in its texture measures with its sides swapped.
  CPlateTile tile;
  tile.m_uWidth = 32;
  tile.m_uHeight = 64;
  // This flag marks the tile as turned. The 32 by 64 tile measures 64 by 32, and the advance is 64
  // + 6 = 70.
  tile.m_uFlags = 0x4000;
  ASSERT_TRUE(font.SetIconGlyph(1, &tile, 0, 0, 6, 1));
  ExpectMetrics(font.GetGlyph(1), 64, 32, 0, 0, 70);
  EXPECT_EQ(font.GetGlyph(1).m_pTile, &tile);
}

// A glyph followed by another adds its advance, the kerning of the pair and the spacing; the last
// adds its image width only. For AT that is 18 - 2 + 3 + 18 = 37, for TA 20 - 3 + 3 + 16 = 36.
TEST(GlyphFont, WidthsAddAdvanceKerningAndSpacingAndEndOnTheImage) {
  CTestFace font(nullptr);
  font.m_fSpacing = 3;
  const float spaceWidth = font.Of(' ').m_fWidth;
  struct Case {
    const char* text;
    float width;
  } cases[] = {
      {"", 0.0f},
      {"A", font.Of('A').m_fWidth},
      {"AT", font.Of('A').m_fAdvance - 2 + 3 + font.Of('T').m_fWidth},
      {"TA", font.Of('T').m_fAdvance - 3 + 3 + font.Of('A').m_fWidth},
      {"\n", spaceWidth},
      // A character the font lacks measures as glyph 0.
      {"?", font.GetGlyph(0).m_fWidth},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(font.GetTextWidthA(c.text), c.width) << c.text;
  }
  EXPECT_FLOAT_EQ(font.GetTextWidthW(u"AT"), font.GetTextWidthA("AT"));
  // Where char is signed this byte is -1, which the face does not have. It has to be read as 255
  // to reach the right glyph.
  EXPECT_FLOAT_EQ(font.GetTextWidthA("\xff"), font.Of(255).m_fWidth);
}

TEST(GlyphFont, KerningFollowsTheFontsFlagsAndScale) {
  CTestFace font(nullptr);
  EXPECT_FLOAT_EQ(font.GetKerningA("AT", 0, 2), -2.0f);
  // Kerning needs a following character, so the last position gives 0.
  EXPECT_FLOAT_EQ(font.GetKerningA("AT", 1, 2), 0.0f);  // the last character
  font.m_fKerningScale = 1.5f;
  EXPECT_FLOAT_EQ(font.GetKerningW(u"TA", 0, 2), -4.5f);
  font.m_fKerningScale = 1.0f;

  // Upper case only: lower-case Latin-1 letters kern as capitals, code
  // points above 255 stay as they are.
  EXPECT_FLOAT_EQ(font.GetKerningA("at", 0, 2), 0.0f);
  font.MakeUppercase();
  EXPECT_FLOAT_EQ(font.GetKerningA("at", 0, 2), -2.0f);
  // Cut to eight bits, 0x0174 would become a lower-case t, then T, and kern with A by -2. The
  // expected 0 shows that the code is kept whole.
  EXPECT_FLOAT_EQ(font.GetKerningW(u"a\u0174", 0, 2), 0.0f);

  // A fixed-width font does not kern at all, as that would move characters out of their columns.
  font.SetFixedWidth(10);
  EXPECT_FLOAT_EQ(font.GetKerningA("AT", 0, 2), 0.0f);
}

TEST(GlyphFont, UppercaseCopiesTheCapitalsIncludingLatin1ByPosition) {
  CTestFace font(nullptr);
  // This is a copy and not a reference, because the call below rewrites records in the same table.
  const SGlyph capitalA = font.Of('A');
  font.MakeUppercase();
  EXPECT_TRUE(font.m_bUppercase);
  ExpectMetrics(font.Of('a'), capitalA.m_fWidth, capitalA.m_fHeight, capitalA.m_fOffsetX, capitalA.m_fOffsetY,
                capitalA.m_fAdvance);
  // Lower case is taken as the capital's code plus 32, with no regard to what the characters are.
  // So 247 gets the record of 215, and 255 that of 223, though neither is a true pair of letters.
  EXPECT_FLOAT_EQ(font.Of(247).m_fWidth, font.Of(215).m_fWidth);
  EXPECT_FLOAT_EQ(font.Of(255).m_fWidth, font.Of(223).m_fWidth);
  // "z" is missing, so "Z" keeps its own record and nothing else changes.
  EXPECT_FLOAT_EQ(font.Of('Z').m_fWidth, 10.0f + 11);
}

TEST(GlyphFont, SmallCapitalsStandOnTheCapitalsBaseline) {
  TSmartPtr<CTileMap> map = MakeTileMap({"TEST_65"});
  CTestFace font(map.Get());
  const SGlyph capitalA = font.Of('A');
  ASSERT_NE(capitalA.m_pTile, nullptr);
  // The arguments are a vertical shift and a scale. The half-size A is 13 high and starts at -1 +
  // 11 + 26 - 13 = 23, so it ends at 36: the capital's baseline of 37 moved by the shift of -1.
  font.MakeSmallcaps(-1, 0.5f);
  const SGlyph& a = font.Of('a');
  ExpectMetrics(a, capitalA.m_fWidth / 2, capitalA.m_fHeight / 2, capitalA.m_fOffsetX / 2,
                -1 + capitalA.m_fOffsetY + capitalA.m_fHeight - capitalA.m_fHeight / 2, capitalA.m_fAdvance / 2);
  EXPECT_TRUE(font.m_bUppercase);
}

TEST(GlyphFont, FixedWidthTakesTheWidestAdvanceOfThePlainGlyphs) {
  CTestFace font(nullptr);
  font.m_fSpacing = 4;
  // The icon's advance is 10 + 100 = 110. If icons took part in the search, it would become the
  // width of the whole font.
  font.SetIconGlyph(CTestFace::kCount - 1, nullptr, 3, 0, 100, 1);  // 255 becomes an icon
  // A width of 0 asks the font to find the widest advance itself.
  font.SetFixedWidth(0);
  const float widest = 12.0f + 14;  // glyph 14's advance
  EXPECT_FLOAT_EQ(font.Of('A').m_fAdvance, widest);
  EXPECT_FLOAT_EQ(font.Of('A').m_fOffsetX, 0.0f);
  EXPECT_FLOAT_EQ(font.Of(255).m_fAdvance, 110.0f);
  // Icons keep their offset and advance, while plain glyphs have theirs replaced.
  EXPECT_FLOAT_EQ(font.Of(255).m_fOffsetX, 3.0f);
  EXPECT_FLOAT_EQ(font.m_fSpacing, 0.0f);
  EXPECT_FLOAT_EQ(font.m_fDigitWidth, widest);
  EXPECT_TRUE(font.m_bFixedWidth);

  // A font of icons only keeps its glyphs and still becomes fixed width.
  CGlyphFont icons(1, 10);
  // With no plain glyph to measure, the widest advance found is 0. That must not be written over
  // the icon's own 14.
  icons.SetIconGlyph(0, nullptr, 0, 0, 4, 1);
  icons.m_fSpacing = 2;
  icons.SetFixedWidth(0);
  EXPECT_FLOAT_EQ(icons.GetGlyph(0).m_fAdvance, 14.0f);
  EXPECT_FLOAT_EQ(icons.m_fSpacing, 0.0f);
  EXPECT_FLOAT_EQ(icons.m_fDigitWidth, 0.0f);
  EXPECT_TRUE(icons.m_bFixedWidth);
}

// Only A gets a tile, so A is scaled and B is not. Glyph 0 becomes an icon, whose size stays the
// same while its separate icon scale takes the factor.
TEST(GlyphFont, ScaleTouchesGlyphsWithTilesAndOnlyTheIconScaleOfIcons) {
  TSmartPtr<CTileMap> map = MakeTileMap({"TEST_65"});
  CTestFace font(map.Get());
  font.SetIconGlyph(0, nullptr, 0, 0, 4, 1);
  // Scale leaves the baseline alone, so a caller has to adjust it; CreateScaledCopy gives its copy
  // a scaled one.
  font.m_fBaseline = 30;
  // The records are copied before Scale changes them in place, so that old and new values can be
  // compared.
  const SGlyph a = font.Of('A');
  const SGlyph b = font.Of('B');
  font.Scale(2.0f);
  ExpectMetrics(font.Of('A'), a.m_fWidth * 2, a.m_fHeight * 2, a.m_fOffsetX * 2, a.m_fOffsetY * 2, a.m_fAdvance * 2);
  ExpectMetrics(font.Of('B'), b.m_fWidth, b.m_fHeight, b.m_fOffsetX, b.m_fOffsetY, b.m_fAdvance);
  EXPECT_FLOAT_EQ(font.GetGlyph(0).m_fIconScale, 2.0f);
  EXPECT_FLOAT_EQ(font.GetGlyph(0).m_fWidth, 10.0f);
  EXPECT_FLOAT_EQ(font.m_fLineHeight, 40.0f);
  EXPECT_FLOAT_EQ(font.m_fShadowOffsetY, 4.0f);
  EXPECT_FLOAT_EQ(font.m_fKerningScale, 2.0f);
  EXPECT_FLOAT_EQ(font.m_fBaseline, 30.0f);
}

TEST(GlyphFont, MetricsKeepALargerDigitWidthAndTakeTheBaselineFromCapitalA) {
  CTestFace font(nullptr);
  font.UpdateMetrics();
  EXPECT_FLOAT_EQ(font.m_fDigitWidth, font.Of('9').m_fWidth);
  EXPECT_FLOAT_EQ(font.m_fBaseline, font.Of('A').m_fOffsetY + font.Of('A').m_fHeight);
  // The digit width can only grow here: the widest digit is 15, and the larger value set by hand
  // stays.
  font.m_fDigitWidth = 99;
  font.UpdateMaxDigitWidth();
  EXPECT_FLOAT_EQ(font.m_fDigitWidth, 99.0f);
}

TEST(GlyphFont, TheFallbackSuppliesMissingGlyphsUntilItDies) {
  CTestFace font(nullptr);
  CFallbackFace* fallback = new CFallbackFace;
  // This is the only counted reference to the fallback. The font's own link is weak, so resetting
  // the pointer later destroys the fallback.
  TSmartPtr<CGlyphFont> held(fallback);
  font.SetFallback(fallback);
  font.m_fSpacing = 1;
  fallback->m_fSpacing = 5;

  EXPECT_EQ(font.ResolveGlyph(0x416)->m_pFont, fallback);
  // The fallback's glyph advances by the fallback's spacing.
  EXPECT_FLOAT_EQ(font.GetTextWidthW(u"\u0416A"), 25.0f + 5 + font.Of('A').m_fWidth);
  EXPECT_TRUE(font.IsAllFallbackW(u"\u0416 \u4E00"));
  // Spaces never count against the fallback, so a text of nothing else answers true. Without a
  // fallback the same text answers false, as checked at the end.
  EXPECT_TRUE(font.IsAllFallbackW(u"   "));
  EXPECT_FALSE(font.IsAllFallbackW(u"\u0416A"));
  // Neither face has a question mark, and a character missing from both does not count as the
  // fallback's.
  EXPECT_FALSE(font.IsAllFallbackA("?"));

  held.Reset();
  EXPECT_EQ(font.GetFallback(), nullptr);
  // With the fallback gone the character is missing again and shows as glyph 0.
  EXPECT_EQ(font.ResolveGlyph(0x416), &font.GetGlyph(0));
  EXPECT_FLOAT_EQ(font.GetTextWidthW(u"\u0416"), font.GetGlyph(0).m_fWidth);
  EXPECT_FALSE(font.IsAllFallbackW(u"   "));
}

TEST(GlyphFont, MaskedWidthCountsAsterisksAndMaybeTheLastCharacter) {
  CTestFace font(nullptr);
  font.m_fSpacing = 7;  // left out of masked widths
  const float star = font.Of('*').m_fAdvance;
  EXPECT_FLOAT_EQ(font.GetMaskedTextWidth(u"", true), 0.0f);
  // A masked character counts with the asterisk's full advance of 13, even at the end. The flag
  // shows the last character as itself, with its image width: ABT is 2 * 13 + 18 = 44.
  EXPECT_FLOAT_EQ(font.GetMaskedTextWidth(u"B", false), star);
  EXPECT_FLOAT_EQ(font.GetMaskedTextWidth(u"B", true), font.Of('B').m_fWidth);
  EXPECT_FLOAT_EQ(font.GetMaskedTextWidth(u"ABT", true), 2 * star + font.Of('T').m_fWidth);
}

TEST(GlyphFont, AScaledCopyShowsTheSourcesTilesAtTheNewSize) {
  TSmartPtr<CTileMap> map = MakeTileMap({"TEST_65"});
  CTestFace font(map.Get());
  TSmartPtr<CGlyphFont> fallback(new CFallbackFace);
  font.SetFallback(fallback.Get());
  // This and the settings below are changed from their defaults so that the copy can be seen to
  // carry them over.
  font.MakeUppercase();
  font.SetName(String("body"));
  font.m_fSpacing = 3;
  font.m_fBaseline = 25;
  font.m_iIndex = 4;

  // The map is empty, so the clone finds no tile of its own. The tile checked below can only have
  // come from the source font.
  TSmartPtr<CTileMap> other = MakeTileMap({});
  TSmartPtr<CGlyphFont> copy = font.CreateScaledCopy(other.Get(), 0.5f);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->m_uiRefCnt, 1u);
  const SGlyph& a = copy->GetGlyph(static_cast<u32>(font.GetGlyphIndex('A')));
  EXPECT_EQ(a.m_pTile, font.Of('A').m_pTile);
  EXPECT_EQ(a.m_pFont, copy.Get());
  ExpectMetrics(a, font.Of('A').m_fWidth / 2, font.Of('A').m_fHeight / 2, 0.5f, font.Of('A').m_fOffsetY / 2,
                font.Of('A').m_fAdvance / 2);
  const SGlyph& b = copy->GetGlyph(static_cast<u32>(font.GetGlyphIndex('B')));
  // B has no tile in the source, so its record keeps its full size, as with Scale.
  ExpectMetrics(b, font.Of('B').m_fWidth, font.Of('B').m_fHeight, 1, font.Of('B').m_fOffsetY, font.Of('B').m_fAdvance);
  EXPECT_FLOAT_EQ(copy->m_fBaseline, 12.5f);
  // The spacing keeps its fraction here. Cutting 1.5 down to 1 is done by the font set when it
  // builds a scaled set.
  EXPECT_FLOAT_EQ(copy->m_fSpacing, 1.5f);
  EXPECT_FLOAT_EQ(copy->m_fKerningScale, 0.5f);
  EXPECT_EQ(copy->m_iIndex, 4);
  EXPECT_TRUE(copy->m_bUppercase);
  // The copy still points at the source's full-size fallback; a scaled set links its copies to its
  // own fonts afterwards.
  EXPECT_EQ(copy->GetFallback(), fallback.Get());
  EXPECT_STREQ(copy->GetName().GetCStr(), "body");
}

TEST(GlyphFont, TheDefinitionIsReadFromItsNode) {
  CDBManager db;
  // The font's name is the name of the node itself, while the other settings are its values.
  CDBNodePtr node = AddChild(db.GetRoot(), "hud_small");
  node->SetBool("DebugFont", true);
  node->SetString("fallback", "cyrillic");
  node->SetReal("ScaleTo", 24.0f);
  CGlyphFont font(1, 10);
  font.ReadDefinition(node);
  const CFontDefinition& d = font.GetDefinition();
  EXPECT_STREQ(d.m_sName.GetCStr(), "hud_small");
  EXPECT_STREQ(d.m_sFallback.GetCStr(), "cyrillic");
  EXPECT_TRUE(d.m_bDebugFont);
  // Values that the node does not have leave their settings off.
  EXPECT_FALSE(d.m_bUppercase);
  EXPECT_FALSE(d.m_bIsFallback);
  EXPECT_FLOAT_EQ(d.m_fScaleTo, 24.0f);
}
