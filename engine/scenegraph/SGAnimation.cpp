#include "scenegraph/SGAnimation.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/Quaternion.h"
#include "foundation/Runtime.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGSpatial.h"
#include "scenegraph/SGUtil.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace vost {

VOST_DEFINE_RTTI(CSGAnimation, "CSGAnimation", CSGNode);
VOST_DEFINE_CLASS_RECORD(CSGAnimation, "SGAN", nullptr);

TArray<CAnimEventListener*> CSGAnimation::ms_aEventListeners;

namespace {

constexpr float kEpsilon = 0.0001f;

constexpr Matrix33 kIdentityAxes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

/// The write's rest axes hold the identity's bits (a bone placed, not turned).
bool IsUpright(const SAnimTargetWrite& write) {
  const Matrix33 axes = write.m_Rest.GetAxes();
  return std::memcmp(&axes, &kIdentityAxes, sizeof(Matrix33)) == 0;
}

bool IsApplied(u32 state) { return state == ANIMCLIP_PLAYING || state == ANIMCLIP_HELD || state == ANIMCLIP_POSED; }

Quat AsQuat(const float* v) { return {v[0], v[1], v[2], v[3]}; }
void Store(const Quat& q, float* v) {
  v[0] = q.x;
  v[1] = q.y;
  v[2] = q.z;
  v[3] = q.w;
}

float Dot4(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

/// sum += weight x base; a quaternion sum is first turned to base's side.
void AddBase(float* sum, const float* base, float weight, u32 width, bool quat) {
  if (quat && Dot4(sum, base) < 0.0f) {
    for (u32 c = 0; c < 4; ++c) sum[c] = -sum[c];
  }
  for (u32 c = 0; c < width; ++c) sum[c] += weight * base[c];
}

/// ResolveChannel's steps for one accumulator of a channel blended
/// linearly, `width` floats wide.
/// The channel's rest value for its accumulator `i`, out of line: a resolve
/// whose weights make up 1 does not read the channel's rest values at all.
[[gnu::noinline]] const float* BaseOf(const SAnimChannel& channel, u32 i) { return channel.m_aBases[i].m_afValue; }

[[gnu::always_inline]] inline void ResolveLinear(SAnimAccumulator& a, const SAnimChannel& channel, u32 i, u32 width) {
  float* sum0 = a.m_afSum[0];
  float* sum1 = a.m_afSum[1];
  const float w0 = a.m_afTotal[0];
  const float w1 = a.m_afTotal[1];
  if (w0 - a.m_afApplied[0] > kEpsilon) AddBase(sum0, BaseOf(channel, i), w0 - a.m_afApplied[0], width, false);
  if (w0 >= 1.0f) {
    for (u32 c = 0; c < width; ++c) sum0[c] /= w0;
  } else {
    AddBase(sum0, BaseOf(channel, i), 1.0f - w0, width, false);
  }
  for (u32 c = 0; c < width; ++c) a.m_afResult[c] = sum0[c];
  if (!(w1 > kEpsilon)) return;
  if (w1 - a.m_afApplied[1] > kEpsilon) AddBase(sum1, BaseOf(channel, i), w1 - a.m_afApplied[1], width, false);
  for (u32 c = 0; c < width; ++c) a.m_afResult[c] += w1 > 1.0f ? sum1[c] / w1 : sum1[c];
}

/// ResolveVec3's scalar steps, out of line: few accumulators take them.
[[gnu::noinline]] void ResolveVec3Slowly(SAnimAccumulator& a, const SAnimChannel& channel, u32 i) {
  ResolveLinear(a, channel, i, 3);
}

/// ResolveLinear for a three-wide accumulator. Mostly its weights make up
/// 1 or more in the first layer alone and the result is the sum divided by
/// the weight: that case divides in four lanes, the first three as the
/// scalar steps do, the fourth the sum's unused +0 into the result's unused
/// +0. Any other case takes the scalar steps.
[[gnu::always_inline]] inline void ResolveVec3(SAnimAccumulator& a, const SAnimChannel& channel, u32 i) {
#if defined(__SSE2__)
  const float w0 = a.m_afTotal[0];
  if (!(w0 - a.m_afApplied[0] > kEpsilon) && w0 >= 1.0f && !(a.m_afTotal[1] > kEpsilon)) {
    _mm_store_ps(a.m_afResult, _mm_div_ps(_mm_load_ps(a.m_afSum[0]), _mm_set1_ps(w0)));
    return;
  }
#endif
  ResolveVec3Slowly(a, channel, i);
}

/// A skeleton's positions: a linear three-wide channel whose accumulators
/// lie in a run, resolved where the frame's walk is, without a call.
bool IsVec3Run(const SAnimChannel& channel) {
  return channel.m_pRun && channel.m_uType == ANIMTRACK_VEC3 &&
         (channel.m_uFlags & (ANIMTRACK_QUATLERP | ANIMTRACK_LERP)) == ANIMTRACK_LERP;
}

/// A frame's start: no weight, no sum (the result is left as it was).
void ClearAccumulator(SAnimAccumulator& a) {
  a.m_afApplied[0] = a.m_afApplied[1] = 0;
  a.m_afTotal[0] = a.m_afTotal[1] = 0;
  for (u32 c = 0; c < 4; ++c) a.m_afSum[0][c] = a.m_afSum[1][c] = 0;
}

/// Key `frame` of one target of a Vec3 track; false when it is not there.
bool Vec3Key(const SAnimTrack& track, u32 frames, u32 frame, u32 target, Vec3& out) {
  if (track.m_uType != ANIMTRACK_VEC3 || frame >= frames || target >= track.m_aTargets.GetCount() ||
      track.m_afValues.GetCount() < frames * track.m_aTargets.GetCount() * 3) {
    return false;
  }
  const float* key = track.Key(frame, target);
  out = {key[0], key[1], key[2]};
  return true;
}

}  // namespace

CSGAnimation::~CSGAnimation() { Clear(); }

// --- Stored form and copies ----------------------------------------------------------

bool CSGAnimation::Read(CChunkReader& reader) {
  if (!CSGNode::Read(reader)) return false;
  u32 count = 0;
  if (!reader.ReadU32(count) || count > MAX_CLIPS) return false;
  for (u32 i = 0; i < count; ++i) {
    CSGAnimClip* clip = new (std::nothrow) CSGAnimClip();
    if (!clip) return false;
    if (!clip->Read(reader, this) || !m_apClips.Append(clip)) {
      delete clip;
      return false;
    }
  }
  ReserveClipLists();
  if (reader.GetVersion() < kAutoHideVersion) return true;
  u8 autoHide = 0;
  if (!reader.Read(&autoHide, 1)) return false;
  m_bAutoHide = autoHide != 0;
  return true;
}

bool CSGAnimation::Write(CChunkWriter& writer) const {
  if (!CSGNode::Write(writer) || !writer.WriteU32(m_apClips.GetCount())) return false;
  for (const CSGAnimClip* clip : m_apClips) {
    if (!clip->Write(writer)) return false;
  }
  const u8 autoHide = m_bAutoHide ? 1 : 0;
  return writer.Write(&autoHide, 1);
}

TSmartPtr<CSGObject> CSGAnimation::CreateInstance() const {
  return TSmartPtr<CSGObject>(new (std::nothrow) CSGAnimation());
}

void CSGAnimation::CopyFrom(const CSGObject& source, bool deep) {
  CSGNode::CopyFrom(source, deep);
  if (const CSGAnimation* animation = KindCast<CSGAnimation>(&source)) CopyClipsFrom(*animation);
}

void CSGAnimation::CopyClipsFrom(const CSGAnimation& source) {
  if (&source == this) return;
  Clear();
  for (const CSGAnimClip* from : source.m_apClips) {
    CSGAnimClip* clip = new (std::nothrow) CSGAnimClip();
    if (!clip) continue;
    clip->CopyFrom(*from, this);
    if (!m_apClips.Append(clip)) delete clip;
  }
  ReserveClipLists();
  m_iPositionSlot = source.m_iPositionSlot;
  m_iRotationSlot = source.m_iRotationSlot;
  m_iScaleSlot = source.m_iScaleSlot;
  m_bAutoHide = source.m_bAutoHide;
}

void CSGAnimation::Clear() {
  for (SAnimTarget* target : m_apTargets) delete target;
  m_apTargets.Clear();
  m_aBoneWrites.Clear();
  m_aBoneAxes.Clear();
  m_uUprightBones = 0;
  m_aWrites.Clear();
  m_bWritesStale = true;
  m_aChannels.Clear();
  for (SAnimAccumulator* block : m_apAccumulatorBlocks) delete[] block;
  m_apAccumulatorBlocks.Clear();
  m_uBlockUsed = kAccumulatorBlock;
  for (CSGAnimClip* clip : m_apClips) delete clip;
  m_apClips.Clear();
  OnClipWoken();
  // The entries point at the clips just deleted.
  for (TSmartPtr<CAnimMotionTracker>& tracker : m_aTrackers) tracker->ClearEntries();
}

const String& CSGAnimation::GetTypeName() const {
  static const String kDefault("animation");
  const String& type = CSGNode::GetTypeName();
  return type.IsEmpty() ? kDefault : type;
}

// --- Binding -------------------------------------------------------------------------

SAnimTarget* CSGAnimation::FindOrAddTarget(const String& name) {
  for (SAnimTarget* target : m_apTargets) {
    const CSGObject* node = target->m_wpNode.Get();
    if (node && node->m_strName == name) return target;
  }
  CSGObject* node = SG::FindByName(this, name.GetCStr());
  if (!node) return nullptr;
  SAnimTarget* target = new (std::nothrow) SAnimTarget();
  if (!target) return nullptr;
  target->m_wpNode = node;
  target->m_bCamera = KindCast<CSGCamera>(node) != nullptr;
  if (const CSGSpatialBlock* spatial = node->GetSpatial()) target->m_Rest = spatial->m_Local.m_Transform;
  if (!m_apTargets.Append(target)) {
    delete target;
    return nullptr;
  }
  m_bWritesStale = true;
  return target;
}

SAnimAccumulator* CSGAnimation::NewAccumulator() {
  if (m_uBlockUsed == kAccumulatorBlock) {
    SAnimAccumulator* block = new (std::nothrow) SAnimAccumulator[kAccumulatorBlock];
    if (!block) return nullptr;
    if (!m_apAccumulatorBlocks.Append(block)) {
      delete[] block;
      return nullptr;
    }
    m_uBlockUsed = 0;
  }
  return &m_apAccumulatorBlocks[m_apAccumulatorBlocks.GetCount() - 1][m_uBlockUsed++];
}

SAnimBase CSGAnimation::MakeBase(const SAnimChannel& channel, const SAnimTarget& target) {
  SAnimBase made;
  float* base = made.m_afValue;
  // Channels that drive nothing start from zero, rotations from the identity.
  if (channel.m_uType == ANIMTRACK_QUAT) base[3] = 1.0f;
  const CSGObject* node = target.m_wpNode.Get();
  if (node && node->GetSpatial()) {
    const Matrix43& rest = target.m_Rest;
    Vec3 value;
    bool vector = false;
    if (channel.m_uType == ANIMTRACK_VEC3 && channel.m_strName == "POSITION") {
      value = rest.Translation();
      vector = true;
    } else if (channel.m_uType == ANIMTRACK_VEC3 && channel.m_strName == "SCALE") {
      value = {rest[0].Length(), rest[1].Length(), rest[2].Length()};
      vector = true;
    } else if (channel.m_uType == ANIMTRACK_QUAT && channel.m_strName == "ROTATION") {
      Store(Quat::FromMatrix(rest.GetAxes()), base);
    }
    if (vector) {
      base[0] = value.x;
      base[1] = value.y;
      base[2] = value.z;
    }
  }
  return made;
}

SAnimAccumulator* CSGAnimation::GetAccumulator(const SAnimTrack& track, const SAnimTrackTarget& trackTarget) {
  u32 index = 0;
  while (index < m_aChannels.GetCount() && !(m_aChannels[index].m_strName == track.m_strName)) ++index;
  if (index == m_aChannels.GetCount()) {
    SAnimChannel* channel = m_aChannels.AppendNew();
    if (!channel) return nullptr;
    channel->m_strName = track.m_strName;
    channel->m_uFlags = track.m_uFlags;
    channel->m_uType = track.m_uType;
    if (track.m_strName == "POSITION") m_iPositionSlot = static_cast<i32>(index);
    if (track.m_strName == "ROTATION") m_iRotationSlot = static_cast<i32>(index);
    if (track.m_strName == "SCALE") m_iScaleSlot = static_cast<i32>(index);
  } else if (m_aChannels[index].m_uType != track.m_uType) {
    // Accumulators are sized by the channel's type: another type cannot add.
    return nullptr;
  }
  SAnimTarget* target = FindOrAddTarget(trackTarget.m_strNode);
  if (!target) return nullptr;
  if (target->m_apAccumulators.GetCount() <= index && !target->m_apAccumulators.SetCount(index + 1)) return nullptr;
  if (SAnimAccumulator* existing = target->m_apAccumulators[index]) return existing;
  SAnimChannel& channel = m_aChannels[index];
  SAnimAccumulator* accumulator = NewAccumulator();
  if (!accumulator) return nullptr;
  const SAnimBase base = MakeBase(channel, *target);
  // A result is read before the first resolve only for unresolved channels.
  std::copy_n(base.m_afValue, 4, accumulator->m_afResult);
  // One that cannot be listed stays unused in its block until the Clear.
  if (!channel.m_aBases.Append(base)) return nullptr;
  if (!channel.AddAccumulator(accumulator)) {
    channel.m_aBases.SetCount(channel.m_aBases.GetCount() - 1);
    return nullptr;
  }
  target->m_apAccumulators[index] = accumulator;
  m_bWritesStale = true;
  return accumulator;
}

// --- Playback ------------------------------------------------------------------------

void CSGAnimation::Prepare() {
  UseLayout();
  RefreshTargetWrites();
}

bool CSGAnimation::UseLayout() {
  if (!m_Layout.IsCurrent(*this)) m_Layout.Build(*this);
  return m_Layout.IsUsable();
}

u32 CSGAnimation::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  return UpdateTransformWith(camera, parent, flags, UseLayout() ? &m_Layout : nullptr);
}

