#pragma once

// Four ground places tested at once: the lanes of a gather's test (the
// ground buckets, a look's bound). Each lane makes the same IEEE operation
// as the test of one place, so four at once answer as four alone.

#include "foundation/Types.h"

#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vost {

/// Four ground coordinates, and four lanes of a test: every bit of a lane
/// set where it holds, none where it fails.
using f32x4 = float __attribute__((vector_size(16)));
using i32x4 = i32 __attribute__((vector_size(16)));
using u32x4 = u32 __attribute__((vector_size(16)));

namespace GroundLanes {

inline f32x4 Splat(float value) { return f32x4{value, value, value, value}; }
inline f32x4 Load(const float* from) {
  f32x4 lanes;
  std::memcpy(&lanes, from, sizeof lanes);
  return lanes;
}
inline void Store(float* to, f32x4 lanes) { std::memcpy(to, &lanes, sizeof lanes); }
/// std::fabs of each lane: the sign bit cleared.
inline f32x4 Abs(f32x4 lanes) { return reinterpret_cast<f32x4>(reinterpret_cast<i32x4>(lanes) & 0x7fffffff); }
/// std::max(0.0f, lane) of each lane, the same choice: the lane when 0 is
/// below it, else 0.
inline f32x4 AtLeastZero(f32x4 lanes) { return lanes > 0.0f ? lanes : Splat(0.0f); }
/// Bit i set when lane i holds.
inline u32 Bits(i32x4 lanes) {
#if defined(__SSE__)
  return static_cast<u32>(_mm_movemask_ps(reinterpret_cast<__m128>(lanes)));
#else
  return (lanes[0] ? 1u : 0u) | (lanes[1] ? 2u : 0u) | (lanes[2] ? 4u : 0u) | (lanes[3] ? 8u : 0u);
#endif
}

}  // namespace GroundLanes

}  // namespace vost
