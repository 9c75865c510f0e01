#pragma once

// The lighting records of the game world's lighting environment, used by the
// world (its current lighting, time of day and lightning) and the render
// passes, and ReadLightingRecord, which fills one from a lighting node (the
// children of the time-of-day and lightning nodes). Plain values.

#include "database/DBNodePtr.h"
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

/// Fills `out` from the node's keys, each missing one (or a null node) at its
/// default: "d" 10, "r" 20, "n" 10, "a" 10, "l" (alpha 1, red 1, green 0.75,
/// blue 1), "s" (1, 0, 0, 0.5), "fc" zero, "fs" 0, and the fog span
/// max("fs" - "fe", 0) with "fe" 0.
void ReadLightingRecord(SLightingRecord& out, const CDBNodePtr& node);

/// A keyframe of the time of day: its duration and one lighting per zone.
struct STimeOfDayKeyframe {
  float m_fDuration = 0;
  SLightingRecord m_aZones[kZoneCount];
};

}  // namespace vost
