#pragma once

// CAISenses: what one AI perceives and remembers. Its sight (the view cone,
// the look at characters and projectiles), its hearing, the hits it feels
// and the stimuli they post, the perception records the stimuli become, the
// noticed and threat records, and the allies and suspicions it keeps; and
// its judgement of sides, which every part of the AI asks.
//
// Owned by value by the controller, which it links back to for the
// character, the parameters and the speech; made and gone with it. Its
// arrays own their records; the noticed and threat records are held weakly.
// Main thread only.

#include "ai/AIContact.h"
#include "ai/AIPerception.h"
#include "ai/SightGrid.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

#include <cstdint>

namespace vost {

class CAIController;
class CGameCharacter;
class CProxyObject;
class CWorldObject;
class WMsg_Damage;
class WMsg_Noise;

class CAISenses {
 public:
  static constexpr float kViewRange = 10.0f;
  static constexpr float kViewCos = 0.67f;

  explicit CAISenses(CAIController& owner) : m_Owner(owner) {}
  CAISenses(const CAISenses&) = delete;
  CAISenses& operator=(const CAISenses&) = delete;

  // --- Records and the think's steps ---------------------------------------------------

  /// A new record for `object` (which may be null) and `kind`, in the
  /// character's world, appended to the perceptions; the array holds the
  /// only counted reference. Null when it cannot be allocated.
  CAIPerception* AddPerception(CWorldObject* object, i32 kind);
  /// A sense found `character`: its enemy record is refreshed (made when
  /// missing) and its threat raised to `value`. Nothing for a character
  /// that is dead or not held for hostile.
  void SenseEnemy(CGameCharacter* character, const Vec3& position, const Vec3& heading, bool visible, float value);
  /// Turns the live stimuli into perceptions; drops those unreported for
  /// more than 1.07 s.
  void ProcessStimuli(float dt);
  /// Points m_pThreat at `record` and tells the sight grid.
  void TakeThreat(CAIPerception& record);
  /// Points m_pNoticed and m_pThreat at the most aware and most threatening
  /// records; ties stay with the current holder.
  void SelectTargets();
  /// Raises and decays awareness and threat, moves disturbances along their
  /// heading and forgets stale records.
  void UpdatePerceptions(float dt);

  // --- Sight -------------------------------------------------------------------------

  /// The sight distance: none while blinded.
  float GetViewRange() const;
  /// Hearing bookkeeping, per-frame flags, suspicion, then the look.
  void Perceive(float dt);
  /// Sight's share of Perceive: searched positions, characters in the
  /// cone, projectiles in flight.
  void Look(float dt);
  /// Whether `point` lies in the view cone, in range and in sight of the
  /// eyes. Reuses the view direction of the last look while it is fresh.
  bool CanSeePoint(const Vec3& point);
  /// One character in the view cone at squared distance `distanceSq`;
  /// `mayReport` false when its AI surely holds no threat (the sight grid
  /// knows), so that its report is not asked.
  void SeeCharacter(CGameCharacter* character, float dt, float distanceSq, float dot, bool mayReport = true);
  /// SeeCharacter of a character hostile by faction.
  void SeeEnemy(CGameCharacter& character, float dt, float distanceSq, float dot);
  /// SeeCharacter of a character not hostile by faction: a casualty when
  /// `casualty` says it is dead or afflicted, else an ally; `entry` and
  /// `numbering` as for KnowAlly.
  void SeeFriend(CGameCharacter& character, bool casualty, float dt, bool mayReport, u32 entry = kNoSightEntry,
                 u32 numbering = 0);

  // --- Stimuli, allies and suspicion -------------------------------------------------

  /// Posts or strengthens the stimulus of `source` and `kind`; a report
  /// (kStimulusReport) only ever starts a contact stimulus.
  void AddStimulus(CWorldObject* source, i32 kind, const Vec3& position, const Vec3& direction, bool direct,
                   float strength);
  /// What `character`'s AI is fighting, posted as a report stimulus when its
  /// threat is a firm enemy (threat 0.5 or more).
  void TakeTargetReport(const CGameCharacter* character);
  /// Takes the target report of a friendly character and remembers it as
  /// an ally.
  void AddAlly(CGameCharacter* character);
  /// AddAlly of a character known not to be hostile by faction; its report
  /// is asked unless `mayReport` says its AI surely holds no threat. A look
  /// gives the character's `entry` in the sight grid's `numbering`.
  void KnowAlly(CGameCharacter& character, bool mayReport, u32 entry = kNoSightEntry, u32 numbering = 0);
  /// KnowAlly's new contact for a character not known yet.
  void AddAllyContact(CGameCharacter& character, u32 entry, u32 numbering);
  /// Drops the ally contact at `index` and its proxy from the search.
  void ForgetAlly(u32 index);
  /// Whether a look met the character of `entry` in the sight grid's
  /// `numbering` and knew it for an ally (m_auMetEntries).
  bool HasMetEntry(u32 entry, u32 numbering) const {
    return numbering != 0 && numbering == m_uMetNumbering && entry < kMetEntries &&
           (m_auMetEntries[entry / 64] >> (entry % 64) & 1u) != 0;
  }
  /// Keeps that the character of `entry` in `numbering` is a known ally; the
  /// entries of another numbering go.
  void MeetEntry(u32 entry, u32 numbering) {
    if (numbering == 0 || entry >= kMetEntries) return;
    if (numbering != m_uMetNumbering) {
      for (u64& word : m_auMetEntries) word = 0;
      m_uMetNumbering = numbering;
    }
    m_auMetEntries[entry / 64] |= u64{1} << (entry % 64);
  }
  /// The set of m_apMetAllies for `proxy`: proxies are blocks of one size,
  /// so the bits above the block's alignment tell them apart.
  static u32 MetAllySet(const CProxyObject* proxy) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(proxy);
    return static_cast<u32>((address >> 4) ^ (address >> 10)) % kMetAllySets;
  }
  /// Whether a look met `proxy` (one of m_aAllyProxies) and kept it.
  bool HasMetAlly(const CProxyObject* proxy) const {
    CProxyObject* const* const set = m_apMetAllies[MetAllySet(proxy)];
    return set[0] == proxy || set[1] == proxy;
  }
  /// Keeps `proxy`, not kept yet, in its set's first way; the second way's
  /// proxy leaves.
  void MeetAlly(CProxyObject* proxy) {
    CProxyObject** const set = m_apMetAllies[MetAllySet(proxy)];
    set[1] = set[0];
    set[0] = proxy;
  }
  /// The share of health and shield lost, divided by n x n + 1 for n living
  /// allies (allies that are gone are dropped).
  float GetLostShare();
  /// Raises the exposure and provocation of `character`'s suspicion contact.
  void AddSuspicion(CGameCharacter* character, float exposure, float provocation);
  /// The first suspicion whose character is `object`; for null, the first
  /// whose character is gone.
  CAIContact* FindSuspicion(const CWorldObject* object) const;

