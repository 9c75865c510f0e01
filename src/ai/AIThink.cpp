// The brain of a non-player character: once a frame, between the senses
// and the tasks, it turns what the AI knows into one mode (idle,
// investigate, follow, shoot at an object, or a combat mode), lets a
// scripted order override that choice by priority and starts the task that
// carries the mode out.

#include "ai/AIController.h"

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "foundation/ProxyObject.h"
#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "platform/Platform.h"
#include "services/RunObserver.h"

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

/// Counts the living allies through the proxies' array, which lies in one
/// block, instead of through each contact (an AI's allies grow with its
/// neighbours, and it counts them every think). False, `living` undefined,
/// when a contact names nobody any more or has no proxy: then the walk of
/// the contacts counts them and forgets the gone ones.
bool CountLiving(const TArray<CProxyObject*>& proxies, u32 contacts, u32& living) {
  if (proxies.GetCount() != contacts) return false;
  for (const CProxyObject* proxy : proxies) {
    const CGameCharacter* ally = static_cast<const CGameCharacter*>(proxy->GetObject());
    if (!ally) return false;
    if (!ally->IsDead()) ++living;
  }
  return true;
}

/// Whether the proxies are one a contact and each still names its character.
bool AllNamed(const TArray<CProxyObject*>& proxies, u32 contacts) {
  if (proxies.GetCount() != contacts) return false;
  for (const CProxyObject* proxy : proxies) {
    if (!proxy->GetObject()) return false;
  }
  return true;
}

/// ±(2 + 2u), the sign + when the first draw is below 0.5.
float DrawOffset(IRandom& random) {
  const bool positive = random.NextFloat() < 0.5f;
  const float size = kInsaneOffset + kInsaneOffset * random.NextFloat();
  return positive ? size : -size;
}

}  // namespace

void CAIController::SetOrder(i32 mode, i32 priority, CRefObject* object) {
  // A follow target that came from the order goes with it (both may be gone).
  if (m_iOrderMode == static_cast<i32>(kAIModeFollow) && m_pFollowTarget.GetProxy() &&
      m_pFollowTarget.GetProxy() == m_pOrderObject.GetProxy()) {
    m_pFollowTarget.Reset();
  }
  m_iOrderMode = mode;
  m_iOrderPriority = priority;
  m_pOrderObject = object;
}

void CAIController::UpdateInvisibilityRequest() {
  switch (m_uMode) {
    case kAIModeInvestigate:
    case kAIModeAttack:
    case kAIModeFlank:
    case kAIModeHunt:
      m_bWantInvisible = m_bMove;
      break;
    case kAIModeFlee:
      m_bWantInvisible = 1;
      break;
    default:
      break;
  }
}

void CAIController::Think(float dt) {
  // The running task raises the alert state again in its update.
  m_iAlertState = kAlertCalm;
  if (m_pCharacter && m_pCharacter->IsAfflicted(kAfflictionAmnesia)) {
    ForgetEverything();
    return;
  }
  ProcessStimuli(dt);
  SelectTargets();
  m_fFear = std::clamp(m_fAwarenessSum * (1.0f + GetLostShare()), 0.0f, 1.0f);
  CAIPerception* target = ChooseTarget();
  u32 mode = ChooseMode(target);
  mode = ApplyOrder(mode);
  const u32 before = m_uMode;
  m_uMode = ApplyInsanity(mode);
  StartModeTask(target);
  if (m_uMode != before) ReportMode(before);
  UpdatePerceptions(dt);
}

void CAIController::ReportMode(u32 before) const {
  IRunObserver* observer = IRunObserver::Get();
  // The first think's idling is no change of mind.
  if (!observer || !m_pCharacter || (before == kAIModeNone && m_uMode == kAIModeIdle)) return;
  const char* task = "-";
  for (const CAITask* t = m_pBehaviourTasks; t; t = t->m_pNext) {
    if (t->IsRunning()) {
      task = t->m_szName;
      break;
    }
  }
  observer->OnAIMode(m_pCharacter->GetDef().GetName(), m_pCharacter->GetId(), ModeName(m_uMode), task);
}

