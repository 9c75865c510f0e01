#pragma once

// CWorldLighting: the game world's lighting environment. The time of day (its
// keyframes, the clock through them and the lighting zone the focus point
// stands in), the lightning (its flash lightings, the wait between flashes,
// the flash under way and its thunder) and the lighting in effect this
// frame, which UpdateLighting blends and hands to the render environment.
// Owned by value by the world (m_WorldLighting), made with it and reaching
// it for the grid, the focus point, the render environment and the ambient
// noise; set up when a level loads or a script asks, advanced by the world's
// tick, blended by its render. Main thread.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Types.h"
#include "gameworld/Lighting.h"
#include "sound/SoundHandle.h"

namespace vost {

class CGameWorld;

class CWorldLighting {
 public:
  explicit CWorldLighting(CGameWorld& world) : m_World(world) {}
  CWorldLighting(const CWorldLighting&) = delete;
  CWorldLighting& operator=(const CWorldLighting&) = delete;

  /// Empties the lightning records; without a node the countdown becomes 0
  /// and nothing else changes. Otherwise the thunder takes the node's
  /// "sound" (none: silent), "sound_delay" and "noise", the wait between
  /// flashes its "time", and each child becomes a flash lighting. With
  /// `start` a flash record and a countdown are drawn from the platform's
  /// random source; without it countdown, flash time and record stay.
  void SetLightning(const CDBNodePtr& node, bool start);
  /// Replaces the keyframes and restarts the clock: with `restart` at
  /// keyframe 0 passing from indoors to outdoors, without it before keyframe
  /// 0 (index -1) with the zones kept. No node gives one default keyframe of
  /// 10 s; a node's "new_format" selects one record per zone of each "anim"
  /// child, else each child is one keyframe with the same record everywhere.
  void SetTimeOfDay(const CDBNodePtr& node, bool restart);

  /// One tick of `dt` seconds: the lightning, its thunder, then the zone
  /// blend and the time-of-day clock.
  void Advance(float dt);
  /// The zone under the world's focus point, the lighting of the frame
  /// (keyframes and zones blended, a flash's lighting over it) into
  /// m_Lighting, and its light direction, fog start, fog scale and fog
  /// colour into the render environment. Nothing without a keyframe at or
  /// after the current one.
  void UpdateLighting();

  bool IsIndoorsZone() const;
  /// 0 to 1: how far indoors the lighting is, following the zone blend while
  /// it darkens or blooms.
  float GetIndoorFactor() const;

  // --- Fields, in their order ------------------------------------------------------

  /// Seconds spent in the current time-of-day keyframe.
  float m_fTimeOfDayClock = 0;
  /// 0 to 1: the blend from the previous to the current zone.
  float m_fZoneBlend = 0;
  i32 m_iKeyframe = 0;
  bool m_bLoopTimeOfDay = true;
  /// The focus point lies in front of the camera instead of at the player.
  bool m_bFocusOnCamera = false;
  float m_fShadowMin = -15.0f;
  float m_fShadowMax = 28.0f;
  /// ELightingZone values.
  u32 m_uPreviousZone = kZoneIndoors;
  u32 m_uCurrentZone = kZoneOutdoors;
  /// The lighting in effect this frame.
  SLightingRecord m_Lighting;
  TArray<STimeOfDayKeyframe> m_aKeyframes;
  /// The lightings of a flash.
  TArray<SLightingRecord> m_aLightning;
  /// Seconds: the random wait between flashes, the time to the next one, the
  /// time left of the current one.
  float m_fLightningMin = 0;
  float m_fLightningMax = 0;
  float m_fLightningCountdown = 0;
  float m_fFlashTime = 0;
  /// 0 to 1.
  float m_fFlashIntensity = 0;
  /// The lightning record in use.
  u32 m_uFlashRecord = 0;
  /// Added to the world's ambient noise by each thunder.
  float m_fThunderNoise = 0;
  /// Seconds from the start of a flash to its thunder, and until each
  /// pending thunder.
  float m_fThunderDelay = 0;
  TArray<float> m_aThunderDelays;
  CSoundHandle m_ThunderSound;

 private:
  /// The flash under way flickers and ends, or the countdown to the next
  /// one runs and starts it with its thunder.
  void AdvanceLightning(float dt);
  /// Plays the thunders whose delays run out, each raising the ambient noise.
  void AdvanceThunder(float dt);
  /// The zone blend and the time-of-day clock through the keyframes.
  void AdvanceTimeOfDay(float dt);

  CGameWorld& m_World;
};

}  // namespace vost
