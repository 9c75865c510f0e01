#pragma once

// Access to a vector's coordinate by axis number (0 X, 1 Y, 2 Z), for the
// code that treats the three axes alike.
//
// Internal to the world library: the static collision code's helper.

#include "foundation/Vector.h"

namespace vost {

inline float& AxisOf(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
inline float AxisOf(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace vost
