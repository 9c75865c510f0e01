#pragma once

// The elevator of the entry and exit slabs (README.md): an animation node in
// the middle of the slab whose clips "Anim_Arrive", "Anim_Depart" and
// "Anim_Surface" move its floor, the spatial "GroundNull".

#include "scenegraph/SGNode.h"

namespace sgbuild {

/// Adds the elevator under `root`; false when memory runs out.
bool AddElevator(vost::CSGNode& root);

}  // namespace sgbuild
