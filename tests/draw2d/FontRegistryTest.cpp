// The font set: adding, names without letter case, the debug font, fallback
// links and scaled sets.

#include "FontTestSupport.h"

#include "draw2d/FontRegistry.h"

#include <gtest/gtest.h>

using namespace vost;
using namespace vost::test;

namespace {

/// A new test face whose definition names `fallback`.
CGlyphFont* Face(const char* fallback = "") {
  // The font is returned with no reference taken. Adding it to a set hands it over, so a test must
  // not delete it.
  CGlyphFont* font = new CTestFace(nullptr);
  font->GetDefinition().m_sFallback = fallback;
  return font;
}

}  // namespace

TEST(FontRegistry, AnEmptySetFindsNothing) {
  CFontRegistry set;
  EXPECT_EQ(set.FindFont("body"), nullptr);
  EXPECT_EQ(set.FindFont(nullptr), nullptr);
  // An unknown name gives index 0, the same answer as for the first font. FindFont, which gives
  // null, is the call that tells the two apart.
  EXPECT_EQ(set.GetFontIndex("body"), 0u);
  EXPECT_EQ(set.AddFont(String("body"), nullptr, 0, 1), -1);
  EXPECT_EQ(set.GetFontCount(), 0u);
  EXPECT_EQ(set.GetFont(0), nullptr);
}

// AddFont takes the name, the font, its spacing and the debug flag, and returns the new font's
// index or -1.
TEST(FontRegistry, AddingSetsTheFontsMetricsIndexAndName) {
  CFontRegistry set;
  CGlyphFont* title = Face();
  CGlyphFont* body = Face();
  EXPECT_EQ(set.AddFont(String("Title"), title, 2, 0), 0);
  EXPECT_EQ(set.AddFont(String("body"), body, -1, 0), 1);
  EXPECT_EQ(title->m_uiRefCnt, 1u);
  EXPECT_FLOAT_EQ(body->m_fSpacing, -1.0f);
  EXPECT_EQ(body->m_iIndex, 1);
  EXPECT_STREQ(body->GetName().GetCStr(), "body");
  // The digit width and baseline come from the glyphs.
  const CTestFace& face = *static_cast<CTestFace*>(body);
  // Widths in the test face grow with the index, so 9, at index 5, is the widest digit with 15.
  // For A, at index 6, the baseline is 11 + 26 = 37.
  EXPECT_FLOAT_EQ(body->m_fDigitWidth, face.Of('9').m_fWidth);
  EXPECT_FLOAT_EQ(body->m_fBaseline, face.Of('A').m_fOffsetY + face.Of('A').m_fHeight);
  EXPECT_EQ(set.GetFont(1), body);
}

TEST(FontRegistry, NamesIgnoreTheCaseOfAToZOnly) {
  CFontRegistry set;
  CGlyphFont* first = Face();
  CGlyphFont* second = Face();
  CGlyphFont* latin = Face();
  set.AddFont(String("Hud_Small"), first, 0, 0);
  set.AddFont(String("HUD_SMALL"), second, 0, 0);
  // The byte 0xC4 is a Latin-1 capital outside A to Z. It must match itself but not 0xE4, its
  // lower-case form, while the plain letters after it still match in either case.
  set.AddFont(String("\xC4rger"), latin, 0, 0);
  EXPECT_EQ(set.FindFont("hud_small"), first);
  EXPECT_EQ(set.GetFontIndex("HUD_small"), 0u);
  // The second font of a name is reached by index only.
  EXPECT_EQ(set.GetFont(1), second);
  EXPECT_EQ(set.FindFont("\xC4RGER"), latin);
  EXPECT_EQ(set.FindFont("\xE4rger"), nullptr);
  EXPECT_EQ(set.GetFontIndex("\xC4rger"), 2u);
  // A name has to match in full; the start of one finds nothing.
  EXPECT_EQ(set.FindFont("hud"), nullptr);
}

