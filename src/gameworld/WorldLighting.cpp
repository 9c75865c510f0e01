// The world's lighting environment. Set up from the database: the lightning
// node (thunder, the wait between flashes and the flash lightings) and the
// time-of-day node (its keyframes in the old layout, one record per
// keyframe, or the new one, a record per zone). Each frame the lighting zone
// follows the cell under the focus point through its passages (darken on the
// way in, bloom on the way out), each passage running its one-second zone
// blend to the end before the next zone change; the lighting is the current
// keyframe blended towards the next by the time-of-day clock, both blended
// between the two zones; a flash replaces it whole. Its light direction and
// fog go to the render environment, where the shaders read them.

#include "gameworld/WorldLighting.h"

#include "database/DBNode.h"
#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// The zone records' keys in a new-layout keyframe, in zone order.
constexpr const char* kZoneNames[kZoneCount] = {"outdoors", "indoors",        "bloom",
                                                "darken",   "outdoors_alarm", "indoors_alarm"};

/// The platform's random source; null without a platform.
IRandom* PlatformRandom() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetRandom() : nullptr;
}

/// Degrees to radians as the rest of the lighting has always turned them.
constexpr double kRadiansPerDegree = 3.1415 / 180.0;
/// Fog spans below this give this scale's inverse.
constexpr float kShortestFogSpan = 0.1f;
constexpr float kShortFogScale = 10.0f;

float Mix(float a, float b, float t) { return a + (b - a) * t; }

Color4 Mix(const Color4& a, const Color4& b, float t) {
  return Color4{Mix(a.a, b.a, t), Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
}

/// Every value of `a` moved towards `b` by t, the duration included.
SLightingRecord Mix(const SLightingRecord& a, const SLightingRecord& b, float t) {
  SLightingRecord out;
  out.m_fDuration = Mix(a.m_fDuration, b.m_fDuration, t);
  out.m_fFocusRange = Mix(a.m_fFocusRange, b.m_fFocusRange, t);
  out.m_fAzimuth = Mix(a.m_fAzimuth, b.m_fAzimuth, t);
  out.m_fAltitude = Mix(a.m_fAltitude, b.m_fAltitude, t);
  out.m_Light = Mix(a.m_Light, b.m_Light, t);
  out.m_Shadow = Mix(a.m_Shadow, b.m_Shadow, t);
  out.m_Fog = Mix(a.m_Fog, b.m_Fog, t);
  out.m_fFogStart = Mix(a.m_fFogStart, b.m_fFogStart, t);
  out.m_fFogSpan = Mix(a.m_fFogSpan, b.m_fFogSpan, t);
  return out;
}

/// The zone a cell leads to from `current`; `current` itself for no change.
u32 TargetZone(bool indoors, u32 current) {
  if (indoors) {
    if (current == kZoneIndoors) return current;
    return current == kZoneOutdoors || current == kZoneOutdoorsAlarm ? kZoneDarken : kZoneIndoors;
  }
  if (current == kZoneOutdoors) return current;
  return current == kZoneIndoors || current == kZoneIndoorsAlarm ? kZoneBloom : kZoneOutdoors;
}

/// A flash lasts this long, seconds.
constexpr float kFlashLength = 1.0f;

}  // namespace

void ReadLightingRecord(SLightingRecord& out, const CDBNodePtr& node) {
  out.m_fDuration = CDBNode::GetRealByURL(node, CDBURL("d"), 10.0f);
  out.m_fFocusRange = CDBNode::GetRealByURL(node, CDBURL("r"), 20.0f);
  out.m_fAzimuth = CDBNode::GetRealByURL(node, CDBURL("n"), 10.0f);
  out.m_fAltitude = CDBNode::GetRealByURL(node, CDBURL("a"), 10.0f);
  out.m_Light = CDBNode::GetColor4ByURL(node, CDBURL("l"), Color4{1.0f, 1.0f, 0.75f, 1.0f});
  out.m_Shadow = CDBNode::GetColor4ByURL(node, CDBURL("s"), Color4{1.0f, 0.0f, 0.0f, 0.5f});
  out.m_Fog = CDBNode::GetColor4ByURL(node, CDBURL("fc"), Color4{});
  out.m_fFogStart = CDBNode::GetRealByURL(node, CDBURL("fs"), 0.0f);
  const float span = out.m_fFogStart - CDBNode::GetRealByURL(node, CDBURL("fe"), 0.0f);
  out.m_fFogSpan = span > 0.0f ? span : 0.0f;
}

