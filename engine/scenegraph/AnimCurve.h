#pragma once

// CAnimCurve: an easing curve, the shaping function that interpolations run
// their parameter through. The base is the "Linear" curve: the parameter
// clamped to [0, 1]. Other curves derive from it and replace Curve and
// GetName.
//
// Holds no data: curves are plain values, owned by whoever made them. Any
// thread.

#include "foundation/String.h"

namespace vost {

class CAnimCurve {
 public:
  virtual ~CAnimCurve() = default;

  /// The shaping function: u clamped to [0, 1] (a u that is not a number
  /// gives 0).
  virtual float Curve(float u) const;
  /// a + (b - a) * Curve(u).
  virtual float Interpolate(float a, float b, float u) const { return a + (b - a) * Curve(u); }
  virtual String GetName() const { return String("Linear"); }
};

}  // namespace vost
