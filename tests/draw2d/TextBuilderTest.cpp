// CTextBuilder: the pieces it appends, its limit, and what it hands the drawer.

#include "TextTestSupport.h"
#include "draw2d/TextBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace vost {
namespace {

// Takes the length from the builder instead of looking for the terminator, so a wrong length shows
// up in the comparison.
std::u16string TextOf(const CTextBuilder& b) { return std::u16string(b.GetText(), size_t(b.GetLength())); }

TEST(TextBuilderTest, NumbersAndTimes) {
  // The builder is static and outlives the call, so Start must empty it before each append.
  auto run = [](auto append) {
    static CTextBuilder b;
    b.Start();
    append(b);
    return TextOf(b);
  };
  // 125.7 seconds is 2 minutes and 5 seconds; the fraction is dropped, not rounded.
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendTime(125.7f, false); }), u"02:05");
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendTime(-61.0f, false); }), u"-01:01");
  // There is no hours field, so minutes run past 59.
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendTime(3600.0f, false); }), u"60:00");
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendTime(9.99f, false); }), u"00:09");
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendTime(5.0f, true); }), u"+00:05");
  // The sign comes from the value itself, not from the printed digits, so it stays even when they
  // are all zero.
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendTime(-0.5f, false); }), u"-00:00");
  // Extra decimals are cut off, as 2.999 giving 2.99 below shows.
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendFloat(-3.25f, 1); }), u"-3.2");
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendFloat(7.0f, 0); }), u"7");
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendFloat(2.999f, 2); }), u"2.99");
  // The flag adds a plus to positive numbers only; a minus is written either way.
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendInt(5, true).AppendInt(-5, true).AppendInt(0, false); }), u"+5-50");
  // The magnitude of INT_MIN does not fit an int, so plain negation would overflow.
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendInt(INT_MIN, false); }), u"-2147483648");
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendUInt(4294967295u); }), u"4294967295");
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendVec(Vec3{1.0f, 2.0f, 3.0f}, 0); }), u"1 2 3");
  EXPECT_EQ(run([](CTextBuilder& b) { b.AppendSpaces(0).AppendChar(u'|').AppendSpaces(1); }), u" | ");
  // The byte 0xe9 becomes the one unit U+00E9, and null strings append nothing.
  EXPECT_EQ(run([](CTextBuilder& b) { b.Append("\xe9").AppendW(nullptr).Append(nullptr); }), u"\u00e9");
}

TEST(TextBuilderTest, KeepsAtMost2047UnitsAndItsTerminator) {
  static CTextBuilder b;
  b.Start();
  // Offers 3000 units, more than the buffer holds.
  for (int i = 0; i < 300; ++i) b.Append("0123456789");
  EXPECT_EQ(b.GetLength(), CTextBuilder::kCapacity - 1);
  EXPECT_EQ(b.GetText()[CTextBuilder::kCapacity - 1], 0);
  b.AppendChar(u'x').AppendInt(-7, false);
  EXPECT_EQ(b.GetLength(), CTextBuilder::kCapacity - 1);
  // The append that hits the limit is cut part-way, not refused: index 2046 falls on the digit 6
  // of the 205th copy. The later x and -7 leave it alone.
  EXPECT_EQ(b.GetText()[CTextBuilder::kCapacity - 2], u'6');
  // Without a drawer nothing is drawn or measured.
  EXPECT_FLOAT_EQ(b.Write(0.0f, 0.0f, 0), 0.0f);
  EXPECT_FLOAT_EQ(b.Measure(), 0.0f);
}

class TextBuilderDrawTest : public test::TextFixture {};

TEST_F(TextBuilderDrawTest, WritesThroughTheDrawer) {
  CTextBuilder& b = Draw().GetTextBuilder();
  EXPECT_EQ(b.GetDrawer(), &Draw());
  Begin();
  // A '%' in the text is drawn as itself.
  EXPECT_FLOAT_EQ(b.Start(u"%d").Write(0.0f, 0.0f, 0), 20.0f);
  // The marks are '.' whatever mark is given.
  b.Start(u"AAAAAAAA").WriteTruncated(0.0f, 100.0f, 50.0f, u'-', 0);
  End();
  // The second text is 80 units wide and is cut to one A and three marks, 40 units in all.
  EXPECT_EQ(Shown(), u"%dA...");
  EXPECT_FLOAT_EQ(b.Start(u"AB").Measure(), 20.0f);
  // The whole text is 50 wide and breaks at the space into two lines of 20 each.
  EXPECT_FLOAT_EQ(b.Start(u"AA AA").MeasureWrapped(30.0f), 2.0f * test::CBlockFace::kSize);
}

TEST_F(TextBuilderDrawTest, WriteBoxDrawsFadingEchoes) {
  CTextBuilder& b = Draw().GetTextBuilder();
  Draw().m_uColor0 = 0xff00ff00u;
  Begin();
  // The returned width is that of the text alone, without its echoes.
  EXPECT_FLOAT_EQ(b.Start(u"A").WriteBox(100.0f, 0.0f, 3.0f, 0), 10.0f);
  End();
  std::vector<test::Quad> quads = m_spDevice->AllQuads();
  // The text itself comes first, then three echoes.
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(quads[0][0].color, 0xff00ff00u);
  // t = 0.1, then + 1 / 3.6 per echo: alpha 25, 96, 167; 2% of the width
  // times (1 - t) to the right.
  const u32 alphas[] = {25, 96, 167};
  for (int k = 0; k < 3; ++k) {
    // Echoes keep the text's colour and replace only its alpha byte, with the fraction cut: 0.1 x
    // 255 = 25.5 gives 25.
    EXPECT_EQ(quads[size_t(k) + 1][0].color, (alphas[k] << 24) | 0x00ff00u) << k;
  }
  // The text is 10 wide, so the first echo is shifted by 0.2 x 0.9 = 0.18.
  EXPECT_NEAR(quads[1][0].x, 100.0f + 0.2f * 0.9f, 1e-4f);
  // The echoes' alpha must not leak into what is drawn next.
  EXPECT_EQ(Draw().m_uColor0, 0xff00ff00u);

  // Earlier draws are dropped so that the count below covers the second call only.
  m_spDevice->m_aDraws.clear();
  Begin();
  // No Start here: the builder still holds the A. At 0.5 no echo is drawn.
  b.WriteBox(0.0f, 0.0f, 0.5f, 0);
  End();
  EXPECT_EQ(m_spDevice->AllQuads().size(), 1u);
}

}  // namespace
}  // namespace vost