void CSGAnimation::Animate(float dt) {
  // CSGNode's walk: the controller, then the subtree.
  TickAnimation(m_spAnimation, dt);
  if (UseLayout()) {
    m_Layout.Animate(*this, dt);
  } else {
    CSGGroup::Animate(dt);
  }
  if (IsHidden() && !m_bAutoHide) return;
  // The clips' walks pass only the clips that may not be stopped: a stopped
  // clip that does not follow the visibility has nothing to do in any of
  // them, and most of a puppet's clips are stopped every frame.
  bool evaluate = false;
  bool stale = false;
  ForEachLiveClip([&](CSGAnimClip* clip) {
    const u32 entry = clip->GetState();
    if (entry == ANIMCLIP_STOPPED && !(clip->m_uFlags & ANIMCLIP_VISIBLEONLY)) {
      stale = stale || clip->m_wpOwner.Get() == this;
      return;
    }
    evaluate = evaluate || entry == ANIMCLIP_PLAYING || (entry == ANIMCLIP_POSED && IsVisible());
    if (entry == ANIMCLIP_FINISHED || entry == ANIMCLIP_POSED) return;
    if (clip->m_uFlags & ANIMCLIP_VISIBLEONLY) {
      if (IsVisible()) {
        if (clip->GetState() != ANIMCLIP_PLAYING) clip->SetState(ANIMCLIP_PLAYING);
      } else if (clip->GetState() != ANIMCLIP_STOPPED) {
        clip->SetState(ANIMCLIP_STOPPED);
      }
    }
    if (clip->GetState() == ANIMCLIP_PLAYING || entry == ANIMCLIP_PLAYING) clip->FireEvents(dt);
  });
  // A listed clip seen stopped has the list made again next frame.
  if (stale) m_uLiveWakes = 0;
  if (evaluate) {
    for (const SAnimChannel& channel : m_aChannels) {
      if (channel.m_pRun) {
        for (u32 i = 0; i < channel.m_uRunCount; ++i) ClearAccumulator(channel.m_pRun[i]);
        continue;
      }
      for (SAnimAccumulator* accumulator : channel.m_apAccumulators) ClearAccumulator(*accumulator);
    }
    ForEachLiveClip([&](CSGAnimClip* clip) {
      if (clip->GetState() == ANIMCLIP_STOPPED) return;
      clip->Advance(dt);
      clip->Apply();
    });
    for (const SAnimChannel& channel : m_aChannels) {
      if (!IsVec3Run(channel)) {
        ResolveChannel(channel);
        continue;
      }
      SAnimAccumulator* const run = channel.m_pRun;
      for (u32 i = 0, count = channel.m_uRunCount; i < count; ++i) ResolveVec3(run[i], channel, i);
    }
    RefreshTargetWrites();
    const SAnimBoneWrite* bones = m_aBoneWrites.GetData();
    for (const SAnimBoneWrite *bone = bones, *end = bones + m_uUprightBones; bone != end; ++bone) {
      WriteUprightBone(*bone);
    }
    for (u32 i = m_uUprightBones; i < m_aBoneWrites.GetCount(); ++i) {
      WriteBone(bones[i], m_aBoneAxes[i - m_uUprightBones]);
    }
    for (const SAnimTargetWrite& write : m_aWrites) WriteTarget(write);
    const u32 trackers = m_aTrackers.GetCount();
    if (trackers != 0) m_pFirstTracker->Update();
    for (u32 t = 1; t < trackers; ++t) m_aTrackers[t]->Update();
    ForEachLiveClip([](CSGAnimClip* clip) {
      if (clip->GetState() != ANIMCLIP_STOPPED) clip->PostApply();
    });
  }
  if (m_bAutoHide && IsHidden() == evaluate) SetHidden(!evaluate);
}

