// The value slider: glides, coasting, the spring, drags with their rubber
// band and dead zone, releases, and snapping with the owner's event. Expected
// figures are worked out here in single precision, step by step, from the
// rules themselves, not taken from the slider.

#include "MenuTestSupport.h"
#include "ui/ValueSlider.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vost;
using namespace vost::test;

namespace {

// One frame at 60 per second. The friction's exponent dt * 60 is then about 1, so each update
// costs about 4 percent of the velocity.
constexpr float kDt = 1.0f / 60.0f;

/// Updates without a finger until the glide ends; the number of updates.
int GlideUpdates(CValueSlider& slider, int limit = 100) {
  // The limit turns a glide that never lands into -1, a count no test expects, instead of an
  // endless loop.
  for (int n = 1; n <= limit; ++n) {
    slider.Update(false, kDt);
    if (!slider.IsGliding()) return n;
  }
  return -1;
}

/// A slider released with `velocity` inside a wide range, by the caller's
/// velocity.
CValueSlider Coasting(float velocity) {
  // No drag has happened, so the last move is 0. Turning the fling from the drag off makes Release
  // take its second argument instead, and the wide range keeps the spring and the clamping out of
  // the result.
  CValueSlider slider;
  slider.SetRange(-100000.0f, 100000.0f);
  slider.SetFlingFromDrag(false);
  slider.Release(0, velocity);
  return slider;
}

}  // namespace

TEST(ValueSliderTest, StartsAsAVerticalListAtRest) {
  const CValueSlider slider;
  EXPECT_TRUE(slider.IsVertical());
  EXPECT_FALSE(slider.IsSnapping());
  EXPECT_EQ(slider.GetItemSize(), 45.0f);
  EXPECT_EQ(slider.GetItemCount(), 1);
  EXPECT_TRUE(slider.IsFlingFromDrag());
  EXPECT_EQ(slider.GetSnapMode(), 0);
  EXPECT_EQ(slider.GetOwner(), nullptr);
  EXPECT_FALSE(slider.IsGliding() || slider.IsDragging());
}

// The weight is about 0.273, the share of the remaining distance covered by one glide update. The
// formula has to be evaluated in float with the short 3.1415: the last check shows that a more
// exact pi gives a different float and would shift the exact comparisons in other tests.
TEST(ValueSliderTest, TheGlideWeightComesFromTheSinglePrecisionConstants) {
  const float w = CValueSlider::GetGlideWeight();
  EXPECT_NEAR(w, 0.27299f, 0.000005f);
  EXPECT_EQ(w, (1.0f - std::cos(0.35f * 3.1415f)) / 2.0f);
  // Not the weight of pi to full precision.
  EXPECT_NE(w, static_cast<float>((1.0 - std::cos(0.35 * 3.14159265358979)) / 2.0));
}

// The time step does not enter a glide. From 0 towards -100 the first update lands near -27.3 for
// a sixtieth of a second, for half a second and even for 0, so a glide's length is counted in
// updates, not in seconds.
TEST(ValueSliderTest, AGlideCoversTheSameShareWhateverTheStep) {
  const float w = CValueSlider::GetGlideWeight();
  for (float dt : {kDt, 0.5f, 0.0f}) {
    CValueSlider slider;
    slider.SetRange(-1000.0f, 0.0f);
    slider.SetTarget(1, false, -100.0f);
    EXPECT_EQ(slider.GetValue(), 0.0f) << "without jump the value stays";
    slider.Update(false, dt);
    EXPECT_EQ(slider.GetValue(), w * -100.0f + (1.0f - w) * 0.0f) << dt;
  }
}

