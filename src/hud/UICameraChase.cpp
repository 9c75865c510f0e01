/*
 * Sets the play camera's starting view and its scaled perspective: 60 degrees at scale 0.5 gives
 * 30.
 */
#include "hud/UICameraChase.h"

namespace vost {

VOST_DEFINE_RTTI(CUICameraChase, "CUICameraChase", CCamera);

CUICameraChase::CUICameraChase() { m_vView = Vec3{1, -1, 0}; }

void CUICameraChase::SetFov(float fov, float scale) {
  CSGCamera::SetFov(fov * scale);
  SetAspect(GetScreenAspect());
  SetOrthographic(false);
  MarkProjectionDirty();
}

}  // namespace vost
