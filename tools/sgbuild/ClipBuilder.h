#pragma once

// Short position clips for the scenes' moving parts (doors, pads, lifts).

#include "foundation/Vector.h"
#include "scenegraph/SGAnimation.h"

namespace sgbuild {

/// Appends to `owner` a clip `name` of `keys` keys at rate 10 moving the
/// node `node` in a straight line from `from` to `to`, played in `mode`
/// (once by default).
vost::CSGAnimClip* AddSlideClip(vost::CSGAnimation& owner, const char* name, const char* node, const vost::Vec3& from,
                                const vost::Vec3& to, vost::u32 keys = 10, vost::u32 mode = vost::ANIMCLIP_ONCE);

}  // namespace sgbuild
