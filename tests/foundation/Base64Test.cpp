#include "foundation/Base64.h"

#include "ExternalTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

const u8* Bytes(const char* text) { return reinterpret_cast<const u8*>(text); }

std::string Encoded(const char* text) { return Base64::Encode(Bytes(text), i32(std::strlen(text))).c_str(); }

/// Decodes into a buffer of `room` bytes; the bytes written, or "<-1>".
std::string Decoded(const char* text, i32 room = 64) {
  std::vector<u8> out(size_t(room) + 1, 0);
  const i32 n = Base64::Decode(String(text), out.data(), room);
  return n < 0 ? "<-1>" : std::string(reinterpret_cast<const char*>(out.data()), size_t(n));
}

}  // namespace

TEST(Base64, EncodesAndDecodesTheRfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, text] : vectors) {
    EXPECT_EQ(Encoded(plain), text) << plain;
    if (*text) {
      EXPECT_EQ(Decoded(text), plain) << text;
    }
  }
  EXPECT_EQ(Base64::Encode(Bytes("abc"), -3).GetLength(), 0);
}

TEST(Base64, EqualsCoreutilsOnRandomData) {
  ScratchDir dir;
  for (size_t n : {1u, 2u, 3u, 4u, 57u, 58u, 59u, 1000u, 24573u}) {
    const std::vector<unsigned char> data = RandomBytes(n, unsigned(n));
    const std::string expected = RunTool("base64 -w 0 " + dir.Write("data.bin", data));
    const String text = Base64::Encode(data.data(), i32(n));
    ASSERT_EQ(std::string(text.c_str()), expected) << n << " bytes";

    std::vector<u8> back(n);
    ASSERT_EQ(Base64::Decode(text, back.data(), i32(n)), i32(n));
    EXPECT_EQ(back, data);
  }
}

TEST(Base64, EncodeRefusesDataWhoseTextWouldNotFitAString) {
  // A cut text would decode to a silently shortened block.
  const std::vector<unsigned char> data(Base64::kMaxEncodeBytes + 1, 0x5A);
  EXPECT_TRUE(Base64::Encode(data.data(), i32(data.size())).IsEmpty());
}

TEST(Base64, DecodeIsLenientAboutWhatSurroundsTheSymbols) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"YWJj", "abc"},
      {"YW\nJj", "abc"},         // line break inside
      {" Y W J j \r\n", "abc"},  // spaces and line end
      {"Y*W\xC3\xA9Jj", "abc"},  // outside the alphabet, bytes above 127
      {"YQ==", "a"},             // two symbols and two "="
      {"YWI", "ab"},             // missing padding counts as padding
      {"Y", ""},                 // one symbol is no byte
      {"YQ==YWJj", "a"},         // stops at the first padded group
      {"YWJjYQ==ZGVm", "abca"},
      {"Y=Jj", ""},         // "=" before a symbol: no bytes
      {"YWJjY=Jj", "abc"},  // ... and decoding ends there
      {"====", ""},
      {"!!!", ""},  // nothing but skipped characters
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.text), c.expected) << c.text;
}

TEST(Base64, DecodeFailsWithoutTextOrRoom) {
  EXPECT_EQ(Decoded(""), "<-1>");
  EXPECT_EQ(Decoded("YWJj", 0), "<-1>");
  EXPECT_EQ(Decoded("YWJj", 3), "abc");
  EXPECT_EQ(Decoded("YWJjZA==", 4), "abcd");

  // Four bytes do not fit in three; the first group stays written.
  u8 out[3] = {0, 0, 0};
  EXPECT_EQ(Base64::Decode(String("YWJjZA=="), out, 3), -1);
  EXPECT_EQ(std::memcmp(out, "abc", 3), 0);
  EXPECT_EQ(Decoded("YWJj", 2), "<-1>");
}

TEST(Base64, DecodeBlockGivesTheBytesOfOneGroup) {
  struct Case {
    const char* group;
    i32 count;
    const char* bytes;
  };
  const Case cases[] = {
      {"TWFu", 3, "Man"}, {"TWE=", 2, "Ma"}, {"TQ==", 1, "M"}, {"T===", 0, ""}, {"TW=u", 0, ""}, {"=WFu", 0, ""},
  };
  for (const Case& c : cases) {
    u8 bytes[3] = {0, 0, 0};
    ASSERT_EQ(Base64::DecodeBlock(c.group, bytes), c.count) << c.group;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size_t(c.count)), c.bytes) << c.group;
  }
}
