// The AI's other senses and its judgement of sides: stimuli, allies and
// their target reports, suspicion of disguises, hearing, feeling hits, the
// reaction to the character's own afflictions, and the relation query every
// part of the AI asks about another object.

#include "ai/AIController.h"

#include "characters/GameCharacter.h"
#include "characters/NoiseMessage.h"
#include "effects/DamageMessage.h"
#include "gameworld/GameWorld.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace vost {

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

void CAIController::AddStimulus(CWorldObject* source, i32 kind, const Vec3& position, const Vec3& direction,
                                bool direct, float strength) {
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

void CAIController::AddAlly(CGameCharacter* character) {
  if (!character || !m_pCharacter || m_pCharacter->IsHostileTo(character)) return;
  KnowAlly(*character, true);
}

void CAIController::KnowAlly(CGameCharacter& other, bool mayReport, u32 entry, u32 numbering) {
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

void CAIController::AddAllyContact(CGameCharacter& other, u32 entry, u32 numbering) {
  CGameCharacter* const character = &other;
  CProxyObject** const begin = m_aAllyProxies.begin();
  CProxyObject** const end = m_aAllyProxies.end();
  CAIContact* ally = new (std::nothrow) CAIContact(character, m_pCharacter->GetGameWorld());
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

void CAIController::ForgetAlly(u32 index) {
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

void CAIController::AddSuspicion(CGameCharacter* character, float exposure, float provocation) {
  if (!character) return;
  CAIContact* contact = FindSuspicion(character);
  if (!contact) {
    contact = new (std::nothrow) CAIContact(character, m_pCharacter ? m_pCharacter->GetGameWorld() : nullptr);
    if (!contact) return;
    if (!m_aSuspicions.Append(TSmartPtr<CAIContact>(contact))) return;
  }
  contact->m_fExposure = std::max(contact->m_fExposure, exposure);
  contact->m_fProvocation = std::min(contact->m_fProvocation + provocation, 1.0f);
}

void CAIController::OnStateChanged(i32 state, i32) {
  // Insanity wipes the memory and leaves the AI fully alert.
  if (state != static_cast<i32>(CGameCharacter::kAfflictionInsane)) return;
  m_fAlertness = 1.0f;
  m_pNoticed.Reset();
  m_pThreat.Reset();
  m_aPerceptions.Clear();
  m_aStimuli.Clear();
}

void CAIController::OnDamage(const WMsg_Damage& message) {
  if (!m_pCharacter || m_pCharacter->IsDead()) return;
  CGameWorld* world = m_pCharacter->GetGameWorld();
  if (!world) return;
  CGameCharacter* attacker = CharacterOf(world->FindObjectById(message.GetAttacker()));
  if (attacker == m_pCharacter) return;
  // Where the hit came from.
  const Vec3 origin = m_pCharacter->GetPosition() - message.GetDirection() * 3.0f;
  if (!attacker) {
    AddStimulus(world->m_LocalPlayer.Get(), kStimulusHit, origin, Vec3{}, false, 1.0f);
    return;
  }
  // Twenty points from a friendly face make it an enemy.
  AddSuspicion(attacker, 1.0f, 0.05f * message.GetAmount());
  if (IsHostile(attacker)) AddStimulus(attacker, kStimulusHit, origin, Vec3{}, false, 1.0f);
}

void CAIController::OnNoise(const WMsg_Noise& message) {
  if (!m_pCharacter || m_pCharacter->IsDead()) return;
  CGameWorld* world = m_pCharacter->GetGameWorld();
  CWorldObject* source = world ? world->FindWorldObjectById(message.GetSourceId()) : nullptr;
  CGameCharacter* maker = KindCast<CGameCharacter>(source);

  const float loudness = message.GetLoudness();
  if (loudness < m_fHearingThreshold) return;
  // A loud noise deafens to quieter ones for a while.
  m_fNoiseLevel = std::max(m_fNoiseLevel, 0.5f * loudness);
  if (maker == m_pCharacter) return;
  const float s = std::clamp(0.25f * loudness, 0.0f, 1.0f);
  const u32 kind = message.GetKind();

  if (maker && !m_pCharacter->IsHostileTo(maker) && !IsHostile(maker)) {
    AddAlly(maker);
    if (kind == kNoiseVoice || kind == kNoiseBlast || kind == kNoiseShot) TakeTargetReport(maker);
    return;
  }
  const Vec3& position = message.GetPosition();
  if (loudness < kQuietLoudness) {
    AddStimulus(source, kStimulusQuietNoise, position, Vec3{}, false, s);
    WakeToNoise();
    return;
  }
  const bool disguised = IsDisguised(maker, m_pCharacter->GetFaction());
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
  WakeToNoise();
}

void CAIController::WakeToNoise() {
  // Out of view too (the character's activity check), for as long as the
  // AI may look into what it heard.
  m_pCharacter->m_fKeepActiveTime = std::max(m_pCharacter->m_fKeepActiveTime, m_fInvestigateTimeout);
}

i32 CAIController::GetAwareness(CWorldObject* object, float* suspicion) {
  if (!object) return kRelationNone;
  if (suspicion) *suspicion = 0.0f;
  // Only characters take sides.
  const CGameCharacter* other = KindCast<CGameCharacter>(object);
  const CGameWorld* world = m_pCharacter ? m_pCharacter->GetGameWorld() : nullptr;
  if (!other || !world) return kRelationNone;
  const i32 own = m_pCharacter->GetFaction();
  i32 shown = other->GetApparentFaction(own);
  if (const CAIContact* contact = FindSuspicion(object)) {
    if (contact->m_fProvocation >= 1.0f) return kRelationHostile;
    if (suspicion) *suspicion = std::clamp(contact->m_fSuspicion, 0.0f, 1.0f);
    if (contact->m_fSuspicion >= 1.0f) shown = other->GetFaction();
  }
  if (m_pCharacter->m_iBounty >= kKeenBounty) shown = other->GetFaction();
  return world->GetFactionRelation(m_pCharacter->GetApparentFaction(own), shown);
}

bool CAIController::IsHostile(CWorldObject* object) {
  float suspicion = 0.0f;
  return GetAwareness(object, &suspicion) == kRelationHostile;
}

}  // namespace vost
