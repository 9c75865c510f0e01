/*
 * Builds bounded and scaled draws on the virtual Next and NextFloat, which the drand48 class feeds
 * from the C library's shared generator.
 */
#include "foundation/Random.h"

#include <cstdlib>

namespace vost {

u32 IRandom::Rand(u32 n) {
  if (n == 0) return 0;
  return Next() % n;
}

i32 IRandom::RandRange(i32 a, i32 b) {
  const i32 lo = a < b ? a : b;
  const i32 hi = a < b ? b : a;
  if (lo == hi) return lo;
  // Unsigned arithmetic: the span of two signed values can pass 2^31.
  const u32 span = u32(hi) - u32(lo);
  // For -2 and 3 the span is 5, so a draw of 7 gives -2 + 2 = 0.
  return i32(u32(lo) + Next() % span);
}

float IRandom::RandScale(float f) { return NextFloat() * f; }

float IRandom::RandRangeF(float a, float b) { return a + (b - a) * NextFloat(); }

CRandomDrand48::CRandomDrand48() { srand48(long(kDefaultSeed)); }

void CRandomDrand48::Seed(u32 seed) {
  m_uiSeed = seed;
  srand48(long(seed));
}

i32 CRandomDrand48::NextSigned() { return i32(mrand48()); }

u32 CRandomDrand48::Next() { return u32(lrand48()); }

// Sixteen bits fit a float exactly, so the largest result is 65535/65536, never rounded up to 1.
float CRandomDrand48::NextFloat() { return float(Next() & 0xFFFFu) * (1.0f / 65536.0f); }

}  // namespace vost
