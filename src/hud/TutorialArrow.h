#pragma once

// DrawTutorialArrow: the arrow the touch-controls overlay teaches its
// controls with, from a virtual stick to where a line of prompt text goes.
// It is drawn from the UI image table's "ARROW_HEAD" (pointing up, turned
// to the arrow's direction) and "ARROW_BODY" (a shaft stretched from the
// start to just short of the head), both at the UI scale. Keeps no state;
// leaves the drawer's alignment at 0 and its angle at the arrow's. Main
// thread only, between the drawer's Draw_Begin and Draw_End.

#include "foundation/Vector.h"

namespace vost {

class CDraw2D;

/// Draws the arrow from `from` to its head at `to` with `draw` (screen units
/// of the drawer, y down) and returns where the prompt text goes: half a
/// head to the left of the head with `textOnLeft`, else to the right, and
/// half a head up. Points closer than about 0.32 draw nothing and give
/// `to`. A missing image is not drawn.
Vec2 DrawTutorialArrow(CDraw2D& draw, const Vec2& from, const Vec2& to, bool textOnLeft);

}  // namespace vost
