#pragma once

// The scene of the generated floors' environment (data/missions): a root
// that places nothing, with a static collision over the whole layout (12 x
// 20 units each way, and a margin), so that the collision world files the
// floor's objects over its full extent instead of crowding them into the
// edge cells of a smaller default box. The grid holds no walls: one small
// triangle far below the margin's corner, as the stored form needs one.

#include "scenegraph/SGObject.h"

namespace sgbuild {

vost::TSmartPtr<vost::CSGObject> BuildMissionEnvironment();

}  // namespace sgbuild
