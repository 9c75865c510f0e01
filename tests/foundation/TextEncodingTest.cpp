#include "ExternalTool.h"
#include "foundation/FourCC.h"
#include "foundation/String.h"
#include "foundation/TextEncoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace vost;

namespace {

// Standard output of the Python reference script for `codec`.
std::string PythonReference(const char* codec) {
  const std::string command = std::string("/usr/bin/python3 \"") + VOST_TEST_DATA_DIR + "/utf8_reference.py\" " + codec;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  const std::string out = test::ReadPipe(pipe);
  return pclose(pipe) == 0 ? out : std::string();
}

std::u16string FromLittleEndian(const std::string& bytes) {
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<u8>(bytes[i]) | static_cast<u8>(bytes[i + 1]) << 8));
  }
  return units;
}

// StrToWide of `source` (given by its exact bytes, no terminator) into a
// buffer of exactly `capacity` units, so the sanitizer sees any overrun.
std::u16string Decode(const std::string& source, i32 capacity, i32* result) {
  std::vector<char> bytes(source.begin(), source.end());
  std::vector<char16_t> out(static_cast<size_t>(capacity), u'#');
  *result = StrToWide(out.data(), capacity, bytes.data(), static_cast<i32>(bytes.size()));
  EXPECT_LT(*result, capacity);
  // A byte limit of 0 writes nothing, not even a terminator.
  EXPECT_EQ(out[static_cast<size_t>(*result)], source.empty() ? u'#' : 0);
  return std::u16string(out.data(), static_cast<size_t>(*result));
}

std::string ToHex(const char* bytes, size_t size) {
  return test::ToHex(reinterpret_cast<const unsigned char*>(bytes), size);
}

}  // namespace

TEST(TextEncoding, WholeBmpMatchesPythonCodecs) {
  const std::string utf8 = PythonReference("utf8");
  const std::u16string utf16 = FromLittleEndian(PythonReference("utf16"));
  ASSERT_EQ(utf16.size(), 0xFFFFu - 0x800u) << "python3 reference missing";
  const i32 count = static_cast<i32>(utf16.size());

  i32 written = 0;
  const std::u16string decoded = Decode(utf8, count + 1, &written);
  ASSERT_EQ(written, count);
  for (size_t i = 0; i < utf16.size(); ++i) {
    ASSERT_EQ(decoded[i], utf16[i]) << "decoding U+" << std::hex << static_cast<int>(utf16[i]);
  }

  ASSERT_EQ(Utf16ToUtf8Length(utf16.data(), count), static_cast<i32>(utf8.size()));
  ASSERT_EQ(WideUtf8Length(utf16.c_str()), static_cast<i32>(utf8.size()));
  std::vector<char> encoded(utf8.size());
  EXPECT_EQ(Utf16ToUtf8(encoded.data(), static_cast<i32>(encoded.size()), utf16.data(), count), 0);
  ASSERT_TRUE(std::equal(encoded.begin(), encoded.end(), utf8.begin()));

  EXPECT_EQ(Utf8Length(utf8.c_str()), count);
}

TEST(TextEncoding, StrToWideIsLenient) {
  struct Case {
    std::string bytes;
    i32 capacity;
    std::u16string expected;
  };
  const Case cases[] = {
      {"\xC3\xA9", 8, u"\u00E9"},
      {"\xE2\x82\xAC", 8, u"\u20AC"},
      {"\xF0\x9F\x98\x80", 8, u"\uF600"},  // low 16 bits of U+1F600
      {"\xC3\x41", 8, u"\u00C1"},          // trail byte taken unchecked
      {"a\xC3", 8, u"a"},                  // cut sequence at the end
      {"a\xE2\x82", 8, u"a"},
      {"a\xF0\x9F\x98", 8, u"a"},
      {"\x80\xBF"
       "a\xBF",
       8, u"a"},  // stray continuation bytes
      {"\xF8"
       "a\xFE\xFF"
       "b",
       8, u"ab"},                      // bytes that start nothing
      {"\xE0\x80\xAF", 8, u"/"},       // overlong form decoded as is
      {"\xED\xA0\x80", 8, u"\xD800"},  // a lone surrogate passes through
      {"abcdef", 4, u"abc"},           // short capacity
      {"abcdef", 2, u"a"},
      {std::string("ab\0cd", 5), 8, u"ab"},  // the terminator ends the limit
  };
  for (const Case& c : cases) {
    i32 written = 0;
    EXPECT_EQ(Decode(c.bytes, c.capacity, &written), c.expected) << "bytes " << c.bytes;
    EXPECT_EQ(written, static_cast<i32>(c.expected.size()));
  }
}

