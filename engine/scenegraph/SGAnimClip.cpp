#include "scenegraph/SGAnimClip.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/Saturate.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGStream.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace vost {

namespace {

/// The stream version from which clips store their events.
constexpr u32 kEventsVersion = 0x10042;
/// Weights and squared lengths below this count as nothing.
constexpr float kEpsilon = 0.0001f;

i32 ClampIndex(i32 value, i32 low, i32 high) { return std::max(low, std::min(value, high)); }

#if defined(__SSE2__)
/// ((v0 + v1) + v2) + v3: the order of a sum written out over four floats.
inline float SumLanes(__m128 v) {
  __m128 sum = _mm_add_ss(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
  sum = _mm_add_ss(sum, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
  sum = _mm_add_ss(sum, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
  return _mm_cvtss_f32(sum);
}
#endif

#if defined(__SSE2__)
/// One target's step of an interpolated quaternion track: the two keys
/// blended by `fraction` (all lanes the same) and normalised, or the second
/// key when the blend is too short to normalise; turned to the side of the
/// accumulator's sum and added with the clip's weight. Four lanes at a
/// time where every lane does what Interpolate's scalar steps do; the sums
/// across lanes are taken one lane after the other, as written there.
inline void ApplyQuatTarget(const float* fromKey, const float* toKey, SAnimAccumulator* accumulator, float weight,
                            __m128 fraction, u32 layer) {
  if (!accumulator) return;
  const __m128 a = _mm_loadu_ps(fromKey);
  const __m128 b = _mm_loadu_ps(toKey);
  __m128 q = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fraction));
  const float lengthSquared = SumLanes(_mm_mul_ps(q, q));
  if (lengthSquared >= kEpsilon) {
    q = _mm_mul_ps(q, _mm_set1_ps(1.0f / std::sqrt(lengthSquared)));
  } else {
    q = b;
  }
  float* sum = accumulator->m_afSum[layer];
  __m128 total = _mm_loadu_ps(sum);
  if (SumLanes(_mm_mul_ps(total, q)) < 0.0f) total = _mm_xor_ps(total, _mm_set1_ps(-0.0f));
  total = _mm_add_ps(total, _mm_mul_ps(_mm_set1_ps(weight), q));
  _mm_storeu_ps(sum, total);
  accumulator->m_afApplied[layer] += weight;
}
#endif

/// Whether a clip of `frames` keys can sample `track` at all: the checks
/// that hold for every target of the track.
bool IsSampledTrack(const SAnimTrack& track, u32 frames) {
  const u32 width = track.GetWidth();
  if (frames == 0 || width == 0 || track.m_uType == ANIMTRACK_U32) return false;
  if (track.m_afValues.GetCount() < frames * track.m_aTargets.GetCount() * width) return false;
  if (frames == 1) return true;
  const bool quat = (track.m_uFlags & ANIMTRACK_QUATLERP) != 0;
  return quat ? track.m_uType == ANIMTRACK_QUAT : (track.m_uFlags & ANIMTRACK_LERP) && track.m_uType != ANIMTRACK_QUAT;
}

/// The value `fraction` of the way from key `a` to key `b`; a quaternion is
/// normalised, or is `b` when the blend is too short to normalise.
inline void Interpolate(const float* a, const float* b, float fraction, u32 width, bool quat, float out[4]) {
  float lengthSquared = 0;
  for (u32 c = 0; c < width; ++c) {
    out[c] = a[c] + (b[c] - a[c]) * fraction;
    lengthSquared += out[c] * out[c];
  }
  if (!quat) return;
  if (lengthSquared >= kEpsilon) {
    const float scale = 1.0f / std::sqrt(lengthSquared);
    for (u32 c = 0; c < 4; ++c) out[c] *= scale;
  } else {
    std::copy_n(b, 4, out);
  }
}

/// Each bound accumulator takes `weight` into its total of `layer`.
void AddTotals(const SAnimBinding* bindings, u32 count, float weight, u32 layer) {
  for (u32 j = 0; j < count; ++j) {
    if (SAnimAccumulator* accumulator = bindings[j].m_pAccumulator) accumulator->m_afTotal[layer] += weight;
  }
}

/// How ApplyVec3Track reads the last target's keys: four floats from where
/// they start (a float follows them in both rows), four from the float
/// before them, or one by one (the keys start the data and end it).
constexpr u8 kTailAfter = 0;
constexpr u8 kTailBefore = 1;
constexpr u8 kTailScalar = 2;

#if defined(__SSE2__)
static_assert(offsetof(SAnimAccumulator, m_afApplied) == 0 && offsetof(SAnimAccumulator, m_afTotal) == 8 &&
                  offsetof(SAnimAccumulator, m_afSum) == 16,
              "an accumulator's weights in its first four floats, its sums aligned after them");

/// One target's step of an interpolated three-wide track, the keys `a`
/// and `b` four wide (the fourth lane whatever follows): the first three
/// lanes do the scalar steps' operations in their order, so the same bits;
/// the fourth is masked off before the sum, whose fourth float (unused by
/// a three-wide channel) keeps its +0. `weights` adds the weight to the
/// layer's applied weight and total in one step, +0 to the other layer's
/// two, which no sum of weights started from +0 leaves at -0: they keep
/// their bits.
inline void AddVec3(SAnimAccumulator* accumulator, __m128 a, __m128 b, __m128 fraction, __m128 weight, __m128 weights,
                    __m128 three, u32 layer) {
  const __m128 value = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fraction));
  float* sum = accumulator->m_afSum[layer];
  _mm_store_ps(sum, _mm_add_ps(_mm_load_ps(sum), _mm_and_ps(_mm_mul_ps(weight, value), three)));
  float* head = reinterpret_cast<float*>(accumulator);
  _mm_store_ps(head, _mm_add_ps(_mm_load_ps(head), weights));
}
#endif

