// CTextBuilder: appending pieces to the fixed buffer and handing the text to
// the drawer.

#include "draw2d/TextBuilder.h"

#include "draw2d/DrawBase.h"
#include "foundation/NumberFormat.h"
#include "foundation/String.h"

#include <cmath>

namespace vost {

// --- Start and plain appends ---------------------------------------------------------------------

CTextBuilder& CTextBuilder::Start(const char16_t* text) {
  // The buffer is emptied before the append, so a null text leaves an empty line. Passing this
  // builder's own GetText() does too, because its first unit is cleared before it is read.
  m_iLength = 0;
  m_aText[0] = 0;
  return AppendW(text);
}

CTextBuilder& CTextBuilder::Start(const char* text) {
  m_iLength = 0;
  m_aText[0] = 0;
  return Append(text);
}

CTextBuilder& CTextBuilder::AppendChar(char16_t c) {
  // The last unit is kept for the terminator; the surplus is dropped.
  if (m_iLength < kCapacity - 1) m_aText[m_iLength++] = c;
  // The length never exceeds 2047, so this index stays inside the buffer even when the character
  // was dropped.
  m_aText[m_iLength] = 0;
  return *this;
}

CTextBuilder& CTextBuilder::AppendW(const char16_t* text) {
  if (!text) return *this;
  while (*text && m_iLength < kCapacity - 1) m_aText[m_iLength++] = *text++;
  m_aText[m_iLength] = 0;
  return *this;
}

// Bytes widen through unsigned char, so 0xE9 becomes U+00E9 even where plain char is signed; UTF-8
// sequences are not decoded.
CTextBuilder& CTextBuilder::Append(const char* text) {
  if (!text) return *this;
  while (*text && m_iLength < kCapacity - 1) m_aText[m_iLength++] = static_cast<unsigned char>(*text++);
  m_aText[m_iLength] = 0;
  return *this;
}

CTextBuilder& CTextBuilder::AppendSpaces(i32 n) {
  for (i32 i = 0; i < (n < 1 ? 1 : n); ++i) AppendChar(u' ');
  return *this;
}

// --- Numbers -------------------------------------------------------------------------------------

void CTextBuilder::AppendDigits(u64 value) {
  // Division yields the lowest digit first, so 305 is stored as 5, 0, 3 and then read backwards.
  // The do-while gives zero its one digit, and the 20 digits of the largest u64 fit the scratch
  // array.
  i32 count = 0;
  do {
    m_aDigits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < static_cast<i32>(sizeof m_aDigits));
  while (count > 0) AppendChar(static_cast<char16_t>(m_aDigits[--count]));
}

CTextBuilder& CTextBuilder::AppendInt(i32 value, bool plusSign) {
  if (value < 0) {
    AppendChar(u'-');
  } else if (plusSign) {
    // Zero counts as non-negative here, so it comes out as "+0".
    AppendChar(u'+');
  }
  // The magnitude goes through unsigned arithmetic, so INT_MIN has one.
  const u32 magnitude = value < 0 ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
  AppendDigits(magnitude);
  return *this;
}

CTextBuilder& CTextBuilder::AppendUInt(u32 value) {
  AppendDigits(value);
  return *this;
}

CTextBuilder& CTextBuilder::AppendFloat(float value, i32 decimals) {
  float magnitude = value;
  // Negative zero and NaN both fail this test and get no sign.
  if (value < 0.0f) {
    AppendChar(u'-');
    magnitude = -value;
  }
  // Beyond 2^64 (and for NaN) the integer part has no digits to give.
  const float whole = std::isfinite(magnitude) && magnitude < 1.8e19f ? std::trunc(magnitude) : 0.0f;
  AppendDigits(static_cast<u64>(whole));
  if (decimals <= 0) return *this;
  AppendChar(u'.');
  // Each pass takes one decimal and subtracts it: 0.75 gives 7 with m at 10, leaves about 0.05,
  // then gives 5 with m at 100.
  float fraction = magnitude - whole;
  float m = 10.0f;
  for (i32 i = 0; i < decimals; ++i) {
    i32 d = static_cast<i32>(fraction * m);
    // Rounding in the subtraction can leave a remainder slightly outside the range of one digit;
    // the clamp keeps the character between '0' and '9'.
    d = d < 0 ? 0 : (d > 9 ? 9 : d);
    AppendChar(static_cast<char16_t>(u'0' + d));
    fraction -= static_cast<float>(d) / m;
    m *= 10.0f;
  }
  return *this;
}

CTextBuilder& CTextBuilder::AppendTime(float seconds, bool plusSign) {
  // Time is cut to whole milliseconds and then to whole seconds: 65.5 becomes 65500 ms, 1 minute
  // and 5 seconds, written "01:05". There is no hours field, so 3600 gives "60:00".
  const double scaled = static_cast<double>(seconds) * 1000.0;
  // Infinite, NaN and huge times count as 0 ms, which keeps the cast within the range of i64.
  const i64 ms = std::isfinite(scaled) && std::fabs(scaled) < 9.0e15 ? static_cast<i64>(scaled) : 0;
  const i64 minutes = ms / 60000 < 0 ? -(ms / 60000) : ms / 60000;
  const i64 secs = (ms / 1000) % 60 < 0 ? -((ms / 1000) % 60) : (ms / 1000) % 60;
  // The sign comes from the input, not from the truncated parts, so -0.5 is written "-00:00".
  if (seconds < 0.0f) {
    AppendChar(u'-');
  } else if (plusSign) {
    AppendChar(u'+');
  }
  if (minutes <= 9) AppendChar(u'0');
  AppendDigits(static_cast<u64>(minutes));
  AppendChar(u':');
  if (secs <= 9) AppendChar(u'0');
  AppendDigits(static_cast<u64>(secs));
  return *this;
}

CTextBuilder& CTextBuilder::AppendFormatted(i64 value, u32 flags, bool wide64) {
  CNumberFormat* format = CNumberFormat::Instance();
  // A replacement formatter takes precedence over the instance itself; with no formatter at all
  // the text stays as it was.
  if (format && format->GetReplacement()) format = format->GetReplacement();
  if (!format) return *this;
  String text;
  if (wide64) {
    format->FormatInt64(value, text, flags);
  } else {
    // The narrowing loses nothing for AppendNumber and AppendNumberW, which pass an i32;
    // AppendNumberFlags takes the 64-bit branch.
    format->FormatInt(static_cast<i32>(value), text, flags);
  }
  return Append(text.GetCStr());
}

CTextBuilder& CTextBuilder::AppendNumber(i32 value, u32 flags, bool currency) {
  return AppendFormatted(value, currency ? flags : flags | CNumberFormat::kNoCurrency, false);
}

CTextBuilder& CTextBuilder::AppendNumberW(i32 value, u32 flags) {
  return AppendFormatted(value, flags | CNumberFormat::kNoCurrency, false);
}

CTextBuilder& CTextBuilder::AppendNumberFlags(i64 value, u32 flags) {
  return AppendFormatted(value, flags | CNumberFormat::kNoCurrency, true);
}

CTextBuilder& CTextBuilder::AppendVec(const Vec3& v, i32 decimals) {
  AppendFloat(v.x, decimals).AppendChar(u' ');
  AppendFloat(v.y, decimals).AppendChar(u' ');
  return AppendFloat(v.z, decimals);
}

// --- Drawing and measuring -----------------------------------------------------------------------
// The text is always an argument of "%s", so a '%' in it is drawn as itself.

float CTextBuilder::Write(float x, float y, u32 flags) {
  return m_pDrawer ? m_pDrawer->DrawTextFlagsf(x, y, flags, u"%s", m_aText) : 0.0f;
}

float CTextBuilder::WriteWrapped(float x, float y, float width, u32 flags) {
  return m_pDrawer ? m_pDrawer->DrawTextWrappedFlagsf(x, y, width, flags, u"%s", m_aText) : 0.0f;
}

float CTextBuilder::WriteTruncated(float x, float y, float maxWidth, char16_t /*mark*/, u32 flags) {
  return m_pDrawer ? m_pDrawer->DrawTextTruncatedf(x, y, maxWidth, u'.', flags, u"%s", m_aText) : 0.0f;
}

float CTextBuilder::WriteFitted(float x, float y, float maxWidth, u32 flags) {
  return m_pDrawer ? m_pDrawer->DrawTextFittedFlagsf(x, y, maxWidth, flags, u"%s", m_aText) : 0.0f;
}

float CTextBuilder::WriteBox(float x, float y, float echoes, u32 flags) {
  if (!m_pDrawer) return 0.0f;
  // The echoes overwrite the drawer's own colour, so it is saved here and must be put back before
  // returning.
  const u32 color = m_pDrawer->m_uColor0;
  const float width = Write(x, y, flags);
  // Below one echo only the plain text is drawn; leaving here also keeps the division below away
  // from zero.
  if (static_cast<i32>(echoes) < 1) return width;
  const float alpha = static_cast<float>(color >> 24) / 255.0f;
  const float step = 1.0f / (echoes * 1.2f);
  float t = 0.1f;
  // A fractional count rounds up, so 2.5 draws three echoes. With 2 and an opaque colour, t is 0.1
  // and then about 0.52, giving alphas 25 and 131 and offsets of about 1.8% and 1% of the width.
  for (i32 k = 1; static_cast<float>(k - 1) < echoes; ++k) {
    const u32 a = static_cast<u32>(alpha * t * 255.0f) & 0xffu;
    m_pDrawer->m_uColor0 = (color & 0x00ffffffu) | (a << 24);
    const float towards = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    Write(x + 0.02f * width * (1.0f - towards), y, flags);
    t += step;
  }
  m_pDrawer->m_uColor0 = color;
  return width;
}

float CTextBuilder::Measure() { return m_pDrawer ? m_pDrawer->GetTextWidthW(m_aText) : 0.0f; }

// Unlike Measure, this returns a height: that of the text wrapped to the given width.
float CTextBuilder::MeasureWrapped(float width) {
  return m_pDrawer ? m_pDrawer->GetWrappedTextHeight(m_aText, width) : 0.0f;
}

}  // namespace vost
