#pragma once

// The meshes of the placed objects of a floor (README.md), which
// data/db/objects.hxx names, built of boxes (Boxman.h's BoxNode). The
// breakable ones hold an "intact" and a "broken" child; the pressure plate
// holds an animation node with the clips "press" and "release", the ship
// one with "anim_landing" and "anim_takeoff", and the alarm's "beacon" is
// the part it shows while on. Building
// them needs the scene graph's factory holders and a render device for the
// mesh streams.

#include "Items.h"

namespace sgbuild {

/// The file names ("crate.sg" ...) and their meshes, in order; `count` is
/// set to the number of meshes.
const SItemMesh* GetObjectMeshes(unsigned& count);

}  // namespace sgbuild
