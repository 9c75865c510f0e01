#pragma once

// ProjectToDrawer: where a world point lands on a 2D drawer's screen, seen
// through a page context's camera. The HUD's world-anchored pieces (speech
// bubbles, speaker markers, floating popups) place themselves with it.

#include "foundation/Vector.h"

namespace vost {

class CDraw2D;
class CSGCamera;

/// `point` seen through `camera`, in `draw`'s screen units; false without a
/// camera or behind it.
bool ProjectToDrawer(CSGCamera* camera, const CDraw2D& draw, const Vec3& point, Vec2& out);

}  // namespace vost
