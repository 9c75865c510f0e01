/*
 * Projects a world point using only the view's size, then adds the view's x and y to reach drawer
 * coordinates.
 */
#include "hud/HudProjection.h"

#include "draw2d/Draw2D.h"
#include "scenegraph/SGCamera.h"

namespace vost {

bool ProjectToDrawer(CSGCamera* camera, const CDraw2D& draw, const Vec3& point, Vec2& out) {
  if (!camera) return false;
  const Rect& view = draw.m_rcView;
  if (!camera->ProjectToRect(out, point, view.width, view.height)) return false;
  out.x += view.x;
  out.y += view.y;
  return true;
}

}  // namespace vost
