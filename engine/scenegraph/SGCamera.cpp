#include "scenegraph/SGCamera.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MathConstants.h"
#include "render/RenderDevice.h"
#include "scenegraph/AnimCurve.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGCamera, "CSGCamera", CSGSpatial);
VOST_DEFINE_CLASS_RECORD(CSGCamera, "SGCA", nullptr);

namespace {

// --- Rotations as quaternions, for the blend -------------------------------------

struct SQuat {
  float x = 0, y = 0, z = 0, w = 1;
};

float Dot(const SQuat& a, const SQuat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
SQuat Add(const SQuat& a, const SQuat& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
SQuat Scale(const SQuat& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

SQuat Normalised(const SQuat& q) {
  const float length = std::sqrt(Dot(q, q));
  return length > 1e-12f ? Scale(q, 1.0f / length) : SQuat{};
}

/// The rotation whose axis rows are `axes` (points as row vectors).
SQuat FromAxes(const Matrix33& axes) {
  // m(i, j) in the column-vector form of the same rotation is row j's i.
  auto m = [&axes](int i, int j) {
    const Vec3& row = axes.rows[j];
    return i == 0 ? row.x : (i == 1 ? row.y : row.z);
  };
  SQuat q;
  const float trace = m(0, 0) + m(1, 1) + m(2, 2);
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m(2, 1) - m(1, 2)) / s, (m(0, 2) - m(2, 0)) / s, (m(1, 0) - m(0, 1)) / s, 0.25f * s};
  } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
    const float s = std::sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2)) * 2.0f;
    q = {0.25f * s, (m(0, 1) + m(1, 0)) / s, (m(0, 2) + m(2, 0)) / s, (m(2, 1) - m(1, 2)) / s};
  } else if (m(1, 1) > m(2, 2)) {
    const float s = std::sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2)) * 2.0f;
    q = {(m(0, 1) + m(1, 0)) / s, 0.25f * s, (m(1, 2) + m(2, 1)) / s, (m(0, 2) - m(2, 0)) / s};
  } else {
    const float s = std::sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1)) * 2.0f;
    q = {(m(0, 2) + m(2, 0)) / s, (m(1, 2) + m(2, 1)) / s, 0.25f * s, (m(1, 0) - m(0, 1)) / s};
  }
  return Normalised(q);
}

Matrix33 ToAxes(const SQuat& q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // Row j holds column j of the column-vector matrix.
  return {{{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)},
           {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)},
           {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)}}};
}

/// Close rotations blend linearly (normalised), where the angle's sine would
/// be too small to divide by.
SQuat Slerp(const SQuat& q0, SQuat q1, float t) {
  float d = Dot(q0, q1);
  if (d < 0) {
    q1 = Scale(q1, -1.0f);
    d = -d;
  }
  if (d > 1.0f - 0.001f) return Normalised(Add(q0, Scale(Add(q1, Scale(q0, -1.0f)), t)));
  const float theta = std::acos(std::clamp(d, -1.0f, 1.0f)) * t;
  const SQuat q2 = Normalised(Add(q1, Scale(q0, -d)));
  return Add(Scale(q0, std::cos(theta)), Scale(q2, std::sin(theta)));
}

}  // namespace

// --- Stored form and copies -----------------------------------------------------

bool CSGCamera::Read(CChunkReader& reader) {
  if (!CSGSpatial::Read(reader)) return false;
  // A record that ends after the spatial part keeps the defaults.
  reader.ReadReal(m_fAspect);
  reader.ReadReal(m_fFov);
  reader.ReadReal(m_fNear);
  reader.ReadReal(m_fFar);
  m_uiCamFlags = kAllDirty;
  return true;
}

bool CSGCamera::Write(CChunkWriter& writer) const {
  return CSGSpatial::Write(writer) && writer.WriteReal(m_fAspect) && writer.WriteReal(m_fFov) &&
         writer.WriteReal(m_fNear) && writer.WriteReal(m_fFar);
}

TSmartPtr<CSGObject> CSGCamera::CreateInstance() const { return TSmartPtr<CSGObject>(new (std::nothrow) CSGCamera()); }

void CSGCamera::CopyFrom(const CSGObject& source, bool deep) {
  CSGSpatial::CopyFrom(source, deep);
  const CSGCamera* camera = KindCast<CSGCamera>(&source);
  if (!camera) return;
  m_fAspect = camera->m_fAspect;
  m_fFov = camera->m_fFov;
  m_fNear = camera->m_fNear;
  m_fFar = camera->m_fFar;
  m_vOffset = camera->m_vOffset;
  for (u32 i = 0; i < kPlaneCount; ++i) m_Planes[i] = camera->m_Planes[i];
  m_uiCamFlags = camera->m_uiCamFlags | kAllDirty;
}

// --- Transform update, look-at and application --------------------------------------

u32 CSGCamera::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  if (!(m_uiCamFlags & kFrustumBits) && !(flags & kUpdateForce) && !m_Spatial.m_bDirty) {
    return CSGSpatial::UpdateTransformFrom(camera, parent, flags) & ~1u;
  }
  const u32 result = CSGSpatial::UpdateTransformFrom(camera, parent, flags);
  if (m_uiCamFlags & kProjectionDirty) UpdateProjection();
  UpdateFrustum();
  return result & ~1u;
}

void CSGCamera::LookAt(const Vec3& eye, const Vec3& target) { LookAtUp(eye, target, kVec3UnitY); }

void CSGCamera::LookAtUp(const Vec3& eye, const Vec3& target, const Vec3& up) {
  Matrix43 transform;
  transform.LookAt(eye, target, up);
  m_Spatial.SetLocalTransform(transform);
}