/// Apply's steps for the targets of an interpolated three-wide track (a
/// skeleton's positions), with each binding's total: Interpolate's and the
/// weighted sum's operations in their order, the width known. `tail` says
/// how the last target's keys are read (kTailAfter and the others).
void ApplyVec3Track(const float* fromKeys, const float* toKeys, const SAnimBinding* bindings, u32 count, float fraction,
                    float weight, u32 layer, u8 tail) {
  u32 j = 0;
#if defined(__SSE2__)
  const u32 wide = tail == kTailAfter || count == 0 ? count : count - 1;
  const __m128 f = _mm_set1_ps(fraction);
  const __m128 w = _mm_set1_ps(weight);
  const __m128 weights = layer == 0 ? _mm_set_ps(0, weight, 0, weight) : _mm_set_ps(weight, 0, weight, 0);
  const __m128 three = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  for (; j < wide; ++j) {
    SAnimAccumulator* accumulator = bindings[j].m_pAccumulator;
    if (!accumulator) continue;
    AddVec3(accumulator, _mm_loadu_ps(fromKeys + 3 * j), _mm_loadu_ps(toKeys + 3 * j), f, w, weights, three, layer);
  }
  if (j < count && tail == kTailBefore) {
    if (SAnimAccumulator* accumulator = bindings[j].m_pAccumulator) {
      // The float before each key, then the key: turned to the key first.
      const __m128 a = _mm_loadu_ps(fromKeys + 3 * j - 1);
      const __m128 b = _mm_loadu_ps(toKeys + 3 * j - 1);
      AddVec3(accumulator, _mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 3, 2, 1)), _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 3, 2, 1)),
              f, w, weights, three, layer);
    }
    return;
  }
#else
  static_cast<void>(tail);
#endif
  for (; j < count; ++j) {
    SAnimAccumulator* accumulator = bindings[j].m_pAccumulator;
    if (!accumulator) continue;
    const float* from = fromKeys + 3 * j;
    const float* to = toKeys + 3 * j;
    float* sum = accumulator->m_afSum[layer];
    for (u32 c = 0; c < 3; ++c) sum[c] += weight * (from[c] + (to[c] - from[c]) * fraction);
    accumulator->m_afApplied[layer] += weight;
    accumulator->m_afTotal[layer] += weight;
  }
}

}  // namespace

CSGAnimClip::~CSGAnimClip() { ClearEvents(); }

void CSGAnimClip::ClearEvents() {
  for (SAnimEvent* event : m_apEvents) delete event;
  m_apEvents.Clear();
}

// --- Position ----------------------------------------------------------------------

