#include "cameras/Camera.h"

#include "platform/Platform.h"

#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CCamera, "CCamera", CSGCamera);

float CCamera::GetScreenAspect() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetScreenAspect() : 1.0f;
}

void CCamera::Apply() {
  const float horizontal = m_vView.x * m_vView.x + m_vView.z * m_vView.z;
  if (horizontal <= 0.0001f) return;
  const Vec3 eye = m_vEye + m_vShakeOffset;
  const Vec3 right = Vec3{m_vView.z, 0, -m_vView.x} * (1.0f / std::sqrt(horizontal));
  LookAtUp(eye, eye + m_vView, Cross(m_vView, right));
  CSGCamera::Apply();
}

}  // namespace vost
