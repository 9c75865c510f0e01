// The script verbs' argument readers.

#include "objects/ScriptArgs.h"

#include <cfloat>
#include <cstdint>

namespace vost {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

i32 HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

i32 ReadArgInteger(const String& text) {
  const char* p = text.GetCStr();
  if (text.GetLength() >= 2 && (p[1] == 'x' || p[1] == 'X')) {
    // Held wider than the word so a long digit string saturates instead of
    // wrapping; the word is then taken as it is stored (0xFFFFFFFF is -1).
    u64 value = 0;
    for (p += 2; HexDigit(*p) >= 0; ++p) {
      value = value * 16 + static_cast<u64>(HexDigit(*p));
      if (value > UINT32_MAX) value = UINT32_MAX;
    }
    return static_cast<i32>(static_cast<u32>(value));
  }
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  i64 value = 0;
  for (; IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<i64>(INT32_MAX) + 1) value = static_cast<i64>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<i32>(value);
}

float ReadArgReal(const String& text) {
  const char* p = text.GetCStr();
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  double value = 0;
  for (; IsDigit(*p); ++p) value = value * 10 + (*p - '0');
  if (*p == '.') {
    double scale = 0.1;
    for (++p; IsDigit(*p); ++p, scale *= 0.1) value += (*p - '0') * scale;
  }
  if (*p == '%') value /= 100;
  if (value > FLT_MAX) value = FLT_MAX;
  return static_cast<float>(negative ? -value : value);
}

bool ReadArgFlag(const String& text) { return text.IsEmpty() || ReadArgInteger(text) != 0; }

}  // namespace vost
