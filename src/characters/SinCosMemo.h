#pragma once

// CSinCosMemo: std::sin and std::cos of the last angle, kept. A puppet
// turns its body and walks its legs by the same angles tick after tick
// while it holds its heading and its way; the angle is compared by its bits
// (so +0 and -0 are two keys, and a NaN matches only its own bits), and a
// repeat answers the kept pair, bit for bit what sin and cos would give. It
// starts with the pair of +0.

#include "foundation/Types.h"

#include <bit>
#include <cmath>

namespace vost {

class CSinCosMemo {
 public:
  void Get(float radians, float& sine, float& cosine) {
    const u32 bits = std::bit_cast<u32>(radians);
    if (bits != m_uBits) {
      m_uBits = bits;
      m_fSin = std::sin(radians);
      m_fCos = std::cos(radians);
    }
    sine = m_fSin;
    cosine = m_fCos;
  }

 private:
  u32 m_uBits = 0;
  float m_fSin = 0.0f;
  float m_fCos = 1.0f;
};

}  // namespace vost
