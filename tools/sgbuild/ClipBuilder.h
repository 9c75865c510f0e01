#pragma once

// Position clips for the scenes' moving parts (doors, pads, lifts) and the
// characters' bones: one interpolated "POSITION" track over named nodes;
// and pose clips, which also turn them: a "ROTATION" track of quaternions
// beside it.

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"
#include "scenegraph/SGAnimation.h"

#include <functional>
#include <span>

namespace sgbuild {

/// Where target `target` (its index in the clip's node list) stands at key
/// `key`.
using KeyAt = std::function<vost::Vec3(vost::u32 target, vost::u32 key)>;

/// Appends to `owner` a clip `name` of `keys` keys at `rate` moving the nodes
/// `nodes`, played in `mode`. The values are frame-major: every node's key of
/// one frame before the next frame.
vost::CSGAnimClip* AddPositionClip(vost::CSGAnimation& owner, const char* name, std::span<const char* const> nodes,
                                   vost::u32 keys, float rate, vost::u32 mode, const KeyAt& keyAt);

/// Where target `target` stands at key `key` and how it is turned.
struct SPoseKey {
  vost::Vec3 m_vPosition;
  vost::Quat m_Rotation;
};
using PoseAt = std::function<SPoseKey(vost::u32 target, vost::u32 key)>;

/// As AddPositionClip, with a "ROTATION" track (blended as quaternions) that
/// turns the nodes too.
vost::CSGAnimClip* AddPoseClip(vost::CSGAnimation& owner, const char* name, std::span<const char* const> nodes,
                               vost::u32 keys, float rate, vost::u32 mode, const PoseAt& poseAt);

/// Appends to `owner` a clip `name` of `keys` keys at rate 10 moving the
/// node `node` in a straight line from `from` to `to`, played in `mode`
/// (once by default).
vost::CSGAnimClip* AddSlideClip(vost::CSGAnimation& owner, const char* name, const char* node, const vost::Vec3& from,
                                const vost::Vec3& to, vost::u32 keys = 10, vost::u32 mode = vost::ANIMCLIP_ONCE);
/// The same for several nodes moving together, each key the same place.
vost::CSGAnimClip* AddSlideClip(vost::CSGAnimation& owner, const char* name, std::span<const char* const> nodes,
                                const vost::Vec3& from, const vost::Vec3& to, vost::u32 keys, vost::u32 mode);

}  // namespace sgbuild
