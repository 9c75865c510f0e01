#pragma once

// CAICombatAttack ("CombatAttack"): the AI holds a firing position and
// shoots; every f_Repos_Delay seconds it seeks a new position, staying near
// its old one now and then when it is not afraid. With b_Take_Cover it
// alternates cover and fire at its position. CAICombatFlank ("CombatFlank"):
// the same with positions sought in flank mode and never near the old one.
//
// Members of the controller's behaviour list (see CAICombatState). Nothing
// allocated. Main thread only.

#include "ai/AICombatState.h"

namespace vost {

class CAICombatAttack : public CAICombatState {
 public:
  CAICombatAttack() : CAICombatAttack("CombatAttack", false) {}

  void Update(float dt) override;

 protected:
  CAICombatAttack(const char* name, bool flank) : CAICombatState(name), m_bFlank(flank) {}

 private:
  bool m_bFlank;
};

class CAICombatFlank final : public CAICombatAttack {
 public:
  CAICombatFlank() : CAICombatAttack("CombatFlank", true) {}
};

}  // namespace vost
