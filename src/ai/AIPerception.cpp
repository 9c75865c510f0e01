// The AI's memory at work: records refreshed by reports, the senses' entry
// for enemies, and the three steps of every think: stimuli turned into
// perceptions, the noticed and threat records chosen, and awareness and
// threat raised, decayed and forgotten.

#include "ai/AIController.h"

#include "characters/GameCharacter.h"
#include "foundation/FastMath.h"
#include "gameworld/GameWorld.h"
#include "gameworld/WorldGrid.h"

#include <algorithm>
#include <new>

namespace vost {

namespace {

// Stands in for zero in three tests: a squared distance too short to normalise, a casualty's timer
// fraction, and a record's faded awareness and threat.
constexpr float kEpsilon = 0.0001f;
/// A stimulus acts from this age on, and until this long without a report.
constexpr float kStimulusDelay = 0.07f;
constexpr float kStimulusLife = 1.07f;
constexpr float kWeakStimulus = 0.1f;
/// How many headings behind its last cell a disturbance is believed to be.
constexpr float kDisturbanceLead = 5.0f;
/// A blast's maker is placed by its enemy record while that is this fresh.
constexpr float kBlastRecordAge = 15.0f;
constexpr float kMaxThreat = 5.0f;
// The balance point of threat: awareness above this raises an enemy's threat, awareness below it
// lowers it.
constexpr float kThreatAwareness = 0.75f;
// Lost per second by every record, so full awareness with no gain is gone after four seconds.
constexpr float kAwarenessDecay = 0.25f;

Vec3 CellPositionOf(const CGameWorld* world, const Vec3& position) {
  const u32 key = CWorldGrid::KeyFromPoint(position.x, position.z);
  if (world) return world->m_Grid.GetCellPosition(key);
  return Vec3{static_cast<float>(CWorldGrid::CellX(key)) + 0.5f, 0.0f,
              static_cast<float>(CWorldGrid::CellZ(key)) + 0.5f};
}

/// The first record of `kind` about `object`.
CAIPerception* FindPerception(const TArray<TSmartPtr<CAIPerception>>& records, const CWorldObject* object, i32 kind) {
  // The kind must match as well as the object, so one character can have an enemy record and an
  // alarm record side by side, as a blast with a known maker produces.
  for (const TSmartPtr<CAIPerception>& record : records) {
    if (record && record->m_eKind == kind && record->m_pPerceived.Get() == object) return record.Get();
  }
  return nullptr;
}

/// The gain an enemy in sight adds to awareness: more while it aims at
/// the AI, less while it reloads.
float VisibleEnemyGain(const CGameCharacter* enemy, const CGameCharacter* self) {
  float gain = 0.5f;
  if (!enemy) return gain;
  if (enemy->IsAiming() && self) {
    const Vec3 toSelf = self->GetPosition() - enemy->GetPosition();
    if (toSelf.LengthSquared() > kEpsilon) {
      // A ground direction: heights count for a hundredth.
      const Vec3 ground{toSelf.x, toSelf.y * 0.01f, toSelf.z};
      // The small height share also keeps the length above zero when the enemy stands straight
      // above or below; the direction is then nearly vertical and aiming adds almost nothing.
      const Vec3 n = ground * FastRSqrt(ground.LengthSquared());
      const Vec3 aim = enemy->m_Motion.GetAimDir();
      // Aim straight at the AI gives 1.6, clamped to 1, for a total of 1.5. The full bonus is
      // reached from a dot product of 0.625, and aiming away adds nothing but takes nothing off.
      gain += std::clamp(1.6f * (aim.x * n.x + aim.z * n.z), 0.0f, 1.0f);
    }
  }
  // Can turn the gain negative: an enemy reloading without aiming gives -0.5, so awareness falls
  // faster than by decay alone although it is in sight.
  if (enemy->m_Gear.IsReloading()) gain -= 1.0f;
  return gain;
}

// Limited to enemy records, so a disturbance record about a dead character is not dropped on
// account of the death.
bool IsDeadEnemy(const CAIPerception& record) {
  if (record.m_eKind != kPerceptionEnemy) return false;
  const CGameCharacter* character = KindCast<CGameCharacter>(record.m_pPerceived.Get());
  return character && character->IsDead();
}

}  // namespace

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

void CAIPerception::Refresh(bool isNew, const Vec3& position, const Vec3& heading, bool visible, float value) {
  // A report without sight never moves a record watched this frame.
  if (!m_bVisible || visible) {
    m_fSinceUpdate = 0.0f;
    m_bVisible = visible ? 1 : 0;
    if (visible) m_bEverSeen = 1;
    // Must run before the stored cell is overwritten below, as it measures the move from the old
    // one. A repeated report within one unit of it keeps the searched marks, so the same place is
    // not searched afresh; sight clears them regardless.
    if (visible || isNew || (position - m_vLastKnownCell).LengthSquared() > 1.0f) {
      m_bSearched = 0;
      m_bSearchedAgain = 0;
    }
    m_vHeading = heading;
    m_vLastKnownPos = m_vEstimatedPos = position;
    m_vLastKnownCell = m_vEstimatedCell = CellPositionOf(m_pWorld, position);
  }
  // Outside the visibility test, so a report that may not move the record still raises awareness.
  // Taking the maximum means a weak report never lowers it; only UpdatePerceptions does that.
  m_fAwareness = std::max(m_fAwareness, value);
}

CAIPerception* CAIController::AddPerception(CWorldObject* object, i32 kind) {
  CGameWorld* world = m_pCharacter ? m_pCharacter->GetGameWorld() : nullptr;
  CAIPerception* record = new (std::nothrow) CAIPerception(object, kind, world);
  if (!record) return nullptr;
  // The list holds the record and the caller gets a plain pointer, valid while the entry stays.
  // Null means that allocation or the append failed, which both callers check.
  if (!m_aPerceptions.Append(TSmartPtr<CAIPerception>(record))) return nullptr;
  return record;
}

void CAIController::SenseEnemy(CGameCharacter* character, const Vec3& position, const Vec3& heading, bool visible,
                               float value) {
  // The one gate for enemy records made from stimuli: dead or non-hostile characters stop here, so
  // ProcessStimuli need not test for hostility itself.
  if (!character || character->IsDead() || !IsHostile(character)) return;
  CAIPerception* record = FindPerception(m_aPerceptions, character, kPerceptionEnemy);
  const bool isNew = record == nullptr;
  if (isNew) record = AddPerception(character, kPerceptionEnemy);
  if (!record) return;
  record->Refresh(isNew, position, heading, visible, value);
  // Lifts threat at once instead of waiting for it to build up, so SelectTargets can pick this
  // enemy in its next pass.
  record->m_fThreat = std::max(record->m_fThreat, value);
}

// ---------------------------------------------------------------------------
// The think's steps
// ---------------------------------------------------------------------------

namespace {

/// The record of `kind` about `object` refreshed, made when missing.
void RefreshRecord(CAIController& ai, CWorldObject* object, i32 kind, const Vec3& position, const Vec3& heading,
                   float value) {
  CAIPerception* record = FindPerception(ai.m_aPerceptions, object, kind);
  const bool isNew = record == nullptr;
  if (isNew) record = ai.AddPerception(object, kind);
  // Always reported as unseen, and threat is left alone, unlike in SenseEnemy.
  if (record) record->Refresh(isNew, position, heading, false, value);
}

/// Where a blast's maker is believed to be: at its fresh enemy record,
/// else one throw back along the blast's direction.
Vec3 BlastMakerPosition(const CAIController& ai, const CAIStimulus& blast, const CGameCharacter* maker) {
  const CAIPerception* record = FindPerception(ai.m_aPerceptions, maker, kPerceptionEnemy);
  if (record && record->m_fSinceUpdate < kBlastRecordAge) return record->m_vLastKnownPos;
  // The direction's length counts as the throw distance: a blast at x 10 with a direction of 3
  // along x puts the maker at x 7. The height stays that of the blast.
  return Vec3{blast.m_vPos.x - blast.m_vDir.x, blast.m_vPos.y, blast.m_vPos.z - blast.m_vDir.z};
}

}  // namespace

// A stimulus acts on every call between its delay and its expiry, not once. Repeats do no harm
// because alertness, awareness and threat are raised by maximum and not by adding; they also keep
// the record's time since update near zero.
void CAIController::ProcessStimuli(float dt) {
  for (u32 i = 0; i < m_aStimuli.GetCount();) {
    const TSmartPtr<CAIStimulus> held = m_aStimuli[i];
    CAIStimulus* stimulus = held.Get();
    if (!stimulus) {
      m_aStimuli.RemoveAt(i);
      continue;
    }
    CWorldObject* object = stimulus->m_pSource.Get();
    CGameCharacter* source = KindCast<CGameCharacter>(object);
    stimulus->m_fAge += dt;
    stimulus->m_fSinceRefresh += dt;
    if (stimulus->m_fAge < kStimulusDelay) {
      ++i;
      continue;
    }
    if (stimulus->m_fSinceRefresh > kStimulusLife) {
      m_aStimuli.RemoveAt(i);
      continue;
    }
    // Advanced before the handling, so the skips and breaks below need no step of their own. The
    // removals above leave the index alone, as the next entry moves into its place.
    ++i;
    // Weak and ignored stimuli stay in the list, without effect, until they expire.
    if (stimulus->m_fStrength < kWeakStimulus || stimulus->m_bIgnored) continue;
    const bool direct = stimulus->m_bDirect != 0;
    switch (stimulus->m_eKind) {
      case kStimulusQuietNoise:
        if (!source) break;
        m_fAlertness = std::max(m_fAlertness, 0.6f);
        // Noise barely registers by itself: full strength 1.0 gives 0.1, which decays in under
        // half a second. A direct one counts as sight, though, and UpdatePerceptions then adds the
        // visible gain.
        SenseEnemy(source, stimulus->m_vPos, stimulus->m_vDir, direct, stimulus->m_fStrength * 0.1f);
        break;
      case kStimulusCasualty:
        if (!source || source->GetTimerFraction() <= kEpsilon) {
          stimulus->m_bIgnored = 1;
          break;
        }
        RefreshRecord(*this, object, kPerceptionDisturbance, stimulus->m_vPos, stimulus->m_vDir, 0.4f);
        break;
      case kStimulusShot:
        if (source) {
          m_fAlertness = std::max(m_fAlertness, 0.6f);
          // Uses where the shooter is now and not where the stimulus was placed. Alertness rises
          // even when SenseEnemy turns the shooter away as a friend.
          SenseEnemy(source, source->GetPosition(), Vec3{}, false, 0.5f);
        } else {
          RefreshRecord(*this, object, kPerceptionDisturbance, stimulus->m_vPos, stimulus->m_vDir, 0.8f);
        }
        break;
      case kStimulusBlast:
        m_fAlertness = std::max(m_fAlertness, 1.0f);
        // The alarm marks the place of the blast itself; the maker, when known, gets a separate
        // enemy record at another position.
        RefreshRecord(*this, object, kPerceptionAlarm, stimulus->m_vPos, Vec3{}, 0.99f);
        if (source && stimulus->m_vDir.LengthSquared() > 0.25f) {
          SenseEnemy(source, BlastMakerPosition(*this, *stimulus, source), Vec3{}, false, 0.5f);
        }
        break;
      case kStimulusContact:
      case kStimulusHit:
        if (!source) {
          stimulus->m_bIgnored = 1;
          break;
        }
        stimulus->m_bIgnored = source->IsDead() ? 1 : 0;
        if (stimulus->m_bIgnored) break;
        // A hit starts above the 0.75 balance point, so threat keeps growing at first without
        // sight. A contact at 0.5 starts below it and needs sight or further reports.
        SenseEnemy(source, stimulus->m_vPos, stimulus->m_vDir, direct, stimulus->m_eKind == kStimulusHit ? 0.8f : 0.5f);
        break;
      default:
        break;
    }
  }
}

void CAIController::TakeThreat(CAIPerception& record) {
  m_pThreat = &record;
  // The friends' looks ask this AI for its report again.
  if (CGameWorld* world = m_pCharacter ? m_pCharacter->GetGameWorld() : nullptr) {
    world->m_SightGrid.NoteThreat(*m_pCharacter);
  }
}

void CAIController::SelectTargets() {
  // Rebuilt from nothing on each call. Empty entries are removed first because the second loop
  // uses the records without a null test.
  m_fAwarenessSum = 0.0f;
  for (u32 i = 0; i < m_aPerceptions.GetCount();) {
    if (m_aPerceptions[i]) {
      ++i;
    } else {
      m_aPerceptions.RemoveAt(i);
    }
  }
  // The holders keep their place until a record strictly beats them.
  for (const TSmartPtr<CAIPerception>& record : m_aPerceptions) {
    m_fAwarenessSum += record->m_fAwareness;
    const CAIPerception* threat = m_pThreat.Get();
    // Holder and rival are compared on threat here and on awareness below, so the two places can
    // go to different records. On a tie the earlier holder stays, and TakeThreat runs only when
    // the threat changes.
    if (record->m_fThreat > 0.0f && (!threat || threat->m_fThreat < record->m_fThreat)) TakeThreat(*record);
    const CAIPerception* noticed = m_pNoticed.Get();
    if (record->m_fAwareness > 0.0f && (!noticed || noticed->m_fAwareness < record->m_fAwareness)) {
      m_pNoticed = record.Get();
    }
  }
}

void CAIController::UpdatePerceptions(float dt) {
  for (u32 i = 0; i < m_aPerceptions.GetCount();) {
    CAIPerception* record = m_aPerceptions[i].Get();
    // Removes even the current threat or noticed record. This is how a record leaves after
    // CAIInvestigate gives up, since that resets m_pPerceived.
    if (!record || !record->m_pPerceived.Get() || IsDeadEnemy(*record)) {
      m_aPerceptions.RemoveAt(i);
      continue;
    }
    ++i;
    record->m_fSinceUpdate += dt;
    record->m_fTrackedTime += dt;
    if (record->m_bVisible) {
      record->m_fUnseenTime = 0.0f;
      record->m_fSeenTime += dt;
    } else {
      record->m_fSeenTime = 0.0f;
      record->m_fUnseenTime += dt;
    }
    // Defaults that matter: an unseen enemy has no gain and only decays, and a kind that sets no
    // cap can't hold any threat.
    float gain = 0.0f;
    float cap = 0.0f;
    switch (record->m_eKind) {
      case kPerceptionEnemy:
        cap = kMaxThreat;
        if (record->m_bVisible) {
          gain = VisibleEnemyGain(KindCast<CGameCharacter>(record->m_pPerceived.Get()), m_pCharacter);
        }
        break;
      case kPerceptionAlarm:
        // Outweighs the decay for the first 2.75 seconds after a report, so awareness climbs to
        // its limit before it starts to fade.
        gain = std::max(3.0f - record->m_fSinceUpdate, 0.0f);
        break;
      case kPerceptionDisturbance:
        // The last known cell stays as reported; only the estimate moves back. With the cell at x
        // 10 and a heading of 1 along x, the estimate is x 5.
        record->m_vEstimatedPos = record->m_vLastKnownCell - record->m_vHeading * kDisturbanceLead;
        record->m_vEstimatedCell = CellPositionOf(record->m_pWorld, record->m_vEstimatedPos);
        gain = std::max(2.0f - record->m_fSinceUpdate, 0.0f);
        break;
      default:
        break;
    }
    // Awareness comes first because threat uses the new value. For an enemy in sight with a gain
    // of 0.5 and dt 0.1, awareness 0.8 becomes 0.825 and threat grows by 0.075 * 0.1 = 0.0075.
    record->m_fAwareness = std::clamp(record->m_fAwareness - kAwarenessDecay * dt + gain * dt, 0.0f, 1.0f);
    // With a cap of zero, alarms and disturbances end each update without threat, so SelectTargets
    // can make them noticed but not the threat. At full awareness an enemy needs 20 seconds to
    // climb from 0 to 5.
    record->m_fThreat = std::clamp(record->m_fThreat + (record->m_fAwareness - kThreatAwareness) * dt, 0.0f, cap);
  }

  // Forget what is gone or faded, but never the current holders.
  for (u32 i = 0; i < m_aPerceptions.GetCount();) {
    const CAIPerception* record = m_aPerceptions[i].Get();
    // A holder that has faded to zero stays until SelectTargets finds a record that beats it, so
    // the AI keeps its last target when nothing else is known.
    const bool held = record == m_pNoticed.Get() || record == m_pThreat.Get();
    const bool faded = record->m_fThreat <= kEpsilon && record->m_fAwareness <= kEpsilon;
    if (!held && (!record->m_pPerceived.Get() || IsDeadEnemy(*record) || faded)) {
      m_aPerceptions.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

}  // namespace vost
