#pragma once

// Fast approximations shared by the engine and the game where a few parts in
// a thousand do not matter and a division or square root per call would.

#include "foundation/Types.h"

#include <bit>

namespace vost {

/// 1 / sqrt(s) for s > 0 from the integer estimate 0x5F3759DF and one Newton
/// step: within 0.18 % of the exact value. Particles use it for their
/// distances and directions, the game for its walking directions and the
/// reach of a sphere on a grid face.
inline float FastRSqrt(float s) {
  const float y = std::bit_cast<float>(0x5F3759DFu - (std::bit_cast<u32>(s) >> 1));
  return y * (1.5f - 0.5f * s * y * y);
}

}  // namespace vost