void CSGAnimation::ReserveClipLists() {
  // Taken with the clips, so that an update allocates nothing: the live list
  // is rebuilt whenever a clip wakes.
  m_auLiveClips.Reserve(m_apClips.GetCount());
}

bool CSGAnimation::ListLiveClips() {
  const u32 count = m_apClips.GetCount();
  // Emptied, not released: the storage taken with the clips is kept.
  m_auLiveClips.SetCount(0);
  m_puLive = m_auLiveInline;
  m_uLiveListed = 0;
  m_uLiveWakes = 0;
  m_uKnownWakes = 0;
  for (u32 i = 0; i < count; ++i) {
    const CSGAnimClip* clip = m_apClips[i];
    const bool heard = clip->m_wpOwner.Get() == this;
    const bool stopped = clip->GetState() == ANIMCLIP_STOPPED && !(clip->m_uFlags & ANIMCLIP_VISIBLEONLY) && heard;
    if (!stopped && !ListLive(i)) return false;
  }
  m_uLiveWakes = m_uClipWakes;
  m_uLiveCount = count;
  m_uKnownWakes = m_uClipWakes;
  m_uKnownCount = count;
  return true;
}

bool CSGAnimation::ListLive(u32 i) {
  if (m_puLive == m_auLiveInline && m_uLiveListed < kInlineLive) {
    m_auLiveInline[m_uLiveListed++] = i;
    return true;
  }
  // Past the inline places the list moves to the array taken with the clips.
  if (m_puLive == m_auLiveInline) {
    for (u32 n = 0; n < m_uLiveListed; ++n) {
      if (!m_auLiveClips.Append(m_auLiveInline[n])) return false;
    }
  }
  if (!m_auLiveClips.Append(i)) return false;
  m_puLive = m_auLiveClips.GetData();
  ++m_uLiveListed;
  return true;
}

