#include "scenegraph/SGSpatialBlock.h"

namespace vost {

void CSGSpatialBlock::ComposeWorld(const CBoundVolume& parent, const SBillboardCamera* camera) {
  m_World.m_bIdentity = false;
  const i32 mode = m_uiBillboard == kBillboardFacing ? CBoundVolume::kModeBillboard : 0;
  parent.Compose(m_Local, m_World, mode, camera);
  m_bDirty = 0;
}

void CSGSpatialBlock::UpdateWorldSphere() {
  const Vec3& centre = m_Local.m_Sphere.m_vCentre;
  m_World.m_Sphere.m_vCentre = m_World.m_bIdentity ? centre : m_World.m_Transform.TransformPoint(centre);
  m_World.m_Sphere.m_fRadius = m_Local.m_Sphere.m_fRadius;
}

}  // namespace vost
