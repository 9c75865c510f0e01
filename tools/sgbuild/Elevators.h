#pragma once

// The elevator of the entry and exit slabs (README.md): an animation node in
// the middle of the slab whose clips "Anim_Arrive", "Anim_Depart" and
// "Anim_Surface" move its floor, the spatial "GroundNull", and with it the
// node "platform" that draws the lift's deck, so the deck the player stands
// on rides with the player.

#include "foundation/RefObject.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGObject.h"

namespace sgbuild {

/// Where the elevator stands in its slab: (kElevatorMiddle, 0,
/// kElevatorMiddle) in the slab's local frame.
constexpr float kElevatorMiddle = 10.0f;
/// How far below the floor (and, for the surface, above it) a ride goes.
constexpr float kElevatorShaft = 10.0f;

/// Adds the elevator under `root`, with `platform` (a shape in the
/// elevator's frame; none when null) under the node "platform"; false when
/// memory runs out. The floor rests at the slab's floor level, 0, where a
/// ride ends: a rider stands there until the ground holds it again.
bool AddElevator(vost::CSGNode& root, vost::TSmartPtr<vost::CSGObject> platform);

}  // namespace sgbuild
