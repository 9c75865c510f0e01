#pragma once

// CAISniperAttack ("SniperAttack"): the AI stays where it is and shoots.
// It seeks a new firing position only while its enemy is close (within
// 7), every f_Repos_Delay seconds; the moment a far enemy comes close the
// search is due at once. While close, an AI with b_Take_Cover alternates
// cover and fire at its position; otherwise it engages from where it stands.
// It starts with 2 s before it may take cover.
//
// A member of the controller's behaviour list (see CAICombatState).
// Nothing allocated. Main thread only.

#include "ai/AICombatState.h"

namespace vost {

class CAISniperAttack final : public CAICombatState {
 public:
  /// Below this distance to the noticed record's last known cell the
  /// enemy is close.
  static constexpr float kCloseRange = 7.0f;
  /// Seconds after the start before cover may be taken.
  static constexpr float kStartCoverDelay = 2.0f;

  CAISniperAttack() : CAICombatState("SniperAttack") {}

  /// Nothing while it runs for `token`; otherwise the common start, then
  /// the first cover delay.
  void Start(const CAIToken& token);

  void Update(float dt) override;

 private:
  bool IsEnemyClose() const;
};

}  // namespace vost
