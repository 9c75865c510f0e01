// Text drawing: lines, wrapping, shadows, masking, fitting, truncation and
// icons, read back from the quads the drawer emits.

#include "TextTestSupport.h"
#include "draw2d/DrawTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::Quad;

// Draws strings through the text calls and reads the result back from the recorded quads: which
// characters were shown, on which lines, where and in what colour. Lines() rebuilds the text from
// the quads, and other checks look at single quads or at the returned widths and heights. Recorded
// draws pile up across brackets, so tests that draw several cases clear them before each Begin.
// The last test leaves the quads aside and compares the formatter's text with that of the C
// library.
class DrawTextTest : public test::TextFixture {
 protected:
  /// The text of each line of quads (grouped by their top y), top down.
  std::vector<std::u16string> Lines() const {
    // A new line opens whenever the top y differs from that of the quad before, so the result
    // relies on the drawing order and is not sorted. A line without glyphs has no quads and
    // therefore no entry.
    std::vector<std::u16string> lines;
    float y = -1.0e9f;
    for (const Quad& q : m_spDevice->AllQuads()) {
      if (q[0].y != y) {
        lines.emplace_back();
        y = q[0].y;
      }
      // The glyph's u is its character code over 4096; adding 0.5 makes the cast round to the
      // nearest code instead of cutting a slightly low value to the one before.
      lines.back() += static_cast<char16_t>(q[0].u * 4096.0f + 0.5f);
    }
    return lines;
  }
};

TEST_F(DrawTextTest, WrapsAtBreaksAndCutsOverlongWords) {
  Begin();
  const float height = Draw().DrawTextWrappedf(0.0f, 0.0f, 60.0f, u"%s", u"AAAA BBBBBBBBBBBB");
  End();
  // The twelve Bs come out as 2, 4 and 6, with the full line last; filling each line in turn would
  // give 6 and 6.
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"AAAA ", u"BB", u"BBBB", u"BBBBBB"}));
  EXPECT_FLOAT_EQ(height, 4.0f * test::CBlockFace::kSize);
  // Measuring has to break the text just as drawing does, or callers would reserve the wrong
  // height.
  EXPECT_FLOAT_EQ(Draw().GetWrappedTextHeight(u"AAAA BBBBBBBBBBBB", 60.0f), 4.0f * test::CBlockFace::kSize);
}

TEST_F(DrawTextTest, BreakPointsAndNewlines) {
  struct Case {
    const char16_t* text;
    float width;
    std::vector<std::u16string> lines;
  };
  // Letters are 10 wide, so "AA-" fills a width of 30 exactly and still fits. The break falls
  // after the hyphen or the ideographic comma, which stays on the upper line.
  const Case cases[] = {
      {u"AA-BB", 30.0f, {u"AA-", u"BB"}},
      {u"AA\u3001BB", 30.0f, {u"AA\u3001", u"BB"}},
      // No break before '?' or '!': the word is cut where it overflows.
      {u"AAA ?B", 50.0f, {u"AAA ?B"}},
      {u"AAA -!BB", 50.0f, {u"AAA ", u"-!BB"}},
      {u"A\n\nB", 100.0f, {u"A", u"B"}},
  };
  for (const Case& c : cases) {
    m_spDevice->m_aDraws.clear();
    Begin();
    Draw().DrawTextWrappedf(0.0f, 0.0f, c.width, u"%s", c.text);
    End();
    EXPECT_EQ(Lines(), c.lines) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  // Two newlines leave an empty line between: B sits two steps down.
  m_spDevice->m_aDraws.clear();
  Begin();
  // The returned height counts the empty line, which Lines() cannot show: A, nothing and B make
  // three.
  EXPECT_FLOAT_EQ(Draw().DrawTextWrappedf(0.0f, 0.0f, 100.0f, u"A\n\nB"), 3.0f * test::CBlockFace::kSize);
  End();
  const std::vector<Quad> quads = m_spDevice->AllQuads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[1][0].y - quads[0][0].y, 2.0f * test::CBlockFace::kSize);
}

