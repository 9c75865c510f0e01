/*
 * Grows bounding spheres, carries them through a block's matrix, and composes child transforms,
 * including ones that face a camera. Composition falls back to the inline two-argument form unless
 * both billboard mode and a camera are given.
 */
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
  // Radius 5 keeps a radius 2 sphere at distance 3, since 5 - 3 + 0.0001 >= 2. At d = 0 this test
  // or the next one holds, so the division below never sees zero.
  if (m_fRadius - d + kEnclosureTolerance >= other.m_fRadius) return;
  if (other.m_fRadius - d + kEnclosureTolerance >= m_fRadius) {
    *this = other;
    return;
  }
  const float radius = (m_fRadius + other.m_fRadius + d) * 0.5f;
  // Radii 1 and 1 at distance 4 give radius 3, and the centre moves (3 - 1) / 4, halfway across.
  m_vCentre += (other.m_vCentre - m_vCentre) * ((radius - m_fRadius) / d);
  m_fRadius = radius;
}

void ComposeTransform(const Matrix43& parent, const Matrix43& local, Matrix43& out) { ComposeRows(parent, local, out); }

void CBoundVolume::Clear() {
  m_Sphere.Reset();
  m_bIdentity = false;
}

void CBoundVolume::SetBound(const CBoundSphere& local) {
  m_Sphere.m_vCentre = m_bIdentity ? local.m_vCentre : m_Transform.TransformPoint(local.m_vCentre);
  m_Sphere.m_fRadius = local.m_fRadius;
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
