#include "Missions.h"

#include "CollisionBuilder.h"

#include "scenegraph/SGCollision.h"
#include "scenegraph/SGGroup.h"

#include <vector>

namespace sgbuild {

using namespace vost;

namespace {

/// The layout's extent and a margin of one cell around it.
constexpr float kLayoutSide = 12 * 20;
constexpr float kMargin = 20;
constexpr float kDepth = 40;

}  // namespace

TSmartPtr<CSGObject> BuildMissionEnvironment() {
  TSmartPtr<CSGGroup> root(new CSGGroup());
  root->SetNameFromCString("slabs_environment");
  TSmartPtr<CSGCollision> collision(new CSGCollision());
  collision->SetNameFromCString("collision");
  // The stored form holds at least one triangle: a small piece of ground
  // under the margin's corner, far below anything that walks or falls.
  const float low = -kDepth + 1;
  const std::vector<STriangle> ground = {
      {{{-kMargin, low, -kMargin}, {-kMargin, low, 1 - kMargin}, {1 - kMargin, low, -kMargin}}}};
  collision->m_spCollision = BuildStaticCollision(ground, {7, 7, 7}, {-kMargin, -kDepth, -kMargin},
                                                  {kLayoutSide + kMargin, kDepth, kLayoutSide + kMargin});
  if (!collision->m_spCollision) return TSmartPtr<CSGObject>();
  root->AddChild(collision.Get());
  return TSmartPtr<CSGObject>(root.Get());
}

}  // namespace sgbuild
