#pragma once

// SAISpeechLine: one of the ten lines an AI character may say ("What was
// that?" on a noise, a shout on sighting an enemy). Each cycles: idle, asked
// for (pending, its delay running), spoken (one of its node's keys at
// random, floated over the speaker by the world's dialogue), cooling down,
// idle. The controller asks for lines with RequestSpeech and ticks them in
// its update, which speaks at most one a frame. It ticks only the lines a
// request has made busy (CAIController::m_uSpeechBusy) until they rest
// again: a line set pending by hand is not ticked.
//
// A plain record held by value in the controller; its node is counted and
// its subject, which is only compared, keeps its proxy counted (see
// CAIToken). Speaking allocates the shown text. Main thread only.

#include "ai/AIToken.h"
#include "database/DBNodePtr.h"
#include "foundation/Types.h"

namespace vost {

class CGameCharacter;

/// The speech lines, indices into the controller's m_aSpeech.
enum EAISpeechLine : u32 {
  kSpeechWhatWasThat,
  kSpeechThatWasNothing,
  kSpeechCantSeeEnemy,
  kSpeechStartFindEnemy,
  kSpeechCantFindEnemy,
  kSpeechEnemySighted,
  kSpeechEnemySightedNonAlerted,
  kSpeechGrenade,
  kSpeechDeathCry,
  kSpeechDeathCryKnowEnemy,
  kSpeechLineCount
};

struct SAISpeechLine {
  /// Counts the pending delay down, then speaks: the line stops pending,
  /// starts its cooldown and floats one of its keys, chosen by the
  /// platform's random source, over `speaker`. True when a key was spoken;
  /// a line without node or keys cycles silently. A line that is not
  /// pending counts its cooldown down and answers false.
  bool Update(float dt, CGameCharacter* speaker);
  /// Pending or cooling down: a line that is neither rests, and its Update
  /// changes nothing.
  bool IsBusy() const { return m_bPending || m_fCooldownLeft > 0.0f; }

  /// The node whose parameters are the keys to choose from.
  CDBNodePtr m_pLines;
  u8 m_bPending = 0;
  float m_fDelayLeft = 0.0f;
  float m_fCooldownLeft = 0.0f;
  float m_fDelay = 0.0f;
  float m_fCooldown = 0.0f;
  /// What the line was last asked about; never cleared.
  CAIToken m_pSubject;
};

}  // namespace vost
