#pragma once

// CNumberFormat: prints the integers shown to the player (scores, credits,
// prices) with thousands grouping, an optional sign and the currency sign "$".
//
// One formatter is installed as the global instance by the application, which
// holds it for its whole life; the global pointer does not own it. The text
// builder formats through the instance, or through the instance's replacement
// when one is set (the formatter holds a counted reference to it). Formatting
// allocates only when the target string has to grow. Main thread only.
//
// CNumberFormatW: the wide half that every formatter carries, a counted object
// of its own with its own operations. Nothing calls them and each answers 0:
// wide text is formatted by CNumberFormat::FormatIntW and FormatInt64W. The
// half lives inside its formatter and ends with it; it is never held by a
// counted pointer of its own.

#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CNumberFormatW : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  CNumberFormatW() = default;
  ~CNumberFormatW() override = default;

  /// Each answers 0 and changes nothing.
  virtual i32 FormatInt(i32 value, StringW& text, u32 flags);
  virtual i32 FormatInt64(i64 value, StringW& text, u32 flags);
  virtual i32 SetSeparator(char16_t separator);
  virtual i32 GetLength(i32 value, u32 flags);
  virtual i32 GetLength64(i64 value, u32 flags);
};

class CNumberFormat : public CRefObject {
 public:
  // Bits of the flags word taken by the format operations.
  static constexpr u32 kShowPlus = 1;    // "+" before a non-negative value
  static constexpr u32 kNoCurrency = 2;  // plain number, no "$"
  static constexpr u32 kNoGrouping = 4;  // digits only, no separators

  CNumberFormat() = default;

  /// Appends the text of `value` to `text` and returns GetLength(value,
  /// flags). That length counts the blank before a trailing currency sign
  /// even when kNoCurrency leaves the sign out, so it can exceed the units
  /// appended by one.
  virtual i32 FormatInt(i32 value, String& text, u32 flags);
  virtual i32 FormatIntW(i32 value, StringW& text, u32 flags);
  virtual i32 FormatInt64(i64 value, String& text, u32 flags);
  virtual i32 FormatInt64W(i64 value, StringW& text, u32 flags);

  /// The character put between groups of three digits; "," by default.
  virtual void SetSeparator(char separator) { m_cSeparator = separator; }
  /// True (the default) puts "$" before the digits, after any sign; false puts
  /// a blank and "$" after them.
  virtual void SetCurrencyFirst(bool first) { m_bCurrencyFirst = first; }

  /// Units the text of `value` takes with `flags` (see FormatInt).
  virtual i32 GetLength(i32 value, u32 flags);
  virtual i32 GetLength64(i64 value, u32 flags);

  /// The wide half (see the banner).
  CNumberFormatW& GetWide() { return m_Wide; }

  char GetSeparator() const { return m_cSeparator; }
  bool IsCurrencyFirst() const { return m_bCurrencyFirst; }

  /// The formatter the text builder uses instead of this one, or null.
  CNumberFormat* GetReplacement() const { return m_pReplacement.Get(); }
  void SetReplacement(CNumberFormat* replacement) { m_pReplacement = replacement; }

  /// The global formatter, or null before the application installs one.
  static CNumberFormat* Instance() { return ms_pInstance; }
  static void SetInstance(CNumberFormat* format) { ms_pInstance = format; }

 protected:
  ~CNumberFormat() override = default;

 private:
  // Most units a text can take: sign, "$", 20 digits, 6 separators, " $".
  static constexpr i32 kMaxText = 32;

  /// The text of `value` into `out`; returns its length.
  i32 Compose(i64 value, u32 flags, char* out) const;
  template <typename S>
  i32 AppendText(i64 value, S& text, u32 flags, i32 length) const;

  char m_cSeparator = ',';
  bool m_bCurrencyFirst = true;
  TSmartPtr<CNumberFormat> m_pReplacement;
  CNumberFormatW m_Wide;

  static CNumberFormat* ms_pInstance;
};

}  // namespace vost
