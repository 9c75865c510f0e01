// The brain of a non-player character at work: the mode chosen from what
// the senses know, a scripted order's say, and the task started for the
// mode.

#include "ai/AIBrain.h"

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "foundation/Random.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePath.h"
#include "gameworld/GameWorld.h"
#include "platform/Platform.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/RunObserver.h"
#include "world/WorldObject.h"

#include <algorithm>

namespace vost {

namespace {

/// The affliction that wipes the AI's memory every think.
constexpr u32 kAfflictionAmnesia = 9;
/// Fear at or below this lets a combat AI give up on a target it lost.
constexpr float kNoFear = 0.0001f;
constexpr float kFleeFear = 0.5f;
constexpr float kHuntFear = 0.25f;
constexpr float kFlankFear = 0.5f;
/// A target unseen this long no longer holds an attack.
constexpr float kAttackUnseenTime = 4.0f;
/// A hunted target seen this long, with these awarenesses, ends the hunt.
constexpr float kHuntSeenTime = 2.0f;
constexpr float kHuntAttackAwareness = 0.75f;
constexpr float kHuntFlankAwareness = 0.6f;
/// An investigating AI attacks a noticed record this aware of it.
constexpr float kInvestigateAttackAwareness = 0.7f;
constexpr float kFullyAlert = 0.99f;
/// The made-up sighting of an insane AI: its value and the draws' ranges.
constexpr float kInsaneSighting = 0.1f;
constexpr float kInsaneOffset = 2.0f;

bool IsMode(u32 mode, EAIMode which) { return mode == static_cast<u32>(which); }

/// ±(2 + 2u), the sign + when the first draw is below 0.5.
float DrawOffset(IRandom& random) {
  const bool positive = random.NextFloat() < 0.5f;
  const float size = kInsaneOffset + kInsaneOffset * random.NextFloat();
  return positive ? size : -size;
}

}  // namespace

void CAIBrain::SetOrder(i32 mode, i32 priority, CRefObject* object) {
  // A follow target that came from the order goes with it (both may be gone).
  if (m_iOrderMode == static_cast<i32>(kAIModeFollow) && m_pFollowTarget.GetProxy() &&
      m_pFollowTarget.GetProxy() == m_pOrderObject.GetProxy()) {
    m_pFollowTarget.Reset();
  }
  m_iOrderMode = mode;
  m_iOrderPriority = priority;
  m_pOrderObject = object;
}

void CAIBrain::UpdateInvisibilityRequest() {
  CAIController& ai = m_Owner;
  switch (m_uMode) {
    case kAIModeInvestigate:
    case kAIModeAttack:
    case kAIModeFlank:
    case kAIModeHunt:
      ai.m_bWantInvisible = ai.m_bMove;
      break;
    case kAIModeFlee:
      ai.m_bWantInvisible = 1;
      break;
    default:
      break;
  }
}

void CAIBrain::Think(float dt) {
  CAIController& ai = m_Owner;
  CAISenses& senses = m_Owner.m_Senses;
  // The running task raises the alert state again in its update.
  ai.m_iAlertState = kAlertCalm;
  if (ai.m_pCharacter && ai.m_pCharacter->IsAfflicted(kAfflictionAmnesia)) {
    ForgetEverything();
    return;
  }
  senses.ProcessStimuli(dt);
  senses.SelectTargets();
  m_fFear = std::clamp(senses.m_fAwarenessSum * (1.0f + senses.GetLostShare()), 0.0f, 1.0f);
  CAIPerception* target = ChooseTarget();
  u32 mode = ChooseMode(target);
  mode = ApplyOrder(mode);
  const u32 before = m_uMode;
  m_uMode = ApplyInsanity(mode);
  StartModeTask(target);
  if (m_uMode != before) ReportMode(before);
  senses.UpdatePerceptions(dt);
}

void CAIBrain::ReportMode(u32 before) const {
  const CAIController& ai = m_Owner;
  IRunObserver* observer = IRunObserver::Get();
  // The first think's idling is no change of mind.
  if (!observer || !ai.m_pCharacter || (before == kAIModeNone && m_uMode == kAIModeIdle)) return;
  const char* task = "-";
  for (const CAITask* t = ai.m_pBehaviourTasks; t; t = t->m_pNext) {
    if (t->IsRunning()) {
      task = t->m_szName;
      break;
    }
  }
  observer->OnAIMode(ai.m_pCharacter->GetDef().GetName(), ai.m_pCharacter->GetId(), ModeName(m_uMode), task);
}

const char* CAIBrain::ModeName(u32 mode) {
  switch (mode) {
    case kAIModeNone:
      return "none";
    case kAIModeIdle:
      return "idle";
    case kAIModeInvestigate:
      return "investigate";
    case kAIModeFollow:
      return "follow";
    case kAIModeShoot:
      return "shoot";
    case kAIModeAttack:
      return "attack";
    case kAIModeFlee:
      return "flee";
    case kAIModeFlank:
      return "flank";
    case kAIModeHunt:
      return "hunt";
    default:
      return "other";
  }
}

void CAIBrain::ForgetEverything() {
  CAIController& ai = m_Owner;
  CAISenses& senses = m_Owner.m_Senses;
  senses.m_aPerceptions.Clear();
  senses.m_aStimuli.Clear();
  m_uMode = kAIModeIdle;
  senses.m_pThreat.Reset();
  senses.m_pNoticed.Reset();
  ai.StopListExcept(&ai.m_pBehaviourTasks, nullptr);
}

CAIPerception* CAIBrain::ChooseTarget() {
  CAISenses& senses = m_Owner.m_Senses;
  CAIPerception* threat = senses.m_pThreat.Get();
  if (threat && !senses.m_pNoticed.Get()) senses.m_pNoticed = threat;
  CAIPerception* noticed = senses.m_pNoticed.Get();
  if (threat && noticed && noticed->m_fThreat > threat->m_fThreat) return noticed;
  return threat ? threat : noticed;
}

u32 CAIBrain::ChooseMode(CAIPerception*& target) {
  CAIController& ai = m_Owner;
  CAISenses& senses = m_Owner.m_Senses;
  u32 mode = m_uMode;
  const float health = ai.m_pCharacter ? ai.m_pCharacter->GetHealth() : 0.0f;
  const float maxHealth = ai.m_pCharacter ? ai.m_pCharacter->GetVitals().GetMaxHealth() : 0.0f;
  if (mode & kAIModeCombat) {
    if (!target) {
      mode = kAIModeIdle;
    } else if (target->m_fUnseenTime > ai.m_fCombatTimeout && m_fFear <= kNoFear) {
      // Giving up: the record goes with the next perception update.
      ai.RequestSpeech(kSpeechCantFindEnemy, CAIToken(target->m_pPerceived.Get()));
      target->m_pPerceived.Reset();
      target = nullptr;
      mode = kAIModeIdle;
    } else if (health < maxHealth * ai.m_fFleeHealth && m_fFear >= kFleeFear) {
      mode = kAIModeFlee;
    }
  }

  const CAIPerception* threat = senses.m_pThreat.Get();
  const CAIPerception* noticed = senses.m_pNoticed.Get();
  switch (mode) {
    case kAIModeAttack:
    case kAIModeFlank:
      if (!target) return kAIModeIdle;
      senses.m_fAlertness = 1.0f;
      if (target->m_bSearched && ai.m_bHunt) return kAIModeHunt;
      if (target->m_fUnseenTime < kAttackUnseenTime) return kAIModeAttack;
      if (m_fFear < kHuntFear && ai.m_bHunt) return kAIModeHunt;
      if (m_fFear < kFlankFear && ai.m_bFlank) return kAIModeFlank;
      return mode;
    case kAIModeFlee:
    case kAIModeShoot:
      return mode;
    case kAIModeHunt:
      if (!target || target->m_fSeenTime <= kHuntSeenTime) return mode;
      if (target->m_fAwareness > kHuntAttackAwareness) return kAIModeAttack;
      if (target->m_fAwareness > kHuntFlankAwareness && ai.m_bFlank) return kAIModeFlank;
      return mode;
    case kAIModeInvestigate: {
      if (!target || ai.m_bGuardSniper) return kAIModeIdle;
      const float tracked = std::clamp(target->m_fTrackedTime * 0.25f, 0.0f, 1.0f);
      const float b = std::max(0.0f, 1.0f - std::max(senses.m_fAlertness, tracked));
      if (threat && threat->m_fSeenTime > b) {
        const u32 line = senses.m_fAlertness >= kFullyAlert ? kSpeechEnemySighted : kSpeechEnemySightedNonAlerted;
        ai.RequestSpeech(line, CAIToken(target->m_pPerceived.Get()));
        return kAIModeAttack;
      }
      if (noticed && noticed->m_fAwareness >= kInvestigateAttackAwareness) return kAIModeAttack;
      return mode;
    }
    case kAIModeFollow:
      if (!m_pFollowTarget.Get()) return kAIModeIdle;
      if (noticed) return kAIModeInvestigate;
      return mode;
    default:
      if (noticed) return ai.m_bGuardSniper ? kAIModeAttack : kAIModeInvestigate;
      return mode;
  }
}

u32 CAIBrain::ApplyOrder(u32 mode) {
  if (m_iOrderMode == 0 || m_iOrderPriority < static_cast<i32>(mode)) return mode;
  if (m_iOrderMode != static_cast<i32>(kAIModeFollow)) return static_cast<u32>(m_iOrderMode);
  CRefObject* object = m_pOrderObject.Get();
  if (!object) {
    // The leader is gone: the order no longer outranks anything.
    m_iOrderPriority = 0;
    return mode;
  }
  m_pFollowTarget = object;
  return kAIModeFollow;
}

u32 CAIBrain::ApplyInsanity(u32 mode) {
  CAIController& ai = m_Owner;
  CAISenses& senses = m_Owner.m_Senses;
  if (IsMode(mode, kAIModeAttack) || IsMode(mode, kAIModeHunt)) return mode;
  if (!ai.m_pCharacter || !ai.m_pCharacter->IsAfflicted(CGameCharacter::kAfflictionInsane)) return mode;
  if (senses.m_pThreat.Get()) return kAIModeHunt;
  // A sighting around the insane character itself, not at the player.
  CGameWorld* world = ai.m_pCharacter->GetGameWorld();
  CPlatform* platform = CPlatform::Get();
  IRandom* random = platform ? platform->GetRandom() : nullptr;
  if (!random) return kAIModeHunt;
  Vec3 offset;
  const float r = random->NextFloat();
  if (r < 0.75f) offset.x = DrawOffset(*random);
  if (r > 0.25f) offset.z = DrawOffset(*random);
  senses.SenseEnemy(world ? world->m_LocalPlayer.Get() : nullptr, ai.m_pCharacter->GetPosition() + offset,
                    Vec3{1, 0, 0}, true, kInsaneSighting);
  return kAIModeHunt;
}

// ---------------------------------------------------------------------------
// The task that carries the mode out, started on every think (a start for
// the run already going changes nothing)
// ---------------------------------------------------------------------------

void CAIBrain::StartModeTask(CAIPerception* target) {
  CAIController& ai = m_Owner;
  // The combat states and the investigation work for the target's object.
  const CAIToken token(target ? target->m_pPerceived.Get() : nullptr);
  switch (m_uMode) {
    case kAIModeInvestigate:
      if (!target) return;
      if (ai.m_bGuardSniper) {
        ai.m_SniperAttack.Start(token);
      } else {
        ai.m_Investigate.Start(token);
      }
      return;
    case kAIModeFollow:
      StartFollowTask();
      return;
    case kAIModeShoot:
      StartShootTask();
      return;
    case kAIModeAttack:
      if (!target) return;
      if (ai.m_bMelee) {
        ai.m_MeleeAttack.Start(token);
      } else if (ai.m_bSniper) {
        ai.m_SniperAttack.Start(token);
      } else {
        ai.m_CombatAttack.Start(token);
      }
      return;
    case kAIModeFlee:
      if (target) ai.m_CombatFlee.Start(token);
      return;
    case kAIModeFlank:
      if (target) ai.m_CombatFlank.Start(token);
      return;
    case kAIModeHunt:
      if (!target) return;
      if (ai.m_bSniper) {
        ai.m_SniperAttack.Start(token);
      } else {
        ai.m_CombatHunt.Start(token);
      }
      return;
    default:
      if (ai.m_bGuardSniper) {
        ai.m_SniperGuard.StartPath(ai.m_pPatrolPath, CAIToken(&ai));
      } else {
        ai.m_MoveRandomly.StartPath(ai.m_pPatrolPath, CAIToken(&ai));
      }
      return;
  }
}

void CAIBrain::StartFollowTask() {
  CAIController& ai = m_Owner;
  CRefObject* followed = m_pFollowTarget.Get();
  if (!followed) return;
  if (CGameCharacter* leader = KindCast<CGameCharacter>(followed)) {
    ai.m_Follow.Start(leader);
    return;
  }
  CDBNode* node = KindCast<CDBGamePath>(followed);
  if (!node) node = KindCast<CDBGameLocator>(followed);
  if (!node) return;
  const CAIToken token(node);
  if (ai.m_FollowPath.IsDoneFor(token) && m_uMode == static_cast<u32>(m_iOrderMode)) {
    // The walk ordered is over: the order goes with it.
    m_pFollowTarget.Reset();
    m_iOrderMode = 0;
    m_pOrderObject.Reset();
    return;
  }
  ai.m_FollowPath.StartPath(CDBNodePtr(node), token);
}

void CAIBrain::StartShootTask() {
  CAIController& ai = m_Owner;
  CWorldObject* object = KindCast<CWorldObject>(m_pOrderObject.Get());
  CSGObject* aimNode = object ? object->GetAimNode() : nullptr;
  const CSGSpatialBlock* spatial = aimNode ? aimNode->GetSpatial() : nullptr;
  if (!spatial) {
    m_iOrderMode = 0;
    m_pOrderObject.Reset();
    return;
  }
  if (ai.m_Shoot.IsRunning()) return;
  ai.StopListExcept(&ai.m_pMoveTasks, nullptr);
  ai.StopListExcept(&ai.m_pBehaviourTasks, nullptr);
  ai.m_Shoot.Start(spatial->m_World.m_Transform[3], ai.m_fAimTimeMin, ai.m_fAimTimeMax, ai.m_fFireTimeMin,
                   ai.m_fFireTimeMax, CAIToken(&ai), ai.m_fAccuracy);
}

}  // namespace vost
