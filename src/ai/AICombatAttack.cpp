// "CombatAttack" and "CombatFlank": reposition now and then, fight between.

#include "ai/AICombatAttack.h"

#include "ai/AIController.h"

namespace vost {

void CAICombatAttack::Update(float dt) {
  if (!UpdateCommon(dt)) return;
  const CAIController& c = *m_pController;
  if (IsReposDue(dt)) {
    // A flanker always ranges wide; an attacker without much fear may keep
    // close to where it stands.
    const bool stayNear = !m_bFlank && DrawStayNear();
    SeekCombatPosition(c.m_bFindCover != 0, m_bFlank, stayNear, 1.0f);
    m_fReposTimer = c.m_fReposDelay;
  }
  if (!HasLivePerception()) {
    Finish(true);
    return;
  }
  if (c.m_bCanTakeCover) {
    UpdateCover(true, dt);
  } else {
    Engage();
  }
}

}  // namespace vost
