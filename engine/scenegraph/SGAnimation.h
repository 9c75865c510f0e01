#pragma once

// CSGAnimation: the scene-graph node that plays keyframe clips on the nodes
// below it ("SGAN"). Each frame it advances its clips, lets them add their
// weighted samples into per-channel, per-target accumulators, blends those
// with the targets' rest pose (plus an additive second layer) and writes the
// "POSITION", "ROTATION" and "SCALE" channels into the bound nodes' local
// transforms. It also extracts root motion (motion trackers), relays clip
// events to a process-wide listener list and offers the clip API that the
// game uses to play, stop and query clips by index or name.
//
// Stored form after the node part (SGNode.h):
//   u32 clip count (at most 10000), the clip records (SGAnimClip.h)
//   u8 autoHide                                   (version 0x10034 and later)
//
// Ownership: the node owns its clips, channels, targets and accumulators;
// targets hold their nodes by weak reference; trackers are counted. Names
// are bound once, so playback compares no strings. Main thread only.

#include "foundation/Array.h"
#include "foundation/Matrix.h"
#include "foundation/ProxyObject.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "scenegraph/SGAnimClip.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGNodeLayout.h"

namespace vost {

struct SAnimTarget;

/// One channel's blend state for one target. Values of every type use the
/// first AnimTrackWidth(type) floats. A line each: a frame clears, sums,
/// resolves and writes every one of them, and reads the target's rest value
/// (SAnimChannel::m_aBases) only when the weights fall short.
struct alignas(64) SAnimAccumulator {
  float m_afApplied[2] = {};
  float m_afTotal[2] = {};
  float m_afSum[2][4] = {};
  float m_afResult[4] = {};
};
static_assert(sizeof(SAnimAccumulator) == 64, "an accumulator a line");

/// A target's rest value in one channel.
struct SAnimBase {
  float m_afValue[4] = {};
};

struct SAnimChannel {
  // What a frame reads first and together, the name last.
  u32 m_uFlags = 0;
  u32 m_uType = 0;
  /// The accumulators, when they lie one after another in one block (a
  /// skeleton's, made in a row): m_apAccumulators[i] is m_pRun + i, and a
  /// frame clears and resolves them without reading the list. Else null.
  SAnimAccumulator* m_pRun = nullptr;
  u32 m_uRunCount = 0;
  TArray<SAnimAccumulator*> m_apAccumulators;
  /// One per accumulator, in the same order.
  TArray<SAnimBase> m_aBases;
  String m_strName;

  /// Appends `accumulator` to the list and follows the run; false when it
  /// cannot be stored.
  bool AddAccumulator(SAnimAccumulator* accumulator) {
    const u32 count = m_apAccumulators.GetCount();
    if (!m_apAccumulators.Append(accumulator)) return false;
    const bool follows = count == 0 || (m_pRun && m_pRun + count == accumulator);
    m_pRun = follows ? m_apAccumulators[0] : nullptr;
    m_uRunCount = follows ? count + 1 : 0;
    return true;
  }
  SAnimAccumulator* GetAccumulator(u32 i) const { return m_pRun ? m_pRun + i : m_apAccumulators[i]; }
};

struct SAnimTarget {
  TWeakPtr<CSGObject> m_wpNode;
  /// By channel index; null where no track of that channel drives the target.
  TArray<SAnimAccumulator*> m_apAccumulators;
  Matrix43 m_Rest = kMatrix43Identity;
  /// The node is a camera (which looks down its negative forward axis),
  /// worked out when the target is bound rather than every frame.
  bool m_bCamera = false;
};

/// What writing one target takes, laid out in one array in the targets'
/// order and rebuilt when a binding, a target or a channel slot changes, so
/// that a frame reads neither the target nor its accumulator list: the rest
/// pose, the node's proxy (which says whether the node still lives), its
/// transform block, and the accumulators of the position, rotation and scale
/// channels in channel order.
struct SAnimTargetWrite {
  static constexpr u8 kPosition = 0;
  static constexpr u8 kRotation = 1;
  static constexpr u8 kScale = 2;