void CSGAnimClip::Rewind() {
  if (m_spData) m_iFrame = IsReversed() ? static_cast<i32>(GetFrameCount()) - 1 : 0;
  m_fFraction = 0;
  m_uEventCursor = 0;
  if (m_uState == ANIMCLIP_FINISHED) m_uState = ANIMCLIP_STOPPED;
}

void CSGAnimClip::SetFrame(float t) {
  if (!m_spData) return;
  const float m = static_cast<float>(GetFrameCount()) - 1.0f;
  t = std::min(std::max(t, 0.0f), m - kEpsilon);
  if (!(t >= 0.0f) || std::trunc(t) >= m) return;
  if (m_uState == ANIMCLIP_STOPPED) Wake();
  m_iFrame = static_cast<i32>(t);
  m_fFraction = t - static_cast<float>(m_iFrame);
}

void CSGAnimClip::ClampFrame() {
  const i32 n = static_cast<i32>(GetFrameCount());
  if (n < 2) {
    m_iFrame = 0;
  } else if (IsReversed()) {
    m_iFrame = ClampIndex(m_iFrame, 1, n - 1);
  } else {
    m_iFrame = ClampIndex(m_iFrame, 0, n - 2);
  }
}

// --- Notifications -----------------------------------------------------------------

void CSGAnimClip::SetListener(IAnimClipListener* listener) {
  // The weak reference needs the counted object behind the interface.
  CRefObject* object = dynamic_cast<CRefObject*>(listener);
  m_wpListener = object;
  m_pListener = m_wpListener ? listener : nullptr;
}

IAnimClipListener* CSGAnimClip::GetListener() const { return m_wpListener ? m_pListener : nullptr; }

void CSGAnimClip::Wake() {
  if (CSGAnimation* owner = m_wpOwner.Get()) owner->OnClipWoken();
}

void CSGAnimClip::NotifyFinished() {
  if (IAnimClipListener* listener = GetListener()) listener->OnClipFinished(this);
}

void CSGAnimClip::NotifyLooped() {
  if (CSGAnimation* owner = m_wpOwner.Get()) owner->OnClipLooped(this);
}

void CSGAnimClip::Finish() {
  m_fFraction = 0;
  m_uEventCursor = 0;
  m_uState = ANIMCLIP_FINISHED;
  NotifyFinished();
}

// --- Advancing ---------------------------------------------------------------------

void CSGAnimClip::Advance(float dt) {
  if (!m_spData) {
    if (m_uMode == ANIMCLIP_HOLD) {
      m_uState = ANIMCLIP_HELD;
      NotifyFinished();
    } else if (m_uMode == ANIMCLIP_PINGPONG) {
      m_uFlags ^= ANIMCLIP_REVERSE;
    } else if (m_uMode == ANIMCLIP_LOOP) {
      NotifyLooped();
    } else {
      Finish();
    }
    return;
  }
  const i32 n = static_cast<i32>(GetFrameCount());
  if (m_spData->m_fRate == 0.0f || m_uState != ANIMCLIP_PLAYING || m_spData->m_uFrameCount == 1) return;
  // A pass of fewer than two keys (loop data outside Loop mode, or no keys)
  // ends at its first step. One that loops or turns at its ends would carry
  // the position further from the keys at every step: it stays.
  if (n < 2 && (m_uMode == ANIMCLIP_LOOP || m_uMode == ANIMCLIP_PINGPONG)) return;
  m_fFraction += dt * m_fSpeed * m_fTimeScale * m_spData->m_fRate;
  float steps = std::floor(m_fFraction);
  if (!(steps >= 1.0f)) return;
  m_fFraction -= steps;
  const i32 last = n - 1;
  for (; steps >= 1.0f; steps -= 1.0f) {
    if (!IsReversed()) {
      if (++m_iFrame < last) continue;
      switch (m_uMode) {
        case ANIMCLIP_HOLD:
          // Within the keys also for a pass of one key.
          m_iFrame = std::max(n - 2, 0);
          m_fFraction = 0.999f;
          m_uState = ANIMCLIP_HELD;
          NotifyFinished();
          return;
        case ANIMCLIP_PINGPONG:
          m_uFlags |= ANIMCLIP_REVERSE;
          m_iFrame = 2 * last - m_iFrame;
          m_uEventCursor = 0;
          continue;
        case ANIMCLIP_LOOP:
          m_iFrame -= last;
          m_uEventCursor = 0;
          NotifyLooped();
          continue;
        default:
          m_iFrame = 0;
          Finish();
          return;
      }
    }
    const i32 before = m_iFrame;
    if (--m_iFrame > 0) continue;
    switch (m_uMode) {
      case ANIMCLIP_HOLD:
        m_iFrame = std::min(1, std::max(n - 1, 0));
        m_fFraction = 0.999f;
        m_uState = ANIMCLIP_HELD;
        NotifyFinished();
        return;
      case ANIMCLIP_PINGPONG:
        m_uFlags &= ~ANIMCLIP_REVERSE;
        m_iFrame = 1 - before;
        m_uEventCursor = 0;
        continue;
      case ANIMCLIP_LOOP:
        m_iFrame += last;
        m_uEventCursor = 0;
        NotifyLooped();
        continue;
      default:
        m_iFrame = last;
        Finish();
        return;
    }
  }
}

