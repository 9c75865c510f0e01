/*
 * Combines a camera's view and projection into one shadow matrix, or gives identity when there is
 * no camera.
 */
#include "gameworld/WorldRenderEnv.h"

namespace vost {

Mat44 CWorldRenderEnv::MakeShadowMatrix(CSGCamera* camera) {
  if (!camera) return kMat44Identity;
  // Comes before m_afProj is read, since its terms could otherwise predate the camera's latest
  // change.
  camera->UpdateProjection();
  const float* terms = camera->m_afProj;
  const Mat44 projection = camera->IsOrthographic()
                               ? Mat44::Ortho(terms[0], terms[1], terms[2], terms[3])
                               : Mat44::Perspective(terms[0], terms[1], terms[2], terms[3], terms[4], terms[5]);
  Mat44 shadow;
  Mat44::Multiply(shadow, Mat44::FromMatrix43(camera->GetViewMatrix()), projection);
  return shadow;
}

}  // namespace vost