// Each update leaves about 0.727 of the distance. From 100 that is about 1.15 after 14 updates and
// 0.84 after 15, which is under one unit, so the value is then set to the target itself. From 300
// it takes 18.
TEST(ValueSliderTest, GlidesLandWithinOneUnitOfTheTarget) {
  const float w = CValueSlider::GetGlideWeight();
  struct SCase {
    float to;
    int updates;
  } cases[] = {{-100.0f, 15}, {-300.0f, 18}};
  for (const SCase& c : cases) {
    // The landing update, recomputed.
    float value = 0.0f;
    int recomputed = 0;
    do {
      value = w * c.to + (1.0f - w) * value;
      ++recomputed;
    } while (std::fabs(value - c.to) >= 1.0f);
    EXPECT_EQ(recomputed, c.updates);

    CValueSlider slider;
    slider.SetRange(-1000.0f, 0.0f);
    slider.SetTarget(0, false, c.to);
    EXPECT_EQ(GlideUpdates(slider), c.updates) << c.to;
    EXPECT_EQ(slider.GetValue(), c.to);
    EXPECT_EQ(slider.GetVelocity(), 0.0f);
  }
}

// The landing test is strictly less than one unit. A gap of exactly 1 keeps gliding, while the
// next smaller float ends the glide and replaces the value with the target.
TEST(ValueSliderTest, AGlideExactlyOneUnitAwayGoesOn) {
  // An ease of our own leaves the value a chosen distance from the target.
  struct CFixedEase : CValueSlider {
    float Ease(float, float target, float) override { return target + m_fGap; }
    float m_fGap = 0.0f;
  };
  // A target of 0 keeps the gaps exact.
  CFixedEase slider;
  slider.SetRange(-1000.0f, 0.0f);
  slider.SetTarget(0, false, 0.0f);
  slider.m_fGap = 1.0f;
  slider.Update(false, kDt);
  EXPECT_TRUE(slider.IsGliding());
  EXPECT_EQ(slider.GetValue(), 1.0f);
  slider.m_fGap = std::nextafter(1.0f, 0.0f);
  slider.Update(false, kDt);
  EXPECT_FALSE(slider.IsGliding());
  EXPECT_EQ(slider.GetValue(), 0.0f);
}

// SetRange accepts its ends in either order. The update clamps the target, while the requested
// value keeps what the caller asked for, so the two may differ for good.
TEST(ValueSliderTest, AGlideTargetIsClampedIntoTheRange) {
  CValueSlider slider;
  slider.SetRange(0.0f, -300.0f);
  EXPECT_EQ(slider.GetMin(), -300.0f);
  EXPECT_EQ(slider.GetMax(), 0.0f);
  slider.SetTarget(0, false, -900.0f);
  slider.Update(false, kDt);
  EXPECT_EQ(slider.GetTarget(), -300.0f);
  EXPECT_EQ(slider.GetRequestedValue(), -900.0f);

  // With the jump flag the value and the target are clamped at once, 50 becoming 0, but the glide
  // flag stays on until an update clears it.
  slider.SetTarget(0, true, 50.0f);
  EXPECT_EQ(slider.GetValue(), 0.0f);
  EXPECT_EQ(slider.GetTarget(), 0.0f);
  EXPECT_EQ(slider.GetRequestedValue(), 50.0f);
  EXPECT_TRUE(slider.IsGliding());
}

TEST(ValueSliderTest, AFlingCoastsWithFrictionAndStops) {
  CValueSlider slider = Coasting(10.0f);
  // Recomputed: the velocity moves the target once per update, then decays
  // by 0.96^(dt * 60) and ends below 0.2.
  float position = 0.0f;
  float velocity = 10.0f;
  int moves = 0;
  // The order matters: the full velocity is added first and the friction applied afterwards. After
  // 95 moves the velocity is about 0.207; the 96th brings it to about 0.199, below the 0.2 limit,
  // so it is cut to 0.
  while (std::fabs(velocity) > 0.1f) {
    position += velocity;
    velocity *= std::pow(0.96f, kDt * 60.0f);
    if (std::fabs(velocity) < 0.2f) velocity = 0.0f;
    ++moves;
  }
  EXPECT_EQ(moves, 96);
  EXPECT_NEAR(position, 245.03f, 0.01f);
  // Exact equality holds only if the slider does the same float operations in the same order. The
  // extra update afterwards shows that nothing is left over.
  for (int n = 0; n < 96; ++n) slider.Update(false, kDt);
  EXPECT_EQ(slider.GetValue(), position);
  EXPECT_EQ(slider.GetVelocity(), 0.0f);
  slider.Update(false, kDt);
  EXPECT_EQ(slider.GetValue(), position);
}

