// The free camera (drags, input codes, dolly, take-over, copy and focus)
// and the scene-graph camera that mirrors a camera of a scene.

#include "CameraFixtures.h"
#include "cameras/UICameraChase.h"
#include "cameras/UICameraFree.h"
#include "cameras/UICameraSG.h"
#include "gameworld/BareServices.h"
#include "platform/PlatformEvents.h"
#include "platform/TouchEvent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vost::test {
namespace {

// Drives the free camera by hand, with touch events, held input codes, key events and direct
// calls, and reads its public angles, eye and distance back after each step. A touch turns the
// angles at once, while held codes act over the time passed to Animate, which also derives the
// view vector and look point from yaw and pitch. The second fixture hands the scene-graph camera a
// source and checks that Apply copies the source's world matrix and field of view and gives the
// device one more view. Each test starts from a fresh platform, device and camera.
constexpr float kStep = 1.0f / 60.0f;

// Compares component by component to 1e-6, since a mirrored matrix is expected to be a copy and
// not a recomputed approximation.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-6f);
  EXPECT_NEAR(a.y, b.y, 1e-6f);
  EXPECT_NEAR(a.z, b.z, 1e-6f);
}

// The state defaults to a moved touch because that is the one that turns the camera; the deltas
// are in pixels.
STouchEvent Moved(i32 dx, i32 dy, u32 state = kTouchMoved) {
  STouchEvent event;
  event.m_uiState = state;
  event.m_iDeltaX = dx;
  event.m_iDeltaY = dy;
  return event;
}

class FreeCameraTest : public ::testing::Test {
 protected:
  CUICameraFree& Camera() { return *m_spCamera; }
  // Steps the camera in fixed slices, so a count of updates is a time: 60 make one second and 30
  // half a second.
  void Run(int updates) {
    for (int i = 0; i < updates; ++i) Camera().Animate(kStep);
  }

  // Declaration order matters here: the services are built on the platform and the camera on the
  // services' address, so both must come before the camera and outlive it.
  CCameraPlatform m_Platform;
  CViewDevice m_Device;
  CInputServices m_Services{m_Platform};
  TSmartPtr<CUICameraFree> m_spCamera{new CUICameraFree(&m_Services)};
};

TEST_F(FreeCameraTest, DragsTurnItWithoutLimits) {
  // Four drags of 256 are 1024 pixels and turn yaw by -4.5 radians, or -1.125 each; a drag to the
  // right lowers yaw. Below, 768 pixels down raise pitch by the same 4.5, well past straight down
  // at about 1.57.
  for (int i = 0; i < 4; ++i) Camera().OnTouch(Moved(256, 0));
  EXPECT_NEAR(Camera().m_fYaw, -4.5f, 1e-5f);
  for (int i = 0; i < 2; ++i) Camera().OnTouch(Moved(0, 384));
  EXPECT_NEAR(Camera().m_fPitch, 4.5f, 1e-5f) << "no clamp";
  Camera().OnTouch(Moved(500, 500, kTouchBegan));
  Camera().OnTouch(Moved(500, 500, kTouchEnded));
  EXPECT_NEAR(Camera().m_fYaw, -4.5f, 1e-5f) << "only moved touches";

  // The turn is scaled by the screen's size, so a height of 0 must be caught before it becomes a
  // divisor; pitch then keeps its value.
  m_Platform.SetScreenHeight(0);
  Camera().OnTouch(Moved(10, 10));
  EXPECT_NEAR(Camera().m_fPitch, 4.5f, 1e-5f) << "a screen without size turns nothing";
}

