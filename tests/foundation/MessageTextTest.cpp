// Outside input quoted in messages: one line of printable ASCII whatever the
// bytes were.

#include "foundation/MessageText.h"

#include <gtest/gtest.h>

#include <string>

namespace vost {
namespace {

TEST(MessageTextTest, KeepsPrintableAsciiAndEscapesEveryOtherByte) {
  const struct {
    std::string input;
    size_t most;
    const char* shown;
  } kCases[] = {
      {"wait 3", 80, "wait 3"},
      {std::string("a\0b", 3), 80, "a\\x00b"},
      {"tab\there\r\n", 80, "tab\\x09here\\x0D\\x0A"},
      {"\x7F\x80\xFF", 80, "\\x7F\\x80\\xFF"},
      {"back\\slash", 80, "back\\\\slash"},
      {"abcdefgh", 5, "abcde..."},
      {"abcde", 5, "abcde"},
      {"", 80, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_STREQ(MessageText(c.input.data(), c.input.size(), c.most).GetCStr(), c.shown) << c.shown;
  }
  EXPECT_STREQ(MessageText(nullptr).GetCStr(), "");
  EXPECT_STREQ(MessageText("\x1B[2J").GetCStr(), "\\x1B[2J");
}

}  // namespace
}  // namespace vost
