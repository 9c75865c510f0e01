// Turning the UI's sprite animations into values and applying them to one
// draw call. Evaluation works on whole frames: the keys around the frame, a
// fraction by fixed rules, the channel's curve per component, then the
// channel kind's conversion into drawer units. Nothing is cached but each
// channel's id: every evaluation builds the channel's key list anew.

#include "draw2d/AnimManager.h"
#include "draw2d/DBAnimation.h"
#include "draw2d/DrawBase.h"
#include "draw2d/DrawTypes.h"
#include "scenegraph/AnimCurve.h"

namespace vost {

namespace {

float Clamp01(float v) {
  if (!(v > 0.0f)) return 0.0f;
  return v < 1.0f ? v : 1.0f;
}

/// trunc(255 * fraction) as a byte; `fraction` is within [0, 1].
u32 ByteOf(float fraction) { return static_cast<u32>(static_cast<i32>(255.0f * fraction)) & 0xffu; }

}  // namespace

Vec3 AnimEvaluateKeys(const TArray<SAnimKey>& keys, i32 frame, const Vec3& def, const CAnimCurve& curve) {
  const i32 n = static_cast<i32>(keys.GetCount());
  if (n == 0) return def;

  // The last qualifying key in list order, whether or not the keys are sorted.
  i32 p = -1;
  for (i32 i = 0; i < n; ++i) {
    if (keys[static_cast<u32>(i)].m_iFrame <= frame) p = i;
  }
  const i32 q = p < n - 1 ? p + 1 : p;
  // Wide, so that frames at the ends of the range cannot overflow.
  const i64 pf = p >= 0 ? keys[static_cast<u32>(p)].m_iFrame : -1;
  const i64 nf = keys[static_cast<u32>(q)].m_iFrame;
  const i64 t = frame;

  float u = 0.0f;
  if (pf >= 0 && nf > 0 && nf == pf) {
    u = 1.0f;
  } else if (pf >= 0 && nf > 0 && nf - pf >= 1) {
    u = static_cast<float>(t - pf) / static_cast<float>(nf - pf);
  } else if (pf <= 0 && nf >= 1) {
    u = static_cast<float>(t) / static_cast<float>(nf);
  } else if (nf <= 0) {
    return def;
  }

  const Vec3& a = p >= 0 ? keys[static_cast<u32>(p)].m_vValue : def;
  const Vec3& b = keys[static_cast<u32>(q)].m_vValue;
  return {curve.Interpolate(a.x, b.x, u), curve.Interpolate(a.y, b.y, u), curve.Interpolate(a.z, b.z, u)};
}

Vec3 CDB_animchannel::Evaluate(i32 frame) {
  const TArray<SAnimKey> keys = GetKeys();
  const u32 id = GetChannelId();
  const CAnimManager* manager = CAnimManager::GetCurrent();
  if (!manager) {
    // Without the tables: no default, no conversion, the linear curve.
    static const CAnimCurve linear;
    return AnimEvaluateKeys(keys, frame, Vec3{}, linear);
  }
  const Vec3 raw = AnimEvaluateKeys(keys, frame, manager->GetDefault(id), manager->FindInterpolator(m_sInterpolation));
  return manager->ConvertValue(id, raw);
}

CDB_animchannel* CDB_animation::FindChannel(u32 id) {
  for (CDB_animchannel* channel : GetChannels()) {
    if (channel->GetChannelId() == id) return channel;
  }
  return nullptr;
}

Vec3 CDB_animation::Evaluate(i32 frame, u32 id) {
  if (CDB_animchannel* channel = FindChannel(id)) return channel->Evaluate(frame);
  const CAnimManager* manager = CAnimManager::GetCurrent();
  return manager ? manager->GetDefault(id) : Vec3{};
}

void CDB_animation::Apply(CDrawBase& draw, i32 frame, Vec2& position, u32& flags, float alpha) {
  const float tintA = Clamp01(m_Color.a);
  const float tintR = Clamp01(m_Color.r);
  const float tintG = Clamp01(m_Color.g);
  const float tintB = Clamp01(m_Color.b);
  draw.SetBlendModeByName(m_sBlend);

  // The tint's alpha cut to a whole byte first, then back to a fraction.
  const float q = static_cast<float>(ByteOf(tintA)) * 0.003921569f;
  const u32 rgb = (ByteOf(tintB) << 16) | (ByteOf(tintG) << 8) | ByteOf(tintR);

  float a = alpha;
  // Alpha last, so the colour word that stays carries the alpha channel's value.
  const u32 order[] = {CAnimManager::kChannelScale, CAnimManager::kChannelPosition, CAnimManager::kChannelRotation,
                       CAnimManager::kChannelAlpha};
  for (const u32 id : order) {
    CDB_animchannel* channel = FindChannel(id);
    if (!channel) continue;
    const Vec3 v = channel->Evaluate(frame);
    switch (id) {
      case CAnimManager::kChannelScale:
        flags |= kTileScalePair;
        draw.m_vScalePair = {v.x, v.y};
        break;
      case CAnimManager::kChannelPosition:
        position.x += v.x;
        position.y += v.y;
        break;
      case CAnimManager::kChannelRotation:
        flags |= kTileRotated;
        draw.m_fAngle = v.x;
        break;
      default:
        a = Clamp01(v.x);
        break;
    }
    const u32 alphaByte = static_cast<u32>(static_cast<i32>(q * Clamp01(a) * 255.0f)) & 0xffu;
    draw.m_uColor0 = (alphaByte << 24) | rgb;
  }
}

}  // namespace vost
