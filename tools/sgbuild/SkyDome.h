#pragma once

// "sky_dome" (README.md): the backdrop the missions' environments name, a
// sphere of radius 80 around its origin (inside the chase camera's far plane
// of 100), wound to face its centre, whose vertex colours run from a haze
// below the horizon through a pale horizon to a deep blue zenith. It needs no
// light and no texture: the default shader draws it with its vertex
// colours, so it reads the same under any time of day. Building it needs a
// render device for the mesh streams.

#include "foundation/RefObject.h"
#include "foundation/Vector.h"
#include "scenegraph/SGObject.h"

namespace sgbuild {

/// The dome's size and its colours (red, green, blue, 0 to 1).
inline constexpr float kSkyRadius = 80.0f;
inline constexpr vost::Vec3 kSkyZenith{0.22f, 0.42f, 0.72f};
inline constexpr vost::Vec3 kSkyHorizon{0.80f, 0.85f, 0.90f};
inline constexpr vost::Vec3 kSkyGround{0.40f, 0.43f, 0.46f};

vost::TSmartPtr<vost::CSGObject> BuildSkyDome();

}  // namespace sgbuild
