#pragma once

// The floor-select screen's scenes, named by "/game.ui.world" and the
// chapters' "model" (README.md): the overview ("ui_world_main.sg": a camera
// looking along -z at the row of shafts, a floor and two machine blocks),
// the foreground ("ui_world_foreground.sg": a frame of two beams before
// the overview camera) and one shaft per chapter ("ui_shaft_N.sg": a node
// of its own, which the screen places on the x axis, holding a camera 12
// units before the shaft, the shaft's walls, girders and head, and the
// effect points "PFX_vent" and, three levels down, "PFX_spark").

#include "scenegraph/SGObject.h"

namespace sgbuild {

/// The number of chapter shafts written.
constexpr int kShaftCount = 2;

vost::TSmartPtr<vost::CSGObject> BuildWorldMain();
vost::TSmartPtr<vost::CSGObject> BuildWorldForeground();
/// Shaft `index` (from 0), its boxes tinted by the index.
vost::TSmartPtr<vost::CSGObject> BuildShaft(int index);

}  // namespace sgbuild
