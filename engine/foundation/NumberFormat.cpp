/*
 * Turns integers into display text in two passes: a length operation counts the units, then
 * Compose writes single-byte characters into a stack buffer, which AppendText converts to the
 * target string's unit type. The four format operations differ only in value width and string
 * type, and all end in AppendText. The counted length sizes the string and is the return value,
 * while the append itself uses the number of units Compose wrote.
 */
#include "foundation/NumberFormat.h"

namespace vost {

VOST_DEFINE_RTTI(CNumberFormatW, "CNumberFormatW", IObject);

CNumberFormat* CNumberFormat::ms_pInstance = nullptr;

namespace {

// Magnitude in unsigned arithmetic, so the most negative value has one.
u64 Magnitude(i64 value) { return value < 0 ? 0 - static_cast<u64>(value) : static_cast<u64>(value); }

}  // namespace

// Goes through the virtual 64-bit count, so an override of GetLength64 also changes 32-bit
// lengths.
i32 CNumberFormat::GetLength(i32 value, u32 flags) { return GetLength64(value, flags); }

// Must follow the same digit and separator steps as Compose. With the defaults 1234567 counts 1
// for the currency sign, 7 digits and 2 separators, giving 10.
i32 CNumberFormat::GetLength64(i64 value, u32 flags) {
  i32 n = (value < 0 || (flags & kShowPlus)) ? 1 : 0;
  if (!(flags & kNoCurrency)) ++n;
  if (!m_bCurrencyFirst) ++n;  // the blank before a trailing sign, shown or not
  u64 magnitude = Magnitude(value);
  for (i32 position = 1;; ++position) {
    ++n;
    magnitude /= 10;
    // Leaving before the separator test keeps 123 from gaining a leading separator, and zero still
    // counts one digit.
    if (magnitude == 0) break;
    if (!(flags & kNoGrouping) && position % 3 == 0) ++n;
  }
  return n;
}

i32 CNumberFormat::Compose(i64 value, u32 flags, char* out) const {
  i32 n = 0;
  if (value < 0) {
    out[n++] = '-';
  } else if (flags & kShowPlus) {
    out[n++] = '+';
  }
  const bool currency = !(flags & kNoCurrency);
  if (currency && m_bCurrencyFirst) out[n++] = '$';

  // Digits come out lowest first, separators included, so the buffer is copied backwards
  // afterwards.
  char digits[kMaxText];
  i32 count = 0;
  u64 magnitude = Magnitude(value);
  for (i32 position = 1;; ++position) {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    if (magnitude == 0) break;
    if (!(flags & kNoGrouping) && position % 3 == 0) digits[count++] = m_cSeparator;
  }
  while (count > 0) out[n++] = digits[--count];

  if (currency && !m_bCurrencyFirst) {
    out[n++] = ' ';
    out[n++] = '$';
  }
  return n;
}

template <typename S>
i32 CNumberFormat::AppendText(i64 value, S& text, u32 flags, i32 length) const {
  char composed[kMaxText + 4];
  const i32 n = Compose(value, flags, composed);
  typename S::Unit units[kMaxText + 4];
  // The step through u8 keeps a separator above 0x7F from being sign-extended into a wide unit.
  for (i32 i = 0; i < n; ++i) units[i] = static_cast<typename S::Unit>(static_cast<u8>(composed[i]));
  // Reserve first, as the length says, then append in one write.
  text.SetSlimFit(false);
  text.Resize(text.GetLength() + length + 1, true);
  text.Append(units, n);
  return length;
}

i32 CNumberFormat::FormatInt(i32 value, String& text, u32 flags) {
  return AppendText(value, text, flags, GetLength(value, flags));
}

i32 CNumberFormat::FormatIntW(i32 value, StringW& text, u32 flags) {
  return AppendText(value, text, flags, GetLength(value, flags));
}

i32 CNumberFormat::FormatInt64(i64 value, String& text, u32 flags) {
  return AppendText(value, text, flags, GetLength64(value, flags));
}

i32 CNumberFormat::FormatInt64W(i64 value, StringW& text, u32 flags) {
  return AppendText(value, text, flags, GetLength64(value, flags));
}

i32 CNumberFormatW::FormatInt(i32, StringW&, u32) { return 0; }

i32 CNumberFormatW::FormatInt64(i64, StringW&, u32) { return 0; }

i32 CNumberFormatW::SetSeparator(char16_t) { return 0; }

i32 CNumberFormatW::GetLength(i32, u32) { return 0; }

i32 CNumberFormatW::GetLength64(i64, u32) { return 0; }

}  // namespace vost
