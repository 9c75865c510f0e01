/*
 * Steps linear congruential states; the shared draws pass g_state to the same functions that serve
 * callers' own states.
 */
#include "foundation/QuickRand.h"

namespace vost::QuickRand {

namespace {
u32 g_start = 0;
u32 g_state = 0;
}  // namespace

u32 Next(u32& state) {
  state = state * 214013u + 2531011u;
  // From state 0 the first draw is 2531011 >> 16, which is 38.
  return (state >> 16) & 0x7FFFu;
}

float NextFloat(u32& state) { return float(Next(state)) / 32768.0f; }

u32 Next() { return Next(g_state); }

float NextFloat() { return NextFloat(g_state); }

void Seed(u32 value) {
  g_start = value;
  g_state = value;
}

u32 GetSeed() { return g_start; }

}  // namespace vost::QuickRand