void CWorldLighting::SetLightning(const CDBNodePtr& node, bool start) {
  m_aLightning.Clear();
  if (node.IsNull()) {
    m_fLightningCountdown = 0.0f;
    return;
  }
  // One-shot and attached to nothing: every thunder plays the sample once; a
  // node without "sound" leaves the handle silent.
  m_ThunderSound.PlayAttached(CDBNode::GetLinkByURL(node, CDBURL("sound"), CDBNodePtr()), nullptr, true, CDBNodePtr(),
                              CSoundHandle::kDefaultHoldTime);
  m_fThunderDelay = CDBNode::GetRealByURL(node, CDBURL("sound_delay"), 1.0f);
  m_fThunderNoise = CDBNode::GetRealByURL(node, CDBURL("noise"), 1.0f);
  const Vec2 interval = CDBNode::GetVec2ByURL(node, CDBURL("time"), Vec2{5.0f, 15.0f});
  m_fLightningMin = interval.x;
  m_fLightningMax = interval.y;
  for (u32 i = 0; i < node.GetChildCount(); ++i) {
    SLightingRecord record;
    ReadLightingRecord(record, node.GetChild(i));
    m_aLightning.Append(record);
  }
  if (!start) return;
  IRandom* random = PlatformRandom();
  const u32 count = m_aLightning.GetCount();
  m_uFlashRecord = count > 0 && random ? static_cast<u32>(random->RandRange(0, static_cast<i32>(count))) : 0;
  m_fFlashTime = 0.0f;
  m_fLightningCountdown = random ? random->RandRangeF(m_fLightningMin, m_fLightningMax) : m_fLightningMin;
}

void CWorldLighting::SetTimeOfDay(const CDBNodePtr& node, bool restart) {
  m_aKeyframes.Clear();
  m_fTimeOfDayClock = 0.0f;
  if (restart) {
    m_iKeyframe = 0;
    m_fZoneBlend = 0.0f;
    m_uPreviousZone = kZoneIndoors;
    m_uCurrentZone = kZoneOutdoors;
  } else {
    // Before keyframe 0: it holds for one duration, then the sequence runs.
    m_iKeyframe = -1;
  }
  if (node.IsNull()) {
    STimeOfDayKeyframe keyframe;
    SLightingRecord record;
    ReadLightingRecord(record, CDBNodePtr());
    record.m_fAzimuth = 35.0f;
    record.m_fAltitude = 45.0f;
    keyframe.m_fDuration = 10.0f;
    for (SLightingRecord& zone : keyframe.m_aZones) zone = record;
    m_aKeyframes.Append(keyframe);
    return;
  }
  m_bLoopTimeOfDay = CDBNode::GetBoolByURL(node, CDBURL("loop"), true);
  m_bFocusOnCamera = CDBNode::GetBoolByURL(node, CDBURL("focus_camera_pos"), false);
  m_fShadowMin = CDBNode::GetRealByURL(node, CDBURL("shadow_min"), -15.0f);
  m_fShadowMax = CDBNode::GetRealByURL(node, CDBURL("shadow_max"), 28.0f);
  if (CDBNode::GetBoolByURL(node, CDBURL("new_format"), false)) {
    const CDBNodePtr anim = node.ResolveChild("anim");
    for (u32 i = 0; i < anim.GetChildCount(); ++i) {
      const CDBNodePtr source = anim.GetChild(i);
      STimeOfDayKeyframe keyframe;
      keyframe.m_fDuration = CDBNode::GetRealByURL(source, CDBURL("duration"), 10.0f);
      for (u32 zone = 0; zone < kZoneCount; ++zone) {
        ReadLightingRecord(keyframe.m_aZones[zone], source.ResolveChild(kZoneNames[zone]));
        // The blend into the next keyframe takes the keyframe's own length.
        keyframe.m_aZones[zone].m_fDuration = keyframe.m_fDuration;
      }
      m_aKeyframes.Append(keyframe);
    }
    return;
  }
  for (u32 i = 0; i < node.GetChildCount(); ++i) {
    STimeOfDayKeyframe keyframe;
    ReadLightingRecord(keyframe.m_aZones[0], node.GetChild(i));
    keyframe.m_fDuration = keyframe.m_aZones[0].m_fDuration;
    for (u32 zone = 1; zone < kZoneCount; ++zone) keyframe.m_aZones[zone] = keyframe.m_aZones[0];
    m_aKeyframes.Append(keyframe);
  }
}