TEST(TextEncoding, StrToWideLimitsAndRefusals) {
  char16_t out[8];
  // A byte limit inside the text, and -1 for the whole terminated text.
  EXPECT_EQ(StrToWide(out, 8, "abcdef", 2), 2);
  EXPECT_EQ(std::u16string(out), u"ab");
  EXPECT_EQ(StrToWide(out, 8, "\xC3\xA9z", -1), 2);
  EXPECT_EQ(std::u16string(out), u"\u00E9z");
  EXPECT_EQ(StrToWide(out, 8, "\xC3\xA9", 1), 0);  // the limit cuts the sequence
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(StrToWide(out, 8, "", -1), 0);
  EXPECT_EQ(out[0], 0);

  // Refusals write nothing at all.
  out[0] = u'#';
  EXPECT_EQ(StrToWide(out, 1, "abc", -1), 0);
  EXPECT_EQ(StrToWide(out, 0, "abc", -1), 0);
  EXPECT_EQ(StrToWide(out, 8, "abc", 0), 0);
  EXPECT_EQ(StrToWide(out, 8, nullptr, -1), 0);
  EXPECT_EQ(StrToWide(nullptr, 8, "abc", -1), 0);
  EXPECT_EQ(out[0], u'#');
}

TEST(TextEncoding, MalformedInputNeverLeavesItsBuffers) {
  // Sequences of the kinds a UTF-8 decoder stress test uses: every lone
  // continuation byte, every lead byte followed by a blank, sequences missing
  // their last byte, impossible bytes, overlong and 5- and 6-byte forms and
  // surrogates, each also cut at every length.
  std::vector<std::string> samples;
  for (int b = 0x80; b <= 0xBF; ++b) samples.push_back(std::string(1, static_cast<char>(b)));
  std::string leadsWithBlanks;
  for (int b = 0xC0; b <= 0xFF; ++b) leadsWithBlanks += std::string(1, static_cast<char>(b)) + " ";
  samples.push_back(leadsWithBlanks);
  samples.push_back("\xC0\xE0\x80\xF0\x80\x80\xF8\x80\x80\x80\xFC\x80\x80\x80\x80\xDF\xEF\xBF\xF7\xBF\xBF");
  samples.push_back("\xFE\xFF\xFE\xFE\xFF\xFF");
  samples.push_back("\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF\xF8\x80\x80\x80\xAF\xFC\x80\x80\x80\x80\xAF");
  samples.push_back("\xED\xA0\x80\xED\xAD\xBF\xED\xB0\x80\xED\xBF\xBF\xED\xA0\x80\xED\xB0\x80");
  samples.push_back("\xF4\x90\x80\x80\xF7\xBF\xBF\xBF\xEF\xBF\xBE\xEF\xBF\xBF");

  std::mt19937 random(1234);
  for (int i = 0; i < 3000; ++i) {
    std::string bytes(random() % 24, '\0');
    for (char& b : bytes) b = static_cast<char>(0x80 | random() % 0x80);  // mostly high bytes
    if (random() % 4 == 0 && !bytes.empty()) bytes[random() % bytes.size()] = 'a';
    samples.push_back(bytes);
  }

  for (const std::string& sample : samples) {
    for (size_t cut = 0; cut <= sample.size(); ++cut) {
      const std::string bytes = sample.substr(0, cut);
      for (i32 capacity : {2, 3, 7, 64}) {
        i32 written = 0;
        Decode(bytes, capacity, &written);
      }
      // The terminated form read with limit -1.
      std::vector<char> terminated(bytes.begin(), bytes.end());
      terminated.push_back(0);
      std::vector<char16_t> out(5);
      EXPECT_LT(StrToWide(out.data(), 5, terminated.data(), -1), 5);
      EXPECT_LE(Utf8Length(terminated.data()), static_cast<i32>(cut));
    }
  }
}

