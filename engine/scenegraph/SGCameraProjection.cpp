// CSGCamera's projection, frustum and the conversions between world points
// and the screen.

#include "platform/Platform.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGCamera.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// Degrees to radians the camera's way: 3.1415 / 180, not pi / 180.
float HalfAngle(float degrees) { return degrees * 0.5f * 3.1415f * 0.0055555557f; }

/// The smallest view size and aspect the projection divides by.
constexpr float kMinExtent = 0.001f;

/// The side of a point that cannot be projected, in screen units: 1 for a
/// negative coordinate, -1 for a positive one, 0 for zero.
float Side(float value) { return value < 0 ? 1.0f : (value > 0 ? -1.0f : 0.0f); }

// The position itself gives zero. The normal must have unit length, since TestSphere compares the
// result with a radius.
CSGCamera::SPlane PlaneThrough(const Vec3& normal, const Vec3& position) { return {normal, -Dot(normal, position)}; }

/// The render target's size, false when there is none to measure.
bool TargetSize(float& width, float& height) {
  CRenderDevice* device = CRenderDevice::Get();
  // An empty target counts as none, because callers divide by the size returned here.
  if (!device || device->GetWidth() == 0 || device->GetHeight() == 0) return false;
  width = static_cast<float>(device->GetWidth());
  height = static_cast<float>(device->GetHeight());
  return true;
}

}  // namespace

void CSGCamera::UpdateProjection() {
  if (!(m_uiCamFlags & kProjectionDirty)) return;
  const bool ortho = IsOrthographic();
  // In orthographic mode the tangents keep their old values; that path does not read them, and
  // SetOrthographic raises these bits on a change of mode.
  if (m_uiCamFlags & kProjectionScales) {
    if (ortho) {
      m_afProj[0] = 2.0f / std::max(m_fAspect, kMinExtent);
      m_afProj[1] = 2.0f / std::max(m_fFov, kMinExtent);
    } else {
      m_fTanH = std::tan(HalfAngle(m_fFov));
      // An aspect of 0 would make the vertical scale 0 and the frustum
      // degenerate; it is held at the orthographic minimum instead.
      m_fTanV = m_fTanH / std::max(m_fAspect, kMinExtent);
      m_afProj[0] = 1.0f / m_fTanH;
      m_afProj[1] = 1.0f / m_fTanV;
    }
  }
  if (m_uiCamFlags & kDepthTerms) {
    CRenderDevice* device = CRenderDevice::Get();
    const bool zeroToOne = !device || device->IsDepthRangeZeroToOne();
    const float n = m_fNear;
    const float f = m_fFar;
    if (!ortho) {
      // View z is negative ahead: with a zero-to-one range (a * z + b) / -z is 0 at z = -n and 1
      // at z = -f, otherwise -1 and 1. Near and far must differ, or n - f is zero.
      m_afProj[2] = zeroToOne ? f / (n - f) : (n + f) / (n - f);
      m_afProj[3] = zeroToOne ? n * f / (n - f) : 2.0f * n * f / (n - f);
    } else if (zeroToOne) {
      m_afProj[2] = -1.0f / f;
      m_afProj[3] = 0.0f;
    } else {
      m_afProj[2] = 2.0f / (n - f);
      m_afProj[3] = (n + f) / (n - f);
    }
  }
  if (m_uiCamFlags & kOffsetTerms) {
    m_afProj[4] = -m_vOffset.x;
    m_afProj[5] = -m_vOffset.y;
  }
  // The frustum bits stay up, as UpdateFrustum still needs them to see that the angles changed.
  m_uiCamFlags &= ~kProjectionDirty;
}

void CSGCamera::UpdateFrustum() {
  const bool ortho = IsOrthographic();
  if (m_uiCamFlags & (kFovChanged | kAspectChanged)) {
    if (ortho) {
      m_fSinH = m_fSinV = 0.0f;
      m_fCosH = m_fCosV = 1.0f;
    } else {
      const float h = HalfAngle(m_fFov);
      // The aspect is already folded into m_fTanV, so UpdateProjection must have run first.
      const float v = std::atan(m_fTanV);
      m_fSinH = std::sin(h);
      m_fCosH = std::cos(h);
      m_fSinV = std::sin(v);
      m_fCosV = std::cos(v);
    }
  }
  const Matrix43& world = m_Spatial.m_World.m_Transform;
  const Vec3& R = world.rows[0];
  const Vec3& U = world.rows[1];
  const Vec3& F = world.rows[2];
  const Vec3& P = world.rows[3];

  // The plane's value is the distance ahead of the eye less m_fNear: with near at 1, a point 3
  // units ahead gives 2.
  m_Planes[kPlaneNear] = {F, -m_fNear - Dot(F, P)};
  m_Planes[kPlaneFar] = {-F, m_fFar + Dot(F, P)};
  SPlane* side = &m_Planes[kPlaneSide0];
  if (ortho) {
    const float w = m_fAspect * 0.5f;
    const float h = m_fFov * 0.5f;
    // A view width of 10 keeps points from -5 to 5 along R. Side 0 bounds the -R side here, but
    // the +R side in perspective.
    side[0] = {R, w - Dot(R, P)};
    side[1] = {-R, w + Dot(R, P)};
    side[2] = {U, h - Dot(U, P)};
    side[3] = {-U, h + Dot(U, P)};
  } else {
    if (std::fabs(m_vOffset.x) <= 0.0001f) {
      // These normals are already unit length, as sin^2 + cos^2 = 1. At 90 degrees side 0 is about
      // 0.707 * (F - R): a point 3 ahead and 2 along R gives 0.707, inside; 4 along R gives
      // -0.707, outside.
      side[0] = PlaneThrough(F * m_fSinH - R * m_fCosH, P);
      side[1] = PlaneThrough(F * m_fSinH + R * m_fCosH, P);
    } else {
      const float k = 1.0f / m_fTanH;
      const float o = m_vOffset.x;
      // An offset makes the two half angles unequal, so the normal comes from Project's x: o - x *
      // k / z >= -1 becomes (1 + o) * z - k * x >= 0. Its length varies, hence Normalise.
      side[0] = PlaneThrough(Normalise(F * (1 + o) - R * k), P);
      side[1] = PlaneThrough(Normalise(F * (1 - o) + R * k), P);
    }
    if (std::fabs(m_vOffset.y) <= 0.0001f) {
      side[2] = PlaneThrough(F * m_fSinV + U * m_fCosV, P);
      side[3] = PlaneThrough(F * m_fSinV - U * m_fCosV, P);
    } else {
      const float k = 1.0f / m_fTanV;
      const float o = m_vOffset.y;
      // The same derivation for y, which grows downwards: side 2 is the bottom edge, side 3 the
      // top.
      side[2] = PlaneThrough(Normalise(F * (1 + o) + U * k), P);
      side[3] = PlaneThrough(Normalise(F * (1 - o) - U * k), P);
    }
  }
  m_uiCamFlags &= ~kFrustumBits;
}

