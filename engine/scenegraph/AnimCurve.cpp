#include "scenegraph/AnimCurve.h"

namespace vost {

float CAnimCurve::Curve(float u) const {
  // Written so that NaN fails the first test and lands on 0.
  if (!(u > 0.0f)) return 0.0f;
  return u >= 1.0f ? 1.0f : u;
}

}  // namespace vost
