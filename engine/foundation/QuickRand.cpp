#include "foundation/QuickRand.h"

namespace vost::QuickRand {

namespace {
u32 g_start = 0;
u32 g_state = 0;
}  // namespace

u32 Next() {
  g_state = g_state * 214013u + 2531011u;
  return (g_state >> 16) & 0x7FFFu;
}

float NextFloat() { return float(Next()) / 32768.0f; }

void Seed(u32 value) {
  g_start = value;
  g_state = value;
}

u32 GetSeed() { return g_start; }

}  // namespace vost::QuickRand
