// Blast falloff: the values the one-step fast inverse square root gives at
// half the radius and at the radius, for radii whose squared distances
// share the approximation's error; the centre; out of reach; direction.

#include "effects/AreaFalloff.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

TEST(AreaFalloffTest, FalloffAtHalfTheRadiusAndAtTheRadius) {
  for (float radius : {1.0f, 2.0f, 4.0f}) {
    const float inverse = 1.0f / radius;
    EXPECT_NEAR(AreaFalloff(Vec3{radius * 0.5f, 0, 0}, inverse).m_fFalloff, 0.7508f, 0.00005f) << radius;
    EXPECT_NEAR(AreaFalloff(Vec3{0, 0, -radius}, inverse).m_fFalloff, 0.0034f, 0.00005f) << radius;
    EXPECT_LT(AreaFalloff(Vec3{0, radius * 1.01f, 0}, inverse).m_fFalloff, 0.0f) << radius;
  }
}

TEST(AreaFalloffTest, TheCentreTakesEverythingFromNoDirection) {
  for (const Vec3& offset : {Vec3{}, Vec3{0.005f, 0.005f, 0}}) {
    const SAreaFalloff at = AreaFalloff(offset, 1.0f);
    EXPECT_EQ(at.m_fFalloff, 1.0f);
    EXPECT_EQ(at.m_vDirection, (Vec3{}));
  }
  const SAreaFalloff near = AreaFalloff(Vec3{0, 0.02f, 0}, 1.0f);
  EXPECT_LT(near.m_fFalloff, 1.0f);
  EXPECT_NEAR(near.m_vDirection.y, 1.0f, 0.002f);
}

TEST(AreaFalloffTest, TheDirectionPointsAwayFromTheCentre) {
  const SAreaFalloff at = AreaFalloff(Vec3{3, 0, -4}, 0.1f);
  EXPECT_NEAR(at.m_vDirection.x, 0.6f, 0.002f);
  EXPECT_NEAR(at.m_vDirection.z, -0.8f, 0.002f);
  EXPECT_NEAR(at.m_fFalloff, 0.75f, 0.002f);
}

}  // namespace
}  // namespace vost::test
