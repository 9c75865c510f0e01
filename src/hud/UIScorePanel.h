#pragma once

// UIScorePanel: the floor's score in the HUD's top-left corner: a dark
// plate ("BUTTON_BASE" at three quarters of its size) S(40) from the top,
// the "ui_hud_score" label on it in light green and the stage score
// tracker's score, grouped, S(40) past the label's end. It hands the heart
// monitor the point below the plate. Keeps nothing from frame to frame.
//
// A record of the HUD page with free operations (the HUD's widget
// convention). Main thread only.

#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

struct SUIDrawContext;
struct SUIUpdateContext;

struct UIScorePanel {
  u8 m_uUnused = 0;

  /// Draws at the context's opacity; `below` becomes the point under the
  /// plate, where the heart monitor goes. Nothing, and `below` left,
  /// without a drawer.
  static void Draw(UIScorePanel& panel, SUIDrawContext& context, Vec2& below);
  /// Nothing: the score is read when drawn.
  static void Update(UIScorePanel& panel, SUIUpdateContext& context);
};

}  // namespace vost
