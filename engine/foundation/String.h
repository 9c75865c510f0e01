#pragma once

// TString: the engine's string, in a narrow form (vost::String, 8-bit units)
// and a wide form (vost::StringW, 16-bit units stored as char16_t on every
// platform).
//
// Up to 32 units (terminator included) live inside the object; longer text
// lives in a counted heap block that copies share until one of them writes.
// Capacity never passes 32766 units and shrinks only while m_bSlimFit is set.
// Assigning and Resize take exactly what is asked; a write past the end of the
// storage (an append) at least doubles it, unless m_bSlimFit is set, so a run
// of appends copies each unit a bounded number of times. A write that would
// pass 32765 characters is cut there and still terminated. The object holds no pointer into itself, so
// TArray may move it bitwise. Not locked: one thread at a time.

#include "foundation/Array.h"
#include "foundation/Memory.h"
#include "foundation/Types.h"

#include <concepts>
#include <cstdarg>
#include <cstring>
#include <utility>

namespace vost {

// Unit traits of the two forms; the names double as the forms' tags.
struct string {
  using Unit = char;
};
struct stringW {
  using Unit = char16_t;
};

template <typename T, typename Traits>
class TString {
 public:
  using Unit = T;

  static constexpr i32 kInlineUnits = 32;
  static constexpr i32 kMaxCapacity = 32766;
  static constexpr i32 kMaxLength = kMaxCapacity - 1;

  TString() { m_aData[0] = 0; }
  TString(const T* text) : TString() { AssignCStr(text); }
  TString(const T* text, i32 length) : TString() { Assign(text, length); }
  /// A wide string from narrow text, each byte widened as a signed value
  /// (0x80 to 0xFF become 0xFF80 to 0xFFFF). A negative length means up to
  /// the terminator; null gives an empty string.
  TString(const char* text, i32 length) requires std::same_as<T, char16_t> : TString() {
    AssignConverted(text, length);
  }
  /// A narrow string from wide text, each unit cut to its low 8 bits. A
  /// negative length means up to the terminator; null gives an empty string.
  TString(const char16_t* text, i32 length) requires std::same_as<T, char> : TString() {
    AssignConverted(text, length);
  }
  TString(const TString& other);
  TString(TString&& other) noexcept;
  ~TString() { ReleaseBlock(); }

  TString& operator=(const TString& other);
  TString& operator=(TString&& other) noexcept;
  TString& operator=(const T* text) {
    AssignCStr(text);
    return *this;
  }

  // --- Reading -------------------------------------------------------------

  i32 GetLength() const { return static_cast<i32>(m_iLength); }
  bool IsEmpty() const { return m_iLength == 0; }
  /// Capacity in units; 32 or less means the inline buffer is in use.
  i32 GetAllocated() const { return m_nAllocated; }
  bool IsSlimFit() const { return m_bSlimFit != 0; }
  void SetSlimFit(bool slim) { m_bSlimFit = slim ? 1u : 0u; }

  /// The terminated characters; valid until the next change of this string.
  const T* GetCStr() const { return Chars(); }
  const T* c_str() const { return Chars(); }
  T operator[](i32 index) const { return Chars()[index]; }

  /// Number of strings sharing the heap block (0 for an inline string).
  u32 GetShareCount() const { return IsInline() ? 0 : m_pData->m_uiRefCnt; }

  // --- Changing ------------------------------------------------------------

  /// Sets the capacity to `capacity` units (clamped to 32766). Shrinks only
  /// with m_bSlimFit set; a shrink below the length cuts the text. With `keep`
  /// clear the characters are undefined afterwards until written.
  void Resize(i32 capacity, bool keep);

  /// A writable pointer to the characters, after making the block private.
  /// When no private copy can be allocated, the text is cut to the 31 units
  /// the inline buffer holds: a shared block is never handed out.
  T* GetBuffer();

  /// Replaces the text by `length` units of `text` (null empties the string).
  /// `text` may be a part of this string's own text.
  void Assign(const T* text, i32 length);
  void AssignCStr(const T* text) { Assign(text, text ? UnitLength(text) : 0); }
  /// AssignCStr, then every backslash becomes "/".
  void AssignPath(const T* text) requires std::same_as<T, char>;
  /// Replaces the text by the wide string's units, each cut to 8 bits.
  void AssignFromWide(const TString<char16_t, stringW>& wide) requires std::same_as<T, char> {
    AssignConverted(wide.GetCStr(), wide.GetLength());
  }
  /// Replaces the text by the UTF-8 encoding of `wide`. An encoding longer
  /// than the longest string is cut before the first character that does not
  /// fit whole.
  void AssignUtf8FromWide(const TString<char16_t, stringW>& wide) requires std::same_as<T, char>;
  /// Replaces the text by `utf8` decoded to 16-bit units (TextEncoding.h
  /// says how lenient the decoder is); null gives the empty string.
  void AssignWideFromUtf8(const char* utf8) requires std::same_as<T, char16_t>;

