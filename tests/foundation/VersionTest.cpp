/*
 * Pins down how a version is parsed from text, printed, turned into an integer and counted down.
 * Parts are 16 bits wide, and 65535 in the last part stands for a build that is not set, which
 * leaves it out of both the text and the integer. A text with fewer than three parts leaves all
 * four at 65535.
 */
#include "foundation/Version.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;

TEST(Version, ParsePrintAndInteger) {
  struct Case {
    const char* text;
    u16 parts[4];
    const char* printed;
    u32 integer;
  };
  // The integer is built by repeated times ten plus the next part: 1.2.1 gives 121, and with build
  // 4 it gives 1214. Parts keep their low 16 bits, so 70000 becomes 70000 - 65536 = 4464.
  const Case cases[] = {
      {"1.2.1", {1, 2, 1, 65535}, "1.2.1", 121},
      {"1.2.1.4", {1, 2, 1, 4}, "1.2.1.4", 1214},
      {"1.2", {65535, 65535, 65535, 65535}, "65535.65535.65535", 7274385},
      {"", {65535, 65535, 65535, 65535}, "65535.65535.65535", 7274385},
      {"1.0x1F.3", {1, 31, 3, 65535}, "1.31.3", 413},
      {"0XaB.0xz.9", {171, 0, 9, 65535}, "171.0.9", 17109},
      {"a1.2.3", {0, 2, 3, 65535}, "0.2.3", 23},
      {"1.2.3.4.5", {1, 2, 3, 4}, "1.2.3.4", 1234},
      {"-1.+7.3b", {65535, 7, 3, 65535}, "65535.7.3", 6553573},
      {"1.10.0", {1, 10, 0, 65535}, "1.10.0", 200},  // parts of 10 overlap
      {"2.0.0", {2, 0, 0, 65535}, "2.0.0", 200},
      {"70000.99999999999999.1", {4464, 16383, 1, 65535}, "4464.16383.1", 610231},
      {"..", {0, 0, 0, 65535}, "0.0.0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CVersion version{String(c.text)};
    EXPECT_EQ(version.GetMajor(), c.parts[0]);
    EXPECT_EQ(version.GetMinor(), c.parts[1]);
    EXPECT_EQ(version.GetPatch(), c.parts[2]);
    EXPECT_EQ(version.GetBuild(), c.parts[3]);
    EXPECT_EQ(version.ToString(), c.printed);
    EXPECT_EQ(version.ToInt(), c.integer);
  }
}

// A part at 0 becomes 9 and borrows from the part to its left, so 1.2.0 steps to 1.1.9. A build
// takes part in the borrowing when it is set.
TEST(Version, DecrementWalksDownDigitByDigit) {
  CVersion version(String("1.2.1"));
  const char* walk[] = {"1.2.0", "1.1.9", "1.1.8", "1.1.7", "1.1.6", "1.1.5", "1.1.4", "1.1.3", "1.1.2"};
  for (const char* expected : walk) {
    ASSERT_TRUE(version.Decrement());
    EXPECT_EQ(version.ToString(), expected);
  }

  struct Step {
    const char* from;
    const char* to;
  };
  const Step steps[] = {
      {"1.0.0", "0.9.9"}, {"0.0.1", "0.0.0"}, {"10.0.0", "9.9.9"}, {"1.0.0.0", "0.9.9.9"}, {"1.2.1.0", "1.2.0.9"},
  };
  for (const Step& s : steps) {
    CVersion v{String(s.from)};
    ASSERT_TRUE(v.Decrement());
    EXPECT_EQ(v.ToString(), s.to);
  }

  CVersion zero(String("0.0.0"));
  // With nothing left to borrow from, Decrement returns false and the version stays as it was.
  EXPECT_FALSE(zero.Decrement());
  EXPECT_EQ(zero.ToString(), "0.0.0");
}

TEST(Version, SetKeepsTheLow16Bits) {
  CVersion version;
  EXPECT_EQ(version.ToString(), "65535.65535.65535");
  // 65537 is 65536 + 1, so the patch becomes 1; in the same way -1 becomes 65535.
  version.Set(1, 2, 65537, 65535);
  EXPECT_EQ(version.ToString(), "1.2.1");
  version.Set(-1, 0, 0, 3);
  EXPECT_EQ(version.ToString(), "65535.0.0.3");
  const CVersion copy = version;
  EXPECT_EQ(copy.ToInt(), version.ToInt());
}
