#include "cameras/UICameraSG.h"

namespace vost {

VOST_DEFINE_RTTI(CUICameraSG, "CUICameraSG", CCamera);

void CUICameraSG::SetSource(CSGCamera* source, bool widen) {
  m_Source = source;
  if (!source || !widen || source->GetAspectClass() != 0) return;
  source->m_fFov *= kWiden;
  source->m_uiCamFlags |= kProjectionDirty | kFrustumDirty;
}

}  // namespace vost