// --- Sampling ----------------------------------------------------------------------

Vec3 CSGAnimClip::SampleVec3(u32 target, u32 track) const {
  if (!m_spData || track >= m_spData->m_aTracks.GetCount()) return Vec3{};
  const SAnimTrack& data = m_spData->m_aTracks[track];
  const u32 frames = m_spData->m_uFrameCount;
  if (data.m_uType != ANIMTRACK_VEC3 || frames == 0 || target >= data.m_aTargets.GetCount() ||
      data.m_afValues.GetCount() < frames * data.m_aTargets.GetCount() * 3) {
    return Vec3{};
  }
  const i32 lastKey = static_cast<i32>(frames) - 1;
  const i32 from = ClampIndex(m_iFrame, 0, lastKey);
  const i32 to = ClampIndex(m_iFrame + (IsReversed() ? -1 : 1), 0, lastKey);
  const float* a = data.Key(static_cast<u32>(from), target);
  const float* b = data.Key(static_cast<u32>(to), target);
  const float f = frames == 1 ? 0.0f : m_fFraction;
  return {a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f};
}

void CSGAnimClip::Apply() {
  if (m_uState != ANIMCLIP_PLAYING && m_uState != ANIMCLIP_HELD && m_uState != ANIMCLIP_POSED) return;
  const u32 layer = (m_uFlags & ANIMCLIP_LAYER2) ? 1 : 0;
  const float weight = m_fWeight;
  const SAnimBinding* const all = m_aBindings.GetData();
  const u32 bound = m_aBindings.GetCount();
  // Every binding takes the clip's weight into its total, also where it adds
  // no sample: without data or rate, or with a weight too small.
  if (!m_spData || m_spData->m_fRate == 0.0f || weight < kEpsilon) {
    AddTotals(all, bound, weight, layer);
    return;
  }
  const u32 frames = m_spData->m_uFrameCount;
  // What Sample works out for every binding, once for the clip and once per
  // track: the two keys of the position, the track's checks, its width and
  // where its keys start. A skeleton's track drives dozens of targets.
  const i32 lastKey = static_cast<i32>(frames) - 1;
  const u32 from = frames > 1 ? static_cast<u32>(ClampIndex(m_iFrame, 0, lastKey)) : 0;
  const u32 to = frames > 1 ? static_cast<u32>(ClampIndex(m_iFrame + (IsReversed() ? -1 : 1), 0, lastKey)) : 0;
  // Each track's bindings follow the tracks' before it; a clip bound to
  // other data than its own has what it holds applied, no more.
  const u32 tracks = m_spData->m_aTracks.GetCount();
  u32 start = 0;
  for (u32 i = 0; i < tracks && start < bound; ++i) {
    const SAnimTrack& track = m_spData->m_aTracks[i];
    const u32 targets = track.m_aTargets.GetCount();
    const SAnimBinding* bindings = all + start;
    const u32 count = std::min(bound - start, targets);
    start += targets;
    // An interpolated three-wide track (IsSampledTrack's checks for one).
    const u32 values = track.m_afValues.GetCount();
    if (frames > 1 && track.m_uType == ANIMTRACK_VEC3 &&
        (track.m_uFlags & (ANIMTRACK_QUATLERP | ANIMTRACK_LERP)) == ANIMTRACK_LERP && values >= frames * targets * 3) {
      // The last target's keys are read four wide too: from where they
      // start when a float follows them in both rows, else from the float
      // before them.
      const u32 lastRow = std::max(from, to) * targets;
      const u32 firstRow = std::min(from, to) * targets;
      const u8 tail = (lastRow + count) * 3 < values ? kTailAfter : firstRow + count >= 2 ? kTailBefore : kTailScalar;
      ApplyVec3Track(track.Key(from, 0), track.Key(to, 0), bindings, count, m_fFraction, weight, layer, tail);
      continue;
    }
    ApplyTrack(track, bindings, count, from, to, weight, layer);
  }
  // Bindings past the data's tracks add their weight all the same.
  if (start < bound) AddTotals(all + start, bound - start, weight, layer);
}