// Movement needs more than 0.1, so a velocity of exactly 0.1 neither moves the slider nor decays.
// A finger on the screen clears the velocity before it can move anything.
TEST(ValueSliderTest, TheSmallestVelocityDoesNotMoveAndAFingerStopsTheCoast) {
  CValueSlider slow = Coasting(0.1f);
  slow.Update(false, kDt);
  EXPECT_EQ(slow.GetValue(), 0.0f);
  EXPECT_EQ(slow.GetVelocity(), 0.1f);

  CValueSlider held = Coasting(10.0f);
  held.Update(true, kDt);
  EXPECT_EQ(held.GetValue(), 0.0f);
  EXPECT_EQ(held.GetVelocity(), 0.0f);
}

TEST(ValueSliderTest, DragsAsATable) {
  struct SCase {
    const char* what;
    float start;  // the target before the move; the range is [-500, 0]
    bool rubber;
    float delta;
    float scale;
    float move;  // the move applied
  } cases[] = {
      {"plain move", -100.0f, false, -20.0f, 1.0f, -20.0f},
      {"scaled", -100.0f, false, 4.0f, 0.5f, 2.0f},
      {"dead zone", -100.0f, false, 0.04f, 1.0f, 0.0f},
      {"just past the dead zone", -100.0f, false, 0.05f, 1.0f, 0.05f},
      {"rubber 20 beyond halves", 20.0f, true, 4.0f, 1.0f, 2.0f},
      {"rubber exactly 10 beyond", 10.0f, true, 4.0f, 1.0f, 4.0f},
      {"rubber inside the range", -100.0f, true, 4.0f, 1.0f, 4.0f},
      {"no rubber 20 beyond", 20.0f, false, 4.0f, 1.0f, 4.0f},
      {"rubber below the range", -540.0f, true, 4.0f, 1.0f, 1.0f},
  };
  for (const SCase& c : cases) {
    CValueSlider slider;
    slider.SetRange(-500.0f, 0.0f);
    // The first drag, from 0 and without rubber, places the target exactly at the start, even
    // outside the range, so that the second drag alone shows the rule.
    slider.Drag(false, c.start, 1.0f);
    ASSERT_EQ(slider.GetTarget(), c.start) << c.what;
    slider.Drag(c.rubber, c.delta, c.scale);
    EXPECT_EQ(slider.GetLastMove(), c.move) << c.what;
    EXPECT_EQ(slider.GetTarget(), c.start + c.move) << c.what;
    EXPECT_TRUE(slider.IsDragging()) << c.what;
  }
}

TEST(ValueSliderTest, ADragPastTheRangeShowsARubberBandAndSpringsBack) {
  CValueSlider slider;
  slider.SetRange(-300.0f, 0.0f);
  slider.Drag(false, 30.0f, 1.0f);
  slider.Update(true, kDt);
  EXPECT_EQ(slider.GetTarget(), 30.0f);
  // The target follows the finger in full, but only 0.3 of the overshoot is shown: 30 beyond the
  // end appears as 9.
  EXPECT_EQ(slider.GetValue(), 30.0f * 0.3f);
  EXPECT_TRUE(slider.IsDragging());

  // The release velocity is the last move of 30, not the 500 passed in, as the fling from the drag
  // is on by default.
  slider.Release(30, 500.0f);
  EXPECT_EQ(slider.GetReleaseVelocity(), 30.0f);
  EXPECT_FALSE(slider.IsDragging());
  // The spring replaces the coast: 5 x distance per second, no momentum.
  float value = 30.0f * 0.3f;
  for (int n = 0; n < 3; ++n) {
    slider.Update(false, kDt);
    value = value + (0.0f - value) * 5.0f * kDt;
    EXPECT_EQ(slider.GetValue(), value) << n;
    EXPECT_EQ(slider.GetTarget(), value) << n;
    EXPECT_EQ(slider.GetVelocity(), 0.0f) << n;
  }
}

