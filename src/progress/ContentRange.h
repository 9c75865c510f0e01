#pragma once

// A value of the game's content, or of a save, held to the range the game
// stays sound in. Content is data: a damaged or mistaken file may give a
// count of floors or rounds that would make the game loop for ever, overflow
// or lose the save; a save may hold a selection or a counter no play gives.
// Such a value is used at the nearest end of its range, and the node and the
// value are named once in the log (one line, through the platform), so the
// fault is found without stopping the game.
//
// Used by the definitions of the play group and progress, and by the
// profile's ranges. Main thread only.

#include "foundation/Types.h"

namespace vost {

class CDBNode;

/// `value` of the parameter `key` of `node`, clamped to `low`..`high`. The
/// first time a value outside the range is met (`reported` false), one line
/// names the node, the key, the value and the range, and `reported` is set.
i32 ClampContentValue(const CDBNode& node, const char* key, i32 value, i32 low, i32 high, bool& reported);

}  // namespace vost
