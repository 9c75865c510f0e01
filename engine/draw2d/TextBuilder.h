#pragma once

// CTextBuilder: one line of 16-bit text assembled from pieces (strings,
// characters, numbers, times, vectors) in a fixed buffer, then drawn or
// measured by a 2D drawer. Every drawer owns one pointing back at it; screen
// code restarts it with Start, appends and writes it, once per piece of text
// per frame.
//
// The text always ends in a 0 and holds at most 2047 units: what passes that
// is dropped. The drawer reference is not counted and no operation changes
// it; without one nothing is drawn or measured (results 0) and appends still
// work. Nothing allocates but the number formatter for long numbers. Main
// thread only.

#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDrawBase;

class CTextBuilder {
 public:
  static constexpr i32 kCapacity = 2048;

  CTextBuilder() = default;
  /// Empty, then `text` appended when not null.
  explicit CTextBuilder(const char16_t* text) { Start(text); }
  explicit CTextBuilder(const char* text) { Start(text); }

  /// Empties the text and appends `text` (nothing for null); the drawer
  /// reference stays.
  CTextBuilder& Start(const char16_t* text = nullptr);
  CTextBuilder& Start(const char* text);

  CTextBuilder& AppendW(const char16_t* text);
  /// Each byte becomes one unit of the same value (0 to 255).
  CTextBuilder& Append(const char* text);
  CTextBuilder& AppendChar(char16_t c);
  /// `n` spaces, at least one.
  CTextBuilder& AppendSpaces(i32 n);
  /// Digits truncated, not rounded: 2.999 with 2 decimals is "2.99".
  CTextBuilder& AppendFloat(float value, i32 decimals);
  CTextBuilder& AppendInt(i32 value, bool plusSign);
  CTextBuilder& AppendUInt(u32 value);
  /// "mm:ss" (minutes at least two digits), '-' when negative, else '+'
  /// with `plusSign`.
  CTextBuilder& AppendTime(float seconds, bool plusSign);
  /// The number formatter's text; no currency symbol unless `currency`.
  CTextBuilder& AppendNumber(i32 value, u32 flags, bool currency);
  CTextBuilder& AppendNumberW(i32 value, u32 flags);
  CTextBuilder& AppendNumberFlags(i64 value, u32 flags);
  CTextBuilder& AppendVec(const Vec3& v, i32 decimals);

  float Write(float x, float y, u32 flags);
  float WriteWrapped(float x, float y, float width, u32 flags);
  /// The marks are always '.'; `mark` is not read.
  float WriteTruncated(float x, float y, float maxWidth, char16_t mark, u32 flags);
  float WriteFitted(float x, float y, float maxWidth, u32 flags);
  /// The text, then fading echoes sliding in from the right; the width of
  /// the first drawing.
  float WriteBox(float x, float y, float echoes, u32 flags);
  float Measure();
  float MeasureWrapped(float width);

  const char16_t* GetText() const { return m_aText; }
  i32 GetLength() const { return m_iLength; }
  void SetDrawer(CDrawBase* drawer) { m_pDrawer = drawer; }
  CDrawBase* GetDrawer() const { return m_pDrawer; }

 private:
  /// The digits of `value`, most significant first.
  void AppendDigits(u64 value);
  /// The formatter's 8-bit text of a number, widened.
  CTextBuilder& AppendFormatted(i64 value, u32 flags, bool wide64);

  i32 m_iLength = 0;
  char16_t m_aText[kCapacity] = {};
  char m_aDigits[24] = {};
  CDrawBase* m_pDrawer = nullptr;
};

}  // namespace vost
