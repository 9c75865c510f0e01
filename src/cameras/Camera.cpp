/*
 * Turns the eye, view vector and shake offset into a look just before the base class applies the
 * camera; both apply paths check the view's horizontal part first, since LookAlongView divides by
 * its length.
 */
#include "cameras/Camera.h"

#include "platform/Platform.h"

#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CCamera, "CCamera", CSGCamera);

float CCamera::GetScreenAspect() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetScreenAspect() : 1.0f;
}

void CCamera::LookAlongView() {
  const float horizontal = m_vView.x * m_vView.x + m_vView.z * m_vView.z;
  const Vec3 eye = m_vEye + m_vShakeOffset;
  // The default view (1, 0, 0) gives (0, 0, -1).
  const Vec3 right = Vec3{m_vView.z, 0, -m_vView.x} * (1.0f / std::sqrt(horizontal));
  LookAtUp(eye, eye + m_vView, Cross(m_vView, right));
}

void CCamera::Apply() {
  // A squared length, so a horizontal part of 0.01 or less counts as none.
  if (m_vView.x * m_vView.x + m_vView.z * m_vView.z <= 0.0001f) return;
  LookAlongView();
  CSGCamera::Apply();
}

void CCamera::ApplyRotationOnly() {
  // A view without a horizontal part has no right axis: the last look stays.
  if (m_vView.x * m_vView.x + m_vView.z * m_vView.z > 0.0001f) LookAlongView();
  CSGCamera::ApplyRotationOnly();
}

Vec3 CCamera::GetRight() const { return Vec3{1, 0, 0}; }

void CCamera::TakeOver(CCamera*) {}

void CCamera::Recenter() {}

void CCamera::OnViewport(const Rect& viewport) {
  if (viewport.height <= 0.0001f) return;
  SetAspect(viewport.width / viewport.height);
  MarkProjectionDirty();
}

void CCamera::FocusOn(const Vec3&, float, bool) {}

}  // namespace vost
