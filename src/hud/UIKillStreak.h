#pragma once

// UIKillStreak: the combo meter's kill streak at the HUD's top left while it
// runs (2 kills or more): the "ui_hud_killstreak" caption, "kills x
// multiplier" (the multiplier truncated to a whole number) and a bar of the
// time left before the streak ends; it shows in 0.2 s and hides in 0.5 s of
// unpaused play. Beside it the points of the stage tracker's last streak
// bonus ("+150") pop up at 1.2 times their size and shrink and fade within
// a second, whatever the streak and also while the world is paused.
//
// UIComboSpecials: the combo specials that are running (green) and then
// those cooling down (red, with a bar of the cooldown left), one row each,
// down the HUD's right edge from S(80) below the top; ready specials are not
// shown.
//
// Records of the HUD page with free operations (the HUD's widget
// convention). Main thread only.

#include "foundation/Types.h"

namespace vost {

struct SUIDrawContext;
struct SUIUpdateContext;

struct UIKillStreak {
  float m_fFade = 0.0f;

  /// The fade follows the streak while the world is not paused.
  static void Update(UIKillStreak& streak, SUIUpdateContext& context);
  /// Nothing without a drawer; the bonus needs no combo meter.
  static void Draw(UIKillStreak& streak, SUIDrawContext& context);
};

namespace UIComboSpecials {

void Draw(SUIDrawContext& context);

}  // namespace UIComboSpecials

}  // namespace vost
