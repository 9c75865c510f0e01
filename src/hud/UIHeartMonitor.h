#pragma once

// UIHeartMonitor: the heart under the score panel and the local player's
// health bar beside it. The heart beats at a rate that rises as health
// falls (range.x beats a minute at no health, range.y at full health, from
// "/game.ui.hud.heart" "heartrate_range", (180, 60) by default); each beat
// flashes the heart (its image follows the pulse, which fades in a quarter
// second) and, below volume.x of full health ("heartrate_volume", (0.75,
// 0.15) by default), plays "HEART_beat" louder as health nears volume.y.
// The bar is filled to the health ratio and glows red with the bounce
// phase. The beat waits while the world is paused and while the floor is
// complete; the rate is taken at each draw, so a beat's interval is the one
// the last draw computed.
//
// A record of the HUD page with free operations (the HUD's widget
// convention); reads the database once, when made. Main thread only.

#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CPlateTile;
struct SUIDrawContext;
struct SUIContext;
struct SUIUpdateContext;

struct UIHeartMonitor {
  static constexpr const char* kPath = "/game.ui.hud.heart";

  float m_fBeatInterval = 1.0f;
  float m_fPulse = 0.0f;
  float m_fCountdown = 0.0f;
  float m_fDecay = 4.0f;
  /// Beats a minute: x at no health, y at full health.
  Vec2 m_vRateRange{180.0f, 60.0f};
  /// Health ratios: below x the beat is heard, from y on at full volume.
  Vec2 m_vVolumeRange{0.75f, 0.15f};
  /// The ranges have been read from the database.
  bool m_bRead = false;

  /// The ranges from the database of the context's services (their
  /// defaults when it lacks them), once: the first draw or update reads
  /// them.
  static void ReadRanges(UIHeartMonitor& monitor, const SUIContext& context);

  /// The heart at `at` and the bar beside it, at the context's opacity;
  /// sets the beat interval from the local player's health.
  static void Draw(UIHeartMonitor& monitor, SUIDrawContext& context, const Vec2& at);
  static void Update(UIHeartMonitor& monitor, SUIUpdateContext& context);

  /// The heart's image for a pulse: "HEART_STATE_3" up to a third,
  /// "HEART_STATE_2" up to two thirds, else (0 included) "HEART_STATE_1".
  static CPlateTile* GetHeartTile(float pulse);
  /// The beat's volume at health `ratio` with `range`; 0 when unheard.
  static float GetBeatVolume(float ratio, const Vec2& range);
};

}  // namespace vost
