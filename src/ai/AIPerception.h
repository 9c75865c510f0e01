#pragma once

// The AI's memory records. CAIPerception: what an AI knows about one enemy
// character, alarm source or disturbance spot: how aware of it and how
// threatened by it the AI is, how long it has tracked, seen and missed it,
// and where it was last known and is believed to be now. CAIStimulus: one
// sensed source of one kind, as the senses post it, waiting to be turned
// into perceptions.
//
// Both are counted engine objects without a type record of their own. The
// controller's arrays own them; everyone else holds them weakly. Each holds
// its object only weakly, so the AI's memory never keeps a character alive;
// the destructor releases that reference and the base detaches the record's
// own proxy. A record allocates nothing itself. Used by the AI's senses,
// brain and tasks across src/ai. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CGameWorld;
class CWorldObject;

/// What a perception is about (m_eKind).
enum EAIPerceptionKind : i32 { kPerceptionEnemy = 0, kPerceptionAlarm = 1, kPerceptionDisturbance = 2 };

/// The stimulus kinds the senses post (m_eKind); a report arrives as
/// kStimulusReport and is stored as kStimulusContact.
enum EAIStimulusKind : i32 {
  kStimulusQuietNoise = 0,
  kStimulusCasualty = 1,
  kStimulusShot = 3,
  kStimulusBlast = 4,
  kStimulusContact = 5,
  kStimulusHit = 6,
  kStimulusReport = 7
};

class CAIPerception : public CRefObject {
 public:
  /// Object and kind set, every number and flag 0.
  CAIPerception(CWorldObject* perceived, i32 kind, CGameWorld* world);

  /// A new report about the object: a report without sight leaves a record
  /// seen this frame where it is and only raises its awareness to `value`.
  void Refresh(bool isNew, const Vec3& position, const Vec3& heading, bool visible, float value);

  TWeakPtr<CWorldObject> m_pPerceived;
  i32 m_eKind = kPerceptionEnemy;
  /// 0..5, enemies only.
  float m_fThreat = 0.0f;
  /// 0..1.
  float m_fAwareness = 0.0f;
  float m_fTrackedTime = 0.0f;
  float m_fUnseenTime = 0.0f;
  float m_fSeenTime = 0.0f;
  Vec3 m_vHeading;
  float m_fSinceUpdate = 0.0f;
  u8 m_bSearchedAgain = 0;
  u8 m_bSearched = 0;
  u8 m_bVisible = 0;
  u8 m_bEverSeen = 0;
  /// The world whose grid gives the cell positions.
  CGameWorld* m_pWorld = nullptr;
  Vec3 m_vLastKnownPos;
  Vec3 m_vEstimatedPos;
  /// Cell centres with the cells' floor heights.
  Vec3 m_vLastKnownCell;
  Vec3 m_vEstimatedCell;
};

class CAIStimulus : public CRefObject {
 public:
  /// Every number 0, both flags clear, position and direction zero, no source.
  CAIStimulus() = default;

  /// The source is gone or dead: skipped, and it blocks new stimuli from it.
  u8 m_bIgnored = 0;
  u8 m_bDirect = 0;
  i32 m_eKind = kStimulusQuietNoise;
  /// 0..1.
  float m_fStrength = 0.0f;
  float m_fAge = 0.0f;
  float m_fSinceRefresh = 0.0f;
  Vec3 m_vPos;
  Vec3 m_vDir;
  TWeakPtr<CWorldObject> m_pSource;
};

}  // namespace vost
