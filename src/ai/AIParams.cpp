// The AI definition: the "combat", "investigate" and "guard" blocks, the
// speech lines and the alert-state sounds, read once when the controller is
// made; and the speech lines' request and update.

#include "ai/AIController.h"

#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "platform/Platform.h"

namespace vost {

namespace {

// Seconds a line stays silent once it has come due. ReadParams stores one of these two in each
// line, and SAISpeechLine::Update counts it down.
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

  // The default applies twice: here for a missing block, and inside GetBool for a parameter that
  // can't be read from a present one.
  u8 Bool(const char* name, bool def) const { return (m_Node ? m_Node->GetBool(name, def) : def) ? 1 : 0; }
  float Real(const char* name, float def) const { return m_Node ? m_Node->GetReal(name, def) : def; }
};

CDBNodePtr Link(const CDBNodePtr& node, const char* name) {
  return node ? CDBNode::GetLinkByURL(node, CDBURL(name), CDBNodePtr()) : CDBNodePtr();
}

}  // namespace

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
  // Runs after both ends are read, since either may be a default. With f_AimTime_Max set to 0.5
  // and no f_AimTime_Min, the minimum arrives as 1.0 and is lowered to 0.5.
  if (m_fAimTimeMax < m_fAimTimeMin) m_fAimTimeMin = m_fAimTimeMax;
  m_fReflex = combat.Real("f_Reflex", 1.0f);

  // CAIInvestigate::Update copies this into the senses' m_fViewCos, so it is a cosine and not an
  // angle: 0.4 is about 66 degrees, and a larger value narrows the view.
  m_fInvestigateFOV = investigate.Real("f_FOV", 0.4f);
  m_fInvestigateDOV = investigate.Real("f_DOV", 15.0f);
  m_fInvestigateMaxStray = investigate.Real("f_Max_Stray", 20.0f);
  // CAIInvestigate::Search compares this with the task's own running time, so it limits the whole
  // investigation and not just the search step.
  m_fInvestigateTimeout = investigate.Real("f_timeout", 20.0f);

  m_bGuardSniper = guard.Bool("b_Sniper", false);
  m_fGuardFOV = guard.Real("f_FOV", 0.66f);
  m_fGuardDOV = guard.Real("f_DOV", 10.0f);

  const CDBNodePtr speech = Link(ai, "speech");
  for (const SSpeechName& name : kSpeechNames) {
    // Stored by index and not by table position, because RequestSpeech looks lines up by the same
    // index.
    SAISpeechLine& line = m_aSpeech[name.m_uLine];
    line.m_pLines = speech.ResolveChild(name.m_pszName);
    line.m_fDelay = 0.0f;
    // The numbering of the speech constants picks the cooldown: any line numbered from
    // kSpeechGrenade up gets the short one.
    line.m_fCooldown = name.m_uLine >= kSpeechGrenade ? kShoutCooldown : kSpeechCooldown;
  }

  m_pSndCurious = Link(ai, "snd_CURIOUS");
  m_pSndAlerted = Link(ai, "snd_ALERTED");
  m_pSndFleeing = Link(ai, "snd_FLEEING");
}

void CAIController::RequestSpeech(u32 line, const CAIToken& subject) {
  if (line >= kSpeechLineCount) return;
  SAISpeechLine& speech = m_aSpeech[line];
  // A line is not repeated about the subject it was last requested for, even after its cooldown,
  // until a request with a different subject replaces it. A null subject skips this test.
  if (!subject.IsNull() && subject == speech.m_pSubject) return;
  if (speech.m_bPending || speech.m_fCooldownLeft > 0.0f) return;
  speech.m_bPending = 1;
  speech.m_fDelayLeft = speech.m_fDelay;
  speech.m_pSubject = subject;
  // The mask has 16 bits, so a line index of 16 or more would be lost in the cast.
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
  // The cooldown starts before any text is looked up, so a line without text also falls silent for
  // its full cooldown and is not retried on the next update.
  m_bPending = 0;
  m_fCooldownLeft = m_fCooldown;
  const u32 count = m_pLines.GetParamCount();
  if (count == 0) return false;
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  // Without a random source the first text is used.
  const String key = m_pLines.GetParamTextAt(random ? random->Rand(count) : 0, String());
  if (key.IsEmpty()) return false;
  CGameWorld* world = speaker ? speaker->GetGameWorld() : nullptr;
  if (world) world->m_Dialogue.ShowSpeech(speaker, key);
  // True means a text was chosen; it is also returned when there was no speaker or world to show
  // it.
  return true;
}

}  // namespace vost
