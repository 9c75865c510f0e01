#include "cameras/UICameraFree.h"

namespace vost {

VOST_DEFINE_RTTI(CUICameraFree, "CUICameraFree", CCamera);

CUICameraFree::CUICameraFree() {
  SetAspect(GetScreenAspect());
  SetFov(80.0f);
  SetNear(1.0f);
  SetFar(200.0f);
  SetOrthographic(false);
  MarkProjectionDirty();
}

}  // namespace vost