const char* CAIController::ModeName(u32 mode) {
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

void CAIController::ForgetEverything() {
  m_aPerceptions.Clear();
  m_aStimuli.Clear();
  m_uMode = kAIModeIdle;
  m_pThreat.Reset();
  m_pNoticed.Reset();
  StopListExcept(&m_pBehaviourTasks, nullptr);
}

float CAIController::GetLostShare() {
  if (!m_pCharacter) return 0.0f;
  const float h = m_pCharacter->GetHealth();
  const float maxH = m_pCharacter->m_Vitals.GetMaxHealth();
  const float s = m_pCharacter->m_Vitals.GetShield();
  const float maxS = m_pCharacter->m_Vitals.GetMaxShield();
  float lost = 0.0f;
  if (maxS > 0.0f) {
    if (s < maxS || h < maxH) lost = (maxH + maxS - h - s) / (maxH + maxS);
  } else if (h < maxH) {
    lost = (maxH - h) / maxH;
  }
  // The allies as the last call found them, while no character lived, died
  // or went since: every think of every AI asks, and a floor's lives change
  // a few times a minute.
  SKeptAllies& kept = m_KeptAllies;
  const u32 lifeWrites = CGamePuppet::GetLifeWrites();
  const bool held = kept.m_uLifeWrites == lifeWrites && kept.m_uAllies == m_aAllies.GetCount() &&
                    kept.m_uProxies == m_aAllyProxies.GetCount();
  // Unhurt, the share is 0 whatever the allies' count: the walk is needed
  // only to forget an ally that is gone, which reads no character.
  if (lost == 0.0f && held) return lost;
  u32 living = 0;
  if (held && kept.m_bLivingCounted) {
    living = kept.m_uLiving;
  } else if (lost == 0.0f && AllNamed(m_aAllyProxies, m_aAllies.GetCount())) {
    kept = SKeptAllies{lifeWrites, m_aAllies.GetCount(), m_aAllyProxies.GetCount(), 0, 0};
    return lost;
  } else if (!CountLiving(m_aAllyProxies, m_aAllies.GetCount(), living)) {
    living = 0;
    for (u32 i = 0; i < m_aAllies.GetCount();) {
      const CGameCharacter* ally = m_aAllies[i] ? m_aAllies[i]->m_pOther.Get() : nullptr;
      if (!ally) {
        ForgetAlly(i);
        continue;
      }
      if (!ally->IsDead()) ++living;
      ++i;
    }
  }
  kept = SKeptAllies{lifeWrites, m_aAllies.GetCount(), m_aAllyProxies.GetCount(), living, 1};
  if (living >= 1) lost /= static_cast<float>(living * living + 1);
  return lost;
}

CAIPerception* CAIController::ChooseTarget() {
  CAIPerception* threat = m_pThreat.Get();
  if (threat && !m_pNoticed.Get()) m_pNoticed = threat;
  CAIPerception* noticed = m_pNoticed.Get();
  if (threat && noticed && noticed->m_fThreat > threat->m_fThreat) return noticed;
  return threat ? threat : noticed;
}

u32 CAIController::ChooseMode(CAIPerception*& target) {
  u32 mode = m_uMode;
  const float health = m_pCharacter ? m_pCharacter->GetHealth() : 0.0f;
  const float maxHealth = m_pCharacter ? m_pCharacter->m_Vitals.GetMaxHealth() : 0.0f;
  if (mode & kAIModeCombat) {
    if (!target) {
      mode = kAIModeIdle;
    } else if (target->m_fUnseenTime > m_fCombatTimeout && m_fFear <= kNoFear) {
      // Giving up: the record goes with the next perception update.
      RequestSpeech(kSpeechCantFindEnemy, CAIToken(target->m_pPerceived.Get()));
      target->m_pPerceived.Reset();
      target = nullptr;
      mode = kAIModeIdle;
    } else if (health < maxHealth * m_fFleeHealth && m_fFear >= kFleeFear) {
      mode = kAIModeFlee;
    }
  }

  const CAIPerception* threat = m_pThreat.Get();
  const CAIPerception* noticed = m_pNoticed.Get();
  switch (mode) {
    case kAIModeAttack:
    case kAIModeFlank:
      if (!target) return kAIModeIdle;
      m_fAlertness = 1.0f;
      if (target->m_bSearched && m_bHunt) return kAIModeHunt;
      if (target->m_fUnseenTime < kAttackUnseenTime) return kAIModeAttack;
      if (m_fFear < kHuntFear && m_bHunt) return kAIModeHunt;
      if (m_fFear < kFlankFear && m_bFlank) return kAIModeFlank;
      return mode;
    case kAIModeFlee:
    case kAIModeShoot:
      return mode;
    case kAIModeHunt:
      if (!target || target->m_fSeenTime <= kHuntSeenTime) return mode;
      if (target->m_fAwareness > kHuntAttackAwareness) return kAIModeAttack;
      if (target->m_fAwareness > kHuntFlankAwareness && m_bFlank) return kAIModeFlank;
      return mode;
    case kAIModeInvestigate: {
      if (!target || m_bGuardSniper) return kAIModeIdle;
      const float tracked = std::clamp(target->m_fTrackedTime * 0.25f, 0.0f, 1.0f);
      const float b = std::max(0.0f, 1.0f - std::max(m_fAlertness, tracked));
      if (threat && threat->m_fSeenTime > b) {
        const u32 line = m_fAlertness >= kFullyAlert ? kSpeechEnemySighted : kSpeechEnemySightedNonAlerted;
        RequestSpeech(line, CAIToken(target->m_pPerceived.Get()));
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
      if (noticed) return m_bGuardSniper ? kAIModeAttack : kAIModeInvestigate;
      return mode;
  }
}

u32 CAIController::ApplyOrder(u32 mode) {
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

u32 CAIController::ApplyInsanity(u32 mode) {
  if (IsMode(mode, kAIModeAttack) || IsMode(mode, kAIModeHunt)) return mode;
  if (!m_pCharacter || !m_pCharacter->IsAfflicted(CGameCharacter::kAfflictionInsane)) return mode;
  if (m_pThreat.Get()) return kAIModeHunt;
  // A sighting around the insane character itself, not at the player.
  CGameWorld* world = m_pCharacter->GetGameWorld();
  CPlatform* platform = CPlatform::Get();
  IRandom* random = platform ? platform->GetRandom() : nullptr;
  if (!random) return kAIModeHunt;
  Vec3 offset;
  const float r = random->NextFloat();
  if (r < 0.75f) offset.x = DrawOffset(*random);
  if (r > 0.25f) offset.z = DrawOffset(*random);
  SenseEnemy(world ? world->m_LocalPlayer.Get() : nullptr, m_pCharacter->GetPosition() + offset, Vec3{1, 0, 0}, true,
             kInsaneSighting);
  return kAIModeHunt;
}

}  // namespace vost
