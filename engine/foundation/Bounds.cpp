#include "foundation/Bounds.h"

namespace vost {

namespace {
// Lets a sphere that touches the other's boundary from inside count as
// enclosing it, and keeps concentric spheres away from the division by d.
constexpr float kEnclosureTolerance = 0.0001f;
}  // namespace

void CBoundSphere::Merge(const CBoundSphere& other) {
  if (other.IsEmpty()) return;
  if (IsEmpty()) {
    *this = other;
    return;
  }
  const float d = Distance(m_vCentre, other.m_vCentre);
  if (m_fRadius - d + kEnclosureTolerance >= other.m_fRadius) return;
  if (other.m_fRadius - d + kEnclosureTolerance >= m_fRadius) {
    *this = other;
    return;
  }
  const float radius = (m_fRadius + other.m_fRadius + d) * 0.5f;
  m_vCentre += (other.m_vCentre - m_vCentre) * ((radius - m_fRadius) / d);
  m_fRadius = radius;
}

void CBoundVolume::Clear() {
  m_Sphere.Reset();
  m_bIdentity = false;
}

void CBoundVolume::SetBound(const CBoundSphere& local) {
  m_Sphere.m_vCentre = m_bIdentity ? local.m_vCentre : m_Transform.TransformPoint(local.m_vCentre);
  m_Sphere.m_fRadius = local.m_fRadius;
}

void CBoundVolume::Compose(const CBoundVolume& local, CBoundVolume& out) const {
  if (m_bIdentity) {
    out.m_Transform = local.m_Transform;
    out.m_bIdentity = local.m_bIdentity;
    return;
  }
  if (local.m_bIdentity) {
    out.m_Transform = m_Transform;
    out.m_bIdentity = false;
    return;
  }
  Matrix33 axes = local.m_Transform.GetAxes();
  axes.MultiplyInPlace(m_Transform.GetAxes());
  const Vec3 translation = m_Transform.TransformPoint(local.m_Transform.Translation());
  out.m_Transform.SetAxes(axes);
  out.m_Transform.Translation() = translation;
  out.m_bIdentity = false;
}

void CBoundVolume::Compose(CBoundVolume& local, CBoundVolume& out, i32 mode, const SBillboardCamera* camera) const {
  if (mode != kModeBillboard || !camera) {
    Compose(local, out);
    return;
  }
  const Vec3& position = local.m_Transform.Translation();
  const Vec3 eye = m_bIdentity ? position : m_Transform.TransformPoint(position);
  out.m_Transform.LookAt(eye, camera->position, camera->up);

  Matrix33 axes = out.m_Transform.GetAxes();
  if (!m_bIdentity) axes.MultiplyTransposed(m_Transform.GetAxes());
  local.m_Transform.SetAxes(axes);
}

}  // namespace vost
