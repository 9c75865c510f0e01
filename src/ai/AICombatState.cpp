// The combat states' shared steps: the start, the common update, the search
// for a combat position, the engagement and the cover at that position.

#include "ai/AICombatState.h"

#include "ai/AIController.h"
#include "ai/AIPerception.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "gameworld/WorldGrid.h"
#include "items/DBGameWeaponDef.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// A timer at or below this has run out.
constexpr float kTimerEpsilon = 0.0001f;

// Null without a platform, so both users bring their own fallback: a draw of 0 in DrawStayNear, a
// weight of 0 in SeekCombatPosition.
IRandom* Random() { return CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr; }

// Only x and z enter the key, so two points one above the other share a cell.
u32 CellOf(const Vec3& point) { return CWorldGrid::KeyFromPoint(point.x, point.z); }

// Takes the squared length: 0.00005 gives 0, while 0.04 gives 0.2.
float LengthOrZero(float squared) { return squared < 0.0001f ? 0.0f : std::sqrt(squared); }

}  // namespace

CAITask** CAICombatState::GetTaskList() { return m_pController ? &m_pController->m_pBehaviourTasks : nullptr; }

CAIPerception* CAICombatState::Noticed() const {
  return m_pController ? m_pController->m_Senses.m_pNoticed.Get() : nullptr;
}

CAIPerception* CAICombatState::Threat() const {
  return m_pController ? m_pController->m_Senses.m_pThreat.Get() : nullptr;
}

float CAICombatState::FlatDistance(const Vec3& a, const Vec3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return LengthOrZero(dx * dx + dz * dz);
}

float CAICombatState::Distance(const Vec3& a, const Vec3& b) { return LengthOrZero((a - b).LengthSquared()); }

bool CAICombatState::IsClear(const CAIPerception& record) { return record.m_bVisible && !record.m_bSearchedAgain; }

// The two positions prefer opposite records and fall back on the other, so with a single live
// record both name the same cell.
void CAICombatState::RefreshPositions() {
  const CAIPerception* noticed = Noticed();
  const CAIPerception* threat = Threat();
  if (const CAIPerception* target = noticed ? noticed : threat) m_vTargetPos = target->m_vEstimatedCell;
  if (const CAIPerception* feared = threat ? threat : noticed) m_vThreatPos = feared->m_vEstimatedCell;
}

void CAICombatState::Start(const CAIToken& token) {
  // A refused start leaves timers, target and the other tasks as they were.
  if (IsRunningFor(token) || !HasLivePerception()) return;
  CAITask::Start(token);
  CAIController* controller = m_pController;
  controller->StopListExcept(&controller->m_pMoveTasks, nullptr);
  controller->m_GoLookAt.Reset();
  controller->m_Goto.Reset();
  // With the timer at 0, the first IsReposDue that finds no search running reports one due.
  m_fReposTimer = 0.0f;
  m_fCoverTimer = 0.0f;
  // A kind that wants a first delay has to set it after this call, as CAISniperAttack::Start does,
  // or it is cleared here.
  m_fCoverDelay = 0.0f;
  m_pLastTarget = controller->m_Senses.m_pNoticed;
  RefreshPositions();
  controller->m_ThinkFindThreat.Stop();
}

// On false the caller must return at once: the state is not running, or Finish has just been
// called.
bool CAICombatState::UpdateCommon(float dt) {
  if (!IsRunning()) return false;
  m_fTime += dt;
  if (!HasLivePerception()) {
    Finish(true);
    return false;
  }
  CAIController* controller = m_pController;
  CAIPerception* noticed = Noticed();
  // Losing the noticed record while the threat lives on counts as a change too, since the pointer
  // then differs from null.
  if (m_pLastTarget.Get() != noticed) {
    m_pLastTarget = controller->m_Senses.m_pNoticed;
    // A new target: a position against it is sought at once.
    m_fReposTimer = 0.0f;
  }
  controller->m_iAlertState = kAlertAlerted;
  controller->m_Senses.m_fViewCos = controller->m_fCombatFOV;
  controller->m_Senses.m_fViewRange = controller->m_fCombatDOV;
  if (noticed && noticed->m_eKind == kPerceptionAlarm) {
    // Asked every frame, but RequestSpeech drops a repeat with the same subject, so this state
    // speaks the line again only after another subject has used it.
    controller->RequestSpeech(kSpeechGrenade, CAIToken(this));
    // A position chosen against something else may stand in the blast.
    if (!controller->m_FindCombatPos.IsRunningFor(CAIToken(noticed))) controller->m_FindCombatPos.Stop();
  }
  return true;
}

// The timer stands still during a search, so a delay of 5 s set as a 1.5 s search starts makes the
// next one due after about 6.5 s. It is not reset here: it stays due until the caller sets it.
bool CAICombatState::IsReposDue(float dt) {
  if (m_pController->m_FindCombatPos.IsRunning()) return false;
  m_fReposTimer -= dt;
  return m_fReposTimer <= 0.0f;
}

bool CAICombatState::DrawStayNear() const {
  IRandom* random = Random();
  const float draw = random ? random->NextFloat() : 0.0f;
  // With a fear of 0.2 the draw must exceed 0.7, about three times in ten; from a fear of 0.5 up
  // it never does, as the draw stays below 1.
  return draw > m_pController->m_Brain.m_fFear + 0.5f;
}

