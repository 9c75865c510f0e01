// The number texts of trigger commands and flow scripts: decimal or, by the
// second character, hexadecimal digits, no sign, wrapping in 32 bits.

#include "gameworld/GameInstance.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

TEST(ScriptNumberTest, DigitsUpToTheFirstOtherCharacterWrappingIn32Bits) {
  const struct {
    const char* text;
    u32 value;
  } cases[] = {
      {nullptr, 0},
      {"", 0},
      {"42abc", 42},
      {"-5", 0},
      {"abc", 0},
      {"0x1F", 31},
      {"1x5", 5},
      {"0x", 0},
      {"0x123456789", 0x23456789u},
      {"4294967295", 4294967295u},
      {"4294967297", 1},  // wraps, where a verb's argument (ReadArgInteger) saturates
  };
  for (const auto& c : cases) EXPECT_EQ(ReadScriptNumber(c.text), c.value) << (c.text ? c.text : "null");
}

}  // namespace
}  // namespace vost::test
