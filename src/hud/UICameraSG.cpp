/*
 * Registers the scene-view camera's runtime type with CCamera as its base.
 */
#include "hud/UICameraSG.h"

namespace vost {

VOST_DEFINE_RTTI(CUICameraSG, "CUICameraSG", CCamera);

}  // namespace vost
