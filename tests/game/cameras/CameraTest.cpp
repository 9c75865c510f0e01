// The game cameras as the world makes them: the chase camera's projection
// and view, the free camera's projection, and the base apply, which builds
// the view from the eye and the view vector and does nothing for a view
// straight up or down (its view checked against GLM's look-at).

#include "CameraFixtures.h"
#include "cameras/Camera.h"
#include "cameras/UICameraChase.h"
#include "cameras/UICameraFree.h"
#include "cameras/UICameraSG.h"
#include "platform/Platform.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace vost {
namespace {

// Drives the cameras directly, without a world: a test builds one, sets its public eye, view and
// shake fields, calls Apply, and reads either the camera's own transform or the matrix that
// reached the recording device. The device has to exist before Apply, and the platform before a
// camera whose aspect comes from the screen. GLM serves as an independent reference, with this
// conversion as the bridge between the two vector types. The last test covers the scene camera,
// which works on another camera's field of view instead of its own.
glm::vec3 ToGlm(const Vec3& v) { return glm::vec3(v.x, v.y, v.z); }

// Compares component by component with a small tolerance, for results that went through a
// normalisation; values that are just stored are compared exactly elsewhere.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-6f);
  EXPECT_NEAR(a.y, b.y, 1e-6f);
  EXPECT_NEAR(a.z, b.z, 1e-6f);
}

// The aspect is 1024 / 768 = 1.3333334, from the fixture platform's screen, so the platform must
// be made first.
TEST(CameraTest, TheChaseCameraLooksDownWithTheScreensAspect) {
  test::CCameraPlatform platform;
  TSmartPtr<CUICameraChase> chase(new CUICameraChase());
  EXPECT_STREQ(chase->GetRTTI()->m_pszName, "CUICameraChase");
  EXPECT_TRUE(IsKindOf<CCamera>(chase.Get()));
  EXPECT_EQ(chase->m_vView, (Vec3{1, -1, 0}));
  EXPECT_TRUE(chase->m_bSnap);
  // Switched on beforehand to give the later check something to prove: after SetFov the camera is
  // in perspective.
  chase->SetOrthographic(true);
  chase->SetFov(80.0f, 1.0f);
  EXPECT_EQ(chase->m_fFov, 80.0f);
  EXPECT_EQ(chase->m_fAspect, 1.3333334f);
  EXPECT_FALSE(chase->IsOrthographic());
  EXPECT_NE(chase->m_uiCamFlags & CSGCamera::kFrustumDirty, 0u);
  // The second argument scales the angle and is not an aspect: 40 x 0.5 = 20.
  chase->SetFov(40.0f, 0.5f);
  EXPECT_EQ(chase->m_fFov, 20.0f);
}

TEST(CameraTest, TheFreeAndSceneCamerasStartAsTheWorldMakesThem) {
  test::CCameraPlatform platform;
  TSmartPtr<CUICameraFree> free(new CUICameraFree(nullptr));
  EXPECT_STREQ(free->GetRTTI()->m_pszName, "CUICameraFree");
  EXPECT_EQ(free->m_fFov, 80.0f);
  EXPECT_EQ(free->m_fNear, 1.0f);
  EXPECT_EQ(free->m_fFar, 200.0f);
  EXPECT_EQ(free->m_fAspect, 1.3333334f);
  EXPECT_FALSE(free->IsOrthographic());
  EXPECT_EQ(free->m_fLookDistance, 10.0f);
  EXPECT_EQ(free->m_vRight, (Vec3{1, 0, 0}));
  TSmartPtr<CUICameraSG> scene(new CUICameraSG());
  EXPECT_STREQ(scene->GetRTTI()->m_pszName, "CUICameraSG");
  EXPECT_EQ(scene->m_Source.Get(), nullptr);
  EXPECT_EQ(scene->m_vView, (Vec3{1, 0, 0}));
}

TEST(CameraTest, ApplyBuildsTheViewAndIgnoresAViewWithoutHorizontalPart) {
  test::CViewDevice device;
  TSmartPtr<CCamera> camera(new CCamera());
  // A view straight down has no horizontal part, so no right vector can be derived from it. Apply
  // then leaves the device alone entirely, handing over neither view nor projection.
  camera->m_vView = Vec3{0, -1, 0};
  camera->Apply();
  EXPECT_EQ(device.m_iViews, 0);
  EXPECT_EQ(device.m_iProjections, 0);

  camera->m_vEye = Vec3{2, 3, 4};
  camera->m_vShakeOffset = Vec3{0.5f, 0, 0};
  camera->m_vView = Vec3{1, -1, 0};
  camera->Apply();
  EXPECT_EQ(device.m_iViews, 1);
  EXPECT_EQ(device.m_iProjections, 1);
  const Matrix43& world = camera->m_Spatial.m_World.m_Transform;
  // Row 3 is the position with the shake added, 2 + 0.5 = 2.5 in x. Row 2 is the unit view
  // direction. Row 0 is the right vector (z, 0, -x) of the view, here (0, 0, -1).
  ExpectNear(world.rows[3], Vec3{2.5f, 3, 4});
  ExpectNear(world.rows[2], Normalise(Vec3{1, -1, 0}));
  ExpectNear(world.rows[0], Vec3{0, 0, -1});
}