bool CSGCamera::TestSphere(const CBoundSphere& sphere) const {
  for (const SPlane& plane : m_Planes) {
    // A centre 1.5 outside with radius 2 passes. Planes are tested one by one, so a sphere outside
    // near a corner can pass too.
    if (Dot(plane.m_vNormal, sphere.m_vCentre) + plane.m_fD < -sphere.m_fRadius) return false;
  }
  return true;
}

bool CSGCamera::Project(Vec2& out, const Vec3& point) {
  if (m_uiCamFlags & kProjectionDirty) UpdateProjection();
  const Matrix43& world = m_Spatial.m_World.m_Transform;
  const Vec3 d = point - world.rows[3];
  const float x = Dot(world.rows[0], d);
  const float y = Dot(world.rows[1], d);
  const float z = Dot(world.rows[2], d);
  // Rejecting z = 0 as well keeps the division below defined. Near, far and the screen edges are
  // not tested, so true can come with coordinates beyond +-1.
  if (z <= 0) {
    out = {Side(x), Side(y)};
    return false;
  }
  const float xs = m_afProj[0];
  const float ys = m_afProj[1];
  if (IsOrthographic()) {
    out = {m_vOffset.x - x * xs, -y * ys - m_vOffset.y};
  } else {
    out = {m_vOffset.x - x * xs / z, -y * ys / z - m_vOffset.y};
  }
  return true;
}

bool CSGCamera::ProjectToRect(Vec2& out, const Vec3& point, float width, float height) {
  if (!Project(out, point)) return false;
  // Maps -1..1 to 0..width: -0.25 on a width of 800 gives 300.
  out = {0.5f * (out.x * width + width), 0.5f * (out.y * height + height)};
  return true;
}

bool CSGCamera::WorldToScreen(Vec2& out, const Vec3& point) {
  CPlatform* platform = CPlatform::Get();
  if (!platform) return false;
  return ProjectToRect(out, point, static_cast<float>(platform->GetScreenWidth()),
                       static_cast<float>(platform->GetScreenHeight()));
}

void CSGCamera::ScreenToWorld(Vec3& out, float x, float y, float depth) {
  float width = 0;
  float height = 0;
  float nx = 0;
  float ny = 0;
  if (TargetSize(width, height)) {
    nx = (x - width / 2) / (width / 2);
    ny = (y - height / 2) / (height / 2);
  }
  const Matrix43& world = m_Spatial.m_World.m_Transform;
  const Vec3& R = world.rows[0];
  const Vec3& U = world.rows[1];
  const Vec3& F = world.rows[2];
  const Vec3& P = world.rows[3];
  if (IsOrthographic()) {
    out = P - R * nx - U * ny + F * depth;
    return;
  }
  UpdateProjection();
  // The depth runs along F, not along the slanted ray: nx = 0.5 with a tangent of 1 and depth 10
  // moves 5 units against R.
  out = P - R * (nx * m_fTanH * depth) - U * (ny * m_fTanV * depth) + F * depth;
}

void CSGCamera::SetProjectionCentre(float x, float y) {
  float width = 0;
  float height = 0;
  if (!TargetSize(width, height)) return;
  SetOffset({(2 * x - width) / width, (2 * y - height) / height});
}

u32 CSGCamera::GetAspectClass() const {
  // The index is the returned class, so the order matters. The entries lie more than 0.02 apart,
  // so at most one can match.
  static constexpr float kClasses[] = {16.0f / 9.0f, 1.6f, 4.0f / 3.0f, 1.5f};
  for (u32 i = 0; i < 4; ++i) {
    if (std::fabs(m_fAspect - kClasses[i]) <= 0.01f) return i;
  }
  return 4;
}

}  // namespace vost