TEST_F(DrawTextTest, ShadowIsDarkerAndOffsetBeforeTheText) {
  Draw().m_uColor0 = 0xff0000ffu;
  Begin();
  Draw().DrawTextFlagsf(100.0f, 50.0f, kTextShadow, u"A");
  End();
  const std::vector<Quad> quads = m_spDevice->AllQuads();
  // The shadow is emitted first so that the letter covers it. Its alpha is three quarters of the
  // text's, 255 * 0.75 = 191.25, cut to 0xbf, and it lies 2 units right and down.
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0][0].color, 0xbf000000u);  // alpha 255 -> 191, black
  EXPECT_FLOAT_EQ(quads[0][0].x, 102.0f);
  EXPECT_FLOAT_EQ(quads[0][0].y, 52.0f);
  EXPECT_EQ(quads[1][0].color, 0xff0000ffu);
  EXPECT_FLOAT_EQ(quads[1][0].x, 100.0f);
  // The shadow pass uses another colour, so the caller's must be back afterwards; the text flags,
  // in contrast, stay stored.
  EXPECT_EQ(Draw().m_uColor0, 0xff0000ffu);
  EXPECT_EQ(Draw().m_uTextFlags, static_cast<u32>(kTextShadow));
}

TEST_F(DrawTextTest, MaskingAndTheSingleCharacterOffset) {
  Begin();
  Draw().DrawTextFlagsf(0.0f, 0.0f, kTextMasked, u"AB?");
  Draw().DrawTextFlagsf(0.0f, 100.0f, kTextMasked | kTextShowLast, u"AB?");
  End();
  // Both strings in a row: three marks for the fully masked one, then two marks and the real last
  // character.
  EXPECT_EQ(Shown(), u"*****?");
  EXPECT_FLOAT_EQ(Draw().GetTextWidthW(u"AB?"), 30.0f);

  // A lone character is placed without its x-offset; inside a string it keeps it.
  m_pFace->m_aGlyphs[static_cast<u32>(m_pFace->GetGlyphIndex('A'))].m_fOffsetX = 3.0f;
  m_spDevice->m_aDraws.clear();
  Begin();
  Draw().DrawTextf(200.0f, 0.0f, u"A");
  Draw().DrawTextf(200.0f, 100.0f, u"AA");
  End();
  const std::vector<Quad> quads = m_spDevice->AllQuads();
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_FLOAT_EQ(quads[0][0].x, 200.0f);
  EXPECT_FLOAT_EQ(quads[1][0].x, 203.0f);
}

TEST_F(DrawTextTest, AlignmentAndBaseline) {
  struct Case {
    i32 align;
    float scale;
    float x, y;
  };
  // "AB" is 20 wide and 20 high; the face's baseline is the foot of 'A' (10).
  const Case cases[] = {{kAlignRight, 1.0f, 80.0f, 100.0f},
                        {kAlignCentreX | kAlignBottom, 1.0f, 90.0f, 80.0f},
                        {kAlignBaseline, 1.0f, 100.0f, 100.0f},
                        {kAlignBaseline, 0.5f, 100.0f, 105.0f}};
  for (const Case& c : cases) {
    m_spDevice->m_aDraws.clear();
    Begin();
    Draw().m_iAlign = c.align;
    Draw().m_fUniformScale = c.scale;
    // The scale takes effect through its flag, so the flag is passed just for the scaled case.
    Draw().DrawTextFlagsf(100.0f, 100.0f, c.scale != 1.0f ? kTileScaled : 0u, u"AB");
    End();
    const std::vector<Quad> quads = m_spDevice->AllQuads();
    ASSERT_EQ(quads.size(), 2u) << c.align;
    EXPECT_FLOAT_EQ(quads[0][0].x, c.x) << c.align;
    EXPECT_FLOAT_EQ(quads[0][0].y, c.y) << c.align;
  }
}

TEST_F(DrawTextTest, FittingShrinksAndLeavesScaleOne) {
  Draw().m_fUniformScale = 3.0f;
  Begin();
  // "AAAA" is 40 wide and is halved to fit 20, so its letters become 5 wide. "B" already fits into
  // 100 and keeps its 10: fitting does not enlarge, and the scale of 3 set before has no effect.
  const float drawn = Draw().DrawTextFittedf(0.0f, 0.0f, 20.0f, u"AAAA");
  Draw().DrawTextFittedf(0.0f, 100.0f, 100.0f, u"B");
  End();
  EXPECT_FLOAT_EQ(drawn, 20.0f);
  EXPECT_FLOAT_EQ(Draw().m_fUniformScale, 1.0f);
  const std::vector<Quad> quads = m_spDevice->AllQuads();
  ASSERT_EQ(quads.size(), 5u);
  EXPECT_FLOAT_EQ(test::Bounds(quads[0]).width, 5.0f);
  EXPECT_FLOAT_EQ(test::Bounds(quads[4]).width, 10.0f);
}