TEST(CameraTest, TheViewHandedOverIsTheReferenceLookAt) {
  struct Case {
    Vec3 eye, view, shake;
  };
  // The cases cover a chase-like view, a downward one, an upward one and one almost straight down.
  // The last still has a small horizontal part, so it has to be applied.
  const Case cases[] = {
      {Vec3{0, 7.5f, -5}, Vec3{0, -6.9f, 5}, Vec3{}},
      {Vec3{2, 3, 4}, Vec3{1, -1, 0}, Vec3{0.25f, 0, -0.4f}},
      {Vec3{-10, 20, 3}, Vec3{-3, 0.5f, 4}, Vec3{0.1f, 0, 0.1f}},
      {Vec3{1, 1, 1}, Vec3{0.01f, -5, -0.2f}, Vec3{}},
  };
  test::CViewDevice device;
  TSmartPtr<CCamera> camera(new CCamera());
  for (const Case& c : cases) {
    camera->m_vEye = c.eye;
    camera->m_vView = c.view;
    camera->m_vShakeOffset = c.shake;
    camera->Apply();
    // Rebuilds the up vector the camera should use: the right vector lies level, and view x right
    // is perpendicular to both. For the view (1, -1, 0), right is (0, 0, -1) and up is (1, 1, 0),
    // before normalising.
    const Vec3 right = Normalise(Vec3{c.view.z, 0, -c.view.x});
    const glm::vec3 eye = ToGlm(c.eye + c.shake);
    // lookAt takes a point to look at, not a direction, hence eye plus view. The shake moves the
    // eye and the point alike, so it shifts the camera without turning it.
    const glm::mat4 reference = glm::lookAt(eye, eye + ToGlm(c.view), ToGlm(Cross(c.view, right)));
    for (int i = 0; i < 10; ++i) {
      const Vec3 point{static_cast<float>(i) - 4.5f, static_cast<float>(i % 3) * 2.0f, 7.0f - static_cast<float>(i)};
      const Vec3 ours = device.m_View.TransformPoint(point);
      const glm::vec4 theirs = reference * glm::vec4(ToGlm(point), 1.0f);
      EXPECT_NEAR(ours.x, theirs.x, 1e-5f) << i;
      EXPECT_NEAR(ours.y, theirs.y, 1e-5f) << i;
      EXPECT_NEAR(ours.z, theirs.z, 1e-5f) << i;
    }
  }
  const int views = device.m_iViews;
  camera->m_vView = Vec3{0, 2, 0};
  camera->Apply();
  EXPECT_EQ(device.m_iViews, views) << "straight up hands nothing over";
}

TEST(CameraTest, AViewportSetsTheAspectAndTheBaseOperationsDoNothing) {
  TSmartPtr<CCamera> camera(new CCamera());
  camera->m_uiCamFlags = 0;
  // With next to no height the aspect would be 8 million; such a viewport is ignored, and the
  // frustum is not marked dirty.
  camera->OnViewport(Rect{0, 0, 800, 0.0001f});
  EXPECT_EQ(camera->m_fAspect, 1.0f);
  EXPECT_EQ(camera->m_uiCamFlags, 0u);
  // The last two numbers are width and height, 800 / 400 = 2; the origin plays no part.
  camera->OnViewport(Rect{10, 20, 800, 400});
  EXPECT_EQ(camera->m_fAspect, 2.0f);
  EXPECT_NE(camera->m_uiCamFlags & CSGCamera::kFrustumDirty, 0u);
  EXPECT_EQ(camera->GetRight(), (Vec3{1, 0, 0}));
  camera->m_vEye = Vec3{1, 2, 3};
  camera->TakeOver(camera.Get());
  camera->Recenter();
  camera->FocusOn(Vec3{5, 5, 5}, 2.0f, true);
  EXPECT_EQ(camera->m_vEye, (Vec3{1, 2, 3}));
}

// The widening multiplies the source camera's own angle by 1.1 and stores it there, so each
// further call compounds: 50 becomes 55, then 60.5. Passing false attaches the source without
// touching its angle.
TEST(UICameraSG, WideningGrowsOnlyASixteenByNineSourceAndOnEveryCall) {
  TSmartPtr<CSGCamera> wide(new CSGCamera());
  wide->m_fAspect = 16.0f / 9.0f;
  wide->m_fFov = 50.0f;
  TSmartPtr<CSGCamera> square(new CSGCamera());
  square->m_fFov = 50.0f;
  TSmartPtr<CUICameraSG> camera(new CUICameraSG());
  camera->SetSource(wide.Get(), false);
  EXPECT_EQ(camera->m_Source.Get(), wide.Get());
  EXPECT_FLOAT_EQ(wide->m_fFov, 50.0f) << "not without the widening";
  camera->SetSource(wide.Get(), true);
  camera->SetSource(wide.Get(), true);
  EXPECT_NEAR(wide->m_fFov, 50.0f * 1.21f, 1e-3f) << "twice";
  camera->SetSource(square.Get(), true);
  EXPECT_FLOAT_EQ(square->m_fFov, 50.0f) << "not 16:9";
  // A null source is accepted even with the widening on, and detaches the old one.
  camera->SetSource(nullptr, true);
  EXPECT_EQ(camera->m_Source.Get(), nullptr);
}

}  // namespace
}  // namespace vost
