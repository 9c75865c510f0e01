// The AI's senses at work: sight (the cone, the look at characters and
// projectiles), hearing, the hits it feels, the stimuli they post and the
// records those become, the allies and suspicions it keeps, and the
// relation query every part of the AI asks about another object.

#include "ai/AISenses.h"

#include "ai/AIController.h"
#include "ai/SightCone.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/NoiseMessage.h"
#include "effects/DamageMessage.h"
#include "effects/GameProjectiles.h"
#include "foundation/Assert.h"
#include "foundation/FastMath.h"
#include "foundation/ProxyObject.h"
#include "gameworld/GameWorld.h"
#include "gameworld/WorldGrid.h"
#include "items/GameProjectile.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace vost {

namespace {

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
constexpr float kThreatAwareness = 0.75f;
constexpr float kAwarenessDecay = 0.25f;

Vec3 CellPositionOf(const CGameWorld* world, const Vec3& position) {
  const u32 key = CWorldGrid::KeyFromPoint(position.x, position.z);
  if (world) return world->m_Grid.GetCellPosition(key);
  return Vec3{static_cast<float>(CWorldGrid::CellX(key)) + 0.5f, 0.0f,
              static_cast<float>(CWorldGrid::CellZ(key)) + 0.5f};
}

/// The first record of `kind` about `object`.
CAIPerception* FindPerception(const TArray<TSmartPtr<CAIPerception>>& records, const CWorldObject* object, i32 kind) {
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
      const Vec3 n = ground * FastRSqrt(ground.LengthSquared());
      const Vec3 aim = enemy->GetMotion().GetAimDir();
      gain += std::clamp(1.6f * (aim.x * n.x + aim.z * n.z), 0.0f, 1.0f);
    }
  }
  if (enemy->GetGear().IsReloading()) gain -= 1.0f;
  return gain;
}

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
    if (visible || isNew || (position - m_vLastKnownCell).LengthSquared() > 1.0f) {
      m_bSearched = 0;
      m_bSearchedAgain = 0;
    }
    m_vHeading = heading;
    m_vLastKnownPos = m_vEstimatedPos = position;
    m_vLastKnownCell = m_vEstimatedCell = CellPositionOf(m_pWorld, position);
  }
  m_fAwareness = std::max(m_fAwareness, value);
}

CAIPerception* CAISenses::AddPerception(CWorldObject* object, i32 kind) {
  CGameWorld* world = m_Owner.m_pCharacter ? m_Owner.m_pCharacter->GetGameWorld() : nullptr;
  CAIPerception* record = new (std::nothrow) CAIPerception(object, kind, world);
  if (!record) return nullptr;
  if (!m_aPerceptions.Append(TSmartPtr<CAIPerception>(record))) return nullptr;
  return record;
}

void CAISenses::SenseEnemy(CGameCharacter* character, const Vec3& position, const Vec3& heading, bool visible,
                           float value) {
  if (!character || character->IsDead() || !IsHostile(character)) return;
  CAIPerception* record = FindPerception(m_aPerceptions, character, kPerceptionEnemy);
  const bool isNew = record == nullptr;
  if (isNew) record = AddPerception(character, kPerceptionEnemy);
  if (!record) return;
  record->Refresh(isNew, position, heading, visible, value);
  record->m_fThreat = std::max(record->m_fThreat, value);
}

// ---------------------------------------------------------------------------
// The think's steps
// ---------------------------------------------------------------------------

namespace {

/// The record of `kind` about `object` refreshed, made when missing.
void RefreshRecord(CAISenses& ai, CWorldObject* object, i32 kind, const Vec3& position, const Vec3& heading,
                   float value) {
  CAIPerception* record = FindPerception(ai.m_aPerceptions, object, kind);
  const bool isNew = record == nullptr;
  if (isNew) record = ai.AddPerception(object, kind);
  if (record) record->Refresh(isNew, position, heading, false, value);
}

/// Where a blast's maker is believed to be: at its fresh enemy record,
/// else one throw back along the blast's direction.
Vec3 BlastMakerPosition(const CAISenses& ai, const CAIStimulus& blast, const CGameCharacter* maker) {
  const CAIPerception* record = FindPerception(ai.m_aPerceptions, maker, kPerceptionEnemy);
  if (record && record->m_fSinceUpdate < kBlastRecordAge) return record->m_vLastKnownPos;
  return Vec3{blast.m_vPos.x - blast.m_vDir.x, blast.m_vPos.y, blast.m_vPos.z - blast.m_vDir.z};
}

}  // namespace