  /// The four bytes of `code`, most significant first: 0x44424E4F gives
  /// "DBNO". Zero bytes are kept, so the result always has four units.
  static TString FromFourCC(u32 code) requires std::same_as<T, char>;

  /// Empties the text; a private heap block is kept.
  void Clear();

  /// Writes `count` units at `position` (0 to the length; the length appends).
  /// Returns false, writing nothing, for a position outside that range; also
  /// false when the text had to be cut at 32765 characters (what fits is
  /// written).
  bool WriteAt(const T* text, i32 position, i32 count);

  bool Append(const T* text, i32 count) {
    // A short text onto a short string, inline here; everything else (and
    // the checks that go with it) in WriteAt.
    const i32 length = GetLength();
    if (m_nAllocated == kInlineUnits && text && count > 0 && count < kInlineUnits - length &&
        (text + count <= m_aData || text >= m_aData + kInlineUnits)) {
      std::memcpy(m_aData + length, text, sizeof(T) * static_cast<size_t>(count));
      SetLength(length + count);
      m_aData[length + count] = 0;
      return true;
    }
    return WriteAt(text, length, count);
  }
  bool Append(const T* text) { return text ? Append(text, UnitLength(text)) : true; }
  bool Append(const TString& text) { return WriteAt(text.Chars(), GetLength(), text.GetLength()); }
  bool AppendChar(T unit) { return WriteAt(&unit, GetLength(), 1); }
  TString& operator+=(const TString& text) {
    Append(text);
    return *this;
  }
  TString& operator+=(const T* text) {
    Append(text);
    return *this;
  }

  /// Removes up to `count` units at `position`; false for a position outside
  /// [0, length), and when a shared block cannot be copied (nothing changes).
  bool Erase(i32 position, i32 count);

  /// The units from `position`, at most `count` of them; a negative count
  /// means up to the end.
  TString Mid(i32 position, i32 count) const;

  /// Lowers "A" to "Z" in place; other bytes are left alone.
  void ToLower() requires std::same_as<T, char>;

  /// Replaces every byte equal to `from` by `to`, in a private copy of a
  /// shared block.
  void ReplaceChar(T from, T to) requires std::same_as<T, char>;

  /// printf into a 1024-byte buffer; longer output is cut to 1023 characters.
  void Format(const char* format, ...) requires std::same_as<T, char>
  __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args) requires std::same_as<T, char>;

  /// Appends a decimal integer, with "+" before non-negative values when
  /// `showPlus` is set. No grouping, no leading zeros.
  void AppendInt(i64 value, bool showPlus);

  // --- Number and time texts of the wide form (String.inl) ------------------
  // Each appends to the string and returns it. A time whose count does not
  // fit 32 bits is clamped to the nearest limit (NaN counts as 0) rather than
  // converted with undefined results.

  /// The digits of `value`, after (width - digits) `fill` units when that is
  /// positive; a longer number is not cut.
  TString& AppendPaddedUInt(u32 value, u32 width, T fill) requires std::same_as<T, char16_t>;
  /// "hh:mm:ss" of the seconds rounded to the nearest whole second: at least
  /// two hour digits, more when needed. Negative times show as 00:00:00.
  TString& AppendTimeHMS(float seconds) requires std::same_as<T, char16_t>;
  /// "mm:ss.hh" (hundredths), truncated toward zero; "-" before a negative
  /// time, else "+" when `showPlus` is set.
  TString& AppendTimeMSh(bool showPlus, float seconds) requires std::same_as<T, char16_t>;
  /// `value` with `decimals` places (at most 7; 0 or less gives a whole
  /// number), rounded half up on the magnitude, "-" kept before a negative
  /// value that rounds to zero. A magnitude of 1e9 or more (or NaN) gives
  /// "---".
  TString& AppendDecimal(i32 decimals, float value) requires std::same_as<T, char16_t>;

