/*
 * Builds animation clips by asking a callback for the value of each node at each key and appending
 * the floats to the tracks of a new CAnimationData. The finished data is wrapped in a clip that is
 * added to the owning animation and returned. Slides are position clips whose callback
 * interpolates between two points. The callbacks run only while the clip is being built, so they
 * may capture locals by reference.
 */
#include "ClipBuilder.h"

#include "scenegraph/AnimationData.h"

namespace sgbuild {

using namespace vost;

namespace {

/// A track `name` of `type` and `flags` over the nodes, without keys.
SAnimTrack& AddTrack(CAnimationData& data, const char* name, u32 type, u32 flags, std::span<const char* const> nodes) {
  SAnimTrack& track = *data.m_aTracks.AppendNew();
  track.m_strName = name;
  track.m_uType = type;
  track.m_uFlags = flags;
  // Targets keep the order of `nodes`; the index handed to the callbacks and the order of the
  // stored values both rely on it.
  for (const char* node : nodes) track.m_aTargets.AppendNew()->m_strNode = node;
  return track;
}

CSGAnimClip* AddClip(CSGAnimation& owner, const char* name, TSmartPtr<CAnimationData> data, u32 mode) {
  CSGAnimClip* clip = new CSGAnimClip();
  clip->m_strName = name;
  clip->m_spData = data;
  clip->m_fWeight = 1.0f;
  clip->m_uMode = mode;
  clip->m_wpOwner = &owner;
  owner.m_apClips.Append(clip);
  return clip;
}

}  // namespace

CSGAnimClip* AddPositionClip(CSGAnimation& owner, const char* name, std::span<const char* const> nodes, u32 keys,
                             float rate, u32 mode, const KeyAt& keyAt) {
  TSmartPtr<CAnimationData> data(new CAnimationData());
  data->m_fRate = rate;
  data->m_uFrameCount = keys;
  SAnimTrack& track = AddTrack(*data, "POSITION", ANIMTRACK_VEC3, ANIMTRACK_LERP, nodes);
  const u32 targets = static_cast<u32>(nodes.size());
  // Values lie key by key, and within a key target by target, so a component c sits at (k *
  // targets + target) * 3 + c. With six nodes, key 2 of target 1 starts at float 39.
  for (u32 k = 0; k < keys; ++k) {
    for (u32 target = 0; target < targets; ++target) {
      const Vec3 key = keyAt(target, k);
      for (float value : {key.x, key.y, key.z}) track.m_afValues.Append(value);
    }
  }
  return AddClip(owner, name, data, mode);
}

CSGAnimClip* AddPoseClip(CSGAnimation& owner, const char* name, std::span<const char* const> nodes, u32 keys,
                         float rate, u32 mode, const PoseAt& poseAt) {
  TSmartPtr<CAnimationData> data(new CAnimationData());
  data->m_fRate = rate;
  data->m_uFrameCount = keys;
  SAnimTrack& position = AddTrack(*data, "POSITION", ANIMTRACK_VEC3, ANIMTRACK_LERP, nodes);
  SAnimTrack& rotation = AddTrack(*data, "ROTATION", ANIMTRACK_QUAT, ANIMTRACK_QUATLERP, nodes);
  const u32 targets = static_cast<u32>(nodes.size());
  for (u32 k = 0; k < keys; ++k) {
    for (u32 target = 0; target < targets; ++target) {
      // One call supplies both tracks, which keeps them in step: three nodes over eight keys give
      // 72 position floats and 96 rotation floats.
      const SPoseKey key = poseAt(target, k);
      for (float value : {key.m_vPosition.x, key.m_vPosition.y, key.m_vPosition.z}) position.m_afValues.Append(value);
      const Quat& q = key.m_Rotation;
      for (float value : {q.x, q.y, q.z, q.w}) rotation.m_afValues.Append(value);
    }
  }
  return AddClip(owner, name, data, mode);
}

CSGAnimClip* AddSlideClip(CSGAnimation& owner, const char* name, std::span<const char* const> nodes, const Vec3& from,
                          const Vec3& to, u32 keys, u32 mode) {
  // Needs at least two keys, since a single one would divide zero by zero. Sliding from 0 to 2
  // over five keys gives 0, 0.5, 1, 1.5 and 2, the same for each node.
  const float last = static_cast<float>(keys - 1);
  return AddPositionClip(owner, name, nodes, keys, 10.0f, mode, [&](u32, u32 k) {
    const float step = static_cast<float>(k);
    return Vec3{from.x + (to.x - from.x) * step / last, from.y + (to.y - from.y) * step / last,
                from.z + (to.z - from.z) * step / last};
  });
}

CSGAnimClip* AddSlideClip(CSGAnimation& owner, const char* name, const char* node, const Vec3& from, const Vec3& to,
                          u32 keys, u32 mode) {
  const char* const nodes[] = {node};
  return AddSlideClip(owner, name, nodes, from, to, keys, mode);
}

}  // namespace sgbuild