void CAISenses::ProcessStimuli(float dt) {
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
    ++i;
    if (stimulus->m_fStrength < kWeakStimulus || stimulus->m_bIgnored) continue;
    const bool direct = stimulus->m_bDirect != 0;
    switch (stimulus->m_eKind) {
      case kStimulusQuietNoise:
        if (!source) break;
        m_fAlertness = std::max(m_fAlertness, 0.6f);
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
          SenseEnemy(source, source->GetPosition(), Vec3{}, false, 0.5f);
        } else {
          RefreshRecord(*this, object, kPerceptionDisturbance, stimulus->m_vPos, stimulus->m_vDir, 0.8f);
        }
        break;
      case kStimulusBlast:
        m_fAlertness = std::max(m_fAlertness, 1.0f);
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
        SenseEnemy(source, stimulus->m_vPos, stimulus->m_vDir, direct, stimulus->m_eKind == kStimulusHit ? 0.8f : 0.5f);
        break;
      default:
        break;
    }
  }
}

void CAISenses::TakeThreat(CAIPerception& record) {
  m_pThreat = &record;
  // The friends' looks ask this AI for its report again.
  if (CGameWorld* world = m_Owner.m_pCharacter ? m_Owner.m_pCharacter->GetGameWorld() : nullptr) {
    world->m_SightGrid.NoteThreat(*m_Owner.m_pCharacter);
  }
}

void CAISenses::SelectTargets() {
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
    if (record->m_fThreat > 0.0f && (!threat || threat->m_fThreat < record->m_fThreat)) TakeThreat(*record);
    const CAIPerception* noticed = m_pNoticed.Get();
    if (record->m_fAwareness > 0.0f && (!noticed || noticed->m_fAwareness < record->m_fAwareness)) {
      m_pNoticed = record.Get();
    }
  }
}

