// The wide string's number and time texts: integers, padded digits, hh:mm:ss,
// mm:ss.hh and fixed decimals, out-of-range inputs included.

#include "foundation/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

using namespace vost;

namespace {

// Copies by the stored length rather than up to the first zero, so a wrong length shows up in the
// comparison.
std::u16string Wide(const StringW& s) { return std::u16string(s.GetCStr(), size_t(s.GetLength())); }

}  // namespace

TEST(WideNumberText, AppendIntAndPaddedUInt) {
  const struct {
    i32 value;
    bool plus;
    const char16_t* text;
  } ints[] = {{0, true, u"+0"},
              {0, false, u"0"},
              {7, true, u"+7"},
              {-45, true, u"-45"},
              {1234567, false, u"1234567"},
              {INT_MIN, false, u"-2147483648"}};
  for (const auto& c : ints) {
    // The "x" in front shows that the number is added behind the text and does not replace it.
    StringW s(u"x");
    s.AppendInt(c.value, c.plus);
    EXPECT_EQ(Wide(s), std::u16string(u"x") + c.text);
  }

  const struct {
    u32 value;
    u32 width;
    char16_t fill;
    const char16_t* text;
  } padded[] = {{5, 3, u'0', u"005"},
                {12345, 3, u'0', u"12345"},
                {7, 0, u' ', u"7"},
                {0, 2, u'*', u"*0"},
                {4294967295u, 12, u'0', u"004294967295"}};
  for (const auto& c : padded) {
    StringW s;
    // The call returns the string itself, so calls can be chained. The width is a minimum: 12345
    // in width 3 is printed whole.
    EXPECT_EQ(&s.AppendPaddedUInt(c.value, c.width, c.fill), &s);
    EXPECT_EQ(Wide(s), c.text);
  }
  // A width past the capacity fills what fits and stops.
  StringW wide;
  wide.AppendPaddedUInt(1, 4000000000u, u'.');
  EXPECT_EQ(wide.GetLength(), StringW::kMaxLength);
}

// Seconds are rounded to the nearest whole one before they are split, so 59.5 carries into the
// minutes. Hours have at least two digits and may take more. The clamp is at 2147483647 seconds:
// 596523 hours leave 847 seconds, which is 14:07.
TEST(WideNumberText, AppendTimeHMS) {
  const struct {
    float seconds;
    const char16_t* text;
  } cases[] = {
      {59.5f, u"00:01:00"},      {3599.4f, u"00:59:59"}, {36000.0f, u"10:00:00"},
      {0.0f, u"00:00:00"},       {3661.0f, u"01:01:01"}, {359999.0f, u"99:59:59"},
      {360000.0f, u"100:00:00"}, {-5.0f, u"00:00:00"},  // negative times show as zero
      {1e12f, u"596523:14:07"},                         // clamped to the largest whole second
      {NAN, u"00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    StringW s(u">");
    s.AppendTimeHMS(c.seconds);
    EXPECT_EQ(Wide(s), std::u16string(u">") + c.text);
  }
}

// The clamp is at 2147483647 milliseconds: 35791 minutes leave 23.647 seconds, and the hundredths
// are cut to 23.64, not rounded. Minutes run past 59, as there is no hour part.
TEST(WideNumberText, AppendTimeMSh) {
  const struct {
    bool plus;
    float seconds;
    const char16_t* text;
  } cases[] = {
      {false, 75.5f, u"01:15.50"},      {false, -1.25f, u"-00:01.25"},
      {true, 0.0f, u"+00:00.00"},       {true, -1.25f, u"-00:01.25"},  // the minus wins
      {false, 600.0f, u"10:00.00"},     {false, 6000.0f, u"100:00.00"},
      {false, 1e10f, u"35791:23.64"},    // clamped to the largest millisecond count
      {false, -1e10f, u"-35791:23.64"},  // and the smallest
      {false, NAN, u"00:00.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    StringW s;
    s.AppendTimeMSh(c.plus, c.seconds);
    EXPECT_EQ(Wide(s), c.text);
  }
}

// The number of decimals is held between 0 and 7: -1 acts as 0 and 9 as 7. Rounding may carry into
// a new digit (99.96 gives 100.0), and a sign stays even when the digits become zero. From 1e9 on
// either side the text is "---"; 999999936 is the largest float below that.
TEST(WideNumberText, AppendDecimal) {
  const struct {
    i32 decimals;
    float value;
    const char16_t* text;
  } cases[] = {
      {2, 2.999f, u"3.00"},     {1, 0.05f, u"0.1"},    {2, -0.004f, u"-0.00"}, {1, 99.96f, u"100.0"},
      {2, 12.345f, u"12.35"},   {0, 2.5f, u"3"},       {-1, 2.4f, u"2"},       {9, 1.5f, u"1.5000000"},
      {7, 0.25f, u"0.2500000"}, {2, 1e9f, u"---"},     {0, 1e9f, u"---"},      {7, 1e9f, u"---"},
      {2, -1e9f, u"---"},       {2, INFINITY, u"---"}, {2, NAN, u"---"},       {0, 999999936.0f, u"999999936"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.decimals << " " << c.value);
    StringW s;
    s.AppendDecimal(c.decimals, c.value);
    EXPECT_EQ(Wide(s), c.text);
  }
}
