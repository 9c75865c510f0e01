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