void CSGAnimClip::ApplyTrack(const SAnimTrack& track, const SAnimBinding* bindings, u32 count, u32 from, u32 to,
                             float weight, u32 layer) const {
  AddTotals(bindings, count, weight, layer);
  const u32 frames = m_spData->m_uFrameCount;
  if (!IsSampledTrack(track, frames)) return;
  const u32 width = track.GetWidth();
  const bool quat = (track.m_uFlags & ANIMTRACK_QUATLERP) != 0;
  const float* fromKeys = track.Key(from, 0);
  const float* toKeys = track.Key(to, 0);
  if (frames > 1 && quat) {
    ApplyQuatTrack(fromKeys, toKeys, bindings, count, weight, layer);
    return;
  }
  for (u32 j = 0; j < count; ++j) {
    SAnimAccumulator* accumulator = bindings[j].m_pAccumulator;
    if (!accumulator) continue;
    float value[4] = {};
    if (frames == 1) {
      std::copy_n(fromKeys + j * width, width, value);
    } else {
      Interpolate(fromKeys + j * width, toKeys + j * width, m_fFraction, width, quat, value);
    }
    float* sum = accumulator->m_afSum[layer];
    if (track.m_uType == ANIMTRACK_QUAT) {
      // Opposite signs are the same rotation; summing them would cancel.
      const float dot = sum[0] * value[0] + sum[1] * value[1] + sum[2] * value[2] + sum[3] * value[3];
      if (dot < 0.0f) {
        for (u32 c = 0; c < 4; ++c) sum[c] = -sum[c];
      }
    }
    for (u32 c = 0; c < width; ++c) sum[c] += weight * value[c];
    accumulator->m_afApplied[layer] += weight;
  }
}

