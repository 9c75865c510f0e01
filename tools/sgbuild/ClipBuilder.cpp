#include "ClipBuilder.h"

#include "scenegraph/AnimationData.h"

#include <utility>

namespace sgbuild {

using namespace vost;

CSGAnimClip* AddSlideClip(CSGAnimation& owner, const char* name, const char* node, const Vec3& from, const Vec3& to,
                          u32 keys, u32 mode) {
  TSmartPtr<CAnimationData> data(new CAnimationData());
  data->m_fRate = 10.0f;
  data->m_uFrameCount = keys;
  SAnimTrack& track = *data->m_aTracks.AppendNew();
  track.m_strName = "POSITION";
  track.m_uType = ANIMTRACK_VEC3;
  track.m_uFlags = ANIMTRACK_LERP;
  track.m_aTargets.AppendNew()->m_strNode = node;
  const float last = static_cast<float>(keys - 1);
  for (u32 k = 0; k < keys; ++k) {
    const float step = static_cast<float>(k);
    for (const auto& [a, b] : {std::pair(from.x, to.x), std::pair(from.y, to.y), std::pair(from.z, to.z)})
      track.m_afValues.Append(a + (b - a) * step / last);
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

}  // namespace sgbuild