// No Release is called here: an update without a finger is enough to clear the drag flag, and the
// value still reaches the dragged position.
TEST(ValueSliderTest, TheFirstUpdateWithoutAFingerEndsTheDrag) {
  CValueSlider slider;
  slider.SetRange(-300.0f, 0.0f);
  slider.Drag(false, -50.0f, 1.0f);
  slider.Update(false, kDt);
  EXPECT_EQ(slider.GetValue(), -50.0f);
  EXPECT_FALSE(slider.IsDragging());
}

// Using the last move for the fling consumes it, so it reads 0 afterwards. When the caller's
// velocity is used instead, the last move stays as it was.
TEST(ValueSliderTest, AReleaseFlingsTheLastMoveLimitedTo200) {
  CValueSlider slider;
  slider.SetRange(-10000.0f, 10000.0f);
  slider.Drag(false, 350.0f, 1.0f);
  slider.Release(350, 3.0f);
  EXPECT_EQ(slider.GetVelocity(), 200.0f);
  EXPECT_EQ(slider.GetReleaseVelocity(), 200.0f);
  EXPECT_EQ(slider.GetLastMove(), 0.0f);

  slider.Drag(false, -350.0f, 1.0f);
  slider.SetFlingFromDrag(false);
  slider.Release(-350, 3.0f);
  EXPECT_EQ(slider.GetVelocity(), 3.0f);
  EXPECT_EQ(slider.GetLastMove(), -350.0f);
}

TEST(ValueSliderTest, ResetKeepsTheItemsAndFlags) {
  CValueSlider slider;
  slider.SetItems(10, 30, true);
  slider.SetHorizontal();
  slider.SetRange(-100.0f, 100.0f);
  slider.Drag(false, 12.0f, 1.0f);
  slider.SetTarget(0, false, 40.0f);
  slider.Reset();
  EXPECT_EQ(slider.GetMin(), 0.0f);
  EXPECT_EQ(slider.GetMax(), 0.0f);
  EXPECT_EQ(slider.GetValue(), 0.0f);
  EXPECT_EQ(slider.GetTarget(), 0.0f);
  EXPECT_EQ(slider.GetRequestedValue(), 0.0f);
  EXPECT_FALSE(slider.IsGliding() || slider.IsDragging());
  EXPECT_EQ(slider.GetItemCount(), 10);
  EXPECT_EQ(slider.GetItemSize(), 30.0f);
  EXPECT_FALSE(slider.IsVertical());
  // The last move also survives a reset, so a Release straight after it could still fling by the
  // old 12.
  EXPECT_EQ(slider.GetLastMove(), 12.0f);
}

// Item i rests at -45 * i. For -100 the nearest is -90, 10 away, against -135 at 35. The index is
// kept within the list, so a target far below ends on the last of ten items, at -405.
TEST(ValueSliderTest, SnapsChooseAnItemByMode) {
  struct SCase {
    i32 count;
    float target;
    i32 mode;
    float requested;
  } cases[] = {
      {10, -100.0f, 3, -90.0f},   // nearest
      {10, -100.0f, 1, -90.0f},   // up: probe -77.5
      {10, -100.0f, 2, -225.0f},  // down: probe -222.5
      {2, -22.5f, 3, 0.0f},       // equally near 0 and -45: the lower index
      {0, -100.0f, 3, 45.0f},     // no items: +item size
      {10, -10000.0f, 3, -405.0f},
  };
  for (const SCase& c : cases) {
    CValueSlider slider;
    slider.SetItems(c.count, 45, true);
    slider.SetRange(-10000.0f, 0.0f);
    slider.Drag(false, c.target, 1.0f);
    slider.SnapTo(c.mode);
    EXPECT_EQ(slider.GetRequestedValue(), c.requested) << c.count << " " << c.mode;
    EXPECT_EQ(slider.GetSnapMode(), c.mode);
    EXPECT_TRUE(slider.IsGliding());
  }
}

