// The AI frame: the senses, the brain and the tasks run, and what the tasks
// asked for this frame (the control outputs) becomes calls on the
// character; then the aggression script, one speech line and the alert
// state's sound.

#include "ai/AIController.h"

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/TickProfile.h"
#include "effects/ShotRequest.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "services/GameServices.h"
#include "sound/SoundManager.h"

#include <bit>

namespace vost {

namespace {

/// A sniper looks far along a narrow cone and is always alert.
constexpr float kSniperViewRange = 20.0f;
constexpr float kSniperViewCos = 0.99f;
/// A wind-up weapon past this share of its wind-up is carried through its
/// shot, and the aim held this long beyond.
constexpr float kWindupCommitted = 0.5f;
constexpr float kAimHoldTime = 0.25f;

/// The order in which the lines get their turn to speak.
constexpr u32 kSpeechPriority[] = {
    kSpeechGrenade,           kSpeechWhatWasThat,    kSpeechStartFindEnemy, kSpeechCantSeeEnemy,
    kSpeechCantFindEnemy,     kSpeechThatWasNothing, kSpeechEnemySighted,   kSpeechEnemySightedNonAlerted,
    kSpeechDeathCryKnowEnemy, kSpeechDeathCry};
static_assert(sizeof(kSpeechPriority) / sizeof(kSpeechPriority[0]) == kSpeechLineCount);

void UpdateList(CAITask* head, float dt) {
  for (CAITask* task = head; task; task = task->m_pNext) {
    if (task->IsRunning()) task->Update(dt);
  }
}

u32 HighestBit(u32 bits) { return 31u - static_cast<u32>(std::countl_zero(bits)); }

}  // namespace

void CAIController::Update(float dt) {
  if (!m_pCharacter) return;
  if (m_pCharacter->IsDead()) {
    ReleaseCell();
    m_iAlertState = kAlertCalm;
    m_fAlertStateTime = 0.0f;
    return;
  }
  const i32 alertBefore = m_iAlertState;
  const bool combatBefore = IsInCombat();

  m_bWantInvisible = m_bHoldStill = m_bMove = m_bFace = m_bAim = m_bFire = 0;
  m_vMoveDir = Vec3{};
  m_vAimAt = Vec3{};
  m_fMoveSpeed = 0.0f;
  m_fAimProgress = 0.0f;

  // A sniper's view before the senses and again after the tasks, which set
  // their own.
  if (IsSniper()) {
    m_Senses.m_fViewRange = kSniperViewRange;
    m_Senses.m_fViewCos = kSniperViewCos;
    m_Senses.m_fAlertness = 1.0f;
  }
  // The timing points of a profile a benchmark installs (TickProfile.h).
  CTickPhaseRun timing;
  m_Senses.Perceive(dt);
  timing.End(kTickSenses);
  m_Brain.Think(dt);
  timing.End(kTickBrain);
  UpdateTasks(dt);
  timing.End(kTickTasks);
  m_Brain.UpdateInvisibilityRequest();

  if (UpdateAimHold(dt)) {
    m_bWantInvisible = 0;
    m_bAim = 1;
    m_vAimAt = m_pCharacter->GetPosition() + m_pCharacter->GetMotion().GetAimOffset();
    m_bFire = 1;
    m_bMove = 0;
  }
  if (IsSniper()) {
    m_Senses.m_fViewRange = kSniperViewRange;
    m_Senses.m_fViewCos = kSniperViewCos;
    m_Senses.m_fAlertness = 1.0f;
  }
  UpdateHiding(dt);
  if (!m_bRunNGun && m_bFire) m_bMove = 0;
  ApplyRequests();

  if (!combatBefore && IsInCombat() && m_pOnAggroScript.IsValid()) m_pCharacter->m_Scripts.Run(m_pOnAggroScript);
  UpdateSpeech(dt);
  UpdateAlertState(alertBefore, dt);
}

bool CAIController::UpdateAimHold(float dt) {
  const CGameWeapon* weapon = m_pCharacter->GetGear().GetCurrentWeapon();
  const CDBGameWeaponDef* def = weapon ? weapon->GetWeaponDef() : nullptr;
  if (weapon && def && weapon->IsBusy() && def->m_fWindup > 0.0f) {
    if (weapon->GetWindupFraction() > kWindupCommitted || weapon->IsMeleeCharging()) {
      m_fAimHold = kAimHoldTime;
      return true;
    }
    return m_fAimHold > 0.0f;
  }
  m_fAimHold -= dt;
  return m_fAimHold > 0.0f;
}

void CAIController::UpdateHiding(float dt) {
  // The cooldown runs only while no cloak hides the character.
  if (m_pCharacter->m_fCloak != 1.0f) m_fInvisTimer -= dt;
  if (!m_bWantInvisible) return;
  if (m_fInvisDuration > 0.0f && m_fInvisTimer <= 0.0f) {
    m_fInvisTimer = m_fInvisCooldown;
    m_pCharacter->GetVitals().SetStatusEffect(CGameCharacter::kStatusInvisible, m_fInvisDuration);
  } else if (m_pCharacter->GetMotion().CanSubmerge()) {
    m_pCharacter->GetMotion().RequestSubmerge(true);
  }
}

void CAIController::ApplyRequests() {
  CGameCharacter& character = *m_pCharacter;
  const CGamePuppet* puppet = character.GetPuppet();
  m_bTurning = 0;
  if (m_bHoldStill) {
    character.GetMotion().StopAiming();
    character.GetMotion().StopMove();
    if (puppet && puppet->IsCrouched(true)) return;
    const CAIPerception* noticed = m_Senses.m_pNoticed.Get();
    character.GetMotion().TakeCover(noticed ? noticed->m_vLastKnownPos - character.GetPosition()
                                            : -character.GetForward());
    m_bTurning = puppet && !puppet->IsCrouched(true) ? 1 : 0;
    return;
  }
  if (m_bFace) {
    character.GetMotion().SetFaceDir(m_vFaceDir);
  } else {
    character.GetMotion().ClearFaceDir();
  }
  if (m_bMove) {
    character.GetMotion().SetMoveInput(m_vMoveDir, m_fMoveSpeed);
  } else {
    character.GetMotion().StopMove();
  }
  if (!m_bAim) {
    character.GetMotion().StopAiming();
    return;
  }
  character.GetMotion().AimAtPoint(m_vAimAt);
  // A shot taken: the next one misses by a new amount.
  if (m_bFire && character.GetMotion().TryFire(SShotRequest{})) m_Aim.PickAimOffset();
}

void CAIController::UpdateTasks(float dt) {
  if (m_bWalkTaskLists) {
    for (CAITask* head : {m_pBehaviourTasks, m_pMoveTasks, m_pAimTasks, m_pThinkTasks}) UpdateList(head, dt);
    return;
  }
  for (const u32 list : m_auListBits) {
    // From the head down; the running set is read again after each update.
    for (u32 bits = list & m_uRunningTasks; bits;) {
      const u32 index = HighestBit(bits);
      m_apListedTasks[index]->Update(dt);
      bits = list & m_uRunningTasks & ((1u << index) - 1u);
    }
  }
}

void CAIController::UpdateSpeech(float dt) {
  if (!m_uSpeechBusy) return;
  for (u32 line : kSpeechPriority) {
    const u16 bit = static_cast<u16>(1u << line);
    if (!(m_uSpeechBusy & bit)) continue;
    SAISpeechLine& speech = m_aSpeech[line];
    const bool spoke = speech.Update(dt, m_pCharacter);
    if (!speech.IsBusy()) m_uSpeechBusy = static_cast<u16>(m_uSpeechBusy & ~bit);
    if (spoke) return;
  }
}

void CAIController::UpdateAlertState(i32 before, float dt) {
  if (m_iAlertState == before) {
    m_fAlertStateTime += dt;
    return;
  }
  m_fAlertStateTime = 0.0f;
  CGameWorld* world = m_pCharacter->GetGameWorld();
  CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  if (!player || !IsHostile(player)) return;
  const CDBNodePtr* sound = nullptr;
  switch (m_iAlertState) {
    case kAlertCurious:
      sound = &m_pSndCurious;
      break;
    case kAlertAlerted:
      sound = &m_pSndAlerted;
      break;
    case kAlertFleeing:
      sound = &m_pSndFleeing;
      break;
    default:
      return;
  }
  IGameServices* app = world->GetServices();
  CSoundManager* sounds = app ? app->GetSoundManager() : nullptr;
  const Vec3 position = m_pCharacter->GetPosition();
  if (sounds && sound->IsValid()) sounds->PlayAt(*sound, &position, 1.0f, 1.0f, 0.0f);
}

}  // namespace vost