void CSGCamera::LookAtTilted(const Vec3& eye, const Vec3& target, const Vec3& tilt, const Vec3& up) {
  Vec3 lean;
  lean.x = std::clamp(tilt.x * std::clamp(0.85f - std::fabs(tilt.z), 0.0f, 1.0f), -1.0f, 1.0f);
  lean.y = std::min(tilt.y < -0.7f ? -tilt.y : 0.7f, 1.0f);
  lean = Normalise(lean);

  Matrix43 provisional;
  provisional.LookAt(eye, target, up);
  const Vec3 leanedUp = provisional.rows[0] * lean.x + provisional.rows[1] * lean.y + provisional.rows[2] * lean.z;
  LookAtUp(eye, target, leanedUp);
}

void CSGCamera::Apply() {
  if ((m_uiCamFlags & kFrustumBits) || m_Spatial.m_bDirty) UpdateTransformRoot(nullptr, 0);
  if (m_uiCamFlags & kProjectionDirty) UpdateProjection();
  if (m_uiCamFlags & kFrustumBits) UpdateFrustum();
  CRenderDevice* device = CRenderDevice::Get();
  if (!device) return;
  device->SetView(GetViewMatrix());
  const float* p = m_afProj;
  if (IsOrthographic()) {
    device->SetOrtho(p[0], p[1], p[2], p[3]);
  } else {
    device->SetPerspective(p[0], p[1], p[2], p[3], p[4], p[5]);
  }
}

void CSGCamera::ApplyRotationOnly() {
  Matrix43 transform = m_Spatial.m_Local.m_Transform;
  const Vec3 translation = transform.Translation();
  transform.Translation() = kVec3Zero;
  m_Spatial.SetLocalTransform(transform);
  Apply();
  transform.Translation() = translation;
  m_Spatial.SetLocalTransform(transform);
}

const Matrix43& CSGCamera::GetViewMatrix() {
  if ((m_uiCamFlags & kFrustumBits) || m_Spatial.m_bDirty) UpdateTransformRoot(nullptr, 0);
  const Matrix43& world = m_Spatial.m_World.m_Transform;
  const Vec3& r = world.rows[0];
  const Vec3& u = world.rows[1];
  const Vec3& f = world.rows[2];
  const Vec3& p = world.rows[3];
  // Columns -R, U and -F: view space looks down -z.
  m_View.rows[0] = {-r.x, u.x, -f.x};
  m_View.rows[1] = {-r.y, u.y, -f.y};
  m_View.rows[2] = {-r.z, u.z, -f.z};
  m_View.rows[3] = {Dot(r, p), -Dot(u, p), Dot(f, p)};
  return m_View;
}

// --- Blending ---------------------------------------------------------------------

void CSGCamera::BlendCameras(const CSGCamera& a, const CSGCamera& b, const CAnimCurve& easing, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  SetFov(easing.Interpolate(a.m_fFov, b.m_fFov, t));
  SetAspect(easing.Interpolate(a.m_fAspect, b.m_fAspect, t));
  SetNear(easing.Interpolate(a.m_fNear, b.m_fNear, t));
  SetFar(easing.Interpolate(a.m_fFar, b.m_fFar, t));
  m_vOffset.x = easing.Interpolate(a.m_vOffset.x, b.m_vOffset.x, t);
  m_vOffset.y = easing.Interpolate(a.m_vOffset.y, b.m_vOffset.y, t);
  m_uiCamFlags = b.m_uiCamFlags | kAllDirty;

  CBoundVolume& world = m_Spatial.m_World;
  const Vec3& from = a.m_Spatial.GetWorldPosition();
  const Vec3& to = b.m_Spatial.GetWorldPosition();
  world.m_Transform.Translation() = {easing.Interpolate(from.x, to.x, t), easing.Interpolate(from.y, to.y, t),
                                     easing.Interpolate(from.z, to.z, t)};
  world.m_bIdentity = false;
  const SQuat rotation = Slerp(FromAxes(a.m_Spatial.m_World.m_Transform.GetAxes()),
                               FromAxes(b.m_Spatial.m_World.m_Transform.GetAxes()), easing.Curve(t));
  world.m_Transform.SetAxes(ToAxes(rotation));

  // The projection first: the frustum's side planes read its tangents, which
  // must already be the blended ones.
  UpdateProjection();
  UpdateFrustum();
  Apply();
}

// --- Setters -------------------------------------------------------------------------

void CSGCamera::SetFov(float fov) {
  m_fFov = fov;
  m_uiCamFlags |= kRaiseFov;
}

void CSGCamera::SetAspect(float aspect) {
  m_fAspect = aspect;
  m_uiCamFlags |= kRaiseAspect;
}

void CSGCamera::SetNear(float nearPlane) {
  m_fNear = nearPlane;
  m_uiCamFlags |= kRaiseRange;
}

void CSGCamera::SetFar(float farPlane) {
  m_fFar = farPlane;
  m_uiCamFlags |= kRaiseRange;
}

void CSGCamera::SetOffset(const Vec2& offset) {
  m_vOffset = offset;
  m_uiCamFlags |= kOffsetTerms;
}

void CSGCamera::SetOrthographic(bool orthographic) {
  if (orthographic) {
    m_uiCamFlags |= kOrthographic;
  } else {
    m_uiCamFlags &= ~kOrthographic;
  }
  m_uiCamFlags |= kAllDirty;
}

SBillboardCamera CSGCamera::GetBillboardCamera(const CSGCamera* camera) {
  if (!camera) return {};
  const Matrix43& world = camera->m_Spatial.m_World.m_Transform;
  return {world.Translation(), world.rows[1]};
}

}  // namespace vost