template <typename Step>
void CSGAnimation::ForEachLiveClip(Step step) {
  const u32 wakes = m_uClipWakes;
  if (!RefreshLiveClips()) {
    for (u32 i = 0; i < m_apClips.GetCount(); ++i) step(m_apClips[i]);
    return;
  }
  for (u32 n = 0; n < m_uLiveListed; ++n) {
    const u32 i = m_puLive[n];
    step(m_apClips[i]);
    if (m_uClipWakes == wakes) continue;
    // Woken by a listener: what the list left out may play now.
    for (u32 j = i + 1; j < m_apClips.GetCount(); ++j) step(m_apClips[j]);
    return;
  }
}

void CSGAnimation::StopAndStamp(u32 i) {
  CSGAnimClip* clip = GetClip(i);
  if (!clip) return;
  if (!clip->IsAtRest()) Stop(*clip);
  if (clip->m_wpOwner.Get() != this || i >= kRestBits) return;
  m_uRestBits |= u64{1} << i;
}

void CSGAnimation::ForgetStopped() {
  m_uClipWakes = 1;
  m_uRestBits = 0;
  m_uLiveWakes = 0;
  m_uKnownWakes = 0;
}

void CSGAnimation::ResolveChannel(const SAnimChannel& channel) {
  const bool quat = (channel.m_uFlags & ANIMTRACK_QUATLERP) != 0;
  if (quat ? channel.m_uType != ANIMTRACK_QUAT
           : !(channel.m_uFlags & ANIMTRACK_LERP) || channel.m_uType == ANIMTRACK_U32 ||
                 channel.m_uType == ANIMTRACK_QUAT || channel.m_uType > ANIMTRACK_COLOR4) {
    return;
  }
  if (quat) {
    ResolveRotations(channel);
    return;
  }
  const u32 width = AnimTrackWidth(channel.m_uType);
  // A skeleton's positions and scales take the loops with their width known.
  if (SAnimAccumulator* const run = channel.m_pRun) {
    const u32 count = channel.m_uRunCount;
    if (width == 3) {
      for (u32 i = 0; i < count; ++i) ResolveVec3(run[i], channel, i);
    } else {
      for (u32 i = 0; i < count; ++i) ResolveLinear(run[i], channel, i, width);
    }
    return;
  }
  SAnimAccumulator* const* accumulators = channel.m_apAccumulators.GetData();
  const u32 count = channel.m_apAccumulators.GetCount();
  if (width == 3) {
    for (u32 i = 0; i < count; ++i) ResolveVec3(*accumulators[i], channel, i);
  } else {
    for (u32 i = 0; i < count; ++i) ResolveLinear(*accumulators[i], channel, i, width);
  }
}

