#pragma once

// CAtan2Memo: std::atan2 of the last pair of arguments, kept. A puppet asks
// for the same angles tick after tick while its body and its aim hold still;
// the arguments are compared by their bits (so +0 and -0, which atan2 tells
// apart, are two keys, and a NaN matches only its own bits), and a repeat
// answers the kept result, bit for bit what atan2 would give. It starts with
// atan2(+0, +0), which is +0.

#include "foundation/Types.h"

#include <bit>
#include <cmath>

namespace vost {

class CAtan2Memo {
 public:
  float Get(float y, float x) {
    const u32 yBits = std::bit_cast<u32>(y);
    const u32 xBits = std::bit_cast<u32>(x);
    if (yBits != m_uY || xBits != m_uX) {
      m_uY = yBits;
      m_uX = xBits;
      m_fAngle = std::atan2(y, x);
    }
    return m_fAngle;
  }

 private:
  u32 m_uY = 0;
  u32 m_uX = 0;
  float m_fAngle = 0.0f;
};

}  // namespace vost