TEST_F(FreeCameraTest, InputCodesMoveItLevelUnlessAPointerButtonIsHeld) {
  struct Case {
    bool slow;
    float distance;
  };
  // One second with the right code held covers 2 units with the slow code and 20 without it. The
  // eye returns to the origin for each case so the distances don't add up.
  for (const Case c : {Case{true, 2.0f}, Case{false, 20.0f}}) {
    m_Platform.m_Held = {CUICameraFree::kCodeRight};
    if (c.slow) m_Platform.m_Held.insert(CUICameraFree::kCodeSlow);
    Camera().m_vEye = Vec3{};
    Run(60);
    EXPECT_NEAR(Camera().m_vEye.x, c.distance, 1e-3f);
    EXPECT_EQ(Camera().m_vEye.y, 0.0f);
    EXPECT_EQ(Camera().m_vEye.z, 0.0f);
  }

  m_Platform.m_Held = {CUICameraFree::kCodeForward};
  // A steep pitch makes the two ways of moving differ: level forward motion keeps y at 10 and
  // covers 10 units of z in half a second.
  Camera().m_fPitch = 1.2f;
  Camera().m_vEye = Vec3{0, 10, 0};
  Run(30);
  EXPECT_EQ(Camera().m_vEye.y, 10.0f) << "level with the ground";
  EXPECT_NEAR(Camera().m_vEye.z, 10.0f, 1e-3f);
  // With the button held, the same half second follows the view instead. Ten units at a pitch of
  // 1.2 drop the eye by 10 * sin(1.2), about 9.3, which is far beyond the 5 asked for.
  m_Platform.m_Pointer.m_auiButtons[2] = 1;
  Run(30);
  EXPECT_LT(Camera().m_vEye.y, 10.0f - 5.0f) << "along the view, down";

  m_Platform.m_Held = {CUICameraFree::kCodeFarther};
  // 200 updates are over three seconds, enough to run into the limit; the look distance stops at
  // 30 going out and at 1 coming in.
  Run(200);
  EXPECT_FLOAT_EQ(Camera().m_fLookDistance, 30.0f);
  m_Platform.m_Held = {CUICameraFree::kCodeNearer};
  Run(200);
  EXPECT_FLOAT_EQ(Camera().m_fLookDistance, 1.0f);
}

TEST_F(FreeCameraTest, DollyKeyAndViewDerivation) {
  Camera().m_fYaw = 0.3f;
  Camera().m_fPitch = 0.4f;
  // One update with no code held is needed before reading the view: changing the angles alone
  // leaves the vectors as they were.
  Run(1);
  const Vec3 view = Camera().m_vView;
  EXPECT_NEAR(view.Length(), 1.0f, 1e-6f);
  EXPECT_EQ(Camera().GetRight(), (Vec3{std::cos(0.3f), 0, -std::sin(0.3f)}));
  EXPECT_NEAR(Distance(Camera().m_vLookPoint, Camera().m_vEye + view * 10.0f), 0.0f, 1e-5f);

  struct Case {
    bool fine;
    float share;
  };
  // A positive dolly count moves the eye back against the view: 3 steps of 0.2 give -0.6, and the
  // fine code cuts a step to a quarter, 3 * 0.05 = 0.15.
  for (const Case c : {Case{false, -0.6f}, Case{true, -0.15f}}) {
    m_Platform.m_Held.clear();
    if (c.fine) m_Platform.m_Held.insert(CUICameraFree::kCodeFineDolly);
    Camera().m_vEye = Vec3{};
    Camera().Dolly(3);
    EXPECT_NEAR(Distance(Camera().m_vEye, view * c.share), 0.0f, 1e-6f);
  }

  Event_Key key;
  key.m_uiCode = 32;
  // Entry 0 follows key 32 going down, while entries 1 and 2 follow the flags 0x2 and 0x4. Those
  // two are taken from the event whatever its key, as the event for key 33 shows by setting entry
  // 1.
  key.m_uiFlags = Event_Key::kFlagDown | 0x4;
  Camera().OnKey(key);
  EXPECT_TRUE(Camera().m_abKeys[0]);
  EXPECT_FALSE(Camera().m_abKeys[1]);
  EXPECT_TRUE(Camera().m_abKeys[2]);
  key.m_uiCode = 33;
  key.m_uiFlags = 0x2;
  Camera().OnKey(key);
  EXPECT_TRUE(Camera().m_abKeys[0]) << "another key leaves key 32's state";
  EXPECT_TRUE(Camera().m_abKeys[1]);
}

