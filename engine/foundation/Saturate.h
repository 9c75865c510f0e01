#pragma once

// SaturatingCast: a floating-point value to an integer type, toward zero as a
// plain conversion goes, but beyond the integer's range the nearest end and
// NaN 0. A plain conversion of an out-of-range value is undefined, and values
// read from files, database text or the network can be anything: every such
// value that becomes an integer goes through here.

#include <concepts>
#include <limits>

namespace vost {

template <std::integral Int, std::floating_point Float>
constexpr Int SaturatingCast(Float value) {
  if (value != value) return 0;  // NaN
  // 2^digits is a power of two, so exact in every floating type: at or past
  // it the value is out of range; the lowest signed value is its negation.
  Float limit = 1;
  for (int i = 0; i < std::numeric_limits<Int>::digits; ++i) limit *= 2;
  if (value >= limit) return std::numeric_limits<Int>::max();
  if constexpr (std::numeric_limits<Int>::is_signed) {
    if (value <= -limit) return std::numeric_limits<Int>::min();
  } else {
    if (value <= -1) return 0;
  }
  return static_cast<Int>(value);
}

}  // namespace vost
