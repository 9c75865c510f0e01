/*
 * Checks that the bounded string, memory and formatting helpers clip to the destination they are
 * given, and that the two case-folding helpers change ASCII letters only. Each test fills small
 * local buffers and compares the exact contents, so the tests share no state and can run in any
 * order.
 */
#include "foundation/Runtime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vost;

TEST(Runtime, StringCopiesHonourTheDestinationSize) {
  char small[6];
  std::memset(small, 'X', sizeof(small));
  StrCopy(small, sizeof(small), "abcdefgh");
  EXPECT_STREQ(small, "abcde");

  char cat[8] = "abc";
  // Eight bytes hold the three present, four more and the terminator, so "hij" is dropped.
  StrCat(cat, sizeof(cat), "defghij");
  EXPECT_STREQ(cat, "abcdefg");

  char n[4];
  StrNCpy(n, sizeof(n), "abcdef", 10);
  EXPECT_STREQ(n, "abc");
  char m[8] = "zzzzzzz";
  StrNCpy(m, sizeof(m), "ab", 2);  // like strncpy: no terminator added within count
  EXPECT_EQ(std::string(m, 3), "abz");

  char16_t w[4];
  WStrCopy(w, 4, u"hello");
  EXPECT_EQ(std::u16string(w), u"hel");
  EXPECT_EQ(WStrLen(u"hello"), 5u);
  EXPECT_EQ(WStrLen(nullptr), 0u);

  unsigned char bytes[4] = {1, 2, 3, 4};
  unsigned char out[2] = {0, 0};
  MemCopy(out, sizeof(out), bytes, sizeof(bytes));
  EXPECT_EQ(out[1], 2);
}

TEST(Runtime, SWPrintfFormatsTheNarrowFormAndStaysInItsBuffer) {
  char16_t buffer[8];
  // The size is in bytes: 16 here, which is eight char16_t. The ten digits below therefore keep
  // seven plus the terminator, and the result is the stored length, not the ten that snprintf
  // would report.
  EXPECT_EQ(SWPrintf(buffer, sizeof(buffer), u"%d-%s", 42, "ab"), 5);
  EXPECT_EQ(std::u16string(buffer), u"42-ab");
  EXPECT_EQ(SWPrintf(buffer, sizeof(buffer), u"%s", "0123456789"), 7);
  EXPECT_EQ(std::u16string(buffer), u"0123456");
}

TEST(Runtime, ToLowerNStopsAtCountOrTerminator) {
  char text[] = "ABCDEF";
  ToLowerN(text, 3);
  EXPECT_STREQ(text, "abcDEF");
}

TEST(Runtime, EqualsFoldedAsciiFoldsOnlyAToZ) {
  // As byte runs, and as terminated texts (which end at their first zero).
  struct Case {
    std::string a, b;
    bool runs, texts;
  };
  // '@', '[', '`' and '{' sit just outside the letter ranges and differ pairwise by 0x20, so
  // folding by that bit alone would wrongly match them.
  const Case cases[] = {
      {"Center_X", "center_x", true, true},
      {"abc", "abd", false, false},
      {"abc", "ab", false, false},
      {"@[`{", "`{@[", false, false},
      {"\xC4", "\xE4", false, false},
      {"", "", true, true},
      {std::string("a\0B", 3), std::string("A\0b", 3), true, true},
      {std::string("a\0b", 3), "A", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(EqualsFoldedAscii(c.a.data(), c.a.size(), c.b.data(), c.b.size()), c.runs);
    EXPECT_EQ(EqualsFoldedAscii(c.a.c_str(), c.b.c_str()), c.texts);
  }
}
