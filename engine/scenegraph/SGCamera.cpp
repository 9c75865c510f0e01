/*
 * Stores, aims and blends a camera and hands its state to the render device. Setters and look-at
 * methods change only fields, dirty bits or the local transform; the projection, planes and view
 * matrix follow when an update, Apply or GetViewMatrix runs. The frustum comes last, because it
 * reads both the world transform and the projection's tangents. BlendCameras differs in that it
 * writes the world transform itself and then runs the projection and frustum steps directly.
 */
#include "scenegraph/SGCamera.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MathConstants.h"
#include "foundation/Quaternion.h"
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

float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quat Add(const Quat& a, const Quat& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Quat Scale(const Quat& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

/// The rotation whose axis rows are `axes` (points as row vectors).
Quat FromAxes(const Matrix33& axes) { return Normalise(Quat::FromMatrix(axes)); }

/// Close rotations blend linearly (normalised), where the angle's sine would
/// be too small to divide by.
Quat Slerp(const Quat& q0, Quat q1, float t) {
  float d = Dot(q0, q1);
  // q and -q are the same rotation, so a negative dot is flipped to make the blend take the
  // shorter arc.
  if (d < 0) {
    q1 = Scale(q1, -1.0f);
    d = -d;
  }
  if (d > 1.0f - 0.001f) return Normalise(Add(q0, Scale(Add(q1, Scale(q0, -1.0f)), t)));
  // theta is the part of the arc covered at t, and q2 the unit direction at right angles to q0.
  // With d = 0.5 the arc is 60 degrees, so t = 0.5 mixes q0 and q2 at 30.
  const float theta = std::acos(std::clamp(d, -1.0f, 1.0f)) * t;
  const Quat q2 = Normalise(Add(q1, Scale(q0, -d)));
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
  // A plain assignment, so kOrthographic is cleared as well; neither the mode nor the lens offset
  // is among the stored fields.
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
  // The tangents, sines, projection terms and view matrix are not copied, so the raised bits make
  // this camera derive its own.
  m_uiCamFlags = camera->m_uiCamFlags | kAllDirty;
}

// --- Transform update, look-at and application --------------------------------------

u32 CSGCamera::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  if (!(m_uiCamFlags & kFrustumBits) && !(flags & kUpdateForce) && !m_Spatial.m_bDirty) {
    return CSGSpatial::UpdateTransformFrom(camera, parent, flags) & ~1u;
  }
  const u32 result = CSGSpatial::UpdateTransformFrom(camera, parent, flags);
  // The frustum takes its vertical angle from m_fTanV and its axes from the world matrix, so it
  // must follow both steps.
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
  // The sideways lean is gone once |tilt.z| reaches 0.85; tilt.x = 0.5 with tilt.z = 0.35 gives
  // 0.5 * 0.5 = 0.25.
  lean.x = std::clamp(tilt.x * std::clamp(0.85f - std::fabs(tilt.z), 0.0f, 1.0f), -1.0f, 1.0f);
  // Stays within 0.7 to 1: -0.9 gives 0.9, -1.5 gives 1 and 0.2 gives 0.7. The vector normalised
  // below therefore has some length.
  lean.y = std::min(tilt.y < -0.7f ? -tilt.y : 0.7f, 1.0f);
  lean = Normalise(lean);

  // This first look-at supplies the axes in which lean is expressed; the weighted sum of its rows
  // is the up vector for the second.
  Matrix43 provisional;
  provisional.LookAt(eye, target, up);
  const Vec3 leanedUp = provisional.rows[0] * lean.x + provisional.rows[1] * lean.y + provisional.rows[2] * lean.z;
  LookAtUp(eye, target, leanedUp);
}

void CSGCamera::Apply() {
  if ((m_uiCamFlags & kFrustumBits) || m_Spatial.m_bDirty) UpdateTransformRoot(nullptr, 0);
  // Projection bits lie outside kFrustumBits, so these terms can be stale even when the test above
  // was false.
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

// The saved translation goes back after Apply, but m_View and the device keep the values of the
// translation-free transform.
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
  // The axes are taken as orthonormal, so transposing them undoes the rotation and this row undoes
  // the position. With R, U, F along x, y, z and P = (0, 0, -10), the world origin gets view z =
  // -10, ten units ahead.
  m_View.rows[3] = {Dot(r, p), -Dot(u, p), Dot(f, p)};
  return m_View;
}

// --- Blending ---------------------------------------------------------------------

void CSGCamera::BlendCameras(const CSGCamera& a, const CSGCamera& b, const CAnimCurve& easing, float t) {
  // Neither source camera is updated here, so the world transforms of both must be current before
  // the call.
  t = std::clamp(t, 0.0f, 1.0f);
  SetFov(easing.Interpolate(a.m_fFov, b.m_fFov, t));
  SetAspect(easing.Interpolate(a.m_fAspect, b.m_fAspect, t));
  SetNear(easing.Interpolate(a.m_fNear, b.m_fNear, t));
  SetFar(easing.Interpolate(a.m_fFar, b.m_fFar, t));
  m_vOffset.x = easing.Interpolate(a.m_vOffset.x, b.m_vOffset.x, t);
  m_vOffset.y = easing.Interpolate(a.m_vOffset.y, b.m_vOffset.y, t);
  // Replaces the bits the setters raised. The projection mode is b's for the whole blend, even at
  // t = 0.
  m_uiCamFlags = b.m_uiCamFlags | kAllDirty;

  CBoundVolume& world = m_Spatial.m_World;
  const Vec3& from = a.m_Spatial.GetWorldPosition();
  const Vec3& to = b.m_Spatial.GetWorldPosition();
  world.m_Transform.Translation() = {easing.Interpolate(from.x, to.x, t), easing.Interpolate(from.y, to.y, t),
                                     easing.Interpolate(from.z, to.z, t)};
  world.m_bIdentity = false;
  const Quat rotation = Slerp(FromAxes(a.m_Spatial.m_World.m_Transform.GetAxes()),
                              FromAxes(b.m_Spatial.m_World.m_Transform.GetAxes()), easing.Curve(t));
  world.m_Transform.SetAxes(rotation.ToAxes());

  // The projection first: the frustum's side planes read its tangents, which
  // must already be the blended ones.
  UpdateProjection();
  // This clears the frustum bits, so while m_Spatial.m_bDirty is clear Apply uses the world
  // transform written above instead of running UpdateTransformRoot.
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
  // Near and far touch only the depth terms and the planes, so the sines and cosines are kept.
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
  // The aspect and field of view keep their numbers but are now read as width and height, or the
  // reverse, so everything derived is stale.
  m_uiCamFlags |= kAllDirty;
}

SBillboardCamera CSGCamera::GetBillboardCamera(const CSGCamera* camera) {
  if (!camera) return {};
  const Matrix43& world = camera->m_Spatial.m_World.m_Transform;
  return {world.Translation(), world.rows[1]};
}

}  // namespace vost
