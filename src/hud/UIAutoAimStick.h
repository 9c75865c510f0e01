#pragma once

// UIAutoAimStick: the aim stick used while the current weapon is
// automatic. It draws no hint; once it has been held with a weapon ready
// to fire its threshold drops to 0 for good, so the fire request stays on
// and the overlay tries an attack every frame the character aims; on
// release it keeps a pending request rather than stopping the aim.
//
// Owned by value by the overlay (hud/UIControls.h). Main thread only.

#include "hud/UIAimStick.h"

namespace vost {

class UIAutoAimStick : public UIAimStick {
 public:
  /// Whether the deflection is below the threshold; draws nothing.
  bool DrawHint(const Vec2& position, SUIDrawContext& context) override;
  /// Threshold 0 and the fire request on.
  void OnFiring(SUIUpdateContext& context, float holdTime, float dt) override;
  /// Below the threshold `character` stops aiming unless a shot is
  /// requested, else one is; the stick goes idle.
  void LetGo(CGameCharacter& character) override;
};

}  // namespace vost
