#pragma once

// The elevator screen's two scenes, "/game.ui.level_end" (README.md): the
// doors ("level_end_doors.sg": a camera facing two door leaves, whose
// animation node has the clips "Elevator_Open" and "Elevator_Close") and
// the transition ("level_end_transitions.sg": a camera facing a cover
// panel, whose animation node has the clips "TransIn", which brings the
// panel over the view, and "TransOut", which takes it away); and the rating
// screen's star ("rating_star.sg", the "nuke" of "/game.ui.rating"): a
// camera, an animation node holding the star with the nine clips of the
// star's states, and the node "Emitter" where its effects start.

#include "scenegraph/SGObject.h"

namespace sgbuild {

vost::TSmartPtr<vost::CSGObject> BuildLevelEndDoors();
vost::TSmartPtr<vost::CSGObject> BuildLevelEndTransitions();
vost::TSmartPtr<vost::CSGObject> BuildRatingStar();

}  // namespace sgbuild