TEST_F(DrawTextTest, TruncationEndsInThreeMarks) {
  Begin();
  // Eight letters need 80 and exceed the 50 allowed, so the marks replace the tail; "ABA" needs 30
  // and is drawn whole, without marks.
  Draw().DrawTextTruncatedf(0.0f, 0.0f, 50.0f, u'.', 0, u"%s", u"AAAAAAAA");
  Draw().DrawTextTruncatedf(0.0f, 100.0f, 50.0f, u'.', 0, u"%s", u"ABA");
  End();
  EXPECT_EQ(Shown(), u"A...ABA");
}

TEST_F(DrawTextTest, WhiteIconKeepsAlphaAndColourReturns) {
  Draw().m_uColor0 = 0x80123456u;
  Begin();
  Draw().DrawTextf(0.0f, 0.0f, u"\u2460A");
  End();
  const std::vector<Quad> quads = m_spDevice->AllQuads();
  ASSERT_EQ(quads.size(), 2u);
  // The icon takes white from the drawer and only the alpha, 0x80, from the text colour; the next
  // letter must get the full colour again.
  EXPECT_EQ(quads[0][0].color, 0x80ffffffu);
  EXPECT_EQ(quads[1][0].color, 0x80123456u);
  // The icon is centred in its advance (its tile's 10 pixels), the letter follows.
  EXPECT_FLOAT_EQ(test::Bounds(quads[0]).x, 0.0f);
  EXPECT_FLOAT_EQ(quads[1][0].x, 10.0f);
}

TEST_F(DrawTextTest, NothingWithoutAFontOrOffScreen) {
  Begin();
  // A start at x = 700 lies beyond the 640 wide view. The wrapped call fails for another reason: a
  // width of 0.5 holds no letter.
  EXPECT_FLOAT_EQ(Draw().DrawTextf(700.0f, 0.0f, u"AB"), 0.0f);
  EXPECT_FLOAT_EQ(Draw().DrawTextWrappedFlagsf(0.0f, 0.0f, 0.5f, 0, u"AB"), 0.0f);
  End();
  EXPECT_TRUE(m_spDevice->AllQuads().empty());
  EXPECT_FLOAT_EQ(Draw().MeasureWrappedHeight(0, u"AB", -1.0f), 0.0f);
}

// The 16-bit formatter against glibc's swprintf, with %s taking wide text
// (%ls there) and %S 8-bit text (%s there); float values are exact in single
// precision.
TEST_F(DrawTextTest, FormattingMatchesGlibc) {
  struct Case {
    const char16_t* format;
    const wchar_t* reference;
  };
  const Case cases[] = {
      {u"%d|%5d|%u|%8u", L"%d|%5d|%u|%8u"},
      {u"%f|%.2f|%8.3f|%.0f", L"%f|%.2f|%8.3f|%.0f"},
      {u"%s|%S|%c|%%", L"%ls|%s|%lc|%%"},
  };
  auto check = [](const std::u16string& ours, const wchar_t* theirs) {
    std::u16string reference;
    // One unit per character is enough here, as the texts compared are plain ASCII.
    for (const wchar_t* p = theirs; *p; ++p) reference += static_cast<char16_t>(*p);
    EXPECT_EQ(ours, reference);
  };
  wchar_t reference[256];
  Begin();
  Draw().DrawTextf(0.0f, 0.0f, cases[0].format, -42, 7, 123456u, 42u);
  std::swprintf(reference, 256, cases[0].reference, -42, 7, 123456u, 42u);
  // The formatted text is read through a static call and belongs to the latest draw, so each check
  // has to come before the next DrawTextf.
  check(CDrawBase::GetFormattedTextW(), reference);
  // 2.5 under %.0f is a tie, which glibc rounds to the even digit and prints as 2; a formatter
  // that rounds halves up would print 3.
  Draw().DrawTextf(0.0f, 0.0f, cases[1].format, -3.25, 0.5, 1234.125, 2.5);
  std::swprintf(reference, 256, cases[1].reference, -3.25, 0.5, 1234.125, 2.5);
  check(CDrawBase::GetFormattedTextW(), reference);
  Draw().DrawTextf(0.0f, 0.0f, cases[2].format, u"wide", "narrow", u'x');
  std::swprintf(reference, 256, cases[2].reference, L"wide", "narrow", L'x');
  check(CDrawBase::GetFormattedTextW(), reference);
  End();
}

}  // namespace
}  // namespace vost