void CSGAnimClip::ApplyQuatTrack(const float* fromKeys, const float* toKeys, const SAnimBinding* bindings, u32 count,
                                 float weight, u32 layer) const {
  // The skeleton's rotations: the steps of Interpolate and of Apply's sum for
  // one width and kind, written out, with the same operations in the same
  // order (so the same bits) and nothing left to decide per target.
  const float f = m_fFraction;
#if defined(__SSE2__)
  const __m128 fraction = _mm_set1_ps(f);
  u32 j = 0;
  // Four targets at a time, one a lane, where all four apply and have
  // accumulators of their own: each lane does the one-target steps'
  // operations in their order, so the bits are the same.
  const __m128 epsilon = _mm_set1_ps(kEpsilon);
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 sign = _mm_set1_ps(-0.0f);
  for (; j + 4 <= count; j += 4) {
    const SAnimBinding* four = bindings + j;
    SAnimAccumulator* const accumulators[4] = {four[0].m_pAccumulator, four[1].m_pAccumulator, four[2].m_pAccumulator,
                                               four[3].m_pAccumulator};
    bool lanes = true;
    for (u32 k = 0; k < 4; ++k) {
      lanes = lanes && accumulators[k];
      for (u32 m = 0; m < k; ++m) lanes = lanes && accumulators[m] != accumulators[k];
    }
    if (!lanes) {
      for (u32 k = 0; k < 4; ++k)
        ApplyQuatTarget(fromKeys + 4 * (j + k), toKeys + 4 * (j + k), accumulators[k], weight, fraction, layer);
      continue;
    }
    const float* from = fromKeys + 4 * j;
    const float* to = toKeys + 4 * j;
    // Rows of x, y, z and w, a target a lane.
    __m128 ax = _mm_loadu_ps(from), ay = _mm_loadu_ps(from + 4), az = _mm_loadu_ps(from + 8),
           aw = _mm_loadu_ps(from + 12);
    _MM_TRANSPOSE4_PS(ax, ay, az, aw);
    __m128 bx = _mm_loadu_ps(to), by = _mm_loadu_ps(to + 4), bz = _mm_loadu_ps(to + 8), bw = _mm_loadu_ps(to + 12);
    _MM_TRANSPOSE4_PS(bx, by, bz, bw);
    __m128 qx = _mm_add_ps(ax, _mm_mul_ps(_mm_sub_ps(bx, ax), fraction));
    __m128 qy = _mm_add_ps(ay, _mm_mul_ps(_mm_sub_ps(by, ay), fraction));
    __m128 qz = _mm_add_ps(az, _mm_mul_ps(_mm_sub_ps(bz, az), fraction));
    __m128 qw = _mm_add_ps(aw, _mm_mul_ps(_mm_sub_ps(bw, aw), fraction));
    const __m128 lengthSquared = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(qx, qx), _mm_mul_ps(qy, qy)), _mm_mul_ps(qz, qz)), _mm_mul_ps(qw, qw));
    // Lanes too short to normalise take the key they were heading for.
    const __m128 normalise = _mm_cmpge_ps(lengthSquared, epsilon);
    const __m128 scale = _mm_div_ps(one, _mm_sqrt_ps(lengthSquared));
    qx = _mm_or_ps(_mm_and_ps(normalise, _mm_mul_ps(qx, scale)), _mm_andnot_ps(normalise, bx));
    qy = _mm_or_ps(_mm_and_ps(normalise, _mm_mul_ps(qy, scale)), _mm_andnot_ps(normalise, by));
    qz = _mm_or_ps(_mm_and_ps(normalise, _mm_mul_ps(qz, scale)), _mm_andnot_ps(normalise, bz));
    qw = _mm_or_ps(_mm_and_ps(normalise, _mm_mul_ps(qw, scale)), _mm_andnot_ps(normalise, bw));
    float* sums[4];
    for (u32 k = 0; k < 4; ++k) sums[k] = accumulators[k]->m_afSum[layer];
    __m128 sx = _mm_loadu_ps(sums[0]), sy = _mm_loadu_ps(sums[1]), sz = _mm_loadu_ps(sums[2]),
           sw = _mm_loadu_ps(sums[3]);
    _MM_TRANSPOSE4_PS(sx, sy, sz, sw);
    const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, qx), _mm_mul_ps(sy, qy)), _mm_mul_ps(sz, qz)),
                                  _mm_mul_ps(sw, qw));
    const __m128 flip = _mm_and_ps(_mm_cmplt_ps(dot, _mm_setzero_ps()), sign);
    const __m128 w = _mm_set1_ps(weight);
    sx = _mm_add_ps(_mm_xor_ps(sx, flip), _mm_mul_ps(w, qx));
    sy = _mm_add_ps(_mm_xor_ps(sy, flip), _mm_mul_ps(w, qy));
    sz = _mm_add_ps(_mm_xor_ps(sz, flip), _mm_mul_ps(w, qz));
    sw = _mm_add_ps(_mm_xor_ps(sw, flip), _mm_mul_ps(w, qw));
    _MM_TRANSPOSE4_PS(sx, sy, sz, sw);
    _mm_storeu_ps(sums[0], sx);
    _mm_storeu_ps(sums[1], sy);
    _mm_storeu_ps(sums[2], sz);
    _mm_storeu_ps(sums[3], sw);
    for (u32 k = 0; k < 4; ++k) accumulators[k]->m_afApplied[layer] += weight;
  }
  for (; j < count; ++j) {
    ApplyQuatTarget(fromKeys + 4 * j, toKeys + 4 * j, bindings[j].m_pAccumulator, weight, fraction, layer);
  }