TEST(FontRegistry, NamesHashAsTheTileMapsDo) {
  // "abc" and "ABC" share bucket 16; the empty name sits in bucket 0.
  EXPECT_EQ(SFontNameHash::BucketOf("abc"), 16u);
  EXPECT_EQ(SFontNameHash::BucketOf("ABC"), 16u);
  EXPECT_EQ(SFontNameHash::BucketOf(""), 0u);
  // Names in mixed case and with a byte above 127 are compared, as those are where two hash
  // functions would most likely drift apart.
  for (const char* name : {"debug", "Aldrich_Small", "flatbox", "\xC4rger"}) {
    EXPECT_EQ(SFontNameHash::BucketOf(name), CTileMap::GetBucket(String(name))) << name;
  }
}

TEST(FontRegistry, TheDebugFontIsTheLastOneFlagged) {
  CFontRegistry set;
  set.AddFont(String("a"), Face(), 0, 0);
  set.AddFont(String("b"), Face(), 0, 0);
  // With no font flagged the index is 0, although font 0 is not a debug font.
  EXPECT_EQ(set.GetDebugFontIndex(), 0);
  set.AddFont(String("c"), Face(), 0, 1);
  EXPECT_EQ(set.GetDebugFontIndex(), 2);
}

// Two fonts may name each other, so following fallbacks from font to font could go round forever.
TEST(FontRegistry, LinkingFallbacksFollowsTheDefinitions) {
  CFontRegistry set;
  CGlyphFont* latin = Face("cyrillic");
  CGlyphFont* cyrillic = Face("latin");
  CGlyphFont* lost = Face("nowhere");
  CGlyphFont* alone = Face();
  set.AddFont(String("latin"), latin, 0, 0);
  set.AddFont(String("cyrillic"), cyrillic, 0, 0);
  set.AddFont(String("lost"), lost, 0, 0);
  set.AddFont(String("alone"), alone, 0, 0);
  // Both fonts get a fallback by hand first, to show what linking does to it. A name that is not
  // in the set clears the pointer, while an empty name leaves it alone.
  lost->SetFallback(latin);
  alone->SetFallback(latin);
  set.LinkFallbacks();
  EXPECT_EQ(latin->GetFallback(), cyrillic);
  EXPECT_EQ(cyrillic->GetFallback(), latin);
  EXPECT_EQ(lost->GetFallback(), nullptr);
  EXPECT_EQ(alone->GetFallback(), latin);
}

TEST(FontRegistry, AScaledSetCopiesInOrderWithWholeSpacingAndItsOwnFallbacks) {
  CFontRegistry set;
  CGlyphFont* body = Face("fallback");
  set.AddFont(String("body"), body, 3, 0);
  set.AddFont(String("fallback"), Face(), 0, 1);
  // The base class returns nothing from Clone, so this font is left out of the scaled set. It is
  // added last, so the indices of the other two stay the same in the copy.
  set.AddFont(String("base"), new CGlyphFont(4, 10), 0, 0);  // cannot be cloned
  set.LinkFallbacks();

  TSmartPtr<CTileMap> map = MakeTileMap({});
  TSmartPtr<CFontRegistry> scaled = set.BuildScaled(map.Get(), 0.5f);
  ASSERT_TRUE(scaled);
  ASSERT_EQ(scaled->GetFontCount(), 2u);
  CGlyphFont* copy = scaled->FindFont("body");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, body);
  EXPECT_FLOAT_EQ(copy->m_fSpacing, 1.0f);  // 1.5 truncated
  EXPECT_FLOAT_EQ(copy->m_fLineHeight, 10.0f);
  // The copy's fallback is the scaled font of that name and not the original, so the scaled set
  // does not mix sizes.
  EXPECT_EQ(copy->GetFallback(), scaled->FindFont("fallback"));
  EXPECT_EQ(scaled->GetDebugFontIndex(), 1);
  EXPECT_EQ(scaled->FindFont("base"), nullptr);
  // The global set is left as it was.
  EXPECT_EQ(body->GetFallback(), set.FindFont("fallback"));
  EXPECT_FLOAT_EQ(body->m_fSpacing, 3.0f);
}
