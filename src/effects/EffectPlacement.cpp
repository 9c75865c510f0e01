/*
 * Builds a placement matrix from a direction by two cross products about a reference axis chosen
 * by steepness.
 */
#include "effects/EffectPlacement.h"

#include "foundation/FastMath.h"

#include <cmath>

namespace vost {

namespace {

/// |d.y| from here on is too close to world up to build about it.
constexpr float kSteep = 0.9f;

Vec3 ReferenceAxis(const Vec3& d, EPlacementRule rule) {
  if (std::fabs(d.y) < kSteep) return Vec3{0, 1, 0};
  if (rule == EPlacementRule::Emitter && (d.z != 0.0f || d.x != 0.0f)) return Vec3{d.z, 0, -d.x};
  return Vec3{1, 0, 0};
}

}  // namespace

Matrix43 EffectPlacement(const Vec3& direction, const Vec3& position, float height, EPlacementRule rule) {
  const Vec3 right = Cross(ReferenceAxis(direction, rule), direction);
  const float lengthSquared = right.LengthSquared();
  Matrix43 placement{};
  // A zero direction makes the cross product zero; the test keeps that out of the reciprocal root
  // and leaves the row zero.
  placement[0] = lengthSquared > 0.0f ? right * FastRSqrt(lengthSquared) : Vec3{};
  // For an emitter pointing along (0, 1, 0), right is about (0, 0, 1) and up about (1, 0, 0).
  placement[1] = Cross(direction, placement[0]);
  placement[2] = direction;
  placement[3] = position + Vec3{0, height, 0};
  return placement;
}

}  // namespace vost
