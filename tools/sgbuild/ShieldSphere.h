#pragma once

// "shield_sphere" (README.md): the energy shell a shielded character wears, a
// poly shape of a sphere of radius 1 around its origin (an icosahedron split
// once: 42 corners, 80 triangles) drawn with the shield shader "aSHL" in the
// pass that draws shields. Building it needs a render device for the mesh
// streams.

#include "foundation/RefObject.h"
#include "scenegraph/SGObject.h"

namespace sgbuild {

vost::TSmartPtr<vost::CSGObject> BuildShieldSphere();

}  // namespace sgbuild
