#include "foundation/WidePrintf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace vost;

namespace {

std::u16string Widen(const std::string& text) {
  std::u16string out;
  for (char c : text) out.push_back(static_cast<u8>(c));
  return out;
}

// What the C formatter makes of one value, as 16-bit units.
template <typename V>
std::u16string CText(const char* format, V value) {
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer), format, value);
  return Widen(buffer);
}

using Printer = std::function<int(char16_t*, size_t)>;

}  // namespace

TEST(WidePrintf, Conversions) {
  struct Case {
    std::u16string expected;
    Printer print;
  };
  const Case cases[] = {
      {u"-42|7|4294967295|3",
       [](char16_t* d, size_t n) { return WSPrintf(d, n, u"%d|%D|%u|%U", -42, 7, 4294967295u, 3u); }},
      {u"\u20ACx", [](char16_t* d, size_t n) { return WSPrintf(d, n, u"%c%C", 0x20AC, 'x'); }},
      {u"wide||",
       [](char16_t* d, size_t n) { return WSPrintf(d, n, u"%s|%s|", u"wide", static_cast<char16_t*>(nullptr)); }},
      {u"\u00E9t\u00E9", [](char16_t* d, size_t n) { return WSPrintf(d, n, u"%S", "\xE9t\xE9"); }},
      {CText("%f", 1.5) + u" " + CText("%f", -0.25),
       [](char16_t* d, size_t n) { return WSPrintf(d, n, u"%f %F", 1.5, -0.25); }},
      {u"100%", [](char16_t* d, size_t n) { return WSPrintf(d, n, u"100%%"); }},
      {u"007|  42|0.667|1.00",
       [](char16_t* d, size_t n) { return WSPrintf(d, n, u"%03d|%4u|%.3f|%.2F", 7, 42u, 2.0 / 3, 1.005); }},
      // An "l" is no conversion: nothing printed, no argument taken, and the
      // letter after it is plain text.
      {u"d 5", [](char16_t* d, size_t n) { return WSPrintf(d, n, u"%ld %d", 5); }},
      {u"3", [](char16_t* d, size_t n) { return WSPrintf(d, n, u"%q%d", 3); }},
      // A width before a conversion that takes none prints nothing but still
      // takes its argument, so the next one stays in step.
      {u"|9", [](char16_t* d, size_t n) { return WSPrintf(d, n, u"%5s|%d", u"x", 9); }},
      {u"abc", [](char16_t* d, size_t n) { return WSPrintf(d, n, u"abc%"); }},
      {u"ab", [](char16_t* d, size_t n) { return WSPrintf(d, n, u"ab%5.", 1.0); }},
  };
  for (const Case& c : cases) {
    char16_t out[64];
    const int n = c.print(out, 64);
    EXPECT_EQ(std::u16string(out), c.expected);
    EXPECT_EQ(n, static_cast<int>(c.expected.size()));
  }
}

TEST(WidePrintf, WidthAndPrecisionRoundToSinglePrecisionFirst) {
  // 1.05 as a double prints 1.1 with one decimal; as a float (1.0499999...)
  // it prints 1.0. Only the forms with width or precision narrow the value.
  ASSERT_EQ(CText("%.1f", 1.05), u"1.1");
  char16_t out[32];
  WSPrintf(out, 32, u"%5.1f|%.1F|%f", 1.05, 1.05, 1.05);
  EXPECT_EQ(std::u16string(out), u"  1.0|1.0|" + CText("%f", 1.05));
}

TEST(WidePrintf, NeverWritesPastItsSize) {
  const char16_t* format = u"x%d %s%S%% %5.2f%c";
  auto print = [&](char16_t* d, size_t n) { return WSPrintf(d, n, format, -1234, u"wide", "narrow", 3.14159, 'Z'); };
  char16_t full[64];
  const int length = print(full, 64);
  ASSERT_EQ(std::u16string(full), u"x-1234 widenarrow%  3.14Z");

  for (size_t size = 1; size <= static_cast<size_t>(length) + 2; ++size) {
    std::vector<char16_t> exact(size, u'#');  // exactly `size` units: overruns reach the sanitizer
    const int n = print(exact.data(), size);
    const size_t kept = size - 1 < static_cast<size_t>(length) ? size - 1 : static_cast<size_t>(length);
    EXPECT_EQ(n, static_cast<int>(kept));
    EXPECT_EQ(std::u16string(exact.data()), std::u16string(full, kept));
  }

  char16_t untouched = u'#';
  EXPECT_EQ(print(&untouched, 0), 0);
  EXPECT_EQ(untouched, u'#');
}

TEST(WidePrintf, EachArgumentIsCutTo127Characters) {
  const std::string longNarrow(300, 'n');
  std::vector<char16_t> out(400);
  EXPECT_EQ(WSPrintf(out.data(), out.size(), u"%S", longNarrow.c_str()), 127);
  EXPECT_EQ(WSPrintf(out.data(), out.size(), u"%200d", 1), 127);
  // A 16-bit string is copied whole.
  const std::u16string longWide(300, u'w');
  EXPECT_EQ(WSPrintf(out.data(), out.size(), u"%s", longWide.c_str()), 300);
}
