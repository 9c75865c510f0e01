// The controller itself: construction, destruction, the operations of its
// table that answer from its own fields, the AI definition it reads once
// (the "combat", "investigate" and "guard" blocks, the speech lines and the
// alert-state sounds), where it belongs (home, task, patrol path and
// aggression script from its locator) and the services its tasks and brain
// use (claiming a grid cell, stopping a task list, a chance roll).

#include "ai/AIController.h"

#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "foundation/Random.h"
#include "gameworld/GamePaths.h"
#include "gameworld/GameWorld.h"
#include "gameworld/WorldGrid.h"
#include "platform/Platform.h"
#include "world/WorldLocator.h"

#include <bit>
#include <new>

namespace vost {

namespace {

const Vec3 kNoPosition{};

constexpr float kSpeechCooldown = 8.0f;
constexpr float kShoutCooldown = 2.0f;

// The lines in the order they are read, each with its index.
struct SSpeechName {
  const char* m_pszName;
  u32 m_uLine;
};
constexpr SSpeechName kSpeechNames[kSpeechLineCount] = {
    {"WhatWasThat", kSpeechWhatWasThat},
    {"ThatWasNothing", kSpeechThatWasNothing},
    {"StartFindEnemy", kSpeechStartFindEnemy},
    {"CantSeeEnemy", kSpeechCantSeeEnemy},
    {"CantFindEnemy", kSpeechCantFindEnemy},
    {"EnemySighted", kSpeechEnemySighted},
    {"EnemySighted_NonAlerted", kSpeechEnemySightedNonAlerted},
    {"Grenade", kSpeechGrenade},
    {"DeathCry", kSpeechDeathCry},
    {"DeathCry_KnowEnemy", kSpeechDeathCryKnowEnemy},
};

// A block's typed values: the default for a missing block or parameter, or
// one of another type.
struct SBlock {
  CDBNodePtr m_Node;