void CWorldLighting::Advance(float dt) {
  AdvanceLightning(dt);
  AdvanceThunder(dt);
  AdvanceTimeOfDay(dt);
}

void CWorldLighting::AdvanceLightning(float dt) {
  if (m_fFlashTime <= 0.0f) {
    if (m_fLightningCountdown <= 0.0f) return;
    m_fLightningCountdown -= dt;
    if (m_fLightningCountdown > 0.0f) return;
    m_fFlashTime = kFlashLength;
    m_aThunderDelays.Append(m_fThunderDelay);
    return;
  }
  m_fFlashTime -= dt;
  IRandom* random = PlatformRandom();
  if (m_fFlashTime > 0.0f) {
    // The flash flickers: mostly brighter early and late in it.
    const float r = random ? random->RandRangeF(0.0f, 0.5f) : 0.0f;
    if (r <= std::fabs(m_fFlashTime - 0.5f)) {
      m_fFlashIntensity = std::min(1.0f, m_fFlashIntensity + m_fFlashTime);
    } else {
      m_fFlashIntensity = std::max(0.0f, m_fFlashIntensity - m_fFlashTime);
    }
    return;
  }
  const i32 records = static_cast<i32>(m_aLightning.GetCount());
  m_uFlashRecord = random && records > 0 ? static_cast<u32>(random->RandRange(0, records)) : 0;
  m_fFlashTime = 0.0f;
  m_fLightningCountdown = random ? random->RandRangeF(m_fLightningMin, m_fLightningMax) : m_fLightningMin;
  m_fFlashIntensity = 0.0f;
}

void CWorldLighting::AdvanceThunder(float dt) {
  u32 i = 0;
  while (i < m_aThunderDelays.GetCount()) {
    m_aThunderDelays[i] -= dt;
    if (m_aThunderDelays[i] > 0.0f) {
      ++i;
      continue;
    }
    m_ThunderSound.Play(-1.0f, 0.0f, 1.0f);
    m_World.m_fAmbientNoise += m_fThunderNoise;
    m_aThunderDelays.RemoveAt(i);
  }
}

void CWorldLighting::AdvanceTimeOfDay(float dt) {
  m_fZoneBlend = std::min(1.0f, m_fZoneBlend + dt);
  const i32 count = static_cast<i32>(m_aKeyframes.GetCount());
  if (count == 0 || m_iKeyframe >= count) return;
  m_fTimeOfDayClock += dt;
  const i32 start = m_iKeyframe;
  // Durations of 0 or less never end the walk by themselves; every path
  // through it reaches the wrap within count + 1 steps.
  for (i32 steps = 0; steps <= count; ++steps) {
    const float duration = m_aKeyframes[static_cast<u32>(std::max(m_iKeyframe, 0))].m_fDuration;
    if (m_fTimeOfDayClock <= duration) return;
    m_fTimeOfDayClock -= duration;
    ++m_iKeyframe;
    if (m_iKeyframe >= count) {
      m_iKeyframe = m_bLoopTimeOfDay ? 0 : count - 1;
      return;
    }
    if (m_iKeyframe == start) return;
  }
}