#else
  for (u32 j = 0; j < count; ++j, fromKeys += 4, toKeys += 4) {
    SAnimAccumulator* accumulator = bindings[j].m_pAccumulator;
    if (!accumulator) continue;
    const float* a = fromKeys;
    const float* b = toKeys;
    float x = a[0] + (b[0] - a[0]) * f;
    float y = a[1] + (b[1] - a[1]) * f;
    float z = a[2] + (b[2] - a[2]) * f;
    float w = a[3] + (b[3] - a[3]) * f;
    const float lengthSquared = x * x + y * y + z * z + w * w;
    if (lengthSquared >= kEpsilon) {
      const float scale = 1.0f / std::sqrt(lengthSquared);
      x *= scale;
      y *= scale;
      z *= scale;
      w *= scale;
    } else {
      x = b[0];
      y = b[1];
      z = b[2];
      w = b[3];
    }
    float* sum = accumulator->m_afSum[layer];
    if (sum[0] * x + sum[1] * y + sum[2] * z + sum[3] * w < 0.0f) {
      sum[0] = -sum[0];
      sum[1] = -sum[1];
      sum[2] = -sum[2];
      sum[3] = -sum[3];
    }
    sum[0] += weight * x;
    sum[1] += weight * y;
    sum[2] += weight * z;
    sum[3] += weight * w;
    accumulator->m_afApplied[layer] += weight;
  }
#endif
}

// --- Events ------------------------------------------------------------------------

bool CSGAnimClip::AddEvent(const String& name, CSGObject* source, float time) {
  SAnimEvent* event = new (std::nothrow) SAnimEvent();
  if (!event) return false;
  event->m_fTime = time;
  event->m_strName = name;
  event->m_pSource = source;
  u32 at = 0;
  while (at < m_apEvents.GetCount() && !(m_apEvents[at]->m_fTime > time)) ++at;
  if (!m_apEvents.InsertAt(at, event)) {
    delete event;
    return false;
  }
  return true;
}

void CSGAnimClip::Fire(SAnimEvent* event) {
  if (IAnimClipListener* listener = GetListener()) listener->OnClipEvent(event);
  TArray<CAnimEventListener*>& listeners = CSGAnimation::ms_aEventListeners;
  // By index: a callback may drop its own listener from the list.
  for (u32 i = 0; i < listeners.GetCount(); ++i) {
    if (TEventCallback<SAnimEvent>* callback = listeners[i]->GetCallback()) callback->Invoke(*event, nullptr);
  }
  ++event->m_iFireCount;
}

void CSGAnimClip::FireDueEvents(float dt) {
  // The window ignores the time scale, as the events' authors expect.
  const float step = dt * m_fSpeed * m_spData->m_fRate;
  const float at = GetTime();
  const u32 count = m_apEvents.GetCount();
  if (!IsReversed()) {
    while (m_uEventCursor < count && m_apEvents[m_uEventCursor]->m_fTime < at + step) {
      Fire(m_apEvents[m_uEventCursor++]);
    }
    return;
  }
  const float back = static_cast<float>(m_iFrame) - (m_fFraction + step);
  while (m_uEventCursor < count && m_apEvents[count - 1 - m_uEventCursor]->m_fTime > back) {
    Fire(m_apEvents[count - 1 - m_uEventCursor++]);
  }
}

void CSGAnimClip::CollectEventNodes(CSGObject* root, const char* property, TArray<CSGObject*>& list) {
  if (!root) return;
  if (root->Find(property)) list.Append(root);
  if (const CSGGroup* group = KindCast<CSGGroup>(root)) {
    for (u32 i = 0; i < group->GetChildCount(); ++i) CollectEventNodes(group->GetChildObject(i), property, list);
  }
}

// --- Binding and copies ------------------------------------------------------------

bool CSGAnimClip::Bind(CSGAnimation* owner) {
  m_aBindings.Clear();
  if (!m_spData || !owner) return false;
  const CAnimationData& data = *m_spData;
  u32 total = 0;
  for (const SAnimTrack& track : data.m_aTracks) total += track.m_aTargets.GetCount();
  if (!m_aBindings.SetCount(total)) return false;
  u32 next = 0;
  for (const SAnimTrack& track : data.m_aTracks) {
    for (u32 j = 0; j < track.m_aTargets.GetCount(); ++j) {
      m_aBindings[next++].m_pAccumulator = owner->GetAccumulator(track, track.m_aTargets[j]);
    }
  }
  TArray<CSGObject*> nodes;
  CollectEventNodes(owner, "animevent_frame", nodes);
  const i64 first = data.m_uFirstFrame;
  for (CSGObject* node : nodes) {
    const i64 frame = node->GetInt("animevent_frame", 0);
    if (frame < first || frame > first + data.m_uFrameCount) continue;
    AddEvent(node->GetString("animevent_name", String::GetEmpty()), node, static_cast<float>(frame - first));
  }
  return true;
}

