#pragma once

// CAnimationData: sampled keyframes ("ANDA"). A key rate, the authoring
// number of key 0, a frame count and a list of named, typed tracks; each
// track holds one value per frame for each of its targets (scene nodes named
// by the track). Clips play it and the animation node binds its tracks to
// channels and its targets to nodes by name (SGAnimation.h, SGAnimClip.h).
//
// Stored form (reals as 16.16 words, strings u16-counted with the zero):
//   fixed rate
//   u32 firstFrame                       (version 0x10033 and later)
//   u32 frameCount (at most 18000), u32 track count (at most 1000)
//   per track: name, u32 flags, u32 type, u32 target count (at most 1000),
//   per target its node name and a fixed real, then frameCount x targets
//   values frame-major (nothing for an unknown type).
// Write always stores firstFrame. A values block longer than what is left of
// the stream fails before it is allocated.
//
// Ownership: the data owns its tracks and their value blocks; clips share it
// by counted reference. Read only after reading; main thread only.

#include "foundation/Array.h"
#include "foundation/Serializable.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// Track flags.
constexpr u32 ANIMTRACK_LERP = 0x1;
constexpr u32 ANIMTRACK_QUATLERP = 0x2;

/// Track value types.
constexpr u32 ANIMTRACK_U32 = 0;
constexpr u32 ANIMTRACK_REAL = 1;
constexpr u32 ANIMTRACK_VEC2 = 2;
constexpr u32 ANIMTRACK_VEC3 = 3;
constexpr u32 ANIMTRACK_QUAT = 4;
constexpr u32 ANIMTRACK_COLOR4 = 5;

constexpr u32 MAX_ANIM_FRAMES = 18000;
constexpr u32 MAX_ANIM_TRACKS = 1000;
constexpr u32 MAX_TRACK_TARGETS = 1000;

/// AnimTrackWidth's table, once in the program: a table local to the
/// function is built on the stack at each call.
inline constexpr u32 kAnimTrackWidths[] = {1, 1, 2, 3, 4, 4};

/// Floats in one value of `type` (a raw word counts as one); 0 for an
/// unknown type.
constexpr u32 AnimTrackWidth(u32 type) { return type <= ANIMTRACK_COLOR4 ? kAnimTrackWidths[type] : 0; }

struct SAnimTrackTarget {
  String m_strNode;
  /// Stored and written back; playback does not use it.
  float m_fReal = 0;
};

struct SAnimTrack {
  String m_strName;
  u32 m_uFlags = 0;
  u32 m_uType = 0;
  TArray<SAnimTrackTarget> m_aTargets;
  /// frameCount x targets values of AnimTrackWidth(type) floats each,
  /// frame-major. A raw word (type 0) keeps its bits in the float.
  TArray<float> m_afValues;

  u32 GetWidth() const { return AnimTrackWidth(m_uType); }
  /// The first float of target `target` at `frame`.
  const float* Key(u32 frame, u32 target) const {
    return m_afValues.GetData() + (frame * m_aTargets.GetCount() + target) * GetWidth();
  }
};

class CAnimationData : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The stream version from which firstFrame is stored.
  static constexpr u32 kFirstFrameVersion = 0x10033;

  /// False at a failed read or a count past its limit; tracks read before
  /// the failure stay, the partly read one is dropped.
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;

  float m_fRate = 0;
  u32 m_uFirstFrame = 0;
  u32 m_uFrameCount = 0;
  TArray<SAnimTrack> m_aTracks;

 private:
  bool ReadTrack(CChunkReader& reader, SAnimTrack& track) const;
};

}  // namespace vost