void CAICombatState::SeekCombatPosition(bool useCover, bool flank, bool stayNear, float speed) {
  const CGameCharacter* character = GetCharacter();
  const CDBGameWeaponDef* weapon = character ? character->GetGear().GetCurrentWeaponDef() : nullptr;
  if (!weapon) return;
  CAIActionFindCombatPos& find = m_pController->m_FindCombatPos;
  find.m_bCoverRay = useCover ? 1 : 0;
  find.m_bHalfCoverCheck = flank ? 1 : 0;
  IRandom* random = Random();
  find.m_fStartAreaWeight = stayNear && random ? random->RandRangeF(kStayNearMin, kStayNearMax) : 0.0f;
  find.m_fNearPoint = weapon->GetAIMinDist();
  find.m_fFarEnemy = weapon->GetAIMaxDist();
  find.m_fCloseEnemy = weapon->GetAIMaxDist();
  // The stored positions are otherwise refreshed only in Start, so they may be old by now.
  RefreshPositions();
  // The noticed record is the token by which UpdateCommon later tells whether a running search was
  // made against the current alarm.
  find.Start(m_vThreatPos, m_vTargetPos, CAIToken(Noticed()), std::clamp(speed, 0.0f, 1.0f));
}

void CAICombatState::AimAt(const Vec3& point) { m_pController->m_Aim.Start(point, false, CAIToken(this)); }

void CAICombatState::ShootAt(CAIPerception* record, bool insane) {
  const CAIController& c = *m_pController;
  if (insane) {
    m_pController->m_Shoot.StartAtPerception(record, kInsaneAimMin, kInsaneAimMax, kInsaneFireMin, kInsaneFireMax,
                                             CAIToken(this), kInsaneAccuracy);
  } else {
    m_pController->m_Shoot.StartAtPerception(record, c.m_fAimTimeMin, c.m_fAimTimeMax, c.m_fFireTimeMin,
                                             c.m_fFireTimeMax, CAIToken(this), c.m_fAccuracy);
  }
}

bool CAICombatState::IsInsane() const {
  const CGameCharacter* character = GetCharacter();
  return character && character->IsAfflicted(CGameCharacter::kAfflictionInsane);
}

bool CAICombatState::IsUnsteady() const {
  const CGameCharacter* character = GetCharacter();
  // Engage relies on this answer: it uses the character without a null check once IsUnsteady has
  // returned false.
  if (!character) return true;
  // A character without a puppet has no stance to lose.
  const CGamePuppet* puppet = character->GetPuppet();
  if (puppet && !puppet->IsUpright(false)) return true;
  return !m_pController->m_bRunNGun && character->IsMoving();
}

void CAICombatState::Engage() {
  CAIController* controller = m_pController;
  // A shot under way is left to run, even if the threat has changed since.
  if (controller->m_Shoot.IsRunning()) return;
  CAIPerception* threat = Threat();
  if (!threat) return;
  const Vec3 target = threat->m_vEstimatedPos;
  if (IsUnsteady()) {
    AimAt(target);
    return;
  }
  const CGameCharacter* character = GetCharacter();
  if (controller->m_bMelee) {
    const CDBGameWeaponDef* weapon = character->GetGear().GetCurrentWeaponDef();
    if (!weapon) return;
    const float d = FlatDistance(character->GetPosition(), target);
    // Both limits are within reach, and height is ignored: at 1 to 3, a target 2 away on the
    // ground plane may be struck, one at 3.5 is only aimed at.
    if (d < weapon->GetAIMinDist() || d > weapon->GetAIMaxDist()) {
      AimAt(target);
      return;
    }
  }
  const bool insane = IsInsane();
  if (!IsClear(*threat) && !insane) {
    AimAt(target);
    return;
  }
  // Insanity comes before the kind of record, so an insane character also shoots at alarms and at
  // threats it cannot see.
  if (insane) {
    ShootAt(threat, true);
  } else if (threat->m_eKind == kPerceptionEnemy) {
    ShootAt(threat, false);
  } else {
    // Alarms and disturbances are watched, never shot at, also in plain
    // sight.
    AimAt(target);
  }
}

void CAICombatState::UpdateCover(bool engage, float dt) {
  CAIController* controller = m_pController;
  // Runs before the shot check below, so the delay keeps counting down while a shot is under way,
  // but not during cover.
  if (m_fCoverTimer <= kTimerEpsilon) m_fCoverDelay = std::max(0.0f, m_fCoverDelay - dt);
  if (controller->m_Shoot.IsRunning()) {
    // Cover waits for the shot to end, even when the delay is already 0.
    if (engage) return;
    controller->m_Shoot.Stop();
  }
  const CGameCharacter* character = GetCharacter();
  const bool atPosition =
      character && CellOf(character->GetPosition()) == CellOf(controller->m_FindCombatPos.GetBestPosition());
  if (atPosition) {
    // At the position the cycle is 2 s of cover, then 5 s in which Engage is reached, then cover
    // again; a shot still running stretches the second part.
    if (m_fCoverTimer > 0.0f) {
      m_fCoverTimer = std::max(0.0f, m_fCoverTimer - dt);
      if (m_fCoverTimer <= 0.0f) {
        m_fCoverDelay = kCoverDelay;
        return;
      }
      if (!controller->m_bTurning) {
        controller->m_bHoldStill = 1;
        return;
      }
      // The controller could not get the character down into cover.
      m_fCoverTimer = 0.0f;
      m_fCoverDelay = kCoverDelay;
      controller->m_bHoldStill = 0;
      return;
    }
    // This update only sets the timer; the character is first held still on the next one.
    if (m_fCoverDelay <= 0.0f) {
      m_fCoverTimer = kCoverTime;
      return;
    }
  } else {
    // Away from the position both are cleared, including a delay set at the start, so cover begins
    // as soon as the character arrives and no shot holds it up.
    m_fCoverTimer = 0.0f;
    m_fCoverDelay = 0.0f;
  }
  if (engage) Engage();
}

}  // namespace vost
