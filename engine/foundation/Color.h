#pragma once

// Color4: a colour with channels 0 to 1, held alpha first (a, r, g, b). The
// render back ends take red, green and blue from the second to fourth fields
// and alpha from the first; files store the four as 16.16 words in this order.

#include "foundation/Types.h"

namespace vost {

struct Color4 {
  float a = 0, r = 0, g = 0, b = 0;
  constexpr bool operator==(const Color4& o) const = default;
};

static_assert(sizeof(Color4) == 16, "four-float record");

}  // namespace vost
