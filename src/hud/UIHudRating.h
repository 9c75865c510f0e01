#pragma once

// UIHudRating: the rating stars over the HUD. The application's rating
// screen draws itself into the HUD's drawer at full opacity, its stars
// filled to the floor's rating so far (the stage score tracker's), and is
// advanced by the tick's step; neither looks at the world's pause. The
// stars keep their strip at the top centre unless the mission clocks reach
// into it; then the strip starts below the clocks. Keeps nothing of its
// own.
//
// A record of the HUD page with free operations (the HUD's widget
// convention). Main thread only.

#include "foundation/Types.h"

namespace vost {

struct SUIDrawContext;
struct SUIUpdateContext;

struct UIHudRating {
  u8 m_uUnused = 0;

  /// Nothing without the application's rating screen or a drawer.
  /// `clocksBottom` is where the mission clocks end (0 for none).
  static void Draw(UIHudRating& rating, SUIDrawContext& context, float clocksBottom);
  static void Update(UIHudRating& rating, SUIUpdateContext& context);
};

}  // namespace vost
