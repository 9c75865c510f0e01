// "Investigate": the pause, the look, the roll and the search around the
// spot where something was noticed.

#include "ai/AIInvestigate.h"

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "gameworld/GameInstance.h"

#include <algorithm>

namespace vost {

namespace {

/// How far behind a moving disturbance its spot is taken to be.
constexpr float kDisturbanceLag = 0.5f;
constexpr float kWalkSpeed = 0.5f;
constexpr float kLookTurnRate = 2.5f;
constexpr float kAlertnessGain = 0.3f;

/// The record investigated: the threat while it is live, else the noticed.
CAIPerception* InvestigatedRecord(const CAIController& ai) {
  CAIPerception* record = ai.m_Senses.m_pThreat.Get();
  return record ? record : ai.m_Senses.m_pNoticed.Get();
}

}  // namespace

CAITask** CAIInvestigate::GetTaskList() { return m_pController ? &m_pController->m_pBehaviourTasks : nullptr; }

void CAIInvestigate::Start(const CAIToken& token) {
  if (IsRunningFor(token)) return;
  CAITask::Start(token);
  m_iStep = 0;
  m_fStepTimer = 0.0f;
  if (!m_pController) return;
  // Whatever the actions did for an earlier owner is not this run's: a
  // finished walk must not read as this run's failure or success.
  m_pController->m_GoLookAt.Reset();
  m_pController->m_Goto.Reset();
  m_pController->m_Aim.Reset();
  m_pController->m_Shoot.Reset();
}

void CAIInvestigate::Update(float dt) {
  if (!IsRunning() || !m_pController) return;
  CAIController& ai = *m_pController;
  CAIPerception* record = InvestigatedRecord(ai);
  if (!record) {
    Finish(true);
    return;
  }
  const CAIToken object(record->m_pPerceived.Get());
  ai.m_iAlertState = kAlertCurious;
  ai.m_Senses.m_fViewCos = ai.m_fInvestigateFOV;
  ai.m_Senses.m_fViewRange = ai.m_fInvestigateDOV;
  CAITask::Update(dt);
  if (ai.m_GoLookAt.IsRunningFor(object) || ai.m_Goto.IsRunningFor(object)) return;
  if (ai.m_Goto.FailedFor(object)) {
    Finish(false);
    return;
  }
  m_fStepTimer -= dt;
  if (m_fStepTimer > 0.0f) return;
  Vec3 spot = record->m_vLastKnownCell;
  if (record->m_eKind == kPerceptionDisturbance) spot -= record->m_vHeading * kDisturbanceLag;
  // The calmer the AI, the longer it waits.
  const float pause = std::clamp(1.2f - ai.m_Senses.m_fAlertness, 0.0f, 1.0f);
  if (RunStep(*record, object, spot, pause)) ++m_iStep;
}

bool CAIInvestigate::RunStep(CAIPerception& record, const CAIToken& object, const Vec3& spot, float pause) {
  CAIController& ai = *m_pController;
  switch (m_iStep) {
    case 0:
      m_fStepTimer = pause;
      return true;
    case 1:
      ai.RequestSpeech(kSpeechWhatWasThat, object);
      AimAt(spot, object);
      m_fStepTimer = 2.0f * pause;
      ai.m_Senses.m_fAlertness = std::min(1.0f, ai.m_Senses.m_fAlertness + kAlertnessGain);
      return true;
    case 2:
      if (record.m_bVisible) {
        AimAt(spot, object);
        m_iStep = 3;
        return Search(object, spot);
      }
      return Decide(record, object, spot);
    case 3:
      return Search(object, spot);
    default:
      ai.RequestSpeech(kSpeechCantFindEnemy, object);
      record.m_pPerceived.Reset();
      m_iStep = 0;
      return true;
  }
}

bool CAIInvestigate::Decide(CAIPerception& record, const CAIToken& object, const Vec3& spot) {
  CAIController& ai = *m_pController;
  const i32 percent = static_cast<i32>((ai.m_Senses.m_fAlertness + 0.25f) * 100.0f);
  if (!CAIController::RollChance(percent)) {
    ai.RequestSpeech(ai.m_Senses.m_fAlertness < 0.5f ? kSpeechThatWasNothing : kSpeechCantFindEnemy, object);
    m_iStep = 0;
    m_fStepTimer = 1.0f;
    record.m_pPerceived.Reset();
    return false;
  }
  ai.RequestSpeech(kSpeechStartFindEnemy, object);
  ai.m_GoLookAt.Start(spot, object, kWalkSpeed);
  AimAt(spot, object);
  // Only a character can hide; for anything else the search only stops.
  const bool character = IsKindOf<CGameCharacter>(object.GetObject());
  ai.m_ThinkFindThreat.Start(record.m_vLastKnownCell, character ? object : CAIToken());
  m_fStepTimer = 2.0f;
  return true;
}

bool CAIInvestigate::Search(const CAIToken& object, const Vec3& spot) {
  CAIController& ai = *m_pController;
  if (m_fTime > ai.m_fInvestigateTimeout) return true;
  CAIActionThinkFindThreat& think = ai.m_ThinkFindThreat;
  if (!think.IsRunningFor(object)) {
    ai.m_Goto.Start(spot, object, kWalkSpeed);
    AimAt(spot, object);
    m_fStepTimer = 2.0f;
    return true;
  }
  TArray<u32>& cells = think.GetFoundCells();
  if (cells.IsEmpty()) return think.m_fTime >= kSearchTime;
  const Vec3 point = CellCentre(cells[0]);
  cells.RemoveAt(0);
  m_fStepTimer = 0.5f;
  ai.m_GoLookAt.Start(point, object, kWalkSpeed);
  ai.m_Aim.StartEx(point, false, object, 1.0f, kLookTurnRate);
  return false;
}

void CAIInvestigate::AimAt(const Vec3& point, const CAIToken& object) {
  m_pController->m_Aim.Start(point, false, object);
}

}  // namespace vost
