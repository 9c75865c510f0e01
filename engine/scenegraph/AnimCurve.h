#pragma once

// CAnimCurve: an easing curve, the shaping function that interpolations run
// their parameter through. The base is the "Linear" curve: the parameter
// clamped to [0, 1]. Other curves derive from it and replace Curve,
// GetName and, for a curve that does not rise steadily to its end,
// TurnsBack.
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
  /// Whether the curve turns back before u = 1 (it falls somewhere on
  /// [0, 1], so it does not end at its highest value): false for a curve
  /// that rises steadily, as this one does.
  virtual bool TurnsBack() const { return false; }
};

}  // namespace vost