  /// The text read as an integer. When the second unit is "x" or "X", the
  /// hexadecimal digits from the third unit on (whatever the first unit is);
  /// otherwise one optional "-" or "+", then decimal digits. Reading stops at
  /// the first other unit; no digit (or an empty text) gives 0. The range is
  /// not checked: the value wraps modulo 2^32.
  i32 ToInt() const { return static_cast<i32>(ParseDigits(true)); }
  /// As ToInt, but without a sign: a text that begins with anything but a
  /// digit (a sign included), and is not hexadecimal, gives 0.
  u32 ToUInt() const { return ParseDigits(false); }

  // --- Comparing -----------------------------------------------------------

  bool operator==(const TString& other) const;
  bool operator==(const T* text) const;

  /// The empty string of this form, for functions that must return a reference.
  static const TString& GetEmpty();

  /// Units before the terminator; 0 for null.
  static i32 UnitLength(const T* text);

 private:
  // Heap block: a u32 share count followed by the characters, allocated as
  // capacity + 8 units.
  struct TStringData {
    u32 m_uiRefCnt;
  };

  static constexpr size_t kCharOffset = 4;

  bool IsInline() const { return m_nAllocated <= kInlineUnits; }
  /// Units the current storage can hold, terminator included.
  i32 Room() const { return IsInline() ? kInlineUnits : m_nAllocated; }
  static T* BlockChars(TStringData* block) { return reinterpret_cast<T*>(reinterpret_cast<u8*>(block) + kCharOffset); }
  T* Chars() { return IsInline() ? m_aData : BlockChars(m_pData); }
  const T* Chars() const { return IsInline() ? m_aData : BlockChars(m_pData); }

  static TStringData* NewBlock(i32 capacity);
  static void ReleaseBlock(TStringData* block);
  void ReleaseBlock() {
    if (!IsInline()) ReleaseBlock(m_pData);
  }
  /// Gives the string a block of its own if it shares one; false when no
  /// copy could be allocated (the block is still shared and must not be written).
  bool Unshare();
  /// Moves the first (up to 31) units of a shared block into the inline
  /// buffer and lets go of the block.
  void DetachToInline();
  /// The capacity a write that needs `needed` units asks Resize for.
  i32 GrowthFor(i32 needed) const;
  void SetLength(i32 length) { m_iLength = static_cast<u32>(length) & 0x7FFFFFFFu; }
  void Terminate() { Chars()[GetLength()] = 0; }
  void CopyStorageFrom(const TString& other);
  /// Sets the length to `length` (1 to kMaxLength) in storage this string owns
  /// and returns the characters to fill; the caller writes `length` units and
  /// terminates. Out of memory, the length shrinks to what the inline buffer
  /// holds.
  T* PrepareOverwrite(i32 length);
  /// The digits ToInt and ToUInt read, in wrapping 32-bit arithmetic.
  u32 ParseDigits(bool signAllowed) const;
  /// Assign from the other unit width, through NarrowToWide or WideToNarrow.
  template <typename From>
  void AssignConverted(const From* text, i32 length);

  i32 m_nAllocated = kInlineUnits;
  u32 m_iLength : 31 = 0;
  u32 m_bSlimFit : 1 = 0;
  union {
    T m_aData[kInlineUnits];
    TStringData* m_pData;
  };
};

using String = TString<char, string>;
using StringW = TString<char16_t, stringW>;

static_assert(sizeof(String) == 40, "narrow string layout");
static_assert(sizeof(StringW) == 72, "wide string layout");

/// Splits at every `delimiter`; empty pieces count ("a,,b" gives a, "", b).
/// With `ignoreCase` "A" to "Z" match their lower-case forms.
template <typename S>
TArray<S> SplitString(const S& source, typename S::Unit delimiter, bool ignoreCase);

/// Splits at every occurrence of `separator` (several units allowed) and
/// drops empty pieces ("a,,b" gives a, b). A source without the separator
/// gives one element, itself.
template <typename S>
TArray<S> Tokenize(const S& source, const typename S::Unit* separator, bool ignoreCase);

template <typename T, typename Traits>
TString<T, Traits> operator+(const TString<T, Traits>& left, const TString<T, Traits>& right) {
  TString<T, Traits> result(left);
  result.Append(right);
  return result;
}

template <typename T, typename Traits>
TString<T, Traits> operator+(const TString<T, Traits>& left, const T* right) {
  TString<T, Traits> result(left);
  result.Append(right);
  return result;
}

}  // namespace vost

#include "foundation/String.inl"
