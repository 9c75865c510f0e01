#include "shaders/WorldRenderEnv.h"

#include "foundation/FastMath.h"

namespace vost {

Mat44 CWorldRenderEnv::MakeShadowMatrix(CSGCamera* camera) {
  if (!camera) return kMat44Identity;
  camera->UpdateProjection();
  const float* terms = camera->m_afProj;
  const Mat44 projection = camera->IsOrthographic()
                               ? Mat44::Ortho(terms[0], terms[1], terms[2], terms[3])
                               : Mat44::Perspective(terms[0], terms[1], terms[2], terms[3], terms[4], terms[5]);
  Mat44 shadow;
  Mat44::Multiply(shadow, Mat44::FromMatrix43(camera->GetViewMatrix()), projection);
  return shadow;
}

void CWorldRenderEnv::EnsureLightDirection() {
  if (m_vLightDirection.LengthSquared() >= 0.001f) return;
  // Straight up would leave the shadow camera without a heading; halfway
  // between up and +z still casts shadows.
  m_vLightDirection = Vec3{0.0f, 1.0f, 1.0f} * FastRSqrt(2.0f);
}

}  // namespace vost
