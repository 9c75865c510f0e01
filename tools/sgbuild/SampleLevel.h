#pragma once

// The sample level's scene graphs (README.md): the room (a grid culler over
// the floor, walls, lamp and shadow, the static collision, spawn markers, a
// light and a camera) and the door (an animation node with the clips "open"
// and "close" and a collision child) and the character (two bones with the
// clips "idle", "walk" and "fire"). Building them needs the scene graph's
// and the world's factory holders and a render device for the mesh streams.

#include "foundation/RefObject.h"
#include "scenegraph/SGObject.h"

namespace sgbuild {

vost::TSmartPtr<vost::CSGObject> BuildRoom();
vost::TSmartPtr<vost::CSGObject> BuildDoor();
vost::TSmartPtr<vost::CSGObject> BuildCharacter();

}  // namespace sgbuild