TEST_F(FreeCameraTest, CopiesAndTakesOverAnotherCamerasView) {
  TSmartPtr<CSGCamera> scene(new CSGCamera());
  scene->SetFov(50.0f);
  scene->SetAspect(2.0f);
  scene->SetNear(0.5f);
  scene->SetFar(700.0f);
  // Looking from (0, 10, -10) at the origin goes down as far as it goes forward, so pitch is 45
  // degrees, 0.785398, and positive means down. Yaw 0 faces +z. The look distance reads 10, not
  // the 14.14 to the origin.
  scene->LookAt(Vec3{0, 10, -10}, Vec3{});
  Camera().CopyFrom(*scene);
  EXPECT_NEAR(Camera().m_fPitch, 0.785398f, 1e-5f);
  EXPECT_NEAR(Camera().m_fYaw, 0.0f, 1e-5f);
  EXPECT_EQ(Camera().m_vEye, (Vec3{0, 10, -10}));
  EXPECT_FLOAT_EQ(Camera().m_fLookDistance, 10.0f);
  EXPECT_EQ(Camera().m_fFov, 50.0f);
  EXPECT_EQ(Camera().m_fAspect, 2.0f);
  EXPECT_EQ(Camera().m_fFar, 700.0f);

  TSmartPtr<CUICameraChase> chase(new CUICameraChase());
  chase->m_vEye = Vec3{1, 2, 3};
  // The view is deliberately four units long: TakeOver has to normalise it to (0, -1, 0). With no
  // horizontal part there is no yaw to compute, so the earlier 0.7 must survive.
  chase->m_vView = Vec3{0, -4, 0};
  chase->SetFar(100.0f);
  Camera().m_fYaw = 0.7f;
  Camera().TakeOver(chase.Get());
  EXPECT_EQ(Camera().m_fYaw, 0.7f) << "straight down has no bearing";
  EXPECT_NEAR(Camera().m_fPitch, 1.5707964f, 1e-5f);
  EXPECT_EQ(Camera().m_vEye, (Vec3{1, 2, 3}));
  EXPECT_EQ(Camera().m_vView, (Vec3{0, -1, 0}));
  EXPECT_EQ(Camera().m_fFar, 100.0f);
  EXPECT_EQ(Camera().m_fFov, 50.0f) << "the field of view stays";
  Camera().TakeOver(nullptr);
  EXPECT_EQ(Camera().m_vEye, (Vec3{1, 2, 3}));
}

TEST_F(FreeCameraTest, FocusesFromItsDirection) {
  Camera().m_fPitch = 0.5f;
  Run(1);
  Camera().Apply();
  const Vec3 view = Camera().m_vView;
  // A sphere fits when its radius over the smaller half-angle tangent is the distance, so the
  // narrower side of the screen decides; one unit of margin is added. The tangents are read after
  // Apply.
  const float fitting = 2.0f / std::fmin(Camera().m_fTanH, Camera().m_fTanV) + 1.0f;
  Camera().FocusOn(Vec3{3, 0, 3}, 2.0f, true);
  EXPECT_NEAR(Distance(Camera().m_vEye, Vec3{3, 0, 3} - view * fitting), 0.0f, 1e-5f);
  EXPECT_NEAR(Camera().m_fLookDistance, fitting, 1e-5f);
  EXPECT_NEAR(Camera().m_fPitch, 0.5f, 1e-5f);

  // Without fit, from where the view crosses the point's height, unless
  // that is nearer than fitting.
  Camera().m_vEye = Vec3{0, 40, 0};
  // From a height of 40 at pitch 0.5, the view falls 0.479 per unit and meets height 0 after about
  // 83.4 units. That is past the limit of 30 on the farther code, which FocusOn does not apply.
  Camera().FocusOn(Vec3{3, 0, 3}, 2.0f, false);
  EXPECT_NEAR(Camera().m_fLookDistance, std::fmax(std::fabs(40.0f / view.y), fitting), 1e-3f);
  // A level view never crosses it: the fitting distance, and no NaN.
  Camera().m_vView = Vec3{1, 0, 0};
  // The view was set without touching pitch, which still held 0.5; reading 0 afterwards shows that
  // FocusOn takes its angles from the view vector.
  Camera().FocusOn(Vec3{3, 0, 3}, 2.0f, false);
  EXPECT_NEAR(Camera().m_fLookDistance, fitting, 1e-5f);
  EXPECT_EQ(Camera().m_fPitch, 0.0f);
}

