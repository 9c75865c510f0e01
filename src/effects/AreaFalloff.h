#pragma once

// How much of a blast reaches a point, and from which way: the falloff is
// 1 - (distance / radius)^2, with the distance and the unit direction both
// taken from one fast inverse square root (one Newton step), so a blast
// over many candidates costs no square root or division per candidate.
// The approximation shows at the edges: 0.7508 at half the radius and
// 0.0034 at exactly the radius. A point within 0.01 of the centre takes
// the whole blast from no direction.
//
// Plain function; no allocation, any thread.

#include "foundation/Vector.h"

namespace vost {

struct SAreaFalloff {
  /// 1 at the centre, 0 or less out of reach (the caller skips those).
  float m_fFalloff = 1.0f;
  /// Unit vector from the centre towards the point; zero at the centre.
  Vec3 m_vDirection;
};

/// The falloff of `offset` (point minus centre) for a blast whose radius's
/// reciprocal is `inverseRadius`.
SAreaFalloff AreaFalloff(const Vec3& offset, float inverseRadius);

}  // namespace vost