void CSGAnimation::ResolveRotations(const SAnimChannel& channel) {
  // ResolveChannel's steps for a quaternion channel, its width known.
  const u32 count = channel.m_apAccumulators.GetCount();
  for (u32 i = 0; i < count; ++i) {
    SAnimAccumulator* a = channel.GetAccumulator(i);
    float* sum0 = a->m_afSum[0];
    const float w0 = a->m_afTotal[0];
    const float w1 = a->m_afTotal[1];
    if (w0 - a->m_afApplied[0] > kEpsilon) AddBase(sum0, BaseOf(channel, i), w0 - a->m_afApplied[0], 4, true);
    if (w0 < 1.0f) AddBase(sum0, BaseOf(channel, i), 1.0f - w0, 4, true);
    Quat result = Normalise(AsQuat(sum0));
    if (w1 > kEpsilon) {
      float* sum1 = a->m_afSum[1];
      if (w1 - a->m_afApplied[1] > kEpsilon) AddBase(sum1, BaseOf(channel, i), w1 - a->m_afApplied[1], 4, true);
      result = Normalise(result * Normalise(AsQuat(sum1)));
    }
    Store(result, a->m_afResult);
  }
}

void CSGAnimation::RefreshTargetWrites() {
  const i32 slots[3] = {m_iPositionSlot, m_iRotationSlot, m_iScaleSlot};
  if (m_bWritesStale || !std::equal(slots, slots + 3, m_aiWriteSlots)) {
    BuildTargetWrites();
    return;
  }
  // While no group's stamp moved, this node's line holding its own is left
  // unread.
  const u64 any = CSGGroup::GetAnyShapeStamp();
  if (any == m_uWritesAnyShape) return;
  if (GetShapeStamp() != m_uWritesShape) {
    BuildTargetWrites();
    return;
  }
  m_uWritesAnyShape = any;
}

void CSGAnimation::BuildTargetWrites() {
  m_aiWriteSlots[0] = m_iPositionSlot;
  m_aiWriteSlots[1] = m_iRotationSlot;
  m_aiWriteSlots[2] = m_iScaleSlot;
  m_bWritesStale = false;
  m_uWritesShape = GetShapeStamp();
  m_uWritesAnyShape = CSGGroup::GetAnyShapeStamp();
  // Emptied, not released: a change of the subtree's shape builds them again.
  m_aBoneWrites.SetCount(0);
  m_aBoneAxes.SetCount(0);
  m_uUprightBones = 0;
  m_aWrites.SetCount(0);
  if (!m_aWrites.SetCount(m_apTargets.GetCount())) {
    // Nothing is written rather than a part; the next frame tries again.
    m_aWrites.Clear();
    m_bWritesStale = true;
    return;
  }
  for (u32 i = 0; i < m_apTargets.GetCount(); ++i) {
    const SAnimTarget& target = *m_apTargets[i];
    SAnimTargetWrite& write = m_aWrites[i];
    write = SAnimTargetWrite();
    write.m_Rest = target.m_Rest;
    write.m_pProxy = target.m_wpNode.GetProxy();
    write.m_bCamera = target.m_bCamera;
    CSGObject* node = target.m_wpNode.Get();
    write.m_pSpatial = node ? node->GetSpatial() : nullptr;
    for (const CSGObject* up = node; up && !write.m_bBelow; up = up->GetParentGroup()) write.m_bBelow = up == this;
    // In channel order, a channel that is more than one slot counting as
    // the first of position, rotation, scale.
    for (u32 index = 0; index < target.m_apAccumulators.GetCount(); ++index) {
      const SAnimAccumulator* accumulator = target.m_apAccumulators[index];
      if (!accumulator) continue;
      const i32 slot = static_cast<i32>(index);
      u8 kind = 0;
      if (slot == m_iPositionSlot) {
        kind = SAnimTargetWrite::kPosition;
      } else if (slot == m_iRotationSlot) {
        kind = SAnimTargetWrite::kRotation;
      } else if (slot == m_iScaleSlot) {
        kind = SAnimTargetWrite::kScale;
      } else {
        continue;
      }
      write.m_apOps[write.m_uOps] = accumulator;
      write.m_auKinds[write.m_uOps] = kind;
      ++write.m_uOps;
    }
  }
  SplitBoneWrites();
}

void CSGAnimation::SplitBoneWrites() {
  const u32 count = m_aWrites.GetCount();
  // Two targets on one node: the last write wins, so the order stays.
  for (u32 i = 0; i < count; ++i) {
    const CSGSpatialBlock* spatial = m_aWrites[i].m_pSpatial;
    if (!spatial) continue;
    for (u32 k = i + 1; k < count; ++k) {
      if (m_aWrites[k].m_pSpatial == spatial) return;
    }
  }
  if (!m_aBoneWrites.Reserve(count) || !m_aBoneAxes.Reserve(count)) return;
  // The upright bones first, then those whose rest axes are read.
  for (u32 i = 0; i < count; ++i) {
    SAnimBoneWrite bone;
    if (IsUpright(m_aWrites[i]) && MakeBoneWrite(m_aWrites[i], bone)) m_aBoneWrites.Append(bone);
  }
  m_uUprightBones = m_aBoneWrites.GetCount();
  u32 kept = 0;
  for (u32 i = 0; i < count; ++i) {
    const SAnimTargetWrite& write = m_aWrites[i];
    SAnimBoneWrite bone;
    if (!MakeBoneWrite(write, bone)) {
      m_aWrites[kept++] = write;
    } else if (!IsUpright(write)) {
      m_aBoneWrites.Append(bone);
      m_aBoneAxes.Append(write.m_Rest.GetAxes());
    }
  }
  m_aWrites.SetCount(kept);
}

