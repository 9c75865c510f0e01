#pragma once

// The lighting records of the game world's lighting environment, used by the
// world (its current lighting, time of day and lightning) and the render
// passes. Reading them from the lighting and time-of-day nodes belongs to the
// world's lighting set-up. Plain values.

#include "foundation/Color.h"
#include "foundation/Types.h"

namespace vost {

/// The lighting zones: the records of a time-of-day keyframe and the world's
/// previous and current zone.
enum ELightingZone : u32 {
  kZoneOutdoors,
  kZoneIndoors,
  /// The passage from indoors to outdoors.
  kZoneBloom,
  /// The passage from outdoors to indoors.
  kZoneDarken,
  kZoneOutdoorsAlarm,
  kZoneIndoorsAlarm,
  kZoneCount
};

/// One lighting: eighteen floats. Colours are stored alpha first.
struct SLightingRecord {
  /// "d", seconds: in a keyframe, the time it takes to blend into the next.
  float m_fDuration = 0;
  /// "r", world units: the focus point lies half of it in front of the camera
  /// when it follows the camera.
  float m_fFocusRange = 0;
  /// "n" and "a", degrees.
  float m_fAzimuth = 0;
  float m_fAltitude = 0;
  /// "l", "s" and "fc".
  Color4 m_Light;
  Color4 m_Shadow;
  Color4 m_Fog;
  /// "fs".
  float m_fFogStart = 0;
  /// max("fs" - "fe", 0), worked out when the record is read.
  float m_fFogSpan = 0;
};

static_assert(sizeof(SLightingRecord) == 18 * sizeof(float), "eighteen floats");

/// A keyframe of the time of day: its duration and one lighting per zone.
struct STimeOfDayKeyframe {
  float m_fDuration = 0;
  SLightingRecord m_aZones[kZoneCount];
};

}  // namespace vost
