#pragma once

// The entry and exit slabs' scenes (README.md): a root over the elevator, an
// animation node in the middle of the slab whose clips "Anim_Arrive",
// "Anim_Depart" and "Anim_Surface" move its floor, the spatial "GroundNull".

#include "scenegraph/SGObject.h"

namespace sgbuild {

vost::TSmartPtr<vost::CSGObject> BuildEntrySlab();
vost::TSmartPtr<vost::CSGObject> BuildExitSlab();

}  // namespace sgbuild
