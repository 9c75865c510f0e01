// The game cameras as the world makes them: the chase camera's projection
// and view, the free camera's projection, and the base apply, which builds
// the view from the eye and the view vector and does nothing for a view
// straight up or down.

#include "cameras/Camera.h"
#include "cameras/UICameraChase.h"
#include "cameras/UICameraFree.h"
#include "cameras/UICameraSG.h"
#include "platform/Platform.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

/// A platform with a 1024 x 768 screen, current while it lives.
class CScreenPlatform : public CPlatform {
 public:
  CScreenPlatform() {
    SetScreenWidth(1024);
    SetScreenHeight(768);
    SetInstance(this);
  }
};

/// Counts the matrices a camera hands over.
class CMatrixDevice : public CRenderDevice {
 public:
  CMatrixDevice() { CRenderDevice::Set(this); }
  ~CMatrixDevice() override { CRenderDevice::Set(nullptr); }
  void SetView(const Matrix43&) override { ++m_iViews; }
  void SetProjection(const Mat44&) override { ++m_iProjections; }
  int m_iViews = 0;
  int m_iProjections = 0;
};

void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-6f);
  EXPECT_NEAR(a.y, b.y, 1e-6f);
  EXPECT_NEAR(a.z, b.z, 1e-6f);
}

TEST(CameraTest, TheChaseCameraLooksDownWithTheScreensAspect) {
  CScreenPlatform platform;
  TSmartPtr<CUICameraChase> chase(new CUICameraChase());
  EXPECT_STREQ(chase->GetRTTI()->m_pszName, "CUICameraChase");
  EXPECT_TRUE(IsKindOf<CCamera>(chase.Get()));
  EXPECT_EQ(chase->m_vView, (Vec3{1, -1, 0}));
  EXPECT_TRUE(chase->m_bSnap);
  chase->SetOrthographic(true);
  chase->SetFov(80.0f, 1.0f);
  EXPECT_EQ(chase->m_fFov, 80.0f);
  EXPECT_EQ(chase->m_fAspect, 1.3333334f);
  EXPECT_FALSE(chase->IsOrthographic());
  EXPECT_NE(chase->m_uiCamFlags & CSGCamera::kFrustumDirty, 0u);
  chase->SetFov(40.0f, 0.5f);
  EXPECT_EQ(chase->m_fFov, 20.0f);
}

TEST(CameraTest, TheFreeAndSceneCamerasStartAsTheWorldMakesThem) {
  CScreenPlatform platform;
  TSmartPtr<CUICameraFree> free(new CUICameraFree());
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
  CMatrixDevice device;
  TSmartPtr<CCamera> camera(new CCamera());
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
  ExpectNear(world.rows[3], Vec3{2.5f, 3, 4});
  ExpectNear(world.rows[2], Normalise(Vec3{1, -1, 0}));
  ExpectNear(world.rows[0], Vec3{0, 0, -1});
}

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
  camera->SetSource(nullptr, true);
  EXPECT_EQ(camera->m_Source.Get(), nullptr);
}

}  // namespace
}  // namespace vost
