// Cameras against GLM: projection terms against its clip-space builders,
// frustum planes against the Gribb-Hartmann extraction from GLM's matrices,
// the view matrix against lookAtRH and the blend's rotation against
// glm::slerp; projection of points to the screen and back.

#include "SGTestSupport.h"
#include "render/RenderDevice.h"
#include "scenegraph/AnimCurve.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <memory>

namespace vost {
namespace {

/// Records what a camera hands over and answers the depth convention and
/// target size it is given.
class CRecordingDevice : public CRenderDevice {
 public:
  bool IsDepthRangeZeroToOne() override { return m_bZeroToOne; }
  void SetView(const Matrix43& view) override { m_View = view; }
  void SetProjection(const Mat44& projection) override { m_Projection = projection; }
  u32 GetWidth() override { return 800; }
  u32 GetHeight() override { return 600; }

  bool m_bZeroToOne = true;
  Matrix43 m_View;
  Mat44 m_Projection;
};

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pDevice = std::make_unique<CRecordingDevice>();
    CRenderDevice::Set(m_pDevice.get());
  }
  void TearDown() override { CRenderDevice::Set(nullptr); }

  std::unique_ptr<CRecordingDevice> m_pDevice;
};

/// The horizontal half angle's tangent as the camera takes it: 3.1415, not pi.
float TanH(float fov) { return std::tan(fov * 0.5f * 3.1415f * 0.0055555557f); }

glm::vec3 ToGlm(const Vec3& v) { return {v.x, v.y, v.z}; }

void ExpectSame(const Mat44& actual, const glm::mat4& expected, float tolerance) {
  // GLM's m[column][row] times a column vector is the engine's m[row][column]
  // times a row vector: the same numbers in the same places.
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(actual.m[i][j], expected[i][j], tolerance * (1 + std::fabs(expected[i][j]))) << i << "," << j;
    }
  }
}

TEST_F(CameraTest, PerspectiveTermsMatchGlm) {
  struct SCase {
    float fov, aspect, nearPlane, farPlane;
  };
  const SCase cases[] = {{90, 1, 1, 400}, {60, 16.0f / 9.0f, 0.5f, 1000}, {110, 4.0f / 3.0f, 2, 50}};
  for (bool zeroToOne : {true, false}) {
    m_pDevice->m_bZeroToOne = zeroToOne;
    for (const SCase& c : cases) {
      CSGCamera camera;
      camera.SetFov(c.fov);
      camera.SetAspect(c.aspect);
      camera.SetNear(c.nearPlane);
      camera.SetFar(c.farPlane);
      camera.Apply();
      const float fovy = 2 * std::atan(TanH(c.fov) / c.aspect);
      const glm::mat4 expected = zeroToOne ? glm::perspectiveRH_ZO(fovy, c.aspect, c.nearPlane, c.farPlane)
                                           : glm::perspectiveRH_NO(fovy, c.aspect, c.nearPlane, c.farPlane);
      SCOPED_TRACE(testing::Message() << "fov " << c.fov << " zero-to-one " << zeroToOne);
      ExpectSame(m_pDevice->m_Projection, expected, 1e-5f);
      EXPECT_EQ(camera.m_uiCamFlags & CSGCamera::kAllDirty, 0u);
    }
  }
}

TEST_F(CameraTest, OrthographicTermsMatchGlm) {
  CSGCamera camera;
  camera.SetOrthographic(true);
  camera.SetAspect(40);
  camera.SetFov(30);
  camera.SetNear(2);
  camera.SetFar(300);
  m_pDevice->m_bZeroToOne = false;
  camera.Apply();
  ExpectSame(m_pDevice->m_Projection, glm::orthoRH_NO(-20.0f, 20.0f, -15.0f, 15.0f, 2.0f, 300.0f), 1e-6f);

  // The zero-to-one terms are -1/f and 0 whatever the near: GLM agrees only
  // for a near of 0.
  m_pDevice->m_bZeroToOne = true;
  camera.SetNear(0);
  camera.Apply();
  ExpectSame(m_pDevice->m_Projection, glm::orthoRH_ZO(-20.0f, 20.0f, -15.0f, 15.0f, 0.0f, 300.0f), 1e-6f);
  camera.SetNear(5);
  camera.Apply();
  EXPECT_FLOAT_EQ(camera.m_afProj[2], -1.0f / 300);
  EXPECT_EQ(camera.m_afProj[3], 0.0f);
}

