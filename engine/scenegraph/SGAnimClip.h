#pragma once

// CSGAnimClip: one keyframe clip of an animation node (SGAnimation.h). It
// plays one CAnimationData with a state, an end mode, flags, a position
// (frame and fraction), a weight and speeds; the node advances it, has it add
// its weighted samples into the node's accumulators and fires its events.
//
// Stored form, inline in the node's record (reals as 16.16 words):
//   name, the data as a tagged object ("ANDA"), u32 state, u32 mode,
//   u32 flags, u32 frame, fixed fraction, fixed weight, fixed speed,
//   u32 event count (at most 1000) and per event u32 frame in the data's
//   own numbering and its name                       (version 0x10042 and later)
// A stored frame is brought into the range that the clip's direction samples
// (forward 0 to n - 2, reversed 1 to n - 1), so that a damaged record cannot
// make it read keys that are not there.
//
// Ownership: the node owns its clips; a clip shares its data, owns its
// events and binding lists and holds its listener and its node by weak
// reference. Main thread only.

#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/Object.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "scenegraph/AnimationData.h"

#include <bit>

namespace vost {

class CChunkReader;
class CChunkWriter;
class CSGAnimClip;
class CSGAnimation;
class CSGObject;
struct SAnimAccumulator;

/// States.
constexpr u32 ANIMCLIP_STOPPED = 0;
constexpr u32 ANIMCLIP_PLAYING = 1;
constexpr u32 ANIMCLIP_HELD = 2;
constexpr u32 ANIMCLIP_FINISHED = 3;
constexpr u32 ANIMCLIP_POSED = 4;

/// End modes; any value but Loop, PingPong and Hold ends like Once.
constexpr u32 ANIMCLIP_LOOP = 0;
constexpr u32 ANIMCLIP_ONCE = 1;
constexpr u32 ANIMCLIP_PINGPONG = 2;
constexpr u32 ANIMCLIP_HOLD = 3;

/// Flags.
constexpr u32 ANIMCLIP_AUTOPLAY = 0x1;
constexpr u32 ANIMCLIP_REVERSE = 0x2;
constexpr u32 ANIMCLIP_VISIBLEONLY = 0x4;
constexpr u32 ANIMCLIP_LAYER2 = 0x8;
/// The data's last key repeats key 0 (set on reading exactly when the stored
/// mode is Loop); outside Loop mode that last key is left out.
constexpr u32 ANIMCLIP_LOOPDATA = 0x10;

constexpr u32 MAX_CLIP_EVENTS = 1000;

/// Every binding of a clip takes the clip's weight (m_fWeight as it
/// applies), so a binding is its accumulator alone: read, never written, a
/// frame.
struct SAnimBinding {
  /// Null when the target matched no node.
  SAnimAccumulator* m_pAccumulator = nullptr;
};

struct SAnimEvent {
  /// Frames after key 0.
  float m_fTime = 0;
  String m_strName;
  /// The node whose properties defined the event; null for events from
  /// streams or code. Not counted.
  CSGObject* m_pSource = nullptr;
  /// How often the event fired before.
  i32 m_iFireCount = 0;
  /// A ready event for the world to run; the animation code never sets it.
  TSmartPtr<CRefObject> m_spPrepared;
};

/// Told when a clip finishes and when one of its events fires. A listener is
/// held by weak reference, so it must also be a counted object.
class IAnimClipListener {
 public:
  virtual ~IAnimClipListener() = default;
  virtual void OnClipFinished(CSGAnimClip* clip) = 0;
  virtual void OnClipEvent(SAnimEvent* event) = 0;
};

/// The process-wide listeners to every fired clip event.
using CAnimEventListener = TEventListener<SAnimEvent>;

class alignas(64) CSGAnimClip : public IObject {
 public:
  CSGAnimClip() = default;
  CSGAnimClip(const CSGAnimClip&) = delete;
  CSGAnimClip& operator=(const CSGAnimClip&) = delete;
  ~CSGAnimClip() override;

  /// Moves the position by `dt` seconds and handles the ends.
  virtual void Advance(float dt);
  /// While the clip counts (playing, held or posed): adds its weight to
  /// every bound accumulator's total of its layer, and the weighted samples
  /// of the targets it samples into the accumulators.
  virtual void Apply();
  virtual void PostApply() {}
  /// Binds every track target to the owner's accumulators and adds the
  /// events defined by node properties; false without data.
  virtual bool Bind(CSGAnimation* owner);
  /// Has data.
  virtual bool IsValid() const { return static_cast<bool>(m_spData); }
  /// A stopped clip leaving its stop tells its node (OnClipWoken).
  virtual void SetState(u32 state) {
    if (m_uState == ANIMCLIP_STOPPED && state != ANIMCLIP_STOPPED) Wake();
    m_uState = state;
  }

