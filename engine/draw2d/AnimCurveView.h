#pragma once

// The curve view of the UI's sprite animations: a diagnostic drawing of one
// animation inside a rectangle, its name on top and one row per channel with
// the sampled values as line graphs, a marker at each key, a cursor at the
// current frame, the channel kind's name and the current value. The drawing
// itself is CDB_animation::DebugDraw and CDB_animchannel::DebugDraw; it sets
// the drawer's alignment, colour and font as it goes and restores none of
// them. The key marker is the UI image "MM_HERO" (UIAtlas.h).
//
// SplitRectRows, the row splitter, serves the UI layouts as well.

#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDrawBase;

/// `n` rows of `rect`, each h / n high, the first at rect.y and each further
/// one the previous moved down by h / n (summed in single precision). Empty
/// for n below 1.
TArray<Rect> SplitRectRows(const Rect& rect, i32 n);

/// The first `components` (1 to 3) components of `samples` as line graphs
/// over `rect`, in blue, red and cyan, 2 * the UI scale thick.
void AnimDrawChannelGraphs(CDrawBase& draw, const Rect& rect, const TArray<Vec3>& samples, i32 components);

}  // namespace vost
