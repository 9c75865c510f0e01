// "SniperAttack": hold the position while the enemy is far.

#include "ai/AICombatSniper.h"

#include "ai/AIController.h"
#include "characters/GameCharacter.h"

namespace vost {

void CAISniperAttack::Start(const CAIToken& token) {
  if (IsRunningFor(token)) return;
  CAICombatState::Start(token);
  m_fCoverDelay = kStartCoverDelay;
}

bool CAISniperAttack::IsEnemyClose() const {
  const CAIPerception* noticed = Noticed();
  const CGameCharacter* character = GetCharacter();
  if (!noticed || !character) return false;
  return (noticed->m_vLastKnownCell - character->GetPosition()).LengthSquared() < kCloseRange * kCloseRange;
}

void CAISniperAttack::Update(float dt) {
  if (!UpdateCommon(dt)) return;
  const CAIController& c = *m_pController;
  // Decided once: the search and the fight below see the same answer. A far
  // enemy lets the timer run on below 0, so its approach is answered at once.
  const bool close = IsEnemyClose();
  if (IsReposDue(dt) && close) {
    SeekCombatPosition(c.m_bFindCover != 0, false, DrawStayNear(), 1.0f);
    m_fReposTimer = c.m_fReposDelay;
  }
  if (!HasLivePerception()) {
    Finish(true);
    return;
  }
  if (close && c.m_bCanTakeCover && !IsInsane()) {
    UpdateCover(true, dt);
  } else {
    Engage();
  }
}

}  // namespace vost