bool CSGAnimation::MakeBoneWrite(const SAnimTargetWrite& write, SAnimBoneWrite& bone) {
  if (!write.m_pSpatial || !write.m_bBelow || write.m_uOps != 1 || write.m_auKinds[0] != SAnimTargetWrite::kPosition) {
    return false;
  }
  bone.m_pSpatial = write.m_pSpatial;
  bone.m_pPosition = write.m_apOps[0];
  return true;
}

void CSGAnimation::WriteBone(const SAnimBoneWrite& write, const Matrix33& restAxes) {
  // WriteTarget's steps for a position alone: the rest axes, the position.
  Matrix43& transform = write.m_pSpatial->m_Local.m_Transform;
  const float* position = write.m_pPosition->m_afResult;
  transform.SetAxes(restAxes);
  transform.Translation() = {position[0], position[1], position[2]};
  write.m_pSpatial->m_Local.m_bIdentity = false;
  write.m_pSpatial->m_bDirty = 1;
}

void CSGAnimation::WriteUprightBone(const SAnimBoneWrite& write) {
#if defined(__SSE2__)
  // WriteBone's stores with the identity's axes as whole lines of four: the
  // transform's twelve floats are the axes' nine, then the position's three.
  static_assert(sizeof(Matrix43) == 12 * sizeof(float), "a transform in twelve floats");
  static_assert(offsetof(SAnimAccumulator, m_afResult) == 12 * sizeof(float), "a result after eleven floats");
  CSGSpatialBlock* const spatial = write.m_pSpatial;
  const float* const before = reinterpret_cast<const float*>(write.m_pPosition) + 11;
  float* transform = &spatial->m_Local.m_Transform[0].x;
  const __m128 row = _mm_setr_ps(1, 0, 0, 0);
  _mm_storeu_ps(transform, row);
  _mm_storeu_ps(transform + 4, row);
  // The float before the position's three, then the three: the first
  // turned to the last axis float.
  _mm_storeu_ps(transform + 8, _mm_move_ss(_mm_loadu_ps(before), row));
  spatial->m_Local.m_bIdentity = false;
  spatial->m_bDirty = 1;
#else
  WriteBone(write, kIdentityAxes);
#endif
}

void CSGAnimation::WriteTarget(const SAnimTargetWrite& write) {
  // A node that is gone, or has no transform, takes nothing.
  if (!write.m_pSpatial) return;
  if (!write.m_bBelow && (!write.m_pProxy || !write.m_pProxy->GetObject())) return;
  CSGSpatialBlock* spatial = write.m_pSpatial;
  // Built in place: the steps on a copy of the rest pose that
  // SetLocalTransform would then store.
  Matrix43& transform = spatial->m_Local.m_Transform;
  transform = write.m_Rest;
  for (u32 op = 0; op < write.m_uOps; ++op) {
    const float* result = write.m_apOps[op]->m_afResult;
    switch (write.m_auKinds[op]) {
      case SAnimTargetWrite::kPosition:
        transform.Translation() = {result[0], result[1], result[2]};
        break;
      case SAnimTargetWrite::kRotation:
        transform.SetAxes(AsQuat(result).ToAxes());
        // Cameras look down their negative forward axis.
        if (write.m_bCamera) {
          transform[0] = -transform[0];
          transform[2] = -transform[2];
        }
        break;
      default:
        transform[0] *= result[0];
        transform[1] *= result[1];
        transform[2] *= result[2];
        break;
    }
  }
  spatial->m_Local.m_bIdentity = false;
  spatial->m_bDirty = 1;
}

void CSGAnimation::Render() {
  if (m_Spatial.m_bDirty) UpdateTransformRoot(nullptr, 0);
}

// --- Motion trackers -----------------------------------------------------------------

i32 CSGAnimation::AddMotionTracker(const String& name, bool normalise) {
  TSmartPtr<CAnimMotionTracker> tracker(new (std::nothrow) CAnimMotionTracker());
  if (!tracker) return -1;
  tracker->m_pOwner = this;
  tracker->m_strTarget = name;
  tracker->m_bNormalise = normalise;
  for (u32 index = 0; index < m_apClips.GetCount(); ++index) {
    CSGAnimClip* clip = m_apClips[index];
    if (!clip->m_spData) continue;
    const CAnimationData& data = *clip->m_spData;
    u32 t = 0;
    while (t < data.m_aTracks.GetCount() && !(data.m_aTracks[t].m_strName == "POSITION")) ++t;
    if (t == data.m_aTracks.GetCount()) continue;
    const SAnimTrack& track = data.m_aTracks[t];
    u32 j = 0;
    while (j < track.m_aTargets.GetCount() && !(track.m_aTargets[j].m_strNode == name)) ++j;
    const u32 n = clip->GetFrameCount();
    Vec3 first, last;
    // Data without keys has nothing to follow.
    if (j == track.m_aTargets.GetCount() || n == 0 || !Vec3Key(track, data.m_uFrameCount, 0, j, first) ||
        !Vec3Key(track, data.m_uFrameCount, n - 1, j, last)) {
      continue;
    }
    SAnimMotionEntry entry;
    entry.m_vCorrection = first - last;
    entry.m_bMoving = (last - first).LengthSquared() > kEpsilon;
    entry.m_pClip = clip;
    entry.m_uTrack = t;
    entry.m_uTarget = j;
    if (!tracker->AddEntry(entry, index)) return -1;
  }
  if (tracker->m_aEntries.IsEmpty() || !m_aTrackers.Append(tracker)) return -1;
  if (m_aTrackers.GetCount() == 1) m_pFirstTracker = tracker.Get();
  return static_cast<i32>(m_aTrackers.GetCount() - 1);
}

