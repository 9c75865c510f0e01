#pragma once

// "boxman", the game's character puppet (README.md): the scene, an animation
// node over the objects "motion", "body" (with "head", "LookAt", "arms"
// and "weapon") and the feet "L_foot" and "R_foot", five of them drawn as boxes; and the
// anim set, an animation node that only carries the clips the puppet plays,
// bound to those names; and "slime_creature", the same scene with the point
// "slimeEmitter". Building them needs the scene graph's factory
// holders and a render device for the mesh streams.

#include "foundation/RefObject.h"
#include "foundation/Vector.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGObject.h"

namespace sgbuild {

/// A node named `name` at `position` drawing a box of half extents `half`
/// in the main and shadow passes (the item meshes are built of these too).
vost::TSmartPtr<vost::CSGNode> BoxNode(const char* name, const vost::Vec3& position, const vost::Vec3& half);
/// A node named `name` at `position` that draws nothing: a point others
/// find by name.
vost::TSmartPtr<vost::CSGNode> PointNode(const char* name, const vost::Vec3& position);

vost::TSmartPtr<vost::CSGObject> BuildBoxman();
vost::TSmartPtr<vost::CSGObject> BuildBoxmanAnims();
/// "slime_creature": the boxman scene with a point "slimeEmitter" on its
/// body, where a creature's death effect plays; it takes boxman's clips.
vost::TSmartPtr<vost::CSGObject> BuildSlimeCreature();

}  // namespace sgbuild