  Matrix43 m_Rest = kMatrix43Identity;
  CProxyObject* m_pProxy = nullptr;
  CSGSpatialBlock* m_pSpatial = nullptr;
  const SAnimAccumulator* m_apOps[3] = {};
  u8 m_auKinds[3] = {};
  u8 m_uOps = 0;
  bool m_bCamera = false;
  /// The node is in the animation's subtree, whose shape the writes follow
  /// (they are built again when its stamp moves): its parent holds it, and
  /// its proxy need not be asked whether it lives.
  bool m_bBelow = false;
};

/// The common write, a node below the animation (its parent holds it)
/// whose position alone is driven: the node's transform block and the
/// position's accumulator, 16 bytes where the full write takes 96. The rest
/// axes it writes are kept apart (CSGAnimation::m_aBoneAxes), as most
/// bones' are the identity's.
struct SAnimBoneWrite {
  CSGSpatialBlock* m_pSpatial = nullptr;
  const SAnimAccumulator* m_pPosition = nullptr;
};

struct SAnimMotionEntry {
  Vec3 m_vLast;
  /// Key 0 minus the clip's last key.
  Vec3 m_vCorrection;
  CSGAnimClip* m_pClip = nullptr;
  bool m_bMoving = false;
  u32 m_uTrack = 0;
  u32 m_uTarget = 0;
};

/// What the tracker's pass reads of an entry before the entry itself, one
/// small record each in the entries' order, so that the entry of a clip
/// its node knows stopped is passed without reading the clip or the entry:
/// the clip's index in the node (kNoClip past 14 bits), whether it moves
/// (with the index, all a wrap asks) and whether the entry's last position
/// is +0 already. Two bytes: a puppet's keys fit a line.
struct SAnimMotionKey {
  static constexpr u16 kNoClip = 0x3FFF;

  SAnimMotionKey() : m_uClip(kNoClip), m_bMoving(false), m_bLastZero(false) {}

  u16 m_uClip : 14;
  u16 m_bMoving : 1;
  u16 m_bLastZero : 1;
};
static_assert(sizeof(SAnimMotionKey) == 2, "a key in two bytes");

/// Per-frame displacement of one named "POSITION" target across the clips.
class CAnimMotionTracker : public CRefObject {
 public:
  /// Recomputes m_vMotion from the entries' clips; a clip the owner knows
  /// stopped (CSGAnimation::GetKnownLive) is not read.
  void Update();
  /// An entry for the owner's clip `clip` and its key; false when either
  /// cannot be stored (then neither is).
  bool AddEntry(const SAnimMotionEntry& entry, u32 clip);
  /// The entries and their keys dropped.
  void ClearEntries();

  // What a frame reads first and together, the name last.
  CSGAnimation* m_pOwner = nullptr;
  Vec3 m_vMotion;
  Vec3 m_vPreviousSum;
  bool m_bNormalise = false;
  bool m_bMovedLastFrame = false;
  TArray<SAnimMotionEntry> m_aEntries;
  /// One per entry, in the same order (AddEntry); an entry list written
  /// past AddEntry, its count no longer the keys', is read whole.
  TArray<SAnimMotionKey> m_aKeys;
  /// The keys' clips rise (none kNoClip), as the node's live list does: the
  /// two are walked side by side. Keys out of order have every clip read.
  bool m_bKeysInOrder = true;
  /// Bit i set while key i's m_bLastZero is clear (keys past 64 have none):
  /// a pass over a stopped clip's keys visits only the entries not yet zero.
  u64 m_uLastSet = 0;
  /// While the keys are in order, entry k is the number of keys whose clip
  /// is below k (a clip past the table has every key below it), so a clip's
  /// keys are found without passing the keys before them.
  TArray<u32> m_auClipStart;
  /// Bit i set when key i's m_bMoving is (keys past 64 have none): a wrap
  /// visits only the moving keys. After what a frame reads.
  u64 m_uMovingSet = 0;
  String m_strTarget;