const Vec3& CSGAnimation::GetMotion(i32 i) const {
  static const Vec3 kZero;
  if (i < 0 || static_cast<u32>(i) >= m_aTrackers.GetCount()) return kZero;
  return m_aTrackers[static_cast<u32>(i)]->m_vMotion;
}

void CSGAnimation::OnClipLooped(CSGAnimClip* clip) {
  for (TSmartPtr<CAnimMotionTracker>& tracker : m_aTrackers) {
    const u32 count = tracker->m_aEntries.GetCount();
    const bool keyed = tracker->m_aKeys.GetCount() == count;
    auto carry = [&](u32 i) {
      // The keys, a few lines, tell the wrapped clip's moving entries.
      if (keyed) {
        const SAnimMotionKey& key = tracker->m_aKeys[i];
        if (!key.m_bMoving) return;
        const u32 index = key.m_uClip;
        if (index != SAnimMotionKey::kNoClip && index < m_apClips.GetCount() && m_apClips[index] != clip) return;
      }
      SAnimMotionEntry& entry = tracker->m_aEntries[i];
      if (entry.m_pClip != clip || !entry.m_bMoving) return;
      if (clip->IsReversed()) {
        entry.m_vLast -= entry.m_vCorrection;
      } else {
        entry.m_vLast += entry.m_vCorrection;
      }
      if (keyed) tracker->MarkLast(i, false);
    };
    // Most keys are of clips that do not move: their bits are clear.
    if (keyed && count <= 64) {
      for (u64 set = tracker->m_uMovingSet; set != 0; set &= set - 1) carry(static_cast<u32>(__builtin_ctzll(set)));
      continue;
    }
    for (u32 i = 0; i < count; ++i) carry(i);
  }
}

bool CAnimMotionTracker::AddEntry(const SAnimMotionEntry& entry, u32 clip) {
  SAnimMotionKey key;
  if (clip < SAnimMotionKey::kNoClip) key.m_uClip = static_cast<u16>(clip);
  key.m_bMoving = entry.m_bMoving;
  key.m_bLastZero = false;
  const bool inOrder = m_bKeysInOrder && key.m_uClip != SAnimMotionKey::kNoClip &&
                       (m_aKeys.IsEmpty() || m_aKeys[m_aKeys.GetCount() - 1].m_uClip <= key.m_uClip);
  if (!m_aKeys.Append(key)) return false;
  if (m_aEntries.Append(entry)) {
    const u32 i = m_aKeys.GetCount() - 1;
    // A table that cannot grow leaves the keys read one by one.
    m_bKeysInOrder = inOrder && AddClipStart(key.m_uClip, i);
    MarkLast(i, false);
    if (i < 64 && key.m_bMoving) m_uMovingSet |= u64{1} << i;
    return true;
  }
  m_aKeys.SetCount(m_aKeys.GetCount() - 1);
  return false;
}

bool CAnimMotionTracker::AddClipStart(u32 clip, u32 keys) {
  // The `keys` keys before this one have clips no higher than `clip`.
  while (m_auClipStart.GetCount() <= clip) {
    if (!m_auClipStart.Append(keys)) return false;
  }
  if (m_auClipStart.GetCount() == clip + 1) return m_auClipStart.Append(keys + 1) != nullptr;
  m_auClipStart[clip + 1] = keys + 1;
  return true;
}

void CAnimMotionTracker::ClearEntries() {
  m_aEntries.Clear();
  m_aKeys.Clear();
  m_bKeysInOrder = true;
  m_uLastSet = 0;
  m_uMovingSet = 0;
  m_auClipStart.Clear();
}

void CAnimMotionTracker::MarkLast(u32 i, bool zero) {
  m_aKeys[i].m_bLastZero = zero;
  if (i >= 64) return;
  const u64 bit = u64{1} << i;
  m_uLastSet = zero ? m_uLastSet & ~bit : m_uLastSet | bit;
}

void CAnimMotionTracker::ZeroStopped(u32 from, u32 to) {
  // Keys [from, to) are of clips known stopped, to at most 64.
  if (from >= to) return;
  // Bits from..to-1: to is 1 to 64 and from below it, so both shifts are
  // under 64.
  u64 set = m_uLastSet & (~u64{0} >> (64 - to)) & (~u64{0} << from);
  if (set == 0) return;
  m_uLastSet &= ~set;
  for (; set != 0; set &= set - 1) {
    const u32 i = static_cast<u32>(__builtin_ctzll(set));
    m_aEntries[i].m_vLast = Vec3{};
    m_aKeys[i].m_bLastZero = true;
  }
}