  // --- Hearing, feeling and sides ------------------------------------------------------

  /// The character entered affliction `state`: insanity wipes the memory.
  void OnStateChanged(i32 state);
  void OnDamage(const WMsg_Damage& message);
  void OnNoise(const WMsg_Noise& message);
  /// How this AI regards `object` (EFactionRelation); `suspicion` receives
  /// how suspicious it is of it.
  i32 GetAwareness(CWorldObject* object, float* suspicion) const;
  bool IsHostile(CWorldObject* object) const;

  // --- Fields, in their order ------------------------------------------------------------

  CAIController& m_Owner;
  // What every frame of a calm guard reads or writes, in the controller's
  // first block.
  float m_fViewRange = kViewRange;
  float m_fViewCos = kViewCos;
  float m_fAlertness = 0.0f;
  float m_fNoiseLevel = 0.0f;
  float m_fHearingThreshold = 0.0f;
  float m_fAwarenessSum = 0.0f;
  Vec3 m_vViewDir{1, 0, 0};
  u8 m_bViewDirDirty = 1;
  TArray<TSmartPtr<CAIStimulus>> m_aStimuli;
  TArray<TSmartPtr<CAIPerception>> m_aPerceptions;
  TArray<TSmartPtr<CAIContact>> m_aSuspicions;
  TWeakPtr<CAIPerception> m_pNoticed;
  TWeakPtr<CAIPerception> m_pThreat;
  TArray<TSmartPtr<CAIContact>> m_aAllies;
  /// The proxies m_aAllies' contacts hold, sorted by address: whether a
  /// friend is known is a search, not a walk (a look meets every friend in
  /// view, so a walk made allies cost the square of the neighbours). A live
  /// character has one proxy and a contact keeps its proxy alive, so an
  /// address found here is that character's contact.
  TArray<CProxyObject*> m_aAllyProxies;
  /// What GetLostShare last found of the allies: every contact named (a
  /// walk would forget none) and, when counted, how many live. It holds
  /// while no character lived, died or went (CGamePuppet::GetLifeWrites
  /// stayed) and the two lists kept their lengths; KnowAlly's new ally and
  /// ForgetAlly drop it.
  struct SKeptAllies {
    u32 m_uLifeWrites = 0;
    u32 m_uAllies = ~0u;
    u32 m_uProxies = ~0u;
    u32 m_uLiving = 0;
    u8 m_bLivingCounted = 0;
  };
  SKeptAllies m_KeptAllies;
  /// The friends a look met and knew for allies, a bit each by its entry in
  /// the sight grid's numbering m_uMetNumbering (0 for none): a friend met
  /// again is known from this one line, without m_apMetAllies' set of its
  /// proxy (a look's ten or so friends each read a line of those sets). A
  /// bit stands only for a proxy of m_aAllyProxies; ForgetAlly drops them
  /// all.
  static constexpr u32 kMetEntries = 256;
  u64 m_auMetEntries[kMetEntries / 64] = {};
  u32 m_uMetNumbering = 0;

  /// Proxies of m_aAllyProxies that a look met, each in one of the two ways
  /// of the set its address picks (MetAllySet): a friend met again is known
  /// without the search. Two ways, as a look's ten or so friends met in one
  /// slot a set collided about one time in five. A way holds only a proxy of
  /// the list; ForgetAlly empties its way.
  static constexpr u32 kMetAllySets = 64;
  static constexpr u32 kMetAllySlots = 2 * kMetAllySets;
  CProxyObject* m_apMetAllies[kMetAllySets][2] = {};
  /// The characters a look sees when the world's sight grid has lent its
  /// own array to another look under way (CSightGrid::LendSeen), kept to
  /// reuse the block.
  TArray<SSeenCharacter> m_aSeen;
};

}  // namespace vost
