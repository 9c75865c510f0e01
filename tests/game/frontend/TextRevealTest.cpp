// The typewriter text: one character per 0.15 s at most per update, the
// flickering capital at the end, an empty text, and the finish.

#include "frontend/TextReveal.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

TEST(TextRevealTest, FiveLettersRevealOneByOneWithAFlickeringCapital) {
  CTextReveal reveal;
  reveal.SetText(StringW(u"HELLO"));
  const StringW full(u"HELLO");
  for (i32 step = 0; step <= 5; ++step) {
    const StringW& shown = reveal.GetShownText();
    ASSERT_EQ(shown.GetLength(), step) << step;
    for (i32 i = 0; i + 1 < step; ++i) EXPECT_EQ(shown[i], full[i]) << step;
    if (step > 0) {
      EXPECT_GE(shown[step - 1], u'A');
      EXPECT_LE(shown[step - 1], u'Y');
    }
    EXPECT_FALSE(reveal.IsDone()) << step;
    reveal.Update(0.15001f);
  }
  EXPECT_TRUE(reveal.IsDone()) << "after six steps";
  EXPECT_EQ(reveal.GetShownText(), full);
}

TEST(TextRevealTest, ALongUpdateAddsOneCharacterAndKeepsTheRest) {
  CTextReveal reveal;
  reveal.SetText(StringW(u"ABCDEF"));
  reveal.Update(0.5f);
  EXPECT_EQ(reveal.GetCount(), 1u);
  // 0.35 s carried over: the next two tiny updates each add one.
  reveal.Update(0.0001f);
  reveal.Update(0.0001f);
  EXPECT_EQ(reveal.GetCount(), 3u);
  reveal.Update(0.0001f);
  EXPECT_EQ(reveal.GetCount(), 3u);
}

TEST(TextRevealTest, AnEmptyTextNeverAdvances) {
  CTextReveal reveal;
  for (int i = 0; i < 10; ++i) reveal.Update(1.0f);
  EXPECT_EQ(reveal.GetCount(), 0u);
  EXPECT_FALSE(reveal.IsDone());
  EXPECT_EQ(reveal.GetShownText().GetLength(), 0);
}

TEST(TextRevealTest, FinishShowsTheWholeTextAtOnce) {
  CTextReveal reveal;
  reveal.SetText(StringW(u"Floor 3"));
  reveal.Update(0.2f);
  reveal.Finish();
  EXPECT_TRUE(reveal.IsDone());
  EXPECT_EQ(reveal.GetShownText(), StringW(u"Floor 3"));
  reveal.SetText(StringW(u"Next"));
  EXPECT_EQ(reveal.GetCount(), 0u) << "a new text starts over";
}

}  // namespace
}  // namespace vost
