/*
 * Derives the world sphere from the transform ComposeWorld last wrote, so it has to run after
 * that.
 */
#include "scenegraph/SGSpatialBlock.h"

namespace vost {

void CSGSpatialBlock::UpdateWorldSphere() {
  const Vec3& centre = m_Local.m_Sphere.m_vCentre;
  m_World.m_Sphere.m_vCentre = m_World.m_bIdentity ? centre : m_World.m_Transform.TransformPoint(centre);
  m_World.m_Sphere.m_fRadius = m_Local.m_Sphere.m_fRadius;
  m_bSphereStale = 0;
}

}  // namespace vost
