// The script verbs' argument readers.

#include "objects/ScriptArgs.h"

#include "foundation/Digits.h"

#include <cfloat>
#include <cstdint>

namespace vost {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

i32 ReadArgInteger(const String& text) {
  const char* p = text.GetCStr();
  // The script numbers' reader (ReadScriptNumber) wraps past 32 bits; the
  // verbs' arguments saturate instead, so "4294967297" is the largest i32
  // here and 1 there.
  if (ReadNumberBase(p) == 16) {
    // The word is taken as it is stored (0xFFFFFFFF is -1).
    return static_cast<i32>(static_cast<u32>(ReadDigits(p, 16, UINT32_MAX)));
  }
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  i64 value = static_cast<i64>(ReadDigits(p, 10, static_cast<u64>(INT32_MAX) + 1));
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
