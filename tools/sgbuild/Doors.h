#pragma once

// The test slab of the doors, bridges and stations (README.md): a bare root
// over animation nodes placed along the floor, each moving its "leaf" box
// with the one-second clips "anim_open" and "anim_close".

#include "scenegraph/SGObject.h"

namespace sgbuild {

vost::TSmartPtr<vost::CSGObject> BuildDoorSlab();

}  // namespace sgbuild
