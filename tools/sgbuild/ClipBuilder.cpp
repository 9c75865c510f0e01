#include "ClipBuilder.h"

#include "scenegraph/AnimationData.h"

namespace sgbuild {

using namespace vost;

CSGAnimClip* AddPositionClip(CSGAnimation& owner, const char* name, std::span<const char* const> nodes, u32 keys,
                             float rate, u32 mode, const KeyAt& keyAt) {
  TSmartPtr<CAnimationData> data(new CAnimationData());
  data->m_fRate = rate;
  data->m_uFrameCount = keys;
  SAnimTrack& track = *data->m_aTracks.AppendNew();
  track.m_strName = "POSITION";
  track.m_uType = ANIMTRACK_VEC3;
  track.m_uFlags = ANIMTRACK_LERP;
  for (const char* node : nodes) track.m_aTargets.AppendNew()->m_strNode = node;
  const u32 targets = static_cast<u32>(nodes.size());
  for (u32 k = 0; k < keys; ++k) {
    for (u32 target = 0; target < targets; ++target) {
      const Vec3 key = keyAt(target, k);
      for (float value : {key.x, key.y, key.z}) track.m_afValues.Append(value);
    }
  }
  CSGAnimClip* clip = new CSGAnimClip();
  clip->m_strName = name;
  clip->m_spData = data;
  clip->m_fWeight = 1.0f;
  clip->m_uMode = mode;
  clip->m_wpOwner = &owner;
  owner.m_apClips.Append(clip);
  return clip;
}

CSGAnimClip* AddSlideClip(CSGAnimation& owner, const char* name, std::span<const char* const> nodes, const Vec3& from,
                          const Vec3& to, u32 keys, u32 mode) {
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
