#pragma once

// A look's view cone, two ways:
//  - InSightCone, the exact test a look and CanSeePoint make of an offset
//    from the eyes (a ground cone: heights count for a hundredth; within
//    2 units it opens to kSightNearCos whatever the view cosine);
//  - CSightBound, a test of a ground place known only to lie within a slack
//    of a sorted one, at any height, that is false only where the exact
//    test and the range would refuse every place the slack allows. The
//    sight grid filters its candidates with it, so that a look reads only
//    the characters that may be in view (each one's sight point reaches
//    into its scene node and its puppet) and still sees the same ones in
//    the same order.
//  - CSightLanes, the look's own test (its range, then InSightCone) of four
//    sight points at once, for the sight grid's gather of the points it
//    keeps: each lane makes the scalar test's IEEE operations in its order.
// None allocates. Main thread only.

#include "ai/GroundLanes.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

#include <algorithm>
#include <cmath>

namespace vost {

/// Heights count for a hundredth in the cone: the view is a ground cone.
inline constexpr float kSightVerticalWeight = 0.01f;
/// Within 2 units (this squared) the cone opens to kSightNearCos.
inline constexpr float kSightNearRangeSq = 4.0f;
inline constexpr float kSightNearCos = -0.75f;
/// An offset whose weighted square is at most this has no direction.
inline constexpr float kSightShortestSq = 0.0001f;

/// Whether the offset `d` (squared length `dSq`) from the eyes lies in the
/// cone of `viewDir` (unit, its height weighted as above) and `viewCos`;
/// `dot` receives its cosine to the view direction. The range is the
/// caller's test.
bool InSightCone(const Vec3& viewDir, float viewCos, const Vec3& d, float dSq, float& dot);

/// The look's test of one sight point `point` from `eyes`: within the range
/// (`rangeSq`, squared) and in the cone; `distanceSq` and `dot` receive the
/// squared distance and the cosine the look passes on.
inline bool SeesSightPoint(const Vec3& eyes, const Vec3& viewDir, float viewCos, float rangeSq, const Vec3& point,
                           float& distanceSq, float& dot) {
  const Vec3 d = point - eyes;
  distanceSq = d.LengthSquared();
  if (distanceSq > rangeSq) return false;
  return InSightCone(viewDir, viewCos, d, distanceSq, dot);
}

/// How far along one axis an offset from the eyes may lie and still be
/// within `range`: beyond it, the offset's squared length, however rounded,
/// is above range * range, or another of its parts is not a number (which
/// InSightCone refuses too). Infinite where range * range overflows.
inline float SightAxisReach(float range) {
  // Two roundings of the square move it by at most 2^-23 of itself, well
  // within the margin; below 2^-62 an offset's square may be subnormal.
  const float r = std::fabs(range);
  if (!std::isfinite(r * r)) return INFINITY;
  return std::max(r * (1.0f + 0x1p-20f), 0x1p-62f);
}

class CSightLanes {
 public:
  CSightLanes(const Vec3& eyes, const Vec3& viewDir, float viewCos, float rangeSq);
  /// SeesSightPoint of four points at once: lane i holds where point i is
  /// seen, and then holds its squared distance and cosine in `distanceSq`
  /// and `dot`.
  [[gnu::always_inline]] i32x4 Sees(f32x4 x, f32x4 y, f32x4 z, f32x4& distanceSq, f32x4& dot) const;
  /// Sees in two steps, so that a caller may leave out the cone of four
  /// points none of which is in range: the offsets from the eyes, their
  /// squared lengths and where they are within the range; then, of those
  /// offsets, where they lie in the cone and their cosines. Sees is the two
  /// answers anded.
  [[gnu::always_inline]] i32x4 InRange(f32x4 x, f32x4 y, f32x4 z, f32x4& dx, f32x4& dy, f32x4& dz,
                                       f32x4& distanceSq) const;
  [[gnu::always_inline]] i32x4 InCone(f32x4 dx, f32x4 dy, f32x4 dz, f32x4 distanceSq, f32x4& dot) const;