void CAISenses::UpdatePerceptions(float dt) {
  for (u32 i = 0; i < m_aPerceptions.GetCount();) {
    CAIPerception* record = m_aPerceptions[i].Get();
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
    float gain = 0.0f;
    float cap = 0.0f;
    switch (record->m_eKind) {
      case kPerceptionEnemy:
        cap = kMaxThreat;
        if (record->m_bVisible) {
          gain = VisibleEnemyGain(KindCast<CGameCharacter>(record->m_pPerceived.Get()), m_Owner.m_pCharacter);
        }
        break;
      case kPerceptionAlarm:
        gain = std::max(3.0f - record->m_fSinceUpdate, 0.0f);
        break;
      case kPerceptionDisturbance:
        record->m_vEstimatedPos = record->m_vLastKnownCell - record->m_vHeading * kDisturbanceLead;
        record->m_vEstimatedCell = CellPositionOf(record->m_pWorld, record->m_vEstimatedPos);
        gain = std::max(2.0f - record->m_fSinceUpdate, 0.0f);
        break;
      default:
        break;
    }
    record->m_fAwareness = std::clamp(record->m_fAwareness - kAwarenessDecay * dt + gain * dt, 0.0f, 1.0f);
    record->m_fThreat = std::clamp(record->m_fThreat + (record->m_fAwareness - kThreatAwareness) * dt, 0.0f, cap);
  }

  // Forget what is gone or faded, but never the current holders.
  for (u32 i = 0; i < m_aPerceptions.GetCount();) {
    const CAIPerception* record = m_aPerceptions[i].Get();
    const bool held = record == m_pNoticed.Get() || record == m_pThreat.Get();
    const bool faded = record->m_fThreat <= kEpsilon && record->m_fAwareness <= kEpsilon;
    if (!held && (!record->m_pPerceived.Get() || IsDeadEnemy(*record) || faded)) {
      m_aPerceptions.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

// ---------------------------------------------------------------------------
// Hearing, allies, suspicion and sides
// ---------------------------------------------------------------------------

namespace {

/// A character's real faction shows through its disguise from this bounty on.
constexpr i32 kKeenBounty = 10;
/// The noise kinds (WMsg_Noise::GetKind).
constexpr u32 kNoiseStep = 0;
constexpr u32 kNoiseVoice = 1;
constexpr u32 kNoiseBlast = 2;
constexpr u32 kNoiseShot = 3;
/// Below this loudness a noise is only a quiet noise.
constexpr float kQuietLoudness = 0.125f;

CGameCharacter* CharacterOf(CRefObject* object) { return KindCast<CGameCharacter>(object); }

/// Whether `other` shows this faction another face than its own.
bool IsDisguised(const CGameCharacter* other, i32 viewerFaction) {
  return other && other->GetApparentFaction(viewerFaction) != other->GetFaction();
}

/// std::binary_search of the sorted `proxies`, each step a choice of halves
/// without a branch: a look asks it of every friend in view, and whether a
/// proxy lies above or below the middle one is a coin's toss.
bool HoldsProxy(CProxyObject* const* proxies, u32 count, const CProxyObject* proxy) {
  if (count == 0) return false;
  CProxyObject* const* base = proxies;
  while (count > 1) {
    const u32 half = count / 2;
    base = base[half] <= proxy ? base + half : base;
    count -= half;
  }
  return *base == proxy;
}

}  // namespace

void CAISenses::AddStimulus(CWorldObject* source, i32 kind, const Vec3& position, const Vec3& direction, bool direct,
                            float strength) {
  if (!source) return;
  // One walk: a stimulus of the source ignored anywhere in the list drops
  // this one, else the first of its kind takes it. A look reports every busy
  // friend in view.
  const i32 stored = kind == kStimulusReport ? kStimulusContact : kind;
  CAIStimulus* target = nullptr;
  for (const TSmartPtr<CAIStimulus>& held : m_aStimuli) {
    CAIStimulus* const stimulus = held.Get();
    if (!stimulus || stimulus->m_pSource.Get() != source) continue;
    if (stimulus->m_bIgnored) return;
    if (!target && stimulus->m_eKind == stored) target = stimulus;
  }
  if (target) {
    // A report only starts a contact; a sighting or noise keeps it alive.
    if (kind == kStimulusReport) return;
    target->m_fSinceRefresh = 0.0f;
  } else {
    target = new (std::nothrow) CAIStimulus();
    if (!target) return;
    if (!m_aStimuli.Append(TSmartPtr<CAIStimulus>(target))) return;
  }
  target->m_eKind = stored;
  target->m_fStrength = std::clamp(target->m_fStrength + strength, 0.0f, 1.0f);
  target->m_vPos = position;
  target->m_vDir = direction;
  target->m_pSource = source;
  target->m_bDirect = direct ? 1 : 0;
}

void CAISenses::AddAlly(CGameCharacter* character) {
  if (!character || !m_Owner.m_pCharacter || m_Owner.m_pCharacter->IsHostileTo(character)) return;
  KnowAlly(*character, true);
}

void CAISenses::KnowAlly(CGameCharacter& other, bool mayReport, u32 entry, u32 numbering) {
  CGameCharacter* const character = &other;
  if (mayReport) TakeTargetReport(character);
  if (HasMetEntry(entry, numbering)) return;
  CProxyObject** const begin = m_aAllyProxies.begin();
  CProxyObject** const end = m_aAllyProxies.end();
  if (CProxyObject* const known = character->m_pProxy) {
    const bool met = HasMetAlly(known);
    if (met || HoldsProxy(begin, static_cast<u32>(end - begin), known)) {
      if (!met) MeetAlly(known);
      MeetEntry(entry, numbering);
      return;
    }
  }
  AddAllyContact(*character, entry, numbering);
}

void CAISenses::AddAllyContact(CGameCharacter& other, u32 entry, u32 numbering) {
  CGameCharacter* const character = &other;
  CProxyObject** const begin = m_aAllyProxies.begin();
  CProxyObject** const end = m_aAllyProxies.end();
  CAIContact* ally = new (std::nothrow) CAIContact(character, m_Owner.m_pCharacter->GetGameWorld());
  if (!ally || !m_aAllies.Append(TSmartPtr<CAIContact>(ally))) return;
  m_KeptAllies = SKeptAllies{};
  // Without a proxy (out of memory) the contact names nobody, as a gone
  // ally's does, and the search needs no entry for it. A contact the search
  // cannot find would be added again: without room for its entry it goes.
  CProxyObject* const proxy = ally->m_pOther.GetProxy();
  if (!proxy) return;
  if (!m_aAllyProxies.InsertAt(static_cast<u32>(std::lower_bound(begin, end, proxy) - begin), proxy)) {
    m_aAllies.RemoveAt(m_aAllies.GetCount() - 1);
    return;
  }
  // The character's own proxy is the one the contact holds.
  if (proxy == character->m_pProxy) MeetEntry(entry, numbering);
}

void CAISenses::ForgetAlly(u32 index) {
  VOST_ASSERT(index < m_aAllies.GetCount());
  if (index >= m_aAllies.GetCount()) return;
  m_KeptAllies = SKeptAllies{};
  m_uMetNumbering = 0;
  if (CProxyObject* const proxy = m_aAllies[index] ? m_aAllies[index]->m_pOther.GetProxy() : nullptr) {
    CProxyObject** const begin = m_aAllyProxies.begin();
    CProxyObject** const at = std::lower_bound(begin, m_aAllyProxies.end(), proxy);
    if (at != m_aAllyProxies.end() && *at == proxy) m_aAllyProxies.RemoveAt(static_cast<u32>(at - begin));
    for (CProxyObject*& met : m_apMetAllies[MetAllySet(proxy)]) {
      if (met == proxy) met = nullptr;
    }
  }
  m_aAllies.RemoveAt(index);
}

void CAISenses::AddSuspicion(CGameCharacter* character, float exposure, float provocation) {
  if (!character) return;
  CAIContact* contact = FindSuspicion(character);
  if (!contact) {
    contact =
        new (std::nothrow) CAIContact(character, m_Owner.m_pCharacter ? m_Owner.m_pCharacter->GetGameWorld() : nullptr);
    if (!contact) return;
    if (!m_aSuspicions.Append(TSmartPtr<CAIContact>(contact))) return;
  }
  contact->m_fExposure = std::max(contact->m_fExposure, exposure);
  contact->m_fProvocation = std::min(contact->m_fProvocation + provocation, 1.0f);
}

void CAISenses::OnStateChanged(i32 state) {
  // Insanity wipes the memory and leaves the AI fully alert.
  if (state != static_cast<i32>(CGameCharacter::kAfflictionInsane)) return;
  m_fAlertness = 1.0f;
  m_pNoticed.Reset();
  m_pThreat.Reset();
  m_aPerceptions.Clear();
  m_aStimuli.Clear();
}

void CAISenses::OnDamage(const WMsg_Damage& message) {
  if (!m_Owner.m_pCharacter || m_Owner.m_pCharacter->IsDead()) return;
  CGameWorld* world = m_Owner.m_pCharacter->GetGameWorld();
  if (!world) return;
  CGameCharacter* attacker = CharacterOf(world->FindObjectById(message.GetAttacker()));
  if (attacker == m_Owner.m_pCharacter) return;
  // Where the hit came from.
  const Vec3 origin = m_Owner.m_pCharacter->GetPosition() - message.GetDirection() * 3.0f;
  if (!attacker) {
    AddStimulus(world->m_LocalPlayer.Get(), kStimulusHit, origin, Vec3{}, false, 1.0f);
    return;
  }
  // Twenty points from a friendly face make it an enemy.
  AddSuspicion(attacker, 1.0f, 0.05f * message.GetAmount());
  if (IsHostile(attacker)) AddStimulus(attacker, kStimulusHit, origin, Vec3{}, false, 1.0f);
}

void CAISenses::OnNoise(const WMsg_Noise& message) {
  if (!m_Owner.m_pCharacter || m_Owner.m_pCharacter->IsDead()) return;
  CGameWorld* world = m_Owner.m_pCharacter->GetGameWorld();
  CWorldObject* source = world ? world->FindWorldObjectById(message.GetSourceId()) : nullptr;
  CGameCharacter* maker = KindCast<CGameCharacter>(source);

  const float loudness = message.GetLoudness();
  if (loudness < m_fHearingThreshold) return;
  // A loud noise deafens to quieter ones for a while.
  m_fNoiseLevel = std::max(m_fNoiseLevel, 0.5f * loudness);
  if (maker == m_Owner.m_pCharacter) return;
  const float s = std::clamp(0.25f * loudness, 0.0f, 1.0f);
  const u32 kind = message.GetKind();

  if (maker && !m_Owner.m_pCharacter->IsHostileTo(maker) && !IsHostile(maker)) {
    AddAlly(maker);
    if (kind == kNoiseVoice || kind == kNoiseBlast || kind == kNoiseShot) TakeTargetReport(maker);
    return;
  }
  const Vec3& position = message.GetPosition();
  if (loudness < kQuietLoudness) {
    AddStimulus(source, kStimulusQuietNoise, position, Vec3{}, false, s);
    return;
  }
  const bool disguised = IsDisguised(maker, m_Owner.m_pCharacter->GetFaction());
  float exposure = 0.0f;
  switch (kind) {
    case kNoiseStep:
      AddStimulus(source, kStimulusContact, position, Vec3{}, false, 3.0f * s);
      exposure = 40.0f * s;
      break;
    case kNoiseVoice: {
      const float s1 = std::clamp(8.0f * s, 0.0f, 1.0f);
      AddStimulus(source, kStimulusContact, position, Vec3{}, false, s1);
      exposure = 80.0f * s1;
      break;
    }
    case kNoiseBlast: {
      const float s2 = std::clamp(10.0f * s, 0.0f, 1.0f);
      AddStimulus(source, kStimulusBlast, position, Vec3{}, false, s2);
      exposure = 100.0f * s2;
      break;
    }
    case kNoiseShot: {
      const float s3 = std::clamp(3.8f * s, 0.0f, 1.0f);
      AddStimulus(source, kStimulusShot, position, message.GetDirection(), false, s3);
      exposure = 100.0f * s3;
      break;
    }
    default:
      return;
  }
  if (disguised) AddSuspicion(maker, exposure, 0.0f);
}

i32 CAISenses::GetAwareness(CWorldObject* object, float* suspicion) const {
  if (!object) return kRelationNone;
  if (suspicion) *suspicion = 0.0f;
  // Only characters take sides.
  const CGameCharacter* other = KindCast<CGameCharacter>(object);
  const CGameWorld* world = m_Owner.m_pCharacter ? m_Owner.m_pCharacter->GetGameWorld() : nullptr;
  if (!other || !world) return kRelationNone;
  const i32 own = m_Owner.m_pCharacter->GetFaction();
  i32 shown = other->GetApparentFaction(own);
  if (const CAIContact* contact = FindSuspicion(object)) {
    if (contact->m_fProvocation >= 1.0f) return kRelationHostile;
    if (suspicion) *suspicion = std::clamp(contact->m_fSuspicion, 0.0f, 1.0f);
    if (contact->m_fSuspicion >= 1.0f) shown = other->GetFaction();
  }
  if (m_Owner.m_pCharacter->m_iBounty >= kKeenBounty) shown = other->GetFaction();
  return world->GetFactionRelation(m_Owner.m_pCharacter->GetApparentFaction(own), shown);
}

bool CAISenses::IsHostile(CWorldObject* object) const {
  float suspicion = 0.0f;
  return GetAwareness(object, &suspicion) == kRelationHostile;
}

// ---------------------------------------------------------------------------
// Sight
// ---------------------------------------------------------------------------

namespace {

/// The two afflictions that blind a character.
constexpr u32 kAfflictionBlind = 5;
constexpr u32 kAfflictionBlindToo = 9;
/// Searched positions are looked at this far above the cell's floor.
constexpr float kSearchLift = 0.1f;

bool IsBlinded(const CGameCharacter* character) {
  return character && (character->IsAfflicted(kAfflictionBlind) || character->IsAfflicted(kAfflictionBlindToo));
}

/// Whether a look's characters are hostile by faction, as IsHostileTo
/// answers: the relations stay as they are through a look (seeing changes
/// none), and a floor's characters belong to a few factions, so the answer
/// for the last faction asked is kept.
class CHostilityOfLook {
 public:
  /// Asks of `faction` at once (a pure query), so that every later answer
  /// is kept or asked again by its faction alone.
  CHostilityOfLook(const CGameWorld& world, i32 ownFaction, i32 faction) : m_World(world), m_iOwn(ownFaction) {
    Ask(faction);
  }
  bool IsHostile(i32 faction) {
    if (faction != m_iAsked) Ask(faction);
    return m_bHostile;
  }

 private:
  void Ask(i32 faction) {
    m_iAsked = faction;
    m_bHostile = m_World.GetFactionRelation(m_iOwn, faction) == kRelationHostile;
  }

  const CGameWorld& m_World;
  const i32 m_iOwn;
  i32 m_iAsked = 0;
  bool m_bHostile = false;
};

/// The facing as a ground direction; false, leaving the flag set, when it
/// has none.
bool RefreshViewDir(CAISenses& ai) {
  const Vec3& facing = ai.m_Owner.m_pCharacter->GetMotion().m_vFacing;
  const Vec3 ground{facing.x, facing.y * kSightVerticalWeight, facing.z};
  const float lengthSq = ground.LengthSquared();
  if (lengthSq <= kEpsilon) return false;
  ai.m_vViewDir = ground * FastRSqrt(lengthSq);
  ai.m_bViewDirDirty = 0;
  return true;
}

/// Whether the offset `d` (squared length `dSq`) from the eyes lies in the
/// view cone; `dot` receives its cosine to the view direction.
bool InViewCone(CAISenses& ai, const Vec3& d, float dSq, float& dot) {
  return InSightCone(ai.m_vViewDir, ai.m_fViewCos, d, dSq, dot);
}

/// Whether `point`, known in range of `eyes` (its offset `d` from them,
/// of squared length `dSq`), lies in the view cone and in the line of
/// sight: CanSeePoint's last steps, which a look asks with the eyes it
/// found once for all it sees.
bool SeesInRange(CAISenses& ai, const Vec3& eyes, const Vec3& point, const Vec3& d, float dSq) {
  float dot = 0.0f;
  return InViewCone(ai, d, dSq, dot) && ai.m_Owner.m_pCharacter->GetMotion().HasLineOfSightFrom(eyes, point, dSq);
}

bool CanLook(CAISenses& ai) { return ai.m_Owner.m_pCharacter && ai.GetViewRange() > 0.0f && ai.m_fViewCos < 1.0f; }

Vec3 FlightDirection(const CGameProjectile& projectile) {
  const float speedSq = projectile.m_vVelocity.LengthSquared();
  return speedSq > kEpsilon ? projectile.m_vVelocity * FastRSqrt(speedSq) : Vec3{};
}

}  // namespace

float CAISenses::GetViewRange() const { return IsBlinded(m_Owner.m_pCharacter) ? 0.0f : m_fViewRange; }

bool CAISenses::CanSeePoint(const Vec3& point) {
  if (!CanLook(*this)) return false;
  if (m_bViewDirDirty && !RefreshViewDir(*this)) return false;
  const Vec3 eyes = m_Owner.m_pCharacter->GetMotion().GetEyePos();
  const float range = GetViewRange();
  const Vec3 d = point - eyes;
  const float dSq = d.LengthSquared();
  if (dSq > range * range) return false;
  return SeesInRange(*this, eyes, point, d, dSq);
}

void CAISenses::Perceive(float dt) {
  if (IsBlinded(m_Owner.m_pCharacter)) m_fNoiseLevel = std::max(m_fNoiseLevel, 0.4f);
  m_fHearingThreshold += (m_fNoiseLevel - m_fHearingThreshold) * 0.1f;
  m_fNoiseLevel -= m_fNoiseLevel * dt;

  for (const TSmartPtr<CAIPerception>& record : m_aPerceptions) {
    if (record) record->m_bVisible = 0;
  }
  for (const TSmartPtr<CAIStimulus>& stimulus : m_aStimuli) {
    if (stimulus && !stimulus->m_bIgnored) stimulus->m_bDirect = 0;
  }
  // Suspicion builds with the evidence and, below certainty, fades; once
  // the disguise is seen through it stays so.
  for (const TSmartPtr<CAIContact>& contact : m_aSuspicions) {
    if (!contact) continue;
    float s = contact->m_fSuspicion + contact->m_fExposure * (m_fAlertness + 1.0f) * dt;
    if (s < 1.0f) s -= 0.25f * dt;
    contact->m_fSuspicion = s;
    contact->m_fExposure = 0.0f;
  }

  Look(dt);
}

void CAISenses::Look(float dt) {
  m_bViewDirDirty = 1;
  if (!CanLook(*this) || !RefreshViewDir(*this)) return;

  // A believed position in plain view where nothing was seen has been
  // searched; a sighting in this pass clears the flags again.
  for (const TSmartPtr<CAIPerception>& record : m_aPerceptions) {
    if (!record || record->m_eKind != kPerceptionEnemy) continue;
    if (!CanSeePoint(record->m_vEstimatedCell + Vec3{0, kSearchLift, 0})) continue;
    record->m_vHeading = Vec3{};
    if (!record->m_bSearched) {
      record->m_bSearched = 1;
    } else {
      record->m_bSearchedAgain = 1;
    }
  }

  CGameWorld* world = m_Owner.m_pCharacter->GetGameWorld();
  if (!world) return;
  const Vec3 eyes = m_Owner.m_pCharacter->GetMotion().GetEyePos();
  const float range = GetViewRange();
  const float rangeSq = range * range;
  // The characters in view, in the active list's order: seeing adds and
  // removes no world object, turns neither the view nor its cone and moves
  // nobody, so the answer stays valid through the loop.
  const CSightBound view(eyes, m_vViewDir, m_fViewCos, range, CSightGrid::kSlack);
  // The grid's array unless a look is under way already (this look's own
  // then: a look inside a look keeps its answer).
  CSightGrid& grid = world->m_SightGrid;
  TArray<SSeenCharacter>* const lent = grid.LendSeen();
  TArray<SSeenCharacter>& seenList = lent ? *lent : m_aSeen;
  grid.FindSeen(*world, view, eyes, m_vViewDir, m_fViewCos, seenList);
  const u32 numbering = grid.GetNumbering();
  if (!seenList.IsEmpty()) {
    // The character is a loop constant.
    const CGameCharacter* const self = m_Owner.m_pCharacter;
    CHostilityOfLook hostility(*world, self->GetFaction(), seenList[0].m_iFaction);
    for (const SSeenCharacter& seen : seenList) {
      CGameCharacter* character = seen.m_pCharacter;
      if (character == self) continue;
      // SeeCharacter, its question of the relation answered for the look.
      if (hostility.IsHostile(seen.m_iFaction)) {
        SeeEnemy(*character, dt, seen.m_fDistanceSq, seen.m_fDot);
      } else if (seen.m_bDead != 0 || seen.m_bAfflicted != 0) {
        SeeFriend(*character, true, dt, seen.m_bMayReport != 0, seen.m_uEntry, numbering);
      } else {
        // SeeFriend's and KnowAlly's first steps for a living friend,
        // without their calls: its report, then nothing more once met
        // before (HasMetEntry), as most friends a look sees were.
        if (seen.m_bMayReport != 0) TakeTargetReport(character);
        const u32 entry = seen.m_uEntry;
        if (HasMetEntry(entry, numbering)) continue;
        SeeFriend(*character, false, dt, false, entry, numbering);
      }
    }
  }
  if (lent) grid.ReturnSeen();

  // Projectiles come and go between two looks of a tick (every guard may
  // fire), so they are walked, not sorted: the range test comes first, the
  // same sums CanSeePoint makes, so that the projectiles out of range (most
  // of a busy floor's) cost a subtraction and a product.
  // Seeing fires nothing, so the list stays as it is through the walk.
  // Most are out of range along x alone: one difference, not the sum.
  const float reach = SightAxisReach(range);
  for (const TSmartPtr<CGameProjectile>& held : world->m_Projectiles.GetAll()) {
    const CGameProjectile* projectile = held.Get();
    if (!projectile || std::fabs(projectile->m_vPosition.x - eyes.x) > reach) continue;
    const Vec3 d = projectile->m_vPosition - eyes;
    const float dSq = d.LengthSquared();
    if (dSq > rangeSq || !projectile->IsNoticeable()) continue;
    CGameCharacter* owner = KindCast<CGameCharacter>(projectile->GetOwner());
    if (owner == m_Owner.m_pCharacter || !SeesInRange(*this, eyes, projectile->m_vPosition, d, dSq)) continue;
    if (IsHostile(owner)) {
      AddStimulus(owner, projectile->m_bGrenade ? kStimulusBlast : kStimulusShot, projectile->m_vPosition,
                  FlightDirection(*projectile), false, 1.0f);
    } else {
      AddAlly(owner);
      TakeTargetReport(owner);
    }
  }
}

void CAISenses::TakeTargetReport(const CGameCharacter* character) {
  // The record itself, not GetThreatObject: a look asks every friend in
  // view, and the call would read the friend's table of operations too.
  const CAIController* other = character ? character->GetAI() : nullptr;
  const CAIPerception* threat = other ? other->m_Senses.m_pThreat.Get() : nullptr;
  if (!threat || threat->m_eKind != kPerceptionEnemy || threat->m_fThreat < 0.5f) return;
  CWorldObject* const source = threat->m_pPerceived.Get();
  if (!source) return;
  AddStimulus(source, kStimulusReport, threat->m_vLastKnownCell, threat->m_vHeading, threat->m_bVisible != 0, 1.0f);
}

void CAISenses::SeeCharacter(CGameCharacter* character, float dt, float distanceSq, float dot, bool mayReport) {
  VOST_ASSERT(character);
  if (!character || !m_Owner.m_pCharacter) return;
  if (m_Owner.m_pCharacter->IsHostileTo(character)) {
    SeeEnemy(*character, dt, distanceSq, dot);
  } else {
    SeeFriend(*character, character->IsDead() || character->GetVitals().IsAnyAfflicted(), dt, mayReport);
  }
}

void CAISenses::SeeEnemy(CGameCharacter& other, float dt, float distanceSq, float dot) {
  if (other.IsDead()) return;
  CGameCharacter* const character = &other;
  const float visibility = m_Owner.m_pCharacter->GetMotion().GetVisibilityOf(character);
  if (visibility <= kEpsilon) return;
  const float range = GetViewRange();
  const float strength = std::clamp(dot, 0.25f, 1.0f) * visibility * (1.0f - distanceSq / (range * range));
  if (strength > 0.0f && character->GetApparentFaction(m_Owner.m_pCharacter->GetFaction()) != character->GetFaction()) {
    // A disguise gives itself away by aiming, crouching and running.
    float k = character->IsAiming() ? 4.75f : 0.75f;
    if (character->GetMotion().m_bCrouched) k += 1.5f;
    const float move = character->GetMotion().GetMoveAmount();
    if (move > 0.5f) k *= 2.0f * move + 2.0f;
    AddSuspicion(character, strength * k, 0.0f);
  }
  if (IsHostile(character)) {
    const Vec3 velocity = *character->GetMotion().GetFrameMove() * (dt <= kEpsilon ? 30.0f : 1.0f / dt);
    AddStimulus(character, kStimulusContact, character->GetPosition(), velocity, true, strength);
  }
}

void CAISenses::SeeFriend(CGameCharacter& character, bool casualty, float dt, bool mayReport, u32 entry,
                          u32 numbering) {
  // A friend down or afflicted is a casualty to look into. A living one is
  // known as an ally once a look: knowing it again after the casualty would
  // find its report already taken and its contact already kept.
  if (!casualty && !mayReport) {
    // KnowAlly's answer for a friend met before: nothing to do.
    if (HasMetEntry(entry, numbering)) return;
    const CProxyObject* const known = character.m_pProxy;
    if (known && HasMetAlly(known)) {
      MeetEntry(entry, numbering);
      return;
    }
  }
  if (casualty && m_Owner.m_pCharacter->GetMotion().GetVisibilityOf(&character) <= kEpsilon) return;
  KnowAlly(character, mayReport, entry, numbering);
  if (casualty) AddStimulus(&character, kStimulusCasualty, character.GetPosition(), Vec3{}, true, 0.2f * dt);
}

CAIContact* CAISenses::FindSuspicion(const CWorldObject* object) const {
  for (const TSmartPtr<CAIContact>& contact : m_aSuspicions) {
    if (contact && static_cast<const CWorldObject*>(contact->m_pOther.Get()) == object) return contact.Get();
  }
  return nullptr;
}

namespace {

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

}  // namespace

float CAISenses::GetLostShare() {
  if (!m_Owner.m_pCharacter) return 0.0f;
  const float h = m_Owner.m_pCharacter->GetHealth();
  const float maxH = m_Owner.m_pCharacter->GetVitals().GetMaxHealth();
  const float s = m_Owner.m_pCharacter->GetVitals().GetShield();
  const float maxS = m_Owner.m_pCharacter->GetVitals().GetMaxShield();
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

}  // namespace vost
