// The virtual stick: a finger's offset from the stick's origin, or a
// controller stick, as a ground direction seen through the camera's first
// two rotation rows, with its dead zones, fallback and smoothing.

#include "../cameras/CameraFixtures.h"
#include "frontend/TouchController.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "frontend/VirtualStick.h"
#include "scenegraph/SGCamera.h"

#include <gtest/gtest.h>

#include <optional>

namespace vost::test {
namespace {

// The tolerance leaves room for expected values rounded to four digits, such as 0.7071.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class VirtualStickTest : public ::testing::Test {
 protected:
  VirtualStickTest() {
    // The camera's first row lies along x and its second along z, so a screen offset (dx, dy)
    // becomes the ground direction -(dx, 0, dy), normalised.
    SetRows(Vec3{1, 0, 0}, Vec3{0, 0, 1});
    m_Context.m_pCamera = m_spCamera.Get();
    m_Context.m_pSetup = &m_Setup;
    m_Context.m_pTouch = m_spTouch.Get();
    // Where the finger came down. The tests move m_Current and measure from here unless static
    // sticks are on.
    m_spTouch->m_Start.m_vScreen = Vec2{100, 100};
  }
  // Writes the world transform directly, so no scene update is needed before the stick reads it.
  void SetRows(const Vec3& first, const Vec3& second) {
    m_spCamera->m_Spatial.m_World.m_Transform.rows[0] = first;
    m_spCamera->m_Spatial.m_World.m_Transform.rows[1] = second;
  }

