/*
 * Scans number texts by moving the caller's pointer past what it consumes.
 */
#include "foundation/Digits.h"

namespace vost {

i32 HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

u32 ReadNumberBase(const char*& p) {
  // Testing p[0] first keeps an empty text from being read past its terminator.
  if (p[0] == '\0' || (p[1] != 'x' && p[1] != 'X')) return 10;
  p += 2;
  return 16;
}

u64 ReadDigits(const char*& p, u32 base, u64 limit) {
  u64 value = 0;
  for (i32 digit; (digit = HexDigit(*p)) >= 0 && static_cast<u32>(digit) < base; ++p) {
    value = value * base + static_cast<u64>(digit);
    // With limit 255, "300" goes 3, 30, then 300 held at 255.
    if (value > limit) value = limit;
  }
  return value;
}

}  // namespace vost
