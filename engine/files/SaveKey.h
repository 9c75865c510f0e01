#pragma once

// SSaveKeyConstants: the two constants from which the game turns a device's
// identifier into the key of its save files' digest. They are settings, not
// secrets of the code: the platform layer keeps them with its other settings
// and hands them to the game. Changing either makes every existing save file
// fail its digest (the files still load, without their protected data).
//
// From the identifier text t (bytes t[0..n-1]):
//   hash   = h after h = m_uHashSeed; for each byte b: h = (h * 31 + b) mod 256
//   key[i] = (t[i] + m_uAddend) mod 256, XORed with hash when i mod 4 == 0.
// A plain value.

#include "foundation/Types.h"

namespace vost {

struct SSaveKeyConstants {
  u8 m_uAddend = 0x3D;
  u8 m_uHashSeed = 0xA5;
};

}  // namespace vost