// --- The scene-graph camera -----------------------------------------------------------

class SceneCameraTest : public ::testing::Test {
 protected:
  CCameraPlatform m_Platform;
  CViewDevice m_Device;
  TSmartPtr<CUICameraSG> m_spCamera{new CUICameraSG()};
};

TEST_F(SceneCameraTest, WidensASixteenByNineSourceOnEachCall) {
  TSmartPtr<CSGCamera> wide(new CSGCamera());
  wide->SetAspect(16.0f / 9.0f);
  wide->SetFov(80.0f);
  TSmartPtr<CSGCamera> classic(new CSGCamera());
  classic->SetAspect(4.0f / 3.0f);
  classic->SetFov(80.0f);
  m_spCamera->SetSource(wide.Get(), true);
  // Widening multiplies the source's own field of view and keeps no mark of it, so a repeated call
  // compounds: 80 to 88 to 96.8. The 4:3 source stays at 80 under the same flag.
  m_spCamera->SetSource(wide.Get(), true);
  EXPECT_FLOAT_EQ(wide->m_fFov, 80.0f * 1.1f * 1.1f);
  EXPECT_NEAR(wide->m_fFov, 96.8f, 1e-4f);
  m_spCamera->SetSource(classic.Get(), true);
  EXPECT_EQ(classic->m_fFov, 80.0f);
}

TEST_F(SceneCameraTest, MirrorsAnAnimatedSourceEveryFrameWithTheScreensAspect) {
  m_spCamera->Apply();
  EXPECT_EQ(m_Device.m_iViews, 0) << "no source: nothing handed over";

  TSmartPtr<CSGCamera> source(new CSGCamera());
  source->SetAspect(16.0f / 9.0f);
  source->SetFov(60.0f);
  m_spCamera->SetSource(source.Get(), false);
  EXPECT_EQ(m_Device.m_iViews, 1) << "applied at once";
  for (int frame = 0; frame < 3; ++frame) {
    // The scene's animation moves its camera between frames.
    const float t = static_cast<float>(frame);
    source->LookAt(Vec3{t, 5, -10 + t}, Vec3{t * 2, 0, 0});
    // The world matrix has to be brought up to date before Apply, which mirrors that matrix; its
    // row 3 is the eye and its row 2 the view.
    source->UpdateTransform(nullptr, 0);
    m_spCamera->Apply();
    const Matrix43& mirrored = m_spCamera->m_Spatial.m_World.m_Transform;
    const Matrix43& original = source->m_Spatial.m_World.m_Transform;
    for (int row = 0; row < 4; ++row) ExpectNear(mirrored.rows[row], original.rows[row]);
    ExpectNear(m_spCamera->m_vEye, original.rows[3]);
    ExpectNear(m_spCamera->m_vView, original.rows[2]);
    EXPECT_FLOAT_EQ(m_spCamera->m_fAspect, 1024.0f / 768.0f);
    EXPECT_EQ(m_spCamera->m_fFov, 60.0f);
    // SetSource already handed over one view, so frame 0 ends at 2 and frame 2 at 4.
    EXPECT_EQ(m_Device.m_iViews, frame + 2);
  }

  // Drops the test's reference to the source, so the next Apply must neither read it nor hand over
  // a fifth view.
  source.Reset();
  m_spCamera->Apply();
  EXPECT_EQ(m_Device.m_iViews, 4) << "a source that is gone shows nothing new";
}

}  // namespace
}  // namespace vost::test
