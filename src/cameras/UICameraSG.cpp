#include "cameras/UICameraSG.h"

namespace vost {

VOST_DEFINE_RTTI(CUICameraSG, "CUICameraSG", CCamera);

void CUICameraSG::SetSource(CSGCamera* source, bool widen) {
  m_Source = source;
  if (source && widen && source->GetAspectClass() == 0) {
    source->m_fFov *= kWiden;
    source->m_uiCamFlags |= kProjectionDirty | kFrustumDirty;
  }
  Apply();
}

void CUICameraSG::Apply() {
  CSGCamera* source = m_Source.Get();
  if (!source) return;
  CSGCamera::CopyFrom(*source, false);
  SetAspect(GetScreenAspect());
  MarkProjectionDirty();
  // The camera has no parent: its world placement is its local one.
  m_Spatial.SetLocalTransform(m_Spatial.m_World.m_Transform);
  UpdateTransformRoot(nullptr, 0);
  m_vEye = m_Spatial.GetWorldPosition();
  m_vView = m_Spatial.m_World.m_Transform.rows[2];
  m_vShakeOffset = Vec3{};
  // NOLINTNEXTLINE(bugprone-parent-virtual-call): CCamera::Apply would turn the copied placement to m_vView.
  CSGCamera::Apply();
}

}  // namespace vost
