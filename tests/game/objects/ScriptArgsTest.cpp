// The script verbs' argument readers, shared by game objects and characters.

#include "objects/ScriptArgs.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

TEST(ScriptArgsTest, IntegersReadDecimalOrHexUpToTheFirstOtherCharacter) {
  const struct {
    const char* text;
    i32 value;
  } cases[] = {
      {"", 0},
      {"42abc", 42},
      {"-17", -17},
      {"+8", 8},
      {"abc", 0},
      {"-", 0},
      {"0x1F", 31},
      {"1x5", 5},  // any first character before the 'x'
      {"0XfFz", 255},
      {"0x", 0},
      {"0xFFFFFFFF", -1},
      {"0x123456789", -1},  // saturates at the 32-bit word
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"4294967297", 2147483647},  // saturates, where a script number (ReadScriptNumber) wraps to 1
      {"99999999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999999", -2147483647 - 1},
      {"3.9", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadArgInteger(String(c.text)), c.value) << c.text;
}

TEST(ScriptArgsTest, RealsTakeAFractionAndAPercentSign) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"", 0.0f},    {"2.5", 2.5f}, {"-0.25x", -0.25f}, {"50%", 0.5f}, {"+150%", 1.5f},
      {"7 %", 7.0f}, {".5", 0.5f},  {"x1", 0.0f},       {"3.", 3.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ReadArgReal(String(c.text)), c.value) << c.text;
  const std::string huge(400, '9');
  EXPECT_EQ(ReadArgReal(String(huge.c_str())), 3.40282347e+38f);
}

TEST(ScriptArgsTest, FlagsAreTrueWhenEmptyOrNonZero) {
  EXPECT_TRUE(ReadArgFlag(String("")));
  EXPECT_TRUE(ReadArgFlag(String("2")));
  EXPECT_TRUE(ReadArgFlag(String("0x10")));
  EXPECT_FALSE(ReadArgFlag(String("0")));
  EXPECT_FALSE(ReadArgFlag(String("no")));
}

}  // namespace
}  // namespace vost::test
