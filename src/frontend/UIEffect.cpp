#include "frontend/UIEffect.h"

namespace vost {

namespace {

/// t limited to [0, 1]; not a number gives 0, as the linear curve does.
float ClampTime(float t) {
  if (!(t > 0.0f)) return 0.0f;
  return t < 1.0f ? t : 1.0f;
}

}  // namespace

float CUIEffect::Curve(float t) const {
  t = ClampTime(t);
  const float a = GetCoefA();
  const float b = GetCoefB();
  const float c = GetCoefC();
  const float d = GetCoefD();
  const float e = b + ((d - c) - a);
  const float f = (a - b) - e;
  const float t2 = t * t;
  return b + (t * (c - a) + (t2 * (t * e) + t2 * f));
}

float CUIEffect_Smooth::Curve(float t) const {
  const float c = ClampTime(t);
  return c * c * (c * -2.0f + 3.0f);
}

}  // namespace vost