  /// Key i's m_bLastZero and its bit in m_uLastSet, set together.
  void MarkLast(u32 i, bool zero);

 private:
  bool AddClipStart(u32 clip, u32 keys);
  void ZeroStopped(u32 from, u32 to);
};

class CSGAnimation : public CSGNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 MAX_CLIPS = 10000;
  static constexpr u32 kAutoHideVersion = 0x10034;

  CSGAnimation() = default;
  ~CSGAnimation() override;

  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The node part, then CopyClipsFrom.
  void CopyFrom(const CSGObject& source, bool deep) override;
  /// The node's controller, then the subtree's walk (through the layout
  /// while it is usable), then the clips.
  void Animate(float dt) override;
  /// CSGNode's, the subtree updated through the layout while it is usable.
  u32 UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) override;
  /// Brings a dirty node's transforms up to date; draws nothing.
  void Render() override;
  /// The property block's type name, or "animation".
  const String& GetTypeName() const override;
  /// Deletes clips, channels, targets and accumulators; empties the motion
  /// trackers' entries, which pointed at the deleted clips.
  virtual void Clear();

  // --- The clip API: indices past the end are ignored ---------------------------

  void PlayClip(u32 i);
  /// Stopped and rewound; a clip at rest (CSGAnimClip::IsAtRest) is left
  /// alone, its SetState not called. A blend tree stops every clip it gives
  /// no weight each tick, most of them at rest already: a clip this call
  /// left at rest with no clip of the node woken since (OnClipWoken) is
  /// known to be at rest still, and is not read at all (one of the first
  /// kRestBits clips: its bit, on the node's own line).
  void StopClip(u32 i) {
    if (i < kRestBits && (m_uRestBits >> i & 1u) != 0) return;
    StopAndStamp(i);
  }
  /// Bit i: StopClip(i) would return at once, now (until a clip wakes).
  u64 GetKnownAtRest() const { return m_uRestBits; }
  void StopAll();
  void RewindClip(u32 i);
  void HoldClip(u32 i);
  void SetClipFrame(u32 i, float t);
  float GetClipTime(u32 i) const;
  void SetClipWeight(u32 i, float w);
  void SetClipTimeScale(u32 i, float s);
  void SetClipMode(u32 i, u32 mode);
  void SetClipListener(u32 i, IAnimClipListener* listener);
  bool AddClipEvent(u32 i, const String& name, float time);
  /// The first clip named `name` with ASCII letters folded; -1 for none.
  i32 FindClip(const char* name) const;
  bool IsClipPlaying(i32 i) const;
  bool IsClipDone(i32 i) const;
  bool IsAnyPlaying() const;
  /// Index of a new tracker of the "POSITION" target `name`; -1 when no
  /// clip drives such a target.
  i32 AddMotionTracker(const String& name, bool normalise);
  const Vec3& GetMotion(i32 i) const;
  /// Clear, then copies of the source's clips bound to this subtree.
  void CopyClipsFrom(const CSGAnimation& source);
  /// Lays out the subtree and the target writes as they are now, so that
  /// the first tick after a set-up takes no memory.
  void Prepare();

  u32 GetClipCount() const { return m_apClips.GetCount(); }
  /// The layout of the subtree as the last walk left it.
  const CSGNodeLayout& GetLayout() const { return m_Layout; }
  CSGAnimClip* GetClip(u32 i) const { return i < m_apClips.GetCount() ? m_apClips[i] : nullptr; }

  // --- Used by the clips ----------------------------------------------------------

  /// The accumulator of the track's channel for the node the target names;
  /// null when no node below has that name.
  SAnimAccumulator* GetAccumulator(const SAnimTrack& track, const SAnimTrackTarget& target);
  /// Carries the motion trackers across the clip's wrap.
  void OnClipLooped(CSGAnimClip* clip);
  /// A clip whose owner this node is may have left a stop (played, held,
  /// placed, read or copied in) or changed its keys' count: what the node
  /// knows of its stopped clips is forgotten. The clips call it; a clip's
  /// fields written directly, past its methods and this node's clip API,
  /// must be followed by it.
  void OnClipWoken() {
    m_uRestBits = 0;
    if (++m_uClipWakes == 0) ForgetStopped();
  }

  /// The indices of the clips that may not be stopped, rising, `count` of
  /// them: every other clip below `clips` (the clip count) is known stopped
  /// (its state read as Stopped, no wake since). The live list, which the
  /// clips' walks have just read. Null when it is not current for every
  /// clip (a wake, a clip added, or no storage): then every clip is to be
  /// read.
  const u32* GetKnownLive(u32& count, u32& clips) const {
    count = m_uLiveListed;
    clips = m_uKnownCount;
    return m_uKnownWakes == m_uClipWakes && m_uKnownCount == m_apClips.GetCount() ? m_puLive : nullptr;
  }

  /// Listeners told of every fired clip event, process-wide.
  static TArray<CAnimEventListener*> ms_aEventListeners;

  TArray<SAnimTarget*> m_apTargets;

 private:
  /// The target writes for the present targets, bindings and slots.
  void BuildTargetWrites();
  /// BuildTargetWrites when a target, binding, slot or the subtree's shape
  /// changed since.
  void RefreshTargetWrites();
  /// The bone writes moved out of m_aWrites, when no two targets share a
  /// node and the bone writes can be stored.
  void SplitBoneWrites();
  static void WriteTarget(const SAnimTargetWrite& write);
  static void WriteBone(const SAnimBoneWrite& write, const Matrix33& restAxes);
  /// WriteBone with the identity's axes.
  static void WriteUprightBone(const SAnimBoneWrite& write);
  /// The bone write for the target's write, when the target is one.
  static bool MakeBoneWrite(const SAnimTargetWrite& write, SAnimBoneWrite& bone);
  /// StopClip's steps on a clip that is not at rest.
  static void Stop(CSGAnimClip& clip);
  /// StopClip for a clip not known at rest: stopped when it is not at rest,
  /// then remembered at rest when this node is its owner (whose wakes it
  /// hears).
  void StopAndStamp(u32 i);
  /// Sizes the live list's storage for the clips held.
  void ReserveClipLists();
  /// Every rest bit and the live list dropped, the wake count restarted.
  void ForgetStopped();
  /// The live list for the clips and wakes as they are now; false when it
  /// cannot be stored. Each of a frame's clip walks asks, and the list is
  /// mostly current: the test is inline, the making out of line.
  bool RefreshLiveClips() {
    if (m_uLiveWakes == m_uClipWakes && m_uLiveCount == m_apClips.GetCount()) return true;
    return ListLiveClips();
  }
  /// The live list made again.
  bool ListLiveClips();
  /// Clip `i` appended to the live list; false when it cannot be stored.
  bool ListLive(u32 i);
  /// `step` on every clip that may not be stopped, in order (every clip
  /// while the live list cannot be stored). A step that wakes a clip, as a
  /// listener may, sends the walk on over every clip after the one it was
  /// on, so that the walk sees what a walk of all clips would.
  template <typename Step>
  void ForEachLiveClip(Step step);

  void ResolveChannel(const SAnimChannel& channel);
  void ResolveRotations(const SAnimChannel& channel);
  SAnimTarget* FindOrAddTarget(const String& name);
  /// The rest value of the channel for the target.
  static SAnimBase MakeBase(const SAnimChannel& channel, const SAnimTarget& target);
  /// A fresh accumulator from the node's blocks; null without memory.
  SAnimAccumulator* NewAccumulator();

  /// The layout, rebuilt when stale; false when the walks go recursively.
  bool UseLayout();

  /// Accumulators are cut from blocks of this many, in the order they are
  /// made, so that a skeleton's lie together: a frame clears, sums,
  /// resolves and writes every one of them.
  static constexpr u32 kAccumulatorBlock = 16;
  TArray<SAnimAccumulator*> m_apAccumulatorBlocks;
  /// The accumulators taken from the last block.
  u32 m_uBlockUsed = kAccumulatorBlock;

  /// The subtree below the node (a skeleton's bones), walked as one array.
  CSGNodeLayout m_Layout;
  /// The targets' writes that are bones (SAnimBoneWrite), then the rest in
  /// full. While no two targets share a node the writes are apart and
  /// their order free; else every one is in m_aWrites, in target order.
  TArray<SAnimBoneWrite> m_aBoneWrites;
  TArray<SAnimTargetWrite> m_aWrites;
  /// The bone writes whose rest axes hold the identity's bits come first,
  /// this many; the rest axes of those after them, in their order.
  u32 m_uUprightBones = 0;
  TArray<Matrix33> m_aBoneAxes;
  /// The slots m_aWrites was built for; a target, an accumulator or a
  /// Clear since then sets m_bWritesStale.
  i32 m_aiWriteSlots[3] = {-1, -1, -1};
  bool m_bWritesStale = true;
  /// The shape stamp (GetShapeStamp) when m_aWrites was built, and
  /// CSGGroup::GetAnyShapeStamp when it was last seen the same.
  u64 m_uWritesShape = 0;
  u64 m_uWritesAnyShape = 0;

 public:
  // What a frame reads of the clips' side, together after the layout and
  // the writes that it reads too.
  TArray<CSGAnimClip*> m_apClips;
  TArray<SAnimChannel> m_aChannels;
  /// Appended to by AddMotionTracker alone, which also keeps the first in
  /// m_pFirstTracker.
  TArray<TSmartPtr<CAnimMotionTracker>> m_aTrackers;
  i32 m_iPositionSlot = -1;
  i32 m_iRotationSlot = -1;
  i32 m_iScaleSlot = -1;
  bool m_bAutoHide = false;

 private:
  /// m_aTrackers[0] while there is one: a puppet's only tracker, updated
  /// each frame without a read of the list's own block.
  CAnimMotionTracker* m_pFirstTracker = nullptr;
  /// Raised by OnClipWoken; starts at 1, so that a list made at 0 is none.
  u32 m_uClipWakes = 1;
  /// Bit i: StopClip left clip i at rest and no clip has woken since
  /// (OnClipWoken clears them all). Clips past the bits are read each stop.
  static constexpr u32 kRestBits = 64;
  u64 m_uRestBits = 0;
  /// The indices of the clips that may not be stopped, in order: those not
  /// stopped when the list was made, those that follow the visibility and
  /// those whose wakes this node does not hear (another owner or none). A
  /// clip stopped since stays listed until the list is made again, which
  /// a wake, a clip added, or a listed clip seen stopped brings about.
  /// Held in m_auLiveInline while it fits (a puppet plays a clip or two),
  /// else in m_auLiveClips: m_puLive is the one in use, m_uLiveListed long.
  static constexpr u32 kInlineLive = 4;
  const u32* m_puLive = m_auLiveInline;
  u32 m_uLiveListed = 0;
  u32 m_auLiveInline[kInlineLive] = {};
  TArray<u32> m_auLiveClips;
  u32 m_uLiveWakes = 0;
  u32 m_uLiveCount = 0;
  /// The wakes and clip count the list was made at, kept while no clip
  /// wakes, also after a listed clip is seen stopped (which sends the list
  /// to be made again but leaves every unlisted clip stopped): what
  /// GetKnownLive trusts.
  u32 m_uKnownWakes = 0;
  u32 m_uKnownCount = 0;
};

}  // namespace vost
