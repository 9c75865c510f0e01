// "CombatHunt": close in on the lost threat and search the cells it may
// hide in.

#include "ai/AICombatHunt.h"

#include "ai/AIController.h"
#include "ai/AIPerception.h"
#include "characters/GameCharacter.h"
#include "gameworld/GameWorld.h"
#include "gameworld/WorldGrid.h"

namespace vost {

void CAICombatHunt::Update(float dt) {
  if (!UpdateCommon(dt)) return;
  if (IsReposDue(dt)) {
    SeekCombatPosition(false, true, false, 1.0f);
    CAIActionFindCombatPos& find = m_pController->m_FindCombatPos;
    find.m_fNearPoint = kMinDistance;
    find.m_fFarEnemy = kMaxDistance;
    find.m_fCloseEnemy = kSearchLimit;
    m_fReposTimer = kReposDelay;
  }
  if (!HasLivePerception()) {
    Finish(true);
    return;
  }
  Search();
  if (HasLivePerception()) {
    Engage();
  } else {
    Stop();
  }
}

void CAICombatHunt::Search() {
  CAIController* controller = m_pController;
  CAIActionThinkFindThreat& think = controller->m_ThinkFindThreat;
  CAIPerception* threat = Threat();
  if (!threat) {
    think.Stop();
    return;
  }
  if (!threat->m_bSearched) return;
  CWorldObject* perceived = threat->m_pPerceived.Get();
  const CAIToken subject(perceived);
  if (threat->m_bVisible) {
    controller->RequestSpeech(kSpeechEnemySighted, subject);
    think.Stop();
    return;
  }
  // Only a character can be searched for; for anything else the search
  // only stops itself.
  const CAIToken searchToken = KindCast<CGameCharacter>(perceived) ? subject : CAIToken();
  if (think.IsRunningFor(subject)) {
    TArray<u32>& found = think.GetFoundCells();
    if (!found.IsEmpty()) {
      // The threat is now believed to hide in the first hidden cell.
      const u32 cell = found[0];
      CGameWorld* world = GetGameWorld();
      const Vec3 position = world ? world->m_Grid.GetCellPosition(cell) : Vec3{};
      threat->m_bSearched = 0;
      threat->m_vEstimatedPos = Vec3{position.x, 0.0f, position.z};
      threat->m_vEstimatedCell = position;
      return;
    }
    controller->RequestSpeech(kSpeechCantSeeEnemy, subject);
    think.Start(threat->m_vEstimatedCell, searchToken);
    return;
  }
  controller->RequestSpeech(kSpeechCantSeeEnemy, subject);
  think.Start(threat->m_vLastKnownCell, searchToken);
}

void CAICombatHunt::Stop() {
  m_pController->m_ThinkFindThreat.Stop();
  CAITask::Stop();
}

}  // namespace vost
