#include "effects/AreaFalloff.h"

#include "foundation/FastMath.h"

namespace vost {

namespace {

/// Squared distances up to this count as the centre itself.
constexpr float kCentreSquared = 0.0001f;

}  // namespace

SAreaFalloff AreaFalloff(const Vec3& offset, float inverseRadius) {
  SAreaFalloff result;
  const float squared = offset.LengthSquared();
  if (squared <= kCentreSquared) return result;
  const float reciprocal = FastRSqrt(squared);
  const float reach = squared * reciprocal * inverseRadius;
  result.m_fFalloff = 1.0f - reach * reach;
  result.m_vDirection = offset * reciprocal;
  return result;
}

}  // namespace vost
