#pragma once

// Shared by the keyframe tests: animation data built in code and a listener
// that counts what its clips tell it.

#include "foundation/RefObject.h"
#include "scenegraph/AnimationData.h"
#include "scenegraph/SGAnimClip.h"
#include "scenegraph/SGAnimation.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace vost::test {

/// Appends a track of `type` and `flags` driving `targets`; `keys` holds
/// frameCount x targets values frame-major.
inline SAnimTrack& AddTrack(CAnimationData& data, const char* name, u32 type, u32 flags,
                            std::initializer_list<const char*> targets, const std::vector<float>& keys) {
  SAnimTrack& track = *data.m_aTracks.AppendNew();
  track.m_strName = name;
  track.m_uType = type;
  track.m_uFlags = flags;
  for (const char* target : targets) {
    SAnimTrackTarget* t = track.m_aTargets.AppendNew();
    t->m_strNode = target;
    t->m_fReal = 0.5f;
  }
  for (float key : keys) track.m_afValues.Append(key);
  return track;
}

/// `frames` keys at `rate`, no tracks.
inline TSmartPtr<CAnimationData> MakeData(u32 frames, float rate = 10.0f) {
  TSmartPtr<CAnimationData> data(new CAnimationData());
  data->m_fRate = rate;
  data->m_uFrameCount = frames;
  return data;
}

/// A playing clip of `data` bound to `node`.
inline CSGAnimClip* AddPlaying(CSGAnimation& node, TSmartPtr<CAnimationData> data, float weight, u32 flags,
                               const char* name = "") {
  CSGAnimClip* clip = new CSGAnimClip();
  clip->m_strName = name;
  clip->m_spData = data;
  clip->m_uFlags = flags;
  clip->m_fWeight = weight;
  clip->m_wpOwner = &node;
  clip->Bind(&node);
  clip->SetState(ANIMCLIP_PLAYING);
  node.m_apClips.Append(clip);
  return clip;
}

/// Five keys at rate 10: "bone" moves along x by 1 per key.
inline TSmartPtr<CAnimationData> FiveKeys() {
  TSmartPtr<CAnimationData> data = MakeData(5);
  AddTrack(*data, "POSITION", ANIMTRACK_VEC3, ANIMTRACK_LERP, {"bone"}, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0});
  return data;
}

class CCountingListener : public CRefObject, public IAnimClipListener {
 public:
  void OnClipFinished(CSGAnimClip*) override { ++m_iFinished; }
  void OnClipEvent(SAnimEvent* event) override { m_aEvents.push_back(event->m_strName.GetCStr()); }

  int m_iFinished = 0;
  std::vector<std::string> m_aEvents;
};

}  // namespace vost::test
