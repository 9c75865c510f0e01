#pragma once

// The world transform an effect places its emitters and spawned objects
// with: forward along the effect's direction (kept as given, not
// normalised), right and up built about a reference axis, raised along
// world up by the slot's height. The right axis is normalised with the
// one-step fast inverse square root, so its length is 1 within 0.18 %.
// A steep direction (|d.y| >= 0.9) cannot use world up as the reference:
// emitters then take (d.z, 0, -d.x) and spawned objects (1, 0, 0); an
// emitter looking exactly straight up or down, whose axis would be zero,
// takes (1, 0, 0) too so that its rows do not collapse.
//
// Plain functions; no allocation, any thread.

#include "foundation/Matrix.h"
#include "foundation/Vector.h"

namespace vost {

/// Which steep-direction rule the transform follows.
enum class EPlacementRule { Emitter, SpawnedObject };

/// The axis rows and translation for direction `direction` at `position`
/// raised by `height`.
Matrix43 EffectPlacement(const Vec3& direction, const Vec3& position, float height, EPlacementRule rule);

}  // namespace vost
