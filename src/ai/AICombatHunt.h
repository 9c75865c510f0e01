#pragma once

// CAICombatHunt ("CombatHunt"): the AI closes in on a threat it has lost
// and searches for it: once the threat's believed spot was looked at in
// vain, "ThinkFindThreat" lists the hidden cells around it and the first
// one found becomes the new believed spot, which positions and shots then
// head for. A sighting ends the search. The state owns "ThinkFindThreat"
// while it runs: its start and its stop both stop the search.
//
// A member of the controller's behaviour list (see CAICombatState). Nothing
// allocated. Main thread only.

#include "ai/AICombatState.h"

namespace vost {

class CAICombatHunt final : public CAICombatState {
 public:
  /// "FindCombatPos"'s distances while hunting, and the reposition delay.
  static constexpr float kMinDistance = 0.5f;
  static constexpr float kMaxDistance = 8.0f;
  static constexpr float kSearchLimit = 15.0f;
  static constexpr float kReposDelay = 1.0f;

  CAICombatHunt() : CAICombatState("CombatHunt") {}

  void Update(float dt) override;
  /// Stops "ThinkFindThreat" (emptying its found cells), then the run.
  void Stop() override;

 private:
  /// Looks for the threat where it may hide.
  void Search();
};

}  // namespace vost