  u8 Bool(const char* name, bool def) const { return (m_Node ? m_Node->GetBool(name, def) : def) ? 1 : 0; }
  float Real(const char* name, float def) const { return m_Node ? m_Node->GetReal(name, def) : def; }
};

CDBNodePtr Link(const CDBNodePtr& node, const char* name) {
  return node ? CDBNode::GetLinkByURL(node, CDBURL(name), CDBNodePtr()) : CDBNodePtr();
}

/// The path container's child called `name`; null for an empty name, one
/// that names no path, or "..", which would step out of the container.
CDBNodePtr FindPath(const CGameCharacter* character, const String& name) {
  CGameWorld* world = character ? character->GetGameWorld() : nullptr;
  if (name.IsEmpty() || name == ".." || !world || !world->m_spPaths) return CDBNodePtr();
  return world->m_spPaths->GetInstanceRoot().ResolveChild(name.GetCStr());
}

// The claimable cell of the key: only cells of stored chunks take an
// occupant, so a key outside the grid never marks the shared default cell.
CWorldGrid::SGridCell* FindClaimableCell(const CGameCharacter* character, u32 key) {
  CGameWorld* world = character ? character->GetGameWorld() : nullptr;
  return world ? world->m_Grid.FindCellToWrite(key) : nullptr;
}

}  // namespace

CAIController* CAIController::Create(CGameCharacter* character) { return new (std::nothrow) CAIController(character); }

CAIController::CAIController(CGameCharacter* character) : m_pCharacter(character) {
  // The fields hold their construction values; the tasks join their lists
  // as their kinds are registered, each pushed at its list's head. The
  // wandering behaviour goes first, so that a calm guard's two running
  // tasks (it and "Goto") take the running set's first two bits and the
  // table's first two entries; a list's order depends only on the order of
  // its own kinds.
  m_MoveRandomly.Register(this);
  CAITask* const actions[] = {&m_Goto, &m_GoLookAt, &m_FindCombatPos,  &m_FindMeleePos,
                              &m_Aim,  &m_Shoot,    &m_ThinkFindThreat};
  for (CAITask* action : actions) action->Register(this);
  // The other behaviours after them, in one registration order: each is
  // pushed at the head, so the list reads this order backwards.
  CAITask* const behaviours[] = {&m_Investigate, &m_Follow,     &m_FollowPath,   &m_CombatAttack, &m_CombatFlee,
                                 &m_CombatFlank, &m_CombatHunt, &m_SniperAttack, &m_SniperGuard,  &m_MeleeAttack};
  for (CAITask* behaviour : behaviours) behaviour->Register(this);
  m_pPathSearch = CPathSearch::Create();
  m_pThreatPathSearch = CPathSearch::Create();
  ReadParams(character ? character->GetDef().ResolveChild("ai") : CDBNodePtr());
}

CAIController::~CAIController() = default;

u32 CAIController::ListTask(CAITask* task, CAITask** list) {
  CAITask** const heads[] = {&m_pBehaviourTasks, &m_pMoveTasks, &m_pAimTasks, &m_pThinkTasks};
  for (u32 i = 0; i < 4; ++i) {
    if (heads[i] != list || m_uListedTasks >= kMaxListedTasks) continue;
    const u32 bit = 1u << m_uListedTasks;
    m_apListedTasks[m_uListedTasks++] = task;
    m_auListBits[i] |= bit;
    return bit;
  }
  m_bWalkTaskLists = 1;
  return 0;
}

float CAIController::GetKeepActiveRange() { return m_bGuardSniper || IsInCombat() ? kRangeFar : kRangeNear; }

float CAIController::GetWakeRange() { return IsSniper() ? kRangeFar : kRangeNear; }

bool CAIController::IsSniper() { return IsInCombat() ? m_bSniper != 0 : m_bGuardSniper != 0; }

const Vec3& CAIController::GetThreatPosition() {
  if (m_iAlertState != kAlertAlerted) return kNoPosition;
  const CAIPerception* record = m_Senses.m_pThreat.Get();
  if (!record) record = m_Senses.m_pNoticed.Get();
  return record ? record->m_vEstimatedCell : kNoPosition;
}

// ---------------------------------------------------------------------------
// The definition and speech
// ---------------------------------------------------------------------------

void CAIController::ReadParams(const CDBNodePtr& ai) {
  const SBlock combat{ai.ResolveChild("combat")};
  const SBlock guard{ai.ResolveChild("guard")};
  const SBlock investigate{ai.ResolveChild("investigate")};

  m_bMelee = combat.Bool("b_Melee", false);
  m_bSniper = combat.Bool("b_Sniper", false);
  m_bRunNGun = combat.Bool("b_Run_N_Gun", false);
  m_bCanTakeCover = combat.Bool("b_Take_Cover", false);
  m_bFindCover = combat.Bool("b_Find_Cover", false);
  m_fMaxStray = combat.Real("f_Max_Stray", 20.0f);
  m_fRangeMin = combat.Real("f_Range_Min", 5.0f);
  m_fRangeMax = combat.Real("f_Range_Max", 20.0f);
  m_fReposDelay = combat.Real("f_Repos_Delay", 5.0f);
  m_fAimTimeMin = combat.Real("f_AimTime_Min", 1.0f);
  m_fAimTimeMax = combat.Real("f_AimTime_Max", 3.0f);
  m_fFireTimeMin = combat.Real("f_FireTime_Min", 3.0f);
  m_fFireTimeMax = combat.Real("f_FireTime_Max", 3.0f);
  m_fAccuracy = combat.Real("f_Accuracy", 1.0f);
  m_fCombatFOV = combat.Real("f_FOV", -0.5f);
  m_fCombatDOV = combat.Real("f_DOV", 20.0f);
  m_fFleeHealth = combat.Real("f_flee_health", -1.0f);
  m_bHunt = combat.Bool("b_hunt", true);
  m_bFlank = combat.Bool("b_flank", false);
  m_fCombatTimeout = combat.Real("f_combat_timeout", 20.0f);
  m_fInvisCooldown = combat.Real("f_invis_cd", 0.0f);
  m_fInvisDuration = combat.Real("f_invis_dur", 0.0f);
  // A minimum above its maximum becomes the maximum.
  if (m_fFireTimeMax < m_fFireTimeMin) m_fFireTimeMin = m_fFireTimeMax;
  if (m_fAimTimeMax < m_fAimTimeMin) m_fAimTimeMin = m_fAimTimeMax;
  m_fReflex = combat.Real("f_Reflex", 1.0f);

  m_fInvestigateFOV = investigate.Real("f_FOV", 0.4f);
  m_fInvestigateDOV = investigate.Real("f_DOV", 15.0f);
  m_fInvestigateMaxStray = investigate.Real("f_Max_Stray", 20.0f);
  m_fInvestigateTimeout = investigate.Real("f_timeout", 20.0f);

  m_bGuardSniper = guard.Bool("b_Sniper", false);
  m_fGuardFOV = guard.Real("f_FOV", 0.66f);
  m_fGuardDOV = guard.Real("f_DOV", 10.0f);

  const CDBNodePtr speech = Link(ai, "speech");
  for (const SSpeechName& name : kSpeechNames) {
    SAISpeechLine& line = m_aSpeech[name.m_uLine];
    line.m_pLines = speech.ResolveChild(name.m_pszName);
    line.m_fDelay = 0.0f;
    line.m_fCooldown = name.m_uLine >= kSpeechGrenade ? kShoutCooldown : kSpeechCooldown;
  }

  m_pSndCurious = Link(ai, "snd_CURIOUS");
  m_pSndAlerted = Link(ai, "snd_ALERTED");
  m_pSndFleeing = Link(ai, "snd_FLEEING");
}

void CAIController::RequestSpeech(u32 line, const CAIToken& subject) {
  if (line >= kSpeechLineCount) return;
  SAISpeechLine& speech = m_aSpeech[line];
  if (!subject.IsNull() && subject == speech.m_pSubject) return;
  if (speech.m_bPending || speech.m_fCooldownLeft > 0.0f) return;
  speech.m_bPending = 1;
  speech.m_fDelayLeft = speech.m_fDelay;
  speech.m_pSubject = subject;
  m_uSpeechBusy = static_cast<u16>(m_uSpeechBusy | 1u << line);
}

bool SAISpeechLine::Update(float dt, CGameCharacter* speaker) {
  if (!m_bPending) {
    if (m_fCooldownLeft > 0.0f) m_fCooldownLeft -= dt;
    return false;
  }
  if (m_fDelayLeft > 0.0f) {
    m_fDelayLeft -= dt;
    return false;
  }
  m_bPending = 0;
  m_fCooldownLeft = m_fCooldown;
  const u32 count = m_pLines.GetParamCount();
  if (count == 0) return false;
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  const String key = m_pLines.GetParamTextAt(random ? random->Rand(count) : 0, String());
  if (key.IsEmpty()) return false;
  CGameWorld* world = speaker ? speaker->GetGameWorld() : nullptr;
  if (world) world->m_Dialogue.ShowSpeech(speaker, key);
  return true;
}

// ---------------------------------------------------------------------------
// Home and patrol path
// ---------------------------------------------------------------------------

void CAIController::Setup(CWorldLocator& locator) {
  m_vHomePos = locator.m_Transform[3];
  m_vHomeDir = locator.m_Transform[2];
  m_strTask = CDBNode::GetStringByURL(locator.m_Def, CDBURL("task"), String::GetEmpty());
  m_pPatrolPath =
      FindPath(m_pCharacter, CDBNode::GetStringByURL(locator.m_Def, CDBURL("patrol_path"), String::GetEmpty()));
  m_pOnAggroScript = m_pCharacter ? m_pCharacter->m_Scripts.FindScript("OnAggro") : CDBNodePtr();
}

void CAIController::SetPatrolPath(const String& name) {
  if (!name.IsEmpty()) {
    m_pPatrolPath = FindPath(m_pCharacter, name);
    return;
  }
  // No path: the AI stays where it stands now.
  m_pPatrolPath = CDBNodePtr();
  if (m_pCharacter) {
    m_vHomePos = m_pCharacter->GetPosition();
    m_vHomeDir = m_pCharacter->GetForward();
  }
  m_strTask.Clear();
}

// ---------------------------------------------------------------------------
// Services for the tasks and the brain
// ---------------------------------------------------------------------------

bool CAIController::ClaimCell(u32 key) {
  if (key == kNoCell) return false;
  if (key == m_uClaimedCell) return true;
  if (m_pCharacter) {
    const Vec3& position = m_pCharacter->GetPosition();
    if (key == CWorldGrid::KeyFromPoint(position.x, position.z)) return true;
  }
  CWorldGrid::SGridCell* cell = FindClaimableCell(m_pCharacter, key);
  if (cell) {
    const CGameCharacter* occupant = cell->m_Character.Get();
    if (occupant && occupant != m_pCharacter) return false;
  }
  ReleaseCell();
  if (!m_pCharacter) return true;
  if (cell) cell->m_Character = m_pCharacter;
  m_uClaimedCell = key;
  return true;
}

void CAIController::ReleaseCell() {
  if (m_uClaimedCell == kNoCell) return;
  CWorldGrid::SGridCell* cell = FindClaimableCell(m_pCharacter, m_uClaimedCell);
  if (cell && m_pCharacter && cell->m_Character.Get() == m_pCharacter) cell->m_Character.Reset();
  m_uClaimedCell = kNoCell;
}

void CAIController::StopTasksExcept(CAITask** list, const CAITask* keep) {
  if (list && *list) StopListed((*list)->m_pController, list, keep);
}

void CAIController::StopListed(const CAIController* controller, CAITask** list, const CAITask* keep) {
  const u32 listed = controller ? controller->GetListBits(list) : 0;
  if (!listed) {
    for (CAITask* task = *list; task; task = task->m_pNext) {
      if (task != keep && task->IsRunning()) task->Reset();
    }
    return;
  }
  // The running ones from the head down, as the walk meets them: the set is
  // read again after each reset, which may stop or start the others.
  for (u32 bits = listed & controller->m_uRunningTasks; bits;) {
    const u32 index = 31u - static_cast<u32>(std::countl_zero(bits));
    CAITask* task = controller->m_apListedTasks[index];
    if (task != keep) task->Reset();
    bits = listed & controller->m_uRunningTasks & ((1u << index) - 1u);
  }
}

u32 CAIController::GetListBits(CAITask* const* list) const {
  if (m_bWalkTaskLists) return 0;
  CAITask* const* const heads[] = {&m_pBehaviourTasks, &m_pMoveTasks, &m_pAimTasks, &m_pThinkTasks};
  for (u32 i = 0; i < 4; ++i) {
    if (heads[i] == list) return m_auListBits[i];
  }
  return 0;
}

bool CAIController::RollChance(i32 percent) {
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  const i64 r = random ? (random->NextSigned() & 0x7FFF) : 0;
  // In 64 bits: percent x 32768 overflows 32 for large percentages.
  return r * 100 <= static_cast<i64>(percent) * 32768;
}

}  // namespace vost
