/*
 * Searches the world's list of scene animation nodes, by distance or by name, and fetches a tile
 * through the world's services. The list holds its nodes weakly, so both searches skip entries
 * whose node is gone.
 */
#include "objects/SlabAnimations.h"

#include "draw2d/TileMap.h"
#include "foundation/Runtime.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"

#include <limits>

namespace vost {

CSGAnimation* FindNearestSlabAnimation(CGameWorld& world, const Vec3& point) {
  CSGAnimation* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const TWeakPtr<CSGAnimation>& entry : world.m_aSceneAnimations) {
    CSGAnimation* node = entry.Get();
    if (!node) continue;
    // The sphere is read in world space, so a node moved since its last refresh would otherwise be
    // measured at its old place.
    node->UpdateTransformRoot(nullptr, 0);
    const float distance = (node->m_Spatial.GetWorldSphere().m_vCentre - point).LengthSquared();
    if (distance < bestDistance) {
      bestDistance = distance;
      best = node;
    }
  }
  return best;
}

CSGAnimation* FindSlabAnimationByName(CGameWorld& world, const String& name) {
  for (const TWeakPtr<CSGAnimation>& entry : world.m_aSceneAnimations) {
    CSGAnimation* node = entry.Get();
    // The empty string only gives the reference something to bind to; the test of `node` keeps a
    // dead entry from matching an empty `name`.
    const String& own = node ? node->GetName() : String::GetEmpty();
    if (node && EqualsFoldedAscii(own.GetCStr(), own.GetLength(), name.GetCStr(), name.GetLength())) return node;
  }
  return nullptr;
}

CPlateTile* FindPlateTile(const CGameWorld* world, const char* name) {
  IGameServices* app = world ? world->GetServices() : nullptr;
  CTileMap* tiles = app ? app->GetPlateRegistry() : nullptr;
  return tiles ? tiles->FindTile(name) : nullptr;
}

}  // namespace vost