void CAnimMotionTracker::Update() {
  Vec3 motion;
  Vec3 sum;
  float length = 0;
  bool still = false;
  bool moved = false;
  const u32 count = m_aEntries.GetCount();
  SAnimMotionEntry* const entries = m_aEntries.GetData();
  SAnimMotionKey* const keys = m_aKeys.GetCount() == count ? m_aKeys.GetData() : nullptr;
  auto read = [&](u32 i) {
    SAnimMotionEntry& entry = entries[i];
    const CSGAnimClip* clip = entry.m_pClip;
    if (!IsApplied(clip->GetState()) || clip->GetFrameCount() == 0) {
      entry.m_vLast = Vec3{};
      if (keys) MarkLast(i, true);
      return;
    }
    const float weight = clip->m_fWeight;
    const Vec3 position = clip->SampleVec3(entry.m_uTarget, entry.m_uTrack);
    if (entry.m_bMoving) {
      const Vec3 step = (position - entry.m_vLast) * weight;
      entry.m_vLast = position;
      if (keys) MarkLast(i, false);
      motion += step;
      length += step.Length();
      moved = true;
    } else {
      sum += position * weight;
      still = true;
    }
  };
  // A puppet's clips are mostly stopped, and known stopped by their node:
  // their entries, each of which a stopped clip zeroes, are passed by the
  // keys alone, the clip and the entry left unread once the entry is zero.
  // The keys' clips rise as the node's live list does: the keys below a
  // listed clip are of clips known stopped, the keys of a listed clip are
  // read, and so are the keys past the clips the list knows.
  u32 listed = 0;
  u32 clips = 0;
  const u32* live = keys && count != 0 && m_bKeysInOrder && m_pOwner ? m_pOwner->GetKnownLive(listed, clips) : nullptr;
  u32 i = 0;
  const u32 starts = m_auClipStart.GetCount();
  if (live && count <= 64 && starts != 0) {
    // The same walk by the table and the bits: a listed clip's keys start
    // where the table says, and of the keys before them only those whose
    // bit is set are visited.
    auto start = [&](u32 clip) { return clip < starts ? m_auClipStart[clip] : count; };
    for (u32 n = 0; n <= listed; ++n) {
      const u32 bound = n < listed ? live[n] : clips;
      const u32 first = std::max(i, start(bound));
      ZeroStopped(i, first);
      i = first;
      if (n == listed) break;
      for (const u32 end = start(bound + 1); i < end; ++i) read(i);
    }
  } else if (live) {
    for (u32 n = 0; n <= listed; ++n) {
      const u32 bound = n < listed ? live[n] : clips;
      for (; i < count && keys[i].m_uClip < bound; ++i) {
        if (keys[i].m_bLastZero) continue;
        entries[i].m_vLast = Vec3{};
        MarkLast(i, true);
      }
      for (; n < listed && i < count && keys[i].m_uClip == bound; ++i) read(i);
    }
  }
  for (; i < count; ++i) read(i);
  if (still) {
    if (!m_bMovedLastFrame) {
      const Vec3 step = sum - m_vPreviousSum;
      motion += step;
      length += step.Length();
    }
    m_bMovedLastFrame = false;
  } else {
    m_bMovedLastFrame = moved;
  }
  m_vPreviousSum = sum;
  m_vMotion = motion;
  if (!m_bNormalise) return;
  m_vMotion *= 100.0f;
  const float squared = m_vMotion.LengthSquared();
  m_vMotion = squared > kEpsilon ? m_vMotion * (length / std::sqrt(squared)) : Vec3{};
}

// --- The clip API --------------------------------------------------------------------

void CSGAnimation::PlayClip(u32 i) {
  if (CSGAnimClip* clip = GetClip(i)) clip->SetState(ANIMCLIP_PLAYING);
}

void CSGAnimation::Stop(CSGAnimClip& clip) {
  clip.SetState(ANIMCLIP_STOPPED);
  clip.Rewind();
}

void CSGAnimation::StopAll() {
  for (u32 i = 0; i < m_apClips.GetCount(); ++i) StopClip(i);
}

void CSGAnimation::RewindClip(u32 i) {
  if (CSGAnimClip* clip = GetClip(i)) clip->Rewind();
}

void CSGAnimation::HoldClip(u32 i) {
  if (CSGAnimClip* clip = GetClip(i)) clip->SetState(ANIMCLIP_HELD);
}

void CSGAnimation::SetClipFrame(u32 i, float t) {
  if (CSGAnimClip* clip = GetClip(i)) clip->SetFrame(t);
}

float CSGAnimation::GetClipTime(u32 i) const {
  const CSGAnimClip* clip = GetClip(i);
  return clip ? clip->GetTime() : 0.0f;
}

void CSGAnimation::SetClipWeight(u32 i, float w) {
  if (CSGAnimClip* clip = GetClip(i)) clip->m_fWeight = w;
}

void CSGAnimation::SetClipTimeScale(u32 i, float s) {
  if (CSGAnimClip* clip = GetClip(i)) clip->m_fTimeScale = s;
}

void CSGAnimation::SetClipMode(u32 i, u32 mode) {
  CSGAnimClip* clip = GetClip(i);
  if (!clip) return;
  clip->m_uMode = mode;
  // The mode decides the keys' count, and with it where a reversed clip rests.
  OnClipWoken();
}

void CSGAnimation::SetClipListener(u32 i, IAnimClipListener* listener) {
  if (CSGAnimClip* clip = GetClip(i)) clip->SetListener(listener);
}

bool CSGAnimation::AddClipEvent(u32 i, const String& name, float time) {
  CSGAnimClip* clip = GetClip(i);
  return clip && clip->AddEvent(name, nullptr, time);
}

i32 CSGAnimation::FindClip(const char* name) const {
  if (!name) return -1;
  const size_t length = StrLen(name);
  for (u32 i = 0; i < m_apClips.GetCount(); ++i) {
    const String& clip = m_apClips[i]->m_strName;
    if (EqualsFoldedAscii(clip.GetCStr(), clip.GetLength(), name, length)) return static_cast<i32>(i);
  }
  return -1;
}

bool CSGAnimation::IsClipPlaying(i32 i) const {
  const CSGAnimClip* clip = i >= 0 ? GetClip(static_cast<u32>(i)) : nullptr;
  return clip && clip->IsValid() && clip->GetState() == ANIMCLIP_PLAYING;
}

bool CSGAnimation::IsClipDone(i32 i) const {
  const CSGAnimClip* clip = i >= 0 ? GetClip(static_cast<u32>(i)) : nullptr;
  return clip && clip->IsValid() && clip->GetState() == ANIMCLIP_HELD;
}

bool CSGAnimation::IsAnyPlaying() const {
  for (const CSGAnimClip* clip : m_apClips) {
    if (clip->GetState() == ANIMCLIP_PLAYING) return true;
  }
  return false;
}

}  // namespace vost
