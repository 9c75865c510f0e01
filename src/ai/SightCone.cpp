#include "ai/SightCone.h"

#include "foundation/FastMath.h"

#include <algorithm>
#include <cmath>

namespace vost {

bool InSightCone(const Vec3& viewDir, float viewCos, const Vec3& d, float dSq, float& dot) {
  const Vec3 flat{d.x, d.y * kSightVerticalWeight, d.z};
  const float flatSq = flat.LengthSquared();
  if (flatSq <= kSightShortestSq) return false;
  dot = Dot(viewDir, flat * FastRSqrt(flatSq));
  float cone = viewCos;
  if (dSq <= kSightNearRangeSq) cone = std::min(cone, kSightNearCos);
  return dot >= cone;
}

CSightBound::CSightBound(const Vec3& eyes, const Vec3& viewDir, float viewCos, float range, float slack)
    : m_fEyesX(eyes.x),
      m_fEyesZ(eyes.z),
      m_fRange(range),
      m_fRangeSq(range * range),
      m_fSlack(slack + (std::fabs(eyes.x) + std::fabs(eyes.z) + range) * 1e-5f + 1e-4f),
      m_fDisc(m_fSlack * 1.41422f),
      m_fPad(1e-3f + (std::fabs(eyes.x) + std::fabs(eyes.z) + range) * 1e-5f) {
  // Every way, the box is the square of the range and the slack.
  const float reach = m_fSlack + range + m_fPad;
  m_fBoxX0 = m_fEyesX - reach;
  m_fBoxX1 = m_fEyesX + reach;
  m_fBoxZ0 = m_fEyesZ - reach;
  m_fBoxZ1 = m_fEyesZ + reach;
  // The look's cosine to an offset (g, e), g on the ground and e its
  // weighted height, is at most sqrt(a^2 + rise^2), with a the ground view's
  // length times the cosine of g's angle to it (0 when negative) and rise
  // the view's height part. So beyond the near range (where the cone opens
  // past a right angle) an offset in view has a cosine to the ground view of
  // at least sqrt(cone^2 - rise^2) / ground: a wedge, when the cone is
  // narrower than a right angle and the view lies near enough the ground.
  const float ground = std::sqrt(viewDir.x * viewDir.x + viewDir.z * viewDir.z);
  const float rise = std::fabs(viewDir.y);
  const float cone = viewCos - kCosMargin;
  if (cone <= rise || ground <= 0.0f) return;
  m_fGroundX = viewDir.x / ground;
  m_fGroundZ = viewDir.z / ground;
  const float wedgeCos = std::min(1.0f, std::sqrt(cone * cone - rise * rise) / ground);
  const float wedgeSin = std::sqrt(std::max(0.0f, 1.0f - wedgeCos * wedgeCos));
  m_fWedgeCosSq = wedgeCos * wedgeCos;
  m_fLeftX = m_fGroundX * wedgeCos - m_fGroundZ * wedgeSin;
  m_fLeftZ = m_fGroundX * wedgeSin + m_fGroundZ * wedgeCos;
  m_fRightX = m_fGroundX * wedgeCos + m_fGroundZ * wedgeSin;
  m_fRightZ = -m_fGroundX * wedgeSin + m_fGroundZ * wedgeCos;
  m_bEveryWay = false;
  FitBoxToWedge();
}

void CSightBound::FitBoxToWedge() {
  // A place MayHold takes lies in the range's square and within m_fDisc of
  // the wedge (its sides, its inside, the eyes), or within the near range.
  // Its ground offset is at most the range plus the slack's diagonal, so
  // the wedge's part lies within m_fDisc of the sector of that radius plus
  // m_fDisc: its box is that of the eyes, the arc's two ends and the arc's
  // points on the axes it crosses.
  const float radius = m_fRange + m_fSlack * 1.41422f + m_fDisc;
  float x0 = std::min(0.0f, radius * std::min(m_fLeftX, m_fRightX));
  float x1 = std::max(0.0f, radius * std::max(m_fLeftX, m_fRightX));
  float z0 = std::min(0.0f, radius * std::min(m_fLeftZ, m_fRightZ));
  float z1 = std::max(0.0f, radius * std::max(m_fLeftZ, m_fRightZ));
  // An axis is in the wedge when its cosine to the view is at least the
  // wedge's; a little less is taken, for the rounding.
  const float wedgeCos = std::sqrt(m_fWedgeCosSq) - 1e-3f;
  if (m_fGroundX >= wedgeCos) x1 = radius;
  if (-m_fGroundX >= wedgeCos) x0 = -radius;
  if (m_fGroundZ >= wedgeCos) z1 = radius;
  if (-m_fGroundZ >= wedgeCos) z0 = -radius;
  const float widen = m_fDisc + m_fPad;
  // Within the near range the cone is open every way.
  const float nearReach = std::sqrt(kSightNearRangeSq) + m_fSlack + m_fPad;
  m_fBoxX0 = std::max(m_fBoxX0, m_fEyesX + std::min(x0 - widen, -nearReach));
  m_fBoxX1 = std::min(m_fBoxX1, m_fEyesX + std::max(x1 + widen, nearReach));
  m_fBoxZ0 = std::max(m_fBoxZ0, m_fEyesZ + std::min(z0 - widen, -nearReach));
  m_fBoxZ1 = std::min(m_fBoxZ1, m_fEyesZ + std::max(z1 + widen, nearReach));
}

}  // namespace vost
