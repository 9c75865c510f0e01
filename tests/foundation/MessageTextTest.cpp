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

TEST(MessageTextTest, ALogLineKeepsUtf8AsItStandsAndEscapesControlsAndBytesThatAreNoText) {
  const struct {
    std::string input;
    size_t most;
    const char* shown;
  } kCases[] = {
      {"\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.hxx", 80, "\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.hxx"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0", 80, "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0"},
      {"tab\there\\n", 80, "tab\there\\n"},
      {std::string("a\0b\r\n\x1B[2J\x7F", 10), 80, "a\\x00b\\x0D\\x0A\\x1B[2J\\x7F"},
      // U+009B, a terminal's one-byte control sequence introducer.
      {"\xC2\x9B[2J \xC2\x80", 80, "\\xC2\\x9B[2J \\xC2\\x80"},
      // A stray continuation byte, an overlong form, a surrogate, a lead byte
      // without its tail, Latin-1.
      {"\x80 \xC0\xAF \xED\xA0\x80 \xE2\x82 \xE9t\xE9", 80, "\\x80 \\xC0\\xAF \\xED\\xA0\\x80 \\xE2\\x82 \\xE9t\\xE9"},
      // A character cut by the limit is no character.
      {"ab\xD0\xBA", 3, "ab\\xD0..."},
      {"", 80, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_STREQ(LogLineText(c.input.data(), c.input.size(), c.most).GetCStr(), c.shown) << c.shown;
  }
  EXPECT_STREQ(LogLineText(nullptr, 4, 80).GetCStr(), "");
}

}  // namespace
}  // namespace vost