  /// Keys in one pass: the data's frame count, one less when the data loops
  /// and the mode is not Loop; 0 without data. Inline: a motion tracker
  /// asks it of every clip it reads, each frame.
  u32 GetFrameCount() const {
    if (!m_spData) return 0;
    const u32 count = m_spData->m_uFrameCount;
    const bool dropLast = m_uMode != ANIMCLIP_LOOP && (m_uFlags & ANIMCLIP_LOOPDATA) && count > 0;
    return dropLast ? count - 1 : count;
  }
  /// Back to the first key of the direction; Finished becomes Stopped.
  void Rewind();
  /// Stopped at the first key of its direction with no event passed: what
  /// SetState(Stopped) and Rewind leave, so that they would change nothing.
  bool IsAtRest() const {
    if (m_uState != ANIMCLIP_STOPPED || m_uEventCursor != 0 || std::bit_cast<u32>(m_fFraction) != 0) return false;
    if (!m_spData) return true;
    return m_iFrame == (IsReversed() ? static_cast<i32>(GetFrameCount()) - 1 : 0);
  }
  /// Places the position at `t` keys, clamped into the data; a stopped clip
  /// tells its node (OnClipWoken).
  void SetFrame(float t);
  float GetTime() const { return static_cast<float>(m_iFrame) + m_fFraction; }
  /// Weak reference to `listener` (null clears; one that is not a counted
  /// object cannot be held and clears too).
  void SetListener(IAnimClipListener* listener);
  IAnimClipListener* GetListener() const;
  /// Inserts an event after every event of the same or an earlier time.
  bool AddEvent(const String& name, CSGObject* source, float time);
  /// The sampled value of one target of a Vec3 track at the position.
  Vec3 SampleVec3(u32 target, u32 track) const;
  /// Fires the events that the coming step of `dt` passes; inline up to
  /// there being any, which most playing clips have not.
  void FireEvents(float dt) {
    if (!m_apEvents.IsEmpty() && m_spData) FireDueEvents(dt);
  }
  /// False at a failed read or more than 1000 events.
  bool Read(CChunkReader& reader, CSGAnimation* owner);
  bool Write(CChunkWriter& writer) const;
  /// A copy of `source` bound to `owner`, with the source's events whose
  /// names this clip lacks.
  void CopyFrom(const CSGAnimClip& source, CSGAnimation* owner);
  /// `root` and every object below it (depth first) that has a property
  /// named `property`.
  static void CollectEventNodes(CSGObject* root, const char* property, TArray<CSGObject*>& list);

  u32 GetState() const { return m_uState; }
  bool IsReversed() const { return (m_uFlags & ANIMCLIP_REVERSE) != 0; }

  // What a frame reads of a playing clip lies on its first line (with the
  // table pointer) and its second: the data, state and position, then the
  // bindings, the events and the owner. The name and the listener follow.
  TSmartPtr<CAnimationData> m_spData;
  u32 m_uState = ANIMCLIP_STOPPED;
  u32 m_uMode = ANIMCLIP_LOOP;
  u32 m_uFlags = 0;
  i32 m_iFrame = 0;
  float m_fFraction = 0;
  float m_fWeight = 1.0f;
  float m_fSpeed = 1.0f;
  /// Not stored.
  float m_fTimeScale = 1.0f;
  u32 m_uEventCursor = 0;
  /// Every track's bindings in one array, the tracks' in order, a binding
  /// per target: track i's start after those of the tracks before it
  /// (BindingsOf). Empty when the clip is not bound.
  alignas(64) TArray<SAnimBinding> m_aBindings;
  TArray<SAnimEvent*> m_apEvents;
  TWeakPtr<CSGAnimation> m_wpOwner;
  TWeakPtr<CRefObject> m_wpListener;
  IAnimClipListener* m_pListener = nullptr;
  String m_strName;

 private:
  /// Apply's steps for a track other than an interpolated three-wide one,
  /// out of line: the totals, then the samples of a track the clip samples.
  [[gnu::noinline]] void ApplyTrack(const SAnimTrack& track, const SAnimBinding* bindings, u32 count, u32 from, u32 to,
                                    float weight, u32 layer) const;
  /// Apply's loop over the targets of an interpolated quaternion track of
  /// more than one key.
  void ApplyQuatTrack(const float* fromKeys, const float* toKeys, const SAnimBinding* bindings, u32 count, float weight,
                      u32 layer) const;
  /// Tells the node in m_wpOwner that this clip may have left a stop at
  /// rest: what the node knows of its stopped clips is stale.
  void Wake();
  void Finish();
  void NotifyFinished();
  void NotifyLooped();
  void Fire(SAnimEvent* event);
  /// FireEvents' steps for a clip with data and events.
  void FireDueEvents(float dt);
  /// Keeps the frame inside the range the direction samples.
  void ClampFrame();
  void ClearEvents();
};

}  // namespace vost
