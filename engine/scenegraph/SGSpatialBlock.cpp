#include "scenegraph/SGSpatialBlock.h"

namespace vost {

void CSGSpatialBlock::ComposeWorld(const CBoundVolume& parent, const SBillboardCamera* camera) {
  m_World.m_bIdentity = false;
  // The plain product without the billboard's dispatch: every bone of a
  // skeleton comes through here every frame.
  if (m_uiBillboard == kBillboardFacing && camera) {
    parent.Compose(m_Local, m_World, CBoundVolume::kModeBillboard, camera);
  } else {
    parent.Compose(m_Local, m_World);
  }
  m_bDirty = 0;
}

void CSGSpatialBlock::UpdateWorldSphere() {
  const Vec3& centre = m_Local.m_Sphere.m_vCentre;
  m_World.m_Sphere.m_vCentre = m_World.m_bIdentity ? centre : m_World.m_Transform.TransformPoint(centre);
  m_World.m_Sphere.m_fRadius = m_Local.m_Sphere.m_fRadius;
  m_bSphereStale = 0;
}

}  // namespace vost