void CWorldLighting::UpdateLighting() {
  const u32 count = m_aKeyframes.GetCount();
  // Index -1 stands before keyframe 0 and holds its lighting.
  const u32 current = m_iKeyframe < 0 ? 0u : static_cast<u32>(m_iKeyframe);
  if (current >= count) return;
  u32 next = m_iKeyframe < 0 ? 0u : current + 1;
  if (next >= count) next = m_bLoopTimeOfDay ? 0u : count - 1;

  if (m_fZoneBlend >= 1.0f) m_uPreviousZone = m_uCurrentZone;
  const CWorldGrid::SGridCell& cell =
      m_World.m_Grid.FindCell(CWorldGrid::KeyFromPoint(m_World.m_vFocusPoint.x, m_World.m_vFocusPoint.z));
  const u32 target = TargetZone((cell.m_uFlags & CWorldGrid::kCellIndoors) != 0, m_uCurrentZone);
  // A running passage finishes before the next one starts.
  if (target != m_uCurrentZone && (m_fZoneBlend == 0.0f || m_fZoneBlend >= 1.0f)) {
    m_uCurrentZone = target;
    m_fZoneBlend = 0.0f;
  }

  const STimeOfDayKeyframe& keyframe = m_aKeyframes[current];
  const STimeOfDayKeyframe& following = m_aKeyframes[next];
  const u32 previousZone = m_uPreviousZone < kZoneCount ? m_uPreviousZone : u32(kZoneOutdoors);
  const u32 currentZone = m_uCurrentZone < kZoneCount ? m_uCurrentZone : u32(kZoneOutdoors);
  if (next == current && previousZone == currentZone) {
    m_Lighting = keyframe.m_aZones[currentZone];
  } else {
    SLightingRecord from = keyframe.m_aZones[previousZone];
    SLightingRecord to = following.m_aZones[previousZone];
    if (previousZone != currentZone) {
      from = Mix(from, keyframe.m_aZones[currentZone], m_fZoneBlend);
      to = Mix(to, following.m_aZones[currentZone], m_fZoneBlend);
    }
    const float t = from.m_fDuration > 0.0001f ? m_fTimeOfDayClock / from.m_fDuration : 0.0f;
    m_Lighting = Mix(from, to, t);
    m_Lighting.m_fDuration = from.m_fDuration;
  }

  if (m_fFlashIntensity > 0.0f && m_uFlashRecord < m_aLightning.GetCount()) m_Lighting = m_aLightning[m_uFlashRecord];

  CWorldRenderEnv* env = m_World.m_spRenderEnv.Get();
  if (!env) return;
  const double altitude = m_Lighting.m_fAltitude * kRadiansPerDegree;
  const double heading = (m_Lighting.m_fAzimuth - 90.0) * kRadiansPerDegree;
  env->m_vLightDirection =
      Vec3{static_cast<float>(std::cos(altitude) * std::cos(heading)), static_cast<float>(std::sin(altitude)),
           static_cast<float>(std::cos(altitude) * std::sin(heading))};
  env->m_fFogStart = m_Lighting.m_fFogStart;
  env->m_fFogScale = m_Lighting.m_fFogSpan < kShortestFogSpan ? kShortFogScale : 1.0f / m_Lighting.m_fFogSpan;
  env->m_FogColour = m_Lighting.m_Fog;
}

bool CWorldLighting::IsIndoorsZone() const { return m_uCurrentZone == kZoneIndoors; }

float CWorldLighting::GetIndoorFactor() const {
  const u32 previous = m_uPreviousZone;
  const u32 current = m_uCurrentZone;
  if (current != previous) {
    if (current == kZoneBloom) return 1 - m_fZoneBlend;
    if (current == kZoneDarken) return m_fZoneBlend;
  }
  const u32 zone = current == previous ? current : previous;
  return zone == kZoneIndoors || zone == kZoneDarken ? 1.0f : 0.0f;
}

}  // namespace vost