void CSGAnimClip::CopyFrom(const CSGAnimClip& source, CSGAnimation* owner) {
  m_wpOwner = owner;
  m_strName = source.m_strName;
  m_spData = source.m_spData;
  m_uState = source.m_uState;
  m_uMode = source.m_uMode;
  m_uFlags = source.m_uFlags;
  m_iFrame = source.m_iFrame;
  m_fFraction = source.m_fFraction;
  m_fWeight = source.m_fWeight;
  m_fSpeed = source.m_fSpeed;
  m_fTimeScale = source.m_fTimeScale;
  Wake();
  Bind(owner);
  for (const SAnimEvent* event : source.m_apEvents) {
    bool known = false;
    for (const SAnimEvent* mine : m_apEvents) known = known || mine->m_strName == event->m_strName;
    if (!known) AddEvent(event->m_strName, nullptr, event->m_fTime);
  }
}

// --- Stored form -------------------------------------------------------------------

bool CSGAnimClip::Read(CChunkReader& reader, CSGAnimation* owner) {
  m_wpOwner = owner;
  Wake();
  u32 frame = 0;
  if (!reader.ReadString(m_strName) || !sgstream::ReadObjectRef(reader, m_spData)) return false;
  if (!reader.ReadU32(m_uState) || !reader.ReadU32(m_uMode) || !reader.ReadU32(m_uFlags)) return false;
  if (m_uMode == ANIMCLIP_LOOP) {
    m_uFlags |= ANIMCLIP_LOOPDATA;
  } else {
    m_uFlags &= ~ANIMCLIP_LOOPDATA;
  }
  if (!reader.ReadU32(frame) || !reader.ReadReal(m_fFraction) || !reader.ReadReal(m_fWeight) ||
      !reader.ReadReal(m_fSpeed)) {
    return false;
  }
  m_iFrame = static_cast<i32>(frame);
  if (m_spData) {
    Bind(owner);
    const i32 last = static_cast<i32>(m_spData->m_uFrameCount) - 1;
    if (IsReversed() && m_iFrame == 0) {
      m_iFrame = last;
    } else if (!IsReversed() && m_iFrame == last) {
      m_iFrame = 0;
    }
  }
  ClampFrame();
  if (m_uFlags & ANIMCLIP_AUTOPLAY) m_uState = ANIMCLIP_PLAYING;
  if (reader.GetVersion() < kEventsVersion) return true;
  u32 count = 0;
  if (!reader.ReadU32(count) || count > MAX_CLIP_EVENTS) return false;
  for (u32 i = 0; i < count; ++i) {
    u32 eventFrame = 0;
    String name;
    if (!reader.ReadU32(eventFrame) || !reader.ReadString(name)) return false;
    if (!m_spData) continue;
    const u64 first = m_spData->m_uFirstFrame;
    if (eventFrame < first || eventFrame > first + m_spData->m_uFrameCount) continue;
    AddEvent(name, nullptr, static_cast<float>(eventFrame - first));
  }
  return true;
}

bool CSGAnimClip::Write(CChunkWriter& writer) const {
  const u32 first = m_spData ? m_spData->m_uFirstFrame : 0;
  if (!writer.WriteString(m_strName) || !sgstream::WriteObjectRef(writer, m_spData.Get()) ||
      !writer.WriteU32(m_uState) || !writer.WriteU32(m_uMode) || !writer.WriteU32(m_uFlags) ||
      !writer.WriteU32(static_cast<u32>(m_iFrame)) || !writer.WriteReal(m_fFraction) || !writer.WriteReal(m_fWeight) ||
      !writer.WriteReal(m_fSpeed) || !writer.WriteU32(m_apEvents.GetCount())) {
    return false;
  }
  for (const SAnimEvent* event : m_apEvents) {
    const u32 frame = static_cast<u32>(SaturatingCast<i64>(event->m_fTime)) + first;
    if (!writer.WriteU32(frame) || !writer.WriteString(event->m_strName)) return false;
  }
  return true;
}

}  // namespace vost
