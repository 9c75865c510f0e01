// The digit runs of number texts: the hexadecimal digits' edges, the base a
// text announces, and the run's limit against its 64-bit wrap.

#include "foundation/Digits.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;

TEST(Digits, HexDigitTakesTheSixteenDigitsInEitherCase) {
  // The refused characters '/', ':', '@', 'G', '`' and 'g' are the direct neighbours in ASCII of
  // the three digit ranges, so a bound that is off by one fails here.
  const struct {
    char c;
    i32 value;
  } cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'/', -1}, {':', -1},
               {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {'x', -1}, {' ', -1}, {'\0', -1}};
  for (const auto& c : cases) EXPECT_EQ(HexDigit(c.c), c.value) << c.c;
}

TEST(Digits, ANumberTextIsHexadecimalByItsSecondCharacter) {
  // The first character is not checked, which is why "-x" is hexadecimal while "x" alone is
  // decimal. For base 16 the pointer moves past both characters; for base 10 it stays at the
  // start.
  const struct {
    const char* text;
    u32 base;
    const char* rest;
  } cases[] = {{"0x1F", 16, "1F"}, {"1X5", 16, "5"}, {"-x", 16, ""}, {"x", 10, "x"},
               {"", 10, ""},       {"12", 10, "12"}, {"0", 10, "0"}};
  for (const auto& c : cases) {
    const char* p = c.text;
    EXPECT_EQ(ReadNumberBase(p), c.base) << c.text;
    EXPECT_EQ(std::string(p), c.rest) << c.text;
  }
}

TEST(Digits, ARunStopsAtTheFirstOtherCharacterAndWrapsOrHoldsAtItsLimit) {
  // A limit of all ones lets the value wrap; a smaller one holds it, so 4294967297 gives
  // 0xFFFFFFFF. The digits beyond the limit are still consumed.
  const struct {
    const char* text;
    u32 base;
    u64 limit;
    u64 value;
    const char* rest;
  } cases[] = {
      {"12ab", 10, ~u64(0), 12, "ab"},
      {"12ab", 16, ~u64(0), 0x12AB, ""},
      {"fz", 16, ~u64(0), 15, "z"},
      {"4294967297", 10, ~u64(0), 4294967297u, ""},
      {"18446744073709551617", 10, ~u64(0), 1, ""},  // 2^64 + 1 wraps
      {"4294967297", 10, 0xFFFFFFFFu, 0xFFFFFFFFu, ""},
      {"123456789", 16, 0xFFFFFFFFu, 0xFFFFFFFFu, ""},
      {"", 10, 5, 0, ""},
  };
  for (const auto& c : cases) {
    const char* p = c.text;
    EXPECT_EQ(ReadDigits(p, c.base, c.limit), c.value) << c.text << " base " << c.base;
    EXPECT_EQ(std::string(p), c.rest) << c.text << " base " << c.base;
  }
}
