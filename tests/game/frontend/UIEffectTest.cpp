// The easing curves against their cubics recomputed in single precision:
// named points, the clamping of t, Interpolate through the curve, the
// control values and the names.

#include "frontend/UIEffect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vost::test {
namespace {

/// The cubic through B at 0 and C at 1 with end slopes C - A and D - B,
/// written out in its powers of t.
float Cubic(float a, float b, float c, float d, float t) {
  // The factors of the cube and the square are chosen so that the sum at 1 is exactly C. For A -2,
  // B 0, C 1, D 0.3 they are e = 1.3 and f = -3.3, so the value at 0.5 is 1.5 - 0.825 + 0.1625 =
  // 0.8375.
  const float e = b + ((d - c) - a);
  const float f = (a - b) - e;
  return b + (c - a) * t + f * (t * t) + e * (t * t * t);
}

TEST(UIEffectTest, NamedPointsOfTheThreeCurves) {
  const CUIEffect_Deaccel deaccel;
  const CUIEffect_Pulse pulse;
  const CUIEffect_Slam slam;
  EXPECT_FLOAT_EQ(deaccel.Curve(0.25f), 0.5640625f);
  EXPECT_FLOAT_EQ(deaccel.Curve(0.5f), 0.8375f);
  // With its control values the pulse reduces to 4t - 4t², which peaks at 1 halfway and is back at
  // 0 at the end.
  EXPECT_FLOAT_EQ(pulse.Curve(0.25f), 0.75f);
  EXPECT_FLOAT_EQ(pulse.Curve(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(slam.Curve(0.5f), 0.7375f);
  // Slam ends at 0.98, not at 1, so a value moved by it stops slightly short of its target.
  EXPECT_FLOAT_EQ(slam.Curve(1.0f), 0.98f);
  // Slam's overshoot: its maximum over a fine scan.
  float peak = 0.0f;
  float at = 0.0f;
  for (int i = 0; i <= 10000; ++i) {
    // The steps of 0.0001 are much finer than the 0.002 allowed for the peak's place.
    const float t = static_cast<float>(i) / 10000.0f;
    if (slam.Curve(t) > peak) peak = slam.Curve(t), at = t;
  }
  EXPECT_NEAR(peak, 1.13843f, 1e-4f);
  EXPECT_NEAR(at, 0.832f, 2e-3f);
}

TEST(UIEffectTest, EveryCurveIsItsCubicAndClampsT) {
  const CUIEffect_Deaccel deaccel;
  const CUIEffect_Pulse pulse;
  const CUIEffect_Slam slam;
  struct SCase {
    const CUIEffect* curve;
    const char* name;
    float a, b, c, d;
    float interpolated;
  };
  // The last column is 100 + 100 x the curve's value at 0.5: 0.8375 for Deaccel gives 183.75, 1
  // for Pulse gives 200 and 0.7375 for Slam gives 173.75.
  const SCase cases[] = {{&deaccel, "Deaccel", -2.0f, 0.0f, 1.0f, 0.3f, 183.75f},
                         {&pulse, "Pulse", -4.0f, 0.0f, 0.0f, -4.0f, 200.0f},
                         {&slam, "Slam", 1.0f, 0.0f, 0.98f, -2.0f, 173.75f}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.curve->GetName(), String(c.name));
    EXPECT_EQ(c.curve->GetCoefA(), c.a);
    EXPECT_EQ(c.curve->GetCoefB(), c.b);
    EXPECT_EQ(c.curve->GetCoefC(), c.c);
    EXPECT_EQ(c.curve->GetCoefD(), c.d);
    for (int i = 0; i <= 20; ++i) {
      const float t = static_cast<float>(i) / 20.0f;
      EXPECT_NEAR(c.curve->Curve(t), Cubic(c.a, c.b, c.c, c.d, t), 2e-6f) << t;
    }
    // Times outside 0 to 1 must give exactly the end values, so these compare without a tolerance.
    EXPECT_EQ(c.curve->Curve(-1.0f), c.curve->Curve(0.0f));
    EXPECT_EQ(c.curve->Curve(2.0f), c.curve->Curve(1.0f));
    EXPECT_FLOAT_EQ(c.curve->Interpolate(100.0f, 200.0f, 0.5f), c.interpolated);
  }
}

TEST(UIEffectTest, SmoothIsTheSmoothstep) {
  const CUIEffect_Smooth smooth;
  // The curve is 3t² - 2t³, so 0.25 gives 0.1875 - 0.03125 = 0.15625. Quarters and these results
  // are exact in binary, which allows exact comparison.
  const float points[][2] = {{-1, 0}, {0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1, 1}, {2, 1}};
  for (const auto& point : points) EXPECT_EQ(smooth.Curve(point[0]), point[1]) << point[0];
  EXPECT_EQ(smooth.Interpolate(10.0f, 20.0f, 0.25f), 11.5625f);
  EXPECT_EQ(smooth.GetName(), String("Smooth"));
}

TEST(UIEffectTest, TurnsBackExactlyWhereTheCurveFalls) {
  const CAnimCurve linear;
  const CUIEffect_Deaccel deaccel;
  const CUIEffect_Pulse pulse;
  const CUIEffect_Slam slam;
  const CUIEffect_Smooth smooth;
  const CAnimCurve* curves[] = {&linear, &deaccel, &pulse, &slam, &smooth};
  // Pulse falls after its middle and Slam after its overshoot near 0.832; the other three never go
  // down.
  const bool expected[] = {false, false, true, true, false};
  for (size_t i = 0; i < std::size(curves); ++i) {
    const CAnimCurve& curve = *curves[i];
    SCOPED_TRACE(curve.GetName().GetCStr());
    bool falls = false;
    for (int step = 1; step <= 1000; ++step) {
      const float before = curve.Curve(static_cast<float>(step - 1) / 1000.0f);
      // A strict comparison, so two neighbouring steps that round to the same value do not count
      // as a fall.
      if (curve.Curve(static_cast<float>(step) / 1000.0f) < before) falls = true;
    }
    EXPECT_EQ(curve.TurnsBack(), expected[i]);
    // The second check ties the answer to the curve's sampled shape, so a changed curve cannot
    // pass on the table alone.
    EXPECT_EQ(curve.TurnsBack(), falls);
  }
}

}  // namespace
}  // namespace vost::test