 private:
  f32x4 m_EyesX, m_EyesY, m_EyesZ;
  f32x4 m_DirX, m_DirY, m_DirZ;
  f32x4 m_RangeSq;
  /// The view's cosine, and the cone within the near range.
  f32x4 m_Cone, m_NearCone;
};

class CSightBound {
 public:
  /// The look from `eyes` along `viewDir` with `viewCos`, as far as `range`;
  /// places are known within `slack` on each ground axis.
  CSightBound(const Vec3& eyes, const Vec3& viewDir, float viewCos, float range, float slack);

  /// False only when no place within the slack of (x, z), at any height, is
  /// within the range and passes InSightCone.
  bool MayHold(float x, float z) const;
  /// MayHold of four places at once, each lane's answer the one MayHold
  /// gives its place: the same operations, their choices made as masks.
  [[gnu::always_inline]] i32x4 MayHold(f32x4 x, f32x4 z) const;

  /// Narrows the rectangle [x0, x1] by [z0, z1] to hold every place at
  /// which MayHold may answer true; false when it holds none. A gather
  /// visits only the buckets of this box.
  bool NarrowBox(float& x0, float& x1, float& z0, float& z1) const {
    x0 = std::max(x0, m_fBoxX0);
    x1 = std::min(x1, m_fBoxX1);
    z0 = std::max(z0, m_fBoxZ0);
    z1 = std::min(z1, m_fBoxZ1);
    return x0 <= x1 && z0 <= z1;
  }

  /// Sets the rectangle to the box NarrowBox narrows to; false when it
  /// holds no place.
  bool GetBox(float& x0, float& x1, float& z0, float& z1) const {
    x0 = m_fBoxX0;
    x1 = m_fBoxX1;
    z0 = m_fBoxZ0;
    z1 = m_fBoxZ1;
    return x0 <= x1 && z0 <= z1;
  }

  float GetEyesX() const { return m_fEyesX; }
  float GetEyesZ() const { return m_fEyesZ; }
  float GetRange() const { return m_fRange; }

 private:
  /// Narrows the box to the wedge, the near range and the range.
  void FitBoxToWedge();

  /// The exact test's cosine comes from FastRSqrt (within 0.2 %, and its
  /// view direction too): the bound allows this much more.
  static constexpr float kCosMargin = 0.01f;

