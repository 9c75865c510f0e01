// The frame's lighting: the lighting zone follows the cell under the focus
// point through its passages (darken on the way in, bloom on the way out),
// each passage running its one-second zone blend to the end before the next
// zone change; the lighting is the current keyframe blended towards the next
// by the time-of-day clock, both blended between the two zones; a flash
// replaces it whole. Its light direction and fog go to the render
// environment, where the shaders read them.

#include "gameworld/GameWorld.h"

#include <cmath>

namespace vost {

namespace {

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

}  // namespace

void CGameWorld::UpdateLighting() {
  const u32 count = m_aKeyframes.GetCount();
  // Index -1 stands before keyframe 0 and holds its lighting.
  const u32 current = m_iKeyframe < 0 ? 0u : static_cast<u32>(m_iKeyframe);
  if (current >= count) return;
  u32 next = m_iKeyframe < 0 ? 0u : current + 1;
  if (next >= count) next = m_bLoopTimeOfDay ? 0u : count - 1;

  if (m_fZoneBlend >= 1.0f) m_uPreviousZone = m_uCurrentZone;
  const CWorldGrid::SGridCell& cell = m_Grid.FindCell(CWorldGrid::KeyFromPoint(m_vFocusPoint.x, m_vFocusPoint.z));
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

  CWorldRenderEnv* env = m_spRenderEnv.Get();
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

}  // namespace vost
