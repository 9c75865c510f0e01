#pragma once

// CAICombatFlee ("CombatFlee"): the AI keeps far from the threat, in cover
// when it can take it, and never aims or shoots while it flees.
//
// A member of the controller's behaviour list (see CAICombatState). Nothing
// allocated. Main thread only.

#include "ai/AICombatState.h"

namespace vost {

class CAICombatFlee final : public CAICombatState {
 public:
  /// "FindCombatPos"'s distances while fleeing.
  static constexpr float kMinDistance = 15.0f;
  static constexpr float kMaxDistance = 25.0f;
  static constexpr float kSearchLimit = 25.0f;

  CAICombatFlee() : CAICombatState("CombatFlee") {}

  void Update(float dt) override;
};

}  // namespace vost