TEST_F(CameraTest, EmptyExtentsAreHeldAtTheMinimum) {
  CSGCamera ortho;
  ortho.SetOrthographic(true);
  ortho.SetAspect(0);
  ortho.SetFov(0);
  ortho.UpdateProjection();
  EXPECT_FLOAT_EQ(ortho.m_afProj[0], 2000);
  EXPECT_FLOAT_EQ(ortho.m_afProj[1], 2000);

  // A perspective aspect of 0 gives no infinite tangent, which would make
  // the screen's middle row a point of NaN.
  CSGCamera perspective;
  perspective.SetAspect(0);
  perspective.UpdateTransform(nullptr, 0);
  EXPECT_TRUE(std::isfinite(perspective.m_afProj[1]));
  EXPECT_TRUE(std::isfinite(perspective.m_fTanV));
  Vec3 centre;
  perspective.ScreenToWorld(centre, 400, 300, 10);
  EXPECT_EQ(centre, (Vec3{0, 0, 10}));
}

/// The six planes of a world-to-clip matrix by Gribb and Hartmann, in the
/// camera's order, normalised: near, far, then left, right, bottom, top of
/// the view. The orthographic side planes come as +R, -R, +U, -U, and the
/// view's x runs along -R: right before left.
std::vector<glm::vec4> ExtractPlanes(const glm::mat4& clip, bool zeroToOne, bool ortho) {
  const glm::mat4 t = glm::transpose(clip);  // t[i] is row i of the matrix
  const glm::vec4 left = t[3] + t[0];
  const glm::vec4 right = t[3] - t[0];
  std::vector<glm::vec4> planes = {zeroToOne ? t[2] : t[3] + t[2], t[3] - t[2], ortho ? right : left,
                                   ortho ? left : right,           t[3] + t[1], t[3] - t[1]};
  for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

void ExpectPlanes(const CSGCamera& camera, const glm::mat4& clip, bool zeroToOne) {
  const std::vector<glm::vec4> expected = ExtractPlanes(clip, zeroToOne, camera.IsOrthographic());
  for (u32 i = 0; i < CSGCamera::kPlaneCount; ++i) {
    const CSGCamera::SPlane& p = camera.m_Planes[i];
    const float scale = 1 + std::fabs(expected[i].w);
    EXPECT_NEAR(p.m_vNormal.x, expected[i].x, 1e-4f) << "plane " << i;
    EXPECT_NEAR(p.m_vNormal.y, expected[i].y, 1e-4f) << "plane " << i;
    EXPECT_NEAR(p.m_vNormal.z, expected[i].z, 1e-4f) << "plane " << i;
    EXPECT_NEAR(p.m_fD, expected[i].w, 1e-4f * scale) << "plane " << i;
  }
}

TEST_F(CameraTest, FrustumPlanesMatchGribbHartmann) {
  const glm::vec3 eye(3, 4, -6);
  const glm::vec3 target(-2, 1, 8);
  const glm::mat4 view = glm::lookAtRH(eye, target, glm::vec3(0, 1, 0));
  for (bool zeroToOne : {true, false}) {
    m_pDevice->m_bZeroToOne = zeroToOne;
    for (const Vec2& offset : {Vec2{0, 0}, Vec2{0.3f, -0.2f}}) {
      CSGCamera camera;
      camera.SetFov(70);
      camera.SetAspect(1.5f);
      camera.SetNear(0.5f);
      camera.SetFar(200);
      camera.SetOffset(offset);
      camera.LookAt({3, 4, -6}, {-2, 1, 8});
      camera.UpdateTransform(nullptr, 0);
      const float fovy = 2 * std::atan(TanH(70) / 1.5f);
      glm::mat4 projection =
          zeroToOne ? glm::perspectiveRH_ZO(fovy, 1.5f, 0.5f, 200.0f) : glm::perspectiveRH_NO(fovy, 1.5f, 0.5f, 200.0f);
      projection[2][0] = -offset.x;
      projection[2][1] = -offset.y;
      SCOPED_TRACE(testing::Message() << "offset " << offset.x << " zero-to-one " << zeroToOne);
      ExpectPlanes(camera, projection * view, zeroToOne);
    }
  }

  CSGCamera ortho;
  ortho.SetOrthographic(true);
  ortho.SetAspect(40);
  ortho.SetFov(30);
  ortho.SetNear(2);
  ortho.SetFar(300);
  ortho.LookAt({3, 4, -6}, {-2, 1, 8});
  ortho.UpdateTransform(nullptr, 0);
  m_pDevice->m_bZeroToOne = false;
  ExpectPlanes(ortho, glm::orthoRH_NO(-20.0f, 20.0f, -15.0f, 15.0f, 2.0f, 300.0f) * view, false);
}

TEST_F(CameraTest, ViewMatrixMatchesLookAtRH) {
  CSGCamera camera;
  camera.LookAt({3, 4, -6}, {-2, 1, 8});
  camera.Apply();
  const glm::mat4 expected = glm::lookAtRH(glm::vec3(3, 4, -6), glm::vec3(-2, 1, 8), glm::vec3(0, 1, 0));
  for (int i = 0; i < 4; ++i) {
    const Vec3& row = m_pDevice->m_View.rows[i];
    EXPECT_NEAR(row.x, expected[i][0], 1e-5f) << "row " << i;
    EXPECT_NEAR(row.y, expected[i][1], 1e-5f) << "row " << i;
    EXPECT_NEAR(row.z, expected[i][2], 1e-5f) << "row " << i;
  }
}

TEST_F(CameraTest, SphereTestAgainstTheNearPlane) {
  CSGCamera camera;
  camera.LookAt({0, 0, 0}, {0, 0, 1});
  camera.UpdateTransform(nullptr, 0);
  // The near plane is z = 1: touching from outside by less than the radius
  // is inside; a centre farther out than the radius is not.
  EXPECT_TRUE(camera.TestSphere(CBoundSphere({0, 0, 0.5f}, 0.6f)));
  EXPECT_FALSE(camera.TestSphere(CBoundSphere({0, 0, 0.3f}, 0.6f)));
  EXPECT_FALSE(camera.TestSphere(CBoundSphere({0, 0, 401}, 0.5f)));
}

TEST_F(CameraTest, ProjectionToTheScreenAndBack) {
  CSGCamera camera;
  camera.LookAt({1, 2, 3}, {1, 2, 10});
  camera.UpdateTransform(nullptr, 0);
  Vec2 out;
  EXPECT_TRUE(camera.Project(out, {1, 2, 50}));
  EXPECT_EQ(out, (Vec2{0, 0}));
  // Behind the eye, on the side of its right axis.
  const Vec3 right = camera.m_Spatial.m_World.m_Transform.rows[0];
  EXPECT_FALSE(camera.Project(out, Vec3{1, 2, -5} + right));
  EXPECT_EQ(out, (Vec2{-1, 0}));

  camera.SetProjectionCentre(600, 150);
  EXPECT_EQ(camera.m_vOffset, (Vec2{0.5f, -0.5f}));
  EXPECT_TRUE(camera.Project(out, {1, 2, 50}));
  EXPECT_EQ(out, (Vec2{0.5f, 0.5f}));
  camera.SetOffset({0, 0});

  // A point projected to pixels comes back from those pixels at its depth.
  const Vec3 point{-3, 4, 20};
  ASSERT_TRUE(camera.ProjectToRect(out, point, 800, 600));
  Vec3 back;
  camera.ScreenToWorld(back, out.x, out.y, 17);
  EXPECT_NEAR(back.x, point.x, 1e-4f);
  EXPECT_NEAR(back.y, point.y, 1e-4f);
  EXPECT_NEAR(back.z, point.z, 1e-4f);
}

TEST(SGCamera, AspectClasses) {
  const std::pair<float, u32> cases[] = {{1.77f, 0}, {1.6f, 1}, {1.34f, 2}, {1.5f, 3}, {1.0f, 4}, {1.79f, 4}};
  for (const auto& [aspect, expected] : cases) {
    CSGCamera camera;
    camera.m_fAspect = aspect;
    EXPECT_EQ(camera.GetAspectClass(), expected) << aspect;
  }
}

// --- Blending -----------------------------------------------------------------------

/// t clamped, then t^2 (3 - 2t).
class CSmooth : public CAnimCurve {
 public:
  float Curve(float u) const override {
    const float t = CAnimCurve::Curve(u);
    return t * t * (3 - 2 * t);
  }
};

glm::quat WorldRotation(const CSGCamera& camera) {
  const Matrix43& m = camera.m_Spatial.m_World.m_Transform;
  // The axis rows are the columns of the column-vector rotation.
  return glm::quat_cast(glm::mat3(ToGlm(m.rows[0]), ToGlm(m.rows[1]), ToGlm(m.rows[2])));
}

void ExpectRotation(const CSGCamera& camera, const glm::quat& expected) {
  const glm::mat3 m = glm::mat3_cast(expected);
  for (int r = 0; r < 3; ++r) {
    const Vec3& row = camera.m_Spatial.m_World.m_Transform.rows[r];
    EXPECT_NEAR(row.x, m[r].x, 1e-4f) << "row " << r;
    EXPECT_NEAR(row.y, m[r].y, 1e-4f) << "row " << r;
    EXPECT_NEAR(row.z, m[r].z, 1e-4f) << "row " << r;
  }
}

TEST_F(CameraTest, BlendSlerpsTheWorldRotations) {
  CSGCamera a;
  a.LookAt({0, 5, -10}, {0, 0, 0});
  a.UpdateTransform(nullptr, 0);
  CSGCamera b;
  b.SetFov(50);
  b.SetAspect(2);
  b.LookAtUp({12, 1, 3}, {-4, 2, 0}, Normalise(Vec3{0.3f, 1, 0}));
  b.UpdateTransform(nullptr, 0);
  const CSmooth smooth;

  for (float t : {0.25f, 0.6f}) {
    CSGCamera c;
    c.BlendCameras(a, b, smooth, t);
    const float e = smooth.Curve(t);
    ExpectRotation(c, glm::slerp(WorldRotation(a), WorldRotation(b), e));
    EXPECT_FLOAT_EQ(c.m_fFov, 90 + (50 - 90) * e);
    const Vec3 position = c.m_Spatial.GetWorldPosition();
    EXPECT_NEAR(position.x, 12 * e, 1e-4f);

    // The frustum is that of a camera set up directly with the blended
    // fields and transform.
    CSGCamera direct;
    direct.SetFov(c.m_fFov);
    direct.SetAspect(c.m_fAspect);
    direct.SetNear(c.m_fNear);
    direct.SetFar(c.m_fFar);
    direct.m_Spatial.SetLocalTransform(c.m_Spatial.m_World.m_Transform);
    direct.UpdateTransform(nullptr, 0);
    for (u32 i = 0; i < CSGCamera::kPlaneCount; ++i) {
      EXPECT_NEAR(c.m_Planes[i].m_fD, direct.m_Planes[i].m_fD, 1e-4f) << "plane " << i;
      EXPECT_NEAR(Dot(c.m_Planes[i].m_vNormal, direct.m_Planes[i].m_vNormal), 1.0f, 1e-5f) << "plane " << i;
    }
  }

  // At 0: a's projection and position; the flags are b's (here
  // orthographic) with every stale cache recomputed.
  b.SetOrthographic(true);
  CSGCamera start;
  start.BlendCameras(a, b, smooth, -1);
  EXPECT_EQ(start.m_fFov, 90.0f);
  EXPECT_EQ(start.m_Spatial.GetWorldPosition(), a.m_Spatial.GetWorldPosition());
  EXPECT_EQ(start.m_uiCamFlags, b.m_uiCamFlags & ~CSGCamera::kAllDirty);
}

TEST_F(CameraTest, CloseRotationsBlendLinearly) {
  CSGCamera a;
  a.LookAt({0, 0, 0}, {0, 0, 10});
  a.UpdateTransform(nullptr, 0);
  CSGCamera b;
  b.LookAt({0, 0, 0}, {0.2f, 0, 10});  // about 1.1 degrees apart
  b.UpdateTransform(nullptr, 0);
  const glm::quat qa = WorldRotation(a);
  glm::quat qb = WorldRotation(b);
  ASSERT_GT(glm::dot(qa, qb), 0.999f);
  CSGCamera c;
  c.BlendCameras(a, b, CAnimCurve(), 0.3f);
  ExpectRotation(c, glm::normalize(qa * 0.7f + qb * 0.3f));
}

// --- Stored form ----------------------------------------------------------------------

class CameraFileTest : public test::SceneGraphTest {};

TEST_F(CameraFileTest, ReadCamerasArePerspectiveAndFullyDirty) {
  CSGCamera camera;
  camera.SetNameFromCString("cam");
  camera.SetAspect(1.25f);
  camera.SetFov(45);
  camera.SetNear(0.25f);
  camera.SetFar(90);
  camera.SetOrthographic(true);
  camera.UpdateProjection();
  TSmartPtr<CSerializable> read = Read(Write(&camera));
  CSGCamera* copy = KindCast<CSGCamera>(read.Get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->m_fAspect, 1.25f);
  EXPECT_EQ(copy->m_fFov, 45.0f);
  EXPECT_EQ(copy->m_fNear, 0.25f);
  EXPECT_EQ(copy->m_fFar, 90.0f);
  EXPECT_EQ(copy->m_uiCamFlags, CSGCamera::kAllDirty);

  TSmartPtr<CSGObject> clone = camera.Clone();
  ASSERT_TRUE(KindCast<CSGCamera>(clone.Get()));
  EXPECT_EQ(KindCast<CSGCamera>(clone.Get())->m_uiCamFlags, CSGCamera::kAllDirty | CSGCamera::kOrthographic);
}

}  // namespace
}  // namespace vost
