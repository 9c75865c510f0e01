#pragma once

// UIMissionTimer: the column of clocks at the HUD's top centre, in raw
// pixels from (sx + sw / 2, sy + 10) down: the timed objective's clock with
// its two par dots (filled while the elapsed time is below "par_time1" on
// the left and "par_time0" on the right), the countdown that flow scripts
// start (red and blinking in its last three seconds, shown as 0 for one
// more second after it expires), and the stopwatch. Each block stands on a
// "LIGHTBLOB" backdrop and moves the ones after it down.
//
// The countdown and the stopwatch are records of the HUD page, which sets
// and advances them; the draw's one change is to make a countdown at -1 or
// below inactive. Main thread only.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

struct SUIDrawContext;

/// The stopwatch record: shown from its start while it runs.
struct UIStopwatch {
  u8 m_uRunning = 0;
  float m_fElapsed = -999.0f;
  String m_sLabel;
};

/// The countdown record: runs its script once when it reaches 0.
struct UIMissionTimer {
  u8 m_uActive = 0;
  float m_fRemaining = -999.0f;
  String m_sLabel;
  String m_sScript;

  /// The three blocks at the context's opacity; nothing without a drawer.
  /// Returns the lowest y the column reaches (its cursor past the last
  /// block, or a backdrop or par dot below that), 0 when it drew nothing:
  /// the HUD keeps the rating stars below it.
  static float Draw(UIMissionTimer& countdown, const UIStopwatch& stopwatch, SUIDrawContext& context);
};

}  // namespace vost
