/*
 * Checks the text CNumberFormat produces and the lengths it reports, for narrow and wide strings
 * and for 32-bit and 64-bit values. One table drives the length query and three of the format
 * calls, which have to agree on each row. The other tests cover the 64-bit extremes, the space
 * reserved before appending, the reference counts of linked formatters, and the wide interface
 * object, whose own operations do nothing.
 */
#include "foundation/NumberFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace vost;

namespace {

TSmartPtr<CNumberFormat> MakeFormat(char separator, bool currencyFirst) {
  TSmartPtr<CNumberFormat> format(new CNumberFormat);
  format->SetSeparator(separator);
  format->SetCurrencyFirst(currencyFirst);
  return format;
}

}  // namespace

TEST(NumberFormat, Table) {
  struct Case {
    i64 value;
    // Bits that combine. In the rows below 1 adds a plus to values that are not negative, 2 leaves
    // out the currency sign and 4 leaves out the separators, so 6 gives bare digits.
    u32 flags;
    char separator;
    bool currencyFirst;
    const char* text;
    i32 length;  // what Format and GetLength return
  };
  const Case cases[] = {
      {1234567, 2, ',', true, "1,234,567", 9},
      {1234567, 0, ',', true, "$1,234,567", 10},
      {-5, 0, ',', true, "-$5", 3},
      {1234, 6, ',', true, "1234", 4},
      {1234, 0, ',', false, "1,234 $", 7},
      {999, 2, ',', true, "999", 3},
      {1000, 2, ',', true, "1,000", 5},
      {0, 3, ',', true, "+0", 2},
      {-3, 3, ',', true, "-3", 2},  // the minus wins over the plus flag
      {0, 1, ',', true, "+$0", 3},
      {1234567, 2, '.', true, "1.234.567", 9},
      {100000, 0, ',', true, "$100,000", 8},
      {INT_MIN, 2, ',', true, "-2,147,483,648", 14},
      {-1234, 1, ',', false, "-1,234 $", 8},
      // The blank before a trailing sign is counted even when the sign is
      // left out, so the length is one more than the text.
      {1234, 2, ',', false, "1,234", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto format = MakeFormat(c.separator, c.currencyFirst);
    const i32 value = static_cast<i32>(c.value);
    EXPECT_EQ(format->GetLength(value, c.flags), c.length);

    // The target starts with text to show that formatting appends, and that the returned length
    // counts only what was added.
    String narrow("n=");
    EXPECT_EQ(format->FormatInt(value, narrow, c.flags), c.length);
    EXPECT_EQ(std::string(narrow.GetCStr()), std::string("n=") + c.text);

    StringW wide(u"w=");
    EXPECT_EQ(format->FormatIntW(value, wide, c.flags), c.length);
    EXPECT_EQ(wide, StringW((std::string("w=") + c.text).c_str(), -1));

    String narrow64;
    EXPECT_EQ(format->FormatInt64(c.value, narrow64, c.flags), c.length);
    EXPECT_EQ(narrow64, c.text);
  }
}

TEST(NumberFormat, SixtyFourBitExtremes) {
  auto format = MakeFormat(',', true);
  String text;
  // 19 digits, 6 separators and the minus make 26. The magnitude of INT64_MIN does not fit in an
  // i64, so simply negating the value would overflow.
  EXPECT_EQ(format->FormatInt64(INT64_MIN, text, 2), 26);
  EXPECT_EQ(text, "-9,223,372,036,854,775,808");
  StringW wide;
  EXPECT_EQ(format->FormatInt64W(INT64_MAX, wide, 1), 27);
  EXPECT_EQ(wide, u"+$9,223,372,036,854,775,807");
  EXPECT_EQ(format->GetLength64(INT64_MIN, 6), 20);
}

TEST(NumberFormat, ReservesTheReturnedLengthBeforeAppending) {
  auto format = MakeFormat(',', false);
  String text("0123456789012345678901234567890123456789");  // on the heap, capacity 41
  // Set so that the check below can show that appending turns it off.
  text.SetSlimFit(true);
  format->FormatInt(1234, text, 2);
  EXPECT_FALSE(text.IsSlimFit());
  EXPECT_EQ(text.GetLength(), 45);
  // 40 characters already there, the returned length of 6 for "1,234", and the terminator. The
  // text itself grows by 5 only.
  EXPECT_EQ(text.GetAllocated(), 40 + 6 + 1);  // counts the blank that was not written
}

TEST(NumberFormat, GlobalInstanceAndReplacement) {
  // Holds only while nothing earlier in the process has left an instance set; the test puts null
  // back for the same reason.
  EXPECT_EQ(CNumberFormat::Instance(), nullptr);
  auto format = MakeFormat(',', true);
  CNumberFormat::SetInstance(format.Get());
  EXPECT_EQ(CNumberFormat::Instance(), format.Get());
  CNumberFormat::SetInstance(nullptr);

  auto replacement = MakeFormat('.', true);
  format->SetReplacement(replacement.Get());
  // One reference from the local pointer and one from the formatter it was given to.
  EXPECT_EQ(replacement->m_uiRefCnt, 2u);
  format.Reset();  // the replacement is released with its holder
  EXPECT_EQ(replacement->m_uiRefCnt, 1u);
}

TEST(NumberFormat, TheWideHalfIsACountedObjectWhoseOperationsAnswerZero) {
  auto format = MakeFormat(',', true);
  CNumberFormatW& wide = format->GetWide();
  EXPECT_STREQ(wide.GetRTTI()->m_pszName, "CNumberFormatW");
  EXPECT_EQ(wide.m_uiRefCnt, 0u);
  StringW text(u"w");
  EXPECT_EQ(wide.FormatInt(1234567, text, 0), 0);
  EXPECT_EQ(wide.FormatInt64(-5, text, 2), 0);
  EXPECT_EQ(text, u"w");
  // Has no effect on the formatter either: the wide text below still has commas.
  EXPECT_EQ(wide.SetSeparator(u'.'), 0);
  EXPECT_EQ(wide.GetLength(1234567, 0), 0);
  EXPECT_EQ(wide.GetLength64(1234567, 0), 0);
  // Wide text comes from the formatter itself.
  StringW formatted;
  EXPECT_EQ(format->FormatIntW(1234567, formatted, 0), 10);
  EXPECT_EQ(formatted, u"$1,234,567");
}