  float m_fEyesX;
  float m_fEyesZ;
  float m_fRange;
  float m_fRangeSq;
  /// The slack, with a margin for the rounding of the sums.
  float m_fSlack;
  /// The radius of a disc that holds the square of the slack.
  float m_fDisc;
  /// The view direction's ground part as a unit vector.
  float m_fGroundX = 0.0f;
  float m_fGroundZ = 0.0f;
  /// Beyond the near range a place is in view only within a ground wedge
  /// about that direction: the square of its half angle's cosine, and its
  /// two sides as unit vectors. With m_bEveryWay the wedge is every way.
  float m_fWedgeCosSq = 0.0f;
  float m_fLeftX = 0.0f;
  float m_fLeftZ = 0.0f;
  float m_fRightX = 0.0f;
  float m_fRightZ = 0.0f;
  bool m_bEveryWay = true;
  /// A box about every place MayHold may take, and the margin its sums
  /// allow for rounding.
  float m_fBoxX0 = 0.0f;
  float m_fBoxX1 = 0.0f;
  float m_fBoxZ0 = 0.0f;
  float m_fBoxZ1 = 0.0f;
  float m_fPad = 0.0f;
};

inline CSightLanes::CSightLanes(const Vec3& eyes, const Vec3& viewDir, float viewCos, float rangeSq) {
  using namespace GroundLanes;
  m_EyesX = Splat(eyes.x);
  m_EyesY = Splat(eyes.y);
  m_EyesZ = Splat(eyes.z);
  m_DirX = Splat(viewDir.x);
  m_DirY = Splat(viewDir.y);
  m_DirZ = Splat(viewDir.z);
  m_RangeSq = Splat(rangeSq);
  m_Cone = Splat(viewCos);
  m_NearCone = Splat(std::min(viewCos, kSightNearCos));
}

inline i32x4 CSightLanes::Sees(f32x4 x, f32x4 y, f32x4 z, f32x4& distanceSq, f32x4& dot) const {
  f32x4 dx, dy, dz;
  const i32x4 inRange = InRange(x, y, z, dx, dy, dz, distanceSq);
  return inRange & InCone(dx, dy, dz, distanceSq, dot);
}

inline i32x4 CSightLanes::InRange(f32x4 x, f32x4 y, f32x4 z, f32x4& dx, f32x4& dy, f32x4& dz, f32x4& distanceSq) const {
  dx = x - m_EyesX;
  dy = y - m_EyesY;
  dz = z - m_EyesZ;
  distanceSq = dx * dx + dy * dy + dz * dz;
  return ~(distanceSq > m_RangeSq);
}

inline i32x4 CSightLanes::InCone(f32x4 dx, f32x4 dy, f32x4 dz, f32x4 distanceSq, f32x4& dot) const {
  using namespace GroundLanes;
  // InSightCone, its FastRSqrt included.
  const f32x4 flatY = dy * kSightVerticalWeight;
  const f32x4 flatSq = dx * dx + flatY * flatY + dz * dz;
  const i32x4 apart = ~(flatSq <= kSightShortestSq);
  const f32x4 guess = reinterpret_cast<f32x4>(0x5F3759DFu - (reinterpret_cast<u32x4>(flatSq) >> 1));
  const f32x4 r = guess * (1.5f - 0.5f * flatSq * guess * guess);
  dot = m_DirX * (dx * r) + m_DirY * (flatY * r) + m_DirZ * (dz * r);
  const f32x4 cone = distanceSq <= kSightNearRangeSq ? m_NearCone : m_Cone;
  return apart & (dot >= cone);
}

inline bool CSightBound::MayHold(float x, float z) const {
  const float gx = x - m_fEyesX, gz = z - m_fEyesZ;
  // The nearest the place may be on the ground; its height only adds.
  const float nearX = std::max(0.0f, std::fabs(gx) - m_fSlack), nearZ = std::max(0.0f, std::fabs(gz) - m_fSlack);
  const float nearSq = nearX * nearX + nearZ * nearZ;
  if (nearSq > m_fRangeSq) return false;
  if (m_bEveryWay || nearSq <= kSightNearRangeSq) return true;
  // The place lies in the disc of radius m_fDisc about g: it may be in view
  // when the disc holds the eyes, when g lies in the wedge, or when the disc
  // reaches one of the wedge's sides.
  const float lengthSq = gx * gx + gz * gz;
  const float discSq = m_fDisc * m_fDisc;
  if (lengthSq <= discSq) return true;
  const float along = m_fGroundX * gx + m_fGroundZ * gz;
  if (along > 0.0f && along * along >= m_fWedgeCosSq * lengthSq) return true;
  const float left = m_fLeftX * gx + m_fLeftZ * gz, right = m_fRightX * gx + m_fRightZ * gz;
  return (left > 0.0f && lengthSq - left * left <= discSq) || (right > 0.0f && lengthSq - right * right <= discSq);
}

inline i32x4 CSightBound::MayHold(f32x4 x, f32x4 z) const {
  using namespace GroundLanes;
  const f32x4 gx = x - Splat(m_fEyesX), gz = z - Splat(m_fEyesZ);
  const f32x4 nearX = AtLeastZero(Abs(gx) - Splat(m_fSlack)), nearZ = AtLeastZero(Abs(gz) - Splat(m_fSlack));
  const f32x4 nearSq = nearX * nearX + nearZ * nearZ;
  const i32x4 inRange = ~(nearSq > Splat(m_fRangeSq));
  if (m_bEveryWay) return inRange;
  const f32x4 lengthSq = gx * gx + gz * gz;
  const f32x4 discSq = Splat(m_fDisc * m_fDisc);
  const f32x4 along = Splat(m_fGroundX) * gx + Splat(m_fGroundZ) * gz;
  const f32x4 left = Splat(m_fLeftX) * gx + Splat(m_fLeftZ) * gz;
  const f32x4 right = Splat(m_fRightX) * gx + Splat(m_fRightZ) * gz;
  const i32x4 open = (nearSq <= Splat(kSightNearRangeSq)) | (lengthSq <= discSq) |
                     ((along > 0.0f) & (along * along >= Splat(m_fWedgeCosSq) * lengthSq)) |
                     ((left > 0.0f) & (lengthSq - left * left <= discSq)) |
                     ((right > 0.0f) & (lengthSq - right * right <= discSq));
  return inRange & open;
}

}  // namespace vost