// SnapTo does not look at the range: without items it asks for 45, which lies above the maximum of
// 0. The target is only valid after the following update.
TEST(ValueSliderTest, ASnapWithoutItemsIsClampedByTheNextUpdate) {
  CValueSlider slider;
  slider.SetItems(0, 45, true);
  slider.SetRange(-300.0f, 0.0f);
  slider.SnapTo(3);
  EXPECT_EQ(slider.GetRequestedValue(), 45.0f);
  slider.Update(false, kDt);
  EXPECT_EQ(slider.GetTarget(), 0.0f);
}

// A mode outside 1 to 3 picks no item. Snapping to the nearest would have asked for the last item
// at -405, so an unchanged -500 shows that the request was left alone.
TEST(ValueSliderTest, OtherModesOnlyRecordOrGlide) {
  CValueSlider slider;
  slider.SetItems(10, 45, true);
  slider.SetRange(-1000.0f, 0.0f);
  slider.SetTarget(0, false, -500.0f);
  slider.Update(false, kDt);
  slider.SnapTo(0);
  EXPECT_EQ(slider.GetRequestedValue(), -500.0f);
  slider.SnapTo(7);
  EXPECT_EQ(slider.GetRequestedValue(), -500.0f);
  EXPECT_EQ(slider.GetSnapMode(), 7);
  EXPECT_TRUE(slider.IsGliding());
}

// The limit of 1 is exclusive: up to it in either direction the nearest item is taken, beyond it
// the sign picks mode 1 or 2. Release is given 0, so the velocity here is the drag's last move.
TEST(ValueSliderTest, AReleaseSnapsByItsVelocity) {
  struct SCase {
    float lastMove;
    i32 mode;
  } cases[] = {{1.0f, 3}, {-1.0f, 3}, {1.5f, 1}, {-1.5f, 2}};
  for (const SCase& c : cases) {
    CValueSlider slider;
    slider.SetItems(10, 45, true);
    slider.SetRange(-1000.0f, 0.0f);
    slider.Drag(false, c.lastMove, 1.0f);
    slider.Release(0, 0.0f);
    EXPECT_EQ(slider.GetSnapMode(), c.mode) << c.lastMove;
  }
  // Without SetItems the slider does not snap: a velocity of 5 leaves the mode at 0 and starts no
  // glide.
  CValueSlider plain;
  plain.Drag(false, 5.0f, 1.0f);
  plain.Release(0, 0.0f);
  EXPECT_EQ(plain.GetSnapMode(), 0);
  EXPECT_FALSE(plain.IsGliding());
}

// The journal is declared before the menu because the menu keeps a reference to it. Events start
// switched off, so the first round of snaps leaves no line; in the second, modes 1 and 2 each send
// event 5 and mode 3 stays silent.
TEST(ValueSliderTest, DirectedSnapsTellTheOwnerWhileItsEventsAreOn) {
  Journal journal;
  CTestMenu menu(journal);
  CValueSlider slider(&menu);
  slider.SetItems(10, 45, true);
  for (i32 mode : {1, 2, 3}) slider.SnapTo(mode);
  EXPECT_TRUE(journal.empty());

  menu.SetEventsEnabled(true);
  for (i32 mode : {1, 2, 3}) slider.SnapTo(mode);
  EXPECT_EQ(journal, (Journal{"event 5", "event 5"}));
}