TEST(TextEncoding, Utf16ToUtf8CutsAtTheCapacity) {
  struct Case {
    std::u16string units;
    i32 capacity;
    std::string expected;
  };
  const Case cases[] = {
      {u"\u20AC", 2, "\xE2\x82"},  // a sequence cut in the middle
      {u"a\u00E9", 2, "a\xC3"},
      {u"a\u00E9\u20AC", 6, "a\xC3\xA9\xE2\x82\xAC"},
      {u"abc", 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<char> out(static_cast<size_t>(c.capacity) + 1, '#');
    EXPECT_EQ(Utf16ToUtf8(out.data(), c.capacity, c.units.data(), static_cast<i32>(c.units.size())), 0);
    EXPECT_EQ(std::string(out.data(), c.expected.size()), c.expected);
    EXPECT_EQ(out[c.expected.size()], '#') << "no terminator and nothing past the capacity";
  }

  char out[8] = {};
  WideToUtf8(out, 8, u"\u00E9x", -1);  // -1: up to the terminator
  EXPECT_STREQ(out, "\xC3\xA9x");
}

TEST(TextEncoding, IsValidUtf8RefusesWhatPythonsStrictDecoderRefuses) {
  const struct {
    const char* bytes;
    size_t size;
    bool valid;
  } kCases[] = {
      {"", 0, true},
      {"plain", 5, true},
      {"a\0b", 3, true},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 9, true},  // U+00E9, U+20AC, U+1F600
      {"\xED\x9F\xBF\xEE\x80\x80", 6, true},              // U+D7FF and U+E000 beside the surrogates
      {"\xF4\x8F\xBF\xBF", 4, true},                      // U+10FFFF
      {"\xC0\x8A", 2, false},                             // a line feed, overlong
      {"\xE0\x82\x85", 3, false},                         // U+0085, overlong
      {"\xF0\x82\x80\xAE", 4, false},                     // U+202E, overlong
      {"\xED\xA0\x80", 3, false},                         // a surrogate
      {"\xF4\x90\x80\x80", 4, false},                     // above U+10FFFF
      {"a\xFF", 2, false},
      {"a\x80z", 3, false},
      {"\xC2", 1, false},
      {"a\xE2\x80", 3, false},
      {"\xE2\x80z", 3, false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsValidUtf8(c.bytes, c.size), c.valid) << ToHex(c.bytes, c.size);

  // Every sequence of one and two bytes; and three and four bytes after
  // every byte that can lead, the later ones at the edges of the
  // continuation range and past them.
  std::vector<std::string> sequences;
  for (int a = 0; a < 256; ++a) {
    sequences.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) sequences.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  const char kEdges[] = {0x00, 0x41, 0x7F, '\x80', '\x8F', '\x90', '\x9F', '\xA0', '\xBF', '\xC0', '\xFF'};
  for (int lead = 0xC0; lead < 0x100; ++lead) {
    for (const char b : kEdges) {
      for (const char c : kEdges) {
        sequences.push_back({static_cast<char>(lead), b, c});
        for (const char d : kEdges) sequences.push_back({static_cast<char>(lead), b, c, d});
      }
    }
  }
  test::ScratchDir scratch;
  const std::string file = (scratch.GetPath() / "sequences").string();
  {
    std::ofstream out(file);
    for (const std::string& bytes : sequences) out << ToHex(bytes.data(), bytes.size()) << "\n";
  }
  const std::string verdicts = PythonReference(("valid '" + file + "'").c_str());
  ASSERT_EQ(verdicts.size(), sequences.size() * 2) << "python3 reference missing";
  for (size_t i = 0; i < sequences.size(); ++i) {
    ASSERT_EQ(IsValidUtf8(sequences[i].data(), sequences[i].size()), verdicts[i * 2] == '1')
        << ToHex(sequences[i].data(), sequences[i].size());
  }
}

TEST(TextEncoding, Utf8LengthCountsAsciiAndLeadBytes) {
  EXPECT_EQ(Utf8Length("a\xC3\xA9"
                       "b"),
            3);
  EXPECT_EQ(Utf8Length("\x80\xF8\xFF"
                       "A\xF0\x9F\x98\x80"),
            2);
  EXPECT_EQ(Utf8Length(""), 0);
  EXPECT_EQ(Utf8Length(nullptr), 0);
  EXPECT_EQ(Utf16ToUtf8Length(u"abc", 0), 0);
}

TEST(TextEncoding, WideningIsSignedAndNarrowingKeepsTheLowByte) {
  char16_t wide[3];
  EXPECT_EQ(NarrowToWide(wide, 3, "\xE9\x7F\x80"), 3);
  EXPECT_EQ(wide[0], 0xFFE9);
  EXPECT_EQ(wide[1], 0x7F);
  EXPECT_EQ(wide[2], 0xFF80);
  char narrow[2];
  const char16_t units[] = {0x20AC, 0x0041};
  EXPECT_EQ(WideToNarrow(narrow, 2, units), 2);
  EXPECT_EQ(static_cast<u8>(narrow[0]), 0xAC);
  EXPECT_EQ(narrow[1], 'A');
}

TEST(TextEncoding, StringsConvertBetweenWidths) {
  const StringW wide("h\xE9llo", -1);
  EXPECT_EQ(std::u16string(wide.GetCStr()), u"h\xFFE9llo");
  EXPECT_EQ(StringW("abcdef", 3), u"abc");
  EXPECT_TRUE(StringW(static_cast<const char*>(nullptr), 4).IsEmpty());

  const String narrow(u"\u20ACuro", -1);
  EXPECT_EQ(std::string(narrow.GetCStr()), "\xACuro");
  EXPECT_TRUE(String(static_cast<const char16_t*>(nullptr), -1).IsEmpty());

  // Past the inline buffer, and past the longest string.
  const std::string longText(40000, 'q');
  const StringW longWide(longText.c_str(), -1);
  EXPECT_EQ(longWide.GetLength(), StringW::kMaxLength);
  EXPECT_EQ(longWide[StringW::kMaxLength - 1], u'q');

  String assigned("previous text that is long enough for the heap");
  assigned.AssignFromWide(StringW("short", -1));
  EXPECT_EQ(assigned, "short");
  assigned.AssignFromWide(longWide);
  EXPECT_EQ(assigned.GetLength(), String::kMaxLength);
  assigned.AssignFromWide(StringW());
  EXPECT_TRUE(assigned.IsEmpty());
}

TEST(TextEncoding, StrCopyNAlwaysTerminates) {
  char out[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(StrCopyN(out, 4, "abcdef"), 3u);
  EXPECT_STREQ(out, "abc");
  char big[10];
  EXPECT_EQ(StrCopyN(big, sizeof(big), "ab"), 2u);
  EXPECT_STREQ(big, "ab");
  EXPECT_EQ(StrCopyN(out, 0, "x"), 0u);
  EXPECT_STREQ(out, "abc");
}

TEST(TextEncoding, StrLen2CountsBytesBeforeTheTerminator) {
  EXPECT_EQ(StrLen2("abc"), 3u);
  EXPECT_EQ(StrLen2(""), 0u);
  EXPECT_EQ(StrLen2("a\xC3\xA9"), 3u) << "bytes, not characters";
  EXPECT_EQ(StrLen2("ab\0cd"), 2u);
  EXPECT_EQ(StrLen2(nullptr), 0u);
}

TEST(TextEncoding, FourCharacterCodesInBothOrders) {
  static_assert(FourCC("DBNO") == 0x4F4E4244u);
  static_assert(FourCCMsbFirst("BARC") == 0x42415243u);
  static_assert(FourCCMsbFirst("BPLT") == 0x42504C54u);

  // Stored little-endian, reading order spells the tag; the other order
  // comes out reversed.
  const u32 reading = FourCC("DBNO");
  const u32 constant = FourCCMsbFirst("CONT");
  unsigned char stored[4];
  std::memcpy(stored, &reading, 4);
  EXPECT_EQ(std::memcmp(stored, "DBNO", 4), 0);
  std::memcpy(stored, &constant, 4);
  EXPECT_EQ(std::memcmp(stored, "TNOC", 4), 0);

  // FromFourCC prints the most significant byte first and keeps zero bytes.
  EXPECT_EQ(String::FromFourCC(0x44424E4F), "DBNO");
  EXPECT_EQ(String::FromFourCC(FourCCMsbFirst("wDMG")), "wDMG");
  const String withZero = String::FromFourCC(0x41004243);
  EXPECT_EQ(withZero.GetLength(), 4);
  EXPECT_EQ(std::string(withZero.GetCStr(), 4), std::string("A\0BC", 4));
}
