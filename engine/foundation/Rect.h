#pragma once

// Rect: a float rectangle {x, y, width, height}, stored as four 16.16 words in
// that order.

#include "foundation/Types.h"

namespace vost {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect& o) const = default;
};

static_assert(sizeof(Rect) == 16, "four-float record");

}  // namespace vost