  CCameraPlatform m_Platform;
  TSmartPtr<CSGCamera> m_spCamera{new CSGCamera()};
  TSmartPtr<CTrackedTouch> m_spTouch{new CTrackedTouch(3)};
  UISetup m_Setup;
  SUIInputContext m_Context;
};

TEST_F(VirtualStickTest, TurnsAFingerIntoAGroundDirection) {
  struct Case {
    const char* name;
    float radius;
    Vec2 finger;
    std::optional<Vec3> fallback;
    bool answer;
    float deflection;
    Vec3 direction;
    bool moved, defaultUsed;
  };
  const Vec3 fallback{0, 0, 1};
  // The offset (30, 40) is 50 long: over a radius of 100 that is a deflection of 0.5, and its
  // direction (0.6, 0.8) is negated. An offset of 200 is capped at 1. A fallback counts as full
  // deflection but not as a move, and a radius of 0 leaves the stick's initial direction
  // untouched.
  const Case cases[] = {
      {"radius 0", 0.0f, Vec2{130, 140}, std::nullopt, false, 0.0f, Vec3{0, 1, 0}, false, false},
      {"30 right, 40 down", 100.0f, Vec2{130, 140}, std::nullopt, true, 0.5f, Vec3{-0.6f, 0, -0.8f}, true, false},
      {"twice the radius", 100.0f, Vec2{300, 100}, std::nullopt, true, 1.0f, Vec3{-1, 0, 0}, true, false},
      {"on the origin", 100.0f, Vec2{100, 100}, std::nullopt, false, 0.0f, Vec3{0, 0, 0}, false, false},
      {"on the origin, fallback", 100.0f, Vec2{100, 100}, fallback, true, 1.0f, fallback, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stick for each case, because an active one keeps its origin and direction.
    CVirtualStick stick;
    stick.m_fRadius = c.radius;
    m_spTouch->m_Current.m_vScreen = c.finger;
    // The anchor at (500, 500) has no effect here: static sticks are off, so the origin is the
    // touch's start.
    const bool answer = stick.UpdateFromTouch(m_Context, Vec2{500, 500}, c.fallback ? &*c.fallback : nullptr, 0.0001f);
    EXPECT_EQ(answer, c.answer);
    EXPECT_FLOAT_EQ(stick.m_fDeflection, c.deflection);
    ExpectNear(stick.m_vDirection, c.direction);
    EXPECT_EQ(stick.IsMoved(), c.moved);
    EXPECT_EQ(stick.m_bDefaultUsed != 0, c.defaultUsed);
    EXPECT_EQ(stick.m_bActive, c.radius > 0 ? 1 : 0);
  }
}

TEST_F(VirtualStickTest, StaticSticksCentreOnTheAnchorAndTheOriginStaysWhileActive) {
  m_Setup.m_bStaticSticks = true;
  CVirtualStick stick;
  // The finger is 40 right of the anchor, and the stick's initial radius of 100 makes that 0.4.
  m_spTouch->m_Current.m_vScreen = Vec2{540, 500};
  EXPECT_TRUE(stick.UpdateFromTouch(m_Context, Vec2{500, 500}, nullptr, 0.0001f));
  EXPECT_EQ(stick.m_vOrigin, (Vec2{500, 500}));
  EXPECT_FLOAT_EQ(stick.m_fDeflection, 0.4f);

  m_Setup.m_bStaticSticks = false;
  stick.UpdateFromTouch(m_Context, Vec2{0, 0}, nullptr, 0.0001f);
  EXPECT_EQ(stick.m_vOrigin, (Vec2{500, 500})) << "placed only when the stick becomes active";
  // The first update after the finger lifts ends the active state; the one after it finds the
  // stick inactive and places the origin anew, now at the touch's start.
  m_spTouch->m_bDown = false;
  stick.UpdateFromTouch(m_Context, Vec2{0, 0}, nullptr, 0.0001f);
  EXPECT_EQ(stick.m_bActive, 0);
  stick.UpdateFromTouch(m_Context, Vec2{0, 0}, nullptr, 0.0001f);
  EXPECT_EQ(stick.m_vOrigin, (Vec2{100, 100})) << "where the finger came down";
}

TEST_F(VirtualStickTest, AnOffsetWithoutGroundPartOrAContextWithoutCameraGivesNothing) {
  // With the second row pointing straight up, a purely vertical drag of 60 has no part along the
  // ground, so there is no direction to give.
  SetRows(Vec3{1, 0, 0}, Vec3{0, 1, 0});
  CVirtualStick stick;
  m_spTouch->m_Current.m_vScreen = Vec2{100, 160};
  EXPECT_FALSE(stick.UpdateFromTouch(m_Context, Vec2{}, nullptr, 0.0001f));
  EXPECT_FALSE(stick.IsMoved());

  CVirtualStick untouched;
  m_Context.m_pCamera = nullptr;
  EXPECT_FALSE(untouched.UpdateFromTouch(m_Context, Vec2{}, nullptr, 0.0001f));
  untouched.SetGamepadStick(0);
  // The controller stick is fully deflected, so the refusal comes from the missing camera and not
  // from the dead zone. The fields below must still hold their initial values.
  m_Platform.m_Stick.m_fX = 1.0f;
  EXPECT_FALSE(untouched.UpdateFromGamepad(m_Context));
  EXPECT_EQ(untouched.m_vOrigin, Vec2{});
  EXPECT_EQ(untouched.m_bActive, 0);
  EXPECT_EQ(untouched.m_vDirection, (Vec3{0, 1, 0}));
}

TEST_F(VirtualStickTest, AControllerStickHasADeadZoneAndSmoothsItsDirection) {
  CVirtualStick stick;
  EXPECT_FALSE(stick.UpdateFromGamepad(m_Context)) << "no controller stick";
  stick.SetGamepadStick(1);
  // Set active by hand, so that the drop to 0 shows that a stick inside its dead zone is switched
  // off. The two values make a deflection of about 0.094.
  stick.SetActive(true);
  m_Platform.m_Stick.m_fX = 0.05f;
  m_Platform.m_Stick.m_fY = -0.08f;
  EXPECT_FALSE(stick.UpdateFromGamepad(m_Context));
  EXPECT_EQ(stick.m_bActive, 0);
  EXPECT_EQ(m_Platform.m_Stick.m_uLastStick, 1u);

  // Up on the stick is up the screen: away from the camera's second row.
  m_Platform.m_Stick.m_fX = 0.0f;
  // Beyond the usual range, to show that the deflection is capped at 1.
  m_Platform.m_Stick.m_fY = 2.0f;
  EXPECT_TRUE(stick.UpdateFromGamepad(m_Context));
  EXPECT_EQ(stick.m_bActive, 1);
  EXPECT_FLOAT_EQ(stick.m_fDeflection, 1.0f);
  ExpectNear(stick.m_vDirection, Vec3{0, 0, 1});

  struct Case {
    Vec3 previous;
    float x, y;
    Vec3 expected;
  };
  // Smoothing blends the previous direction with the new one and normalises the sum: (1, 0, 0) and
  // (0, 0, 1) give 0.7071 each. Opposite directions would cancel out, so there the new one is
  // taken as it is.
  const Case cases[] = {
      {Vec3{1, 0, 0}, -1.0f, 0.0f, Vec3{1, 0, 0}},
      {Vec3{-1, 0, 0}, -1.0f, 0.0f, Vec3{1, 0, 0}},
      {Vec3{1, 0, 0}, 0.0f, 1.0f, Vec3{0.7071f, 0, 0.7071f}},
  };
  for (const Case& c : cases) {
    stick.SetSmoothing(true);
    // Overwritten each time, as the last result would otherwise be the direction blended from.
    stick.m_vDirection = c.previous;
    m_Platform.m_Stick.m_fX = c.x;
    m_Platform.m_Stick.m_fY = c.y;
    EXPECT_TRUE(stick.UpdateFromGamepad(m_Context));
    ExpectNear(stick.m_vDirection, c.expected);
  }
}

// The controller sets its sticks' radii itself, in place of the 100 a lone stick starts with.
TEST(TouchControllerTest, HoldsTwoSticksOfItsOwnRadii) {
  TSmartPtr<CTouchController> controller = CTouchController::Create(nullptr, nullptr);
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->m_aSticks[0].m_fRadius, 200.0f);
  EXPECT_EQ(controller->m_aSticks[1].m_fRadius, 150.0f);
}

}  // namespace
}  // namespace vost::test
