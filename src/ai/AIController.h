#pragma once

// CAIController: the mind of one non-player character. The character makes
// it when its definition asks for an AI and holds it counted; the controller
// keeps a plain pointer back and never outlives it. It holds the AI's
// parameters (read once from the definition's "ai" node, AIParams.cpp), its
// home and patrol path, its memory (stimuli, perceptions, allies,
// suspicions, the records it notices and fears), the brain's mode and
// scripted order, the heads of its four task lists, its seven actions, two
// path searches, the control outputs its tasks write every frame, ten speech
// lines and three alert-state sounds.
//
// This file gives its data, construction, destruction, table of virtual
// operations and the small services its tasks use (AIServices.cpp: claiming
// a grid cell, finding a suspicion, stopping a list, a chance roll).
//
// A counted engine object without a type record of its own. Construction
// makes the two searches; the arrays grow as the AI remembers. It owns its
// searches, its arrays' records and its tasks; it holds the noticed and
// threat records, the order object and the follow target weakly. Members
// go in reverse order, and last its proxy is detached, so weak references
// to it read null. Used by the character and the HUD. Main thread only.

#include "ai/AIActions.h"
#include "ai/AIBehaviourFollow.h"
#include "ai/AIBehaviourPath.h"
#include "ai/AICombatAttack.h"
#include "ai/AICombatFlee.h"
#include "ai/AICombatHunt.h"
#include "ai/AICombatMelee.h"
#include "ai/AICombatSniper.h"
#include "ai/AIContact.h"
#include "ai/AIInvestigate.h"
#include "ai/AIPerception.h"
#include "ai/AISpeechLine.h"
#include "ai/AITask.h"
#include "ai/PathSearch.h"
#include "ai/SightGrid.h"
#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CGameCharacter;
class CWorldLocator;
class CWorldObject;
class WMsg_Damage;
class WMsg_Noise;

/// The brain's modes (m_uMode); the codes double as priorities.
enum EAIMode : u32 {
  kAIModeNone = 0,
  kAIModeIdle = 1,
  kAIModeInvestigate = 2,
  kAIModeFollow = 4,
  kAIModeShoot = 7,
  /// Set in every combat mode.
  kAIModeCombat = 0x10000000,
  kAIModeAttack = 0x10000001,
  kAIModeFlee = 0x10000002,
  kAIModeFlank = 0x10000003,
  kAIModeHunt = 0x10000004
};

/// m_iAlertState.
enum EAIAlertState : i32 { kAlertCalm = 0, kAlertCurious = 1, kAlertAlerted = 2, kAlertFleeing = 3 };

class CAIController : public CRefObject {
 public:
  /// m_uClaimedCell when no cell is claimed.
  static constexpr u32 kNoCell = 0xFFFFFFFFu;
  /// The bits of the running set (m_uRunningTasks): the kinds' 18 tasks and
  /// room for more.
  static constexpr u32 kMaxListedTasks = 32;
  static constexpr float kViewRange = 10.0f;
  static constexpr float kViewCos = 0.67f;
  /// The activity ranges: near and, for snipers or in combat, far.
  static constexpr float kRangeNear = 20.0f;
  static constexpr float kRangeFar = 40.0f;

  /// A new controller at count 0 (the caller's counted reference makes it
  /// 1); null when it cannot be allocated.
  static CAIController* Create(CGameCharacter* character);
  /// Every field at its construction value, the two searches made and the
  /// character's AI definition read.
  explicit CAIController(CGameCharacter* character);
  ~CAIController() override;

  // --- Virtual operations, in their order --------------------------------------

  /// Home, task, patrol path and "OnAggro" script from a locator.
  virtual void Setup(CWorldLocator& locator);
  /// One AI frame.
  virtual void Update(float dt);
  /// Nothing calls it.
  virtual void Reserved() {}
  /// The character entered affliction `state`.
  virtual void OnStateChanged(i32 state, i32 flag);
  virtual void OnDamage(const WMsg_Damage& message);
  virtual void OnNoise(const WMsg_Noise& message);
  /// The sight distance.
  virtual float GetViewRange();
  virtual float GetViewCos() { return m_fViewCos; }
  virtual bool IsInCombat() { return (m_uMode & kAIModeCombat) != 0; }
  /// Sets or clears the patrol path.
  virtual void SetPatrolPath(const String& name);
  virtual void SetPatrolOneWay(bool oneWay) { m_bPatrolOneWay = oneWay ? 1 : 0; }
  virtual float GetAlertness() { return m_fAlertness; }
  virtual float GetAimProgress() { return m_fAimProgress; }
  /// kRangeFar for a guard sniper or in combat, else kRangeNear.
  virtual float GetKeepActiveRange();
  /// kRangeFar while IsSniper, else kRangeNear.
  virtual float GetWakeRange();
  /// In combat the combat block's b_Sniper, else the guard block's.
  virtual bool IsSniper();
  /// How this AI regards `object` (EFactionRelation); `suspicion` receives
  /// how suspicious it is of it.
  virtual i32 GetAwareness(CWorldObject* object, float* suspicion);
  virtual bool IsHostile(CWorldObject* object);
  /// The threat record; null when none or gone.
  virtual CAIPerception* GetThreatObject() { return m_pThreat.Get(); }
  /// A scripted order.
  virtual void SetOrder(i32 mode, i32 priority, CRefObject* object);
  virtual i32 GetAlertState() { return m_iAlertState; }
  virtual float GetAlertStateTime() { return m_fAlertStateTime; }
  /// While alerted, the estimated cell of the threat record, or of the
  /// noticed one when the threat is gone; zero otherwise.
  virtual const Vec3& GetThreatPosition();

  // --- Services for the tasks and the brain (AIServices.cpp) ----------------------

  /// Reserves the grid cell `key` for the character, so that two AI
  /// characters do not head for one spot; the previous claim is given up.
  /// False for kNoCell and a cell another live character holds.
  bool ClaimCell(u32 key);
  /// Gives the claimed cell up.
  void ReleaseCell();
  /// The first suspicion whose character is `object`; for null, the first
  /// whose character is gone.
  CAIContact* FindSuspicion(const CWorldObject* object) const;
  /// Resets every running task of the list but `keep` (which may be null),
  /// from the head down; a listed controller's running set names them
  /// without a read of the others.
  static void StopTasksExcept(CAITask** list, const CAITask* keep);
  /// StopTasksExcept of `list` by `controller`'s running set; a walk of the
  /// list when the controller is null or does not hold the list.
  static void StopListed(const CAIController* controller, CAITask** list, const CAITask* keep);
  /// StopTasksExcept of one of this controller's own four lists, told by
  /// this controller's running set without a read of the head task.
  void StopListExcept(CAITask** list, const CAITask* keep) {
    if (*list) StopListed(this, list, keep);
  }
  /// The running-set bits of the tasks of `list`, one of the four heads; 0
  /// for another list or once the lists are walked.
  u32 GetListBits(CAITask* const* list) const;
  /// True `percent` times in 100, drawn in steps of 1/32768: 0 once in 32768
  /// draws, 100 and more always, below 0 never.
  static bool RollChance(i32 percent);

  // --- Perception and senses (AIPerception.cpp, AISight.cpp, AISenses.cpp) ---------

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

  /// Hearing bookkeeping, per-frame flags, suspicion, then the look.
  void Perceive(float dt);
  /// Sight's share of Perceive: searched positions, characters in the
  /// cone, projectiles in flight.
  void Look(float dt);
  /// Whether `point` lies in the view cone, in range and in sight of the
  /// eyes. Reuses the view direction of the last look while it is fresh.
  bool CanSeePoint(const Vec3& point);
  /// Posts or strengthens the stimulus of `source` and `kind`; a report
  /// (kStimulusReport) only ever starts a contact stimulus.
  void AddStimulus(CWorldObject* source, i32 kind, const Vec3& position, const Vec3& direction, bool direct,
                   float strength);
  /// Takes the target report of a friendly character and remembers it as
  /// an ally.
  void AddAlly(CGameCharacter* character);
  /// AddAlly of a character known not to be hostile by faction; its report
  /// is asked unless `mayReport` says its AI surely holds no threat. A look
  /// gives the character's `entry` in the sight grid's `numbering`.
  void KnowAlly(CGameCharacter& character, bool mayReport, u32 entry = kNoSightEntry, u32 numbering = 0);
  /// KnowAlly's new contact for a character not known yet.
  void AddAllyContact(CGameCharacter& character, u32 entry, u32 numbering);
  /// SeeCharacter of a character not hostile by faction: a casualty when
  /// `casualty` says it is dead or afflicted, else an ally; `entry` and
  /// `numbering` as for KnowAlly.
  void SeeFriend(CGameCharacter& character, bool casualty, float dt, bool mayReport, u32 entry = kNoSightEntry,
                 u32 numbering = 0);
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
  /// Drops the ally contact at `index` and its proxy from the search.
  void ForgetAlly(u32 index);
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
  /// Raises the exposure and provocation of `character`'s suspicion contact.
  void AddSuspicion(CGameCharacter* character, float exposure, float provocation);
  /// One character in the view cone at squared distance `distanceSq`;
  /// `mayReport` false when its AI surely holds no threat (the sight grid
  /// knows), so that its report is not asked.
  void SeeCharacter(CGameCharacter* character, float dt, float distanceSq, float dot, bool mayReport = true);
  /// SeeCharacter of a character hostile by faction.
  void SeeEnemy(CGameCharacter& character, float dt, float distanceSq, float dot);
  /// What `character`'s AI is fighting, posted as a report stimulus when its
  /// threat is a firm enemy (threat 0.5 or more).
  void TakeTargetReport(const CGameCharacter* character);

  // --- Definition and speech (AIParams.cpp) -------------------------------------------

  /// Reads the parameters, speech lines and sounds from the AI definition;
  /// a null node gives every default.
  void ReadParams(const CDBNodePtr& ai);
  /// Asks for line `line` about `subject` (see SAISpeechLine): dropped when
  /// the subject is not null and the line's last, or when the line is
  /// pending or cooling down.
  void RequestSpeech(u32 line, const CAIToken& subject);

  // --- Mode choice, set-up and update (AIThink.cpp, AISetup.cpp, AIUpdate.cpp) ---------

  /// The brain: digests the stimuli, works out fear and target, chooses the
  /// mode (a scripted order may override it) and starts its task.
  void Think(float dt);
  /// After the tasks: in investigate, attack, flank and hunt the hide
  /// request follows the move request; in flee it is always set.
  void UpdateInvisibilityRequest();
  /// The share of health and shield lost, divided by n x n + 1 for n living
  /// allies (allies that are gone are dropped).
  float GetLostShare();
  /// The record to act on: the threat, or the noticed one when it is more
  /// threatening or the threat is gone; null when neither lives.
  CAIPerception* ChooseTarget();
  /// The mode the transitions give from m_uMode; `target` is dropped when
  /// the AI gives up on it.
  u32 ChooseMode(CAIPerception*& target);
  /// The scripted order's mode when its priority reaches `mode`.
  u32 ApplyOrder(u32 mode);
  /// An insane AI hunts, around a made-up sighting of the player when it has
  /// no threat.
  u32 ApplyInsanity(u32 mode);
  /// Starts the task that carries the mode out.
  void StartModeTask(CAIPerception* target);
  /// A noise that made a stimulus keeps the character awake.
  void WakeToNoise();
  /// Tells the run's observer of the mode chosen over `before`.
  void ReportMode(u32 before) const;
  /// The name a record of the run gives `mode`.
  static const char* ModeName(u32 mode);
  /// Starts what follows the follow target; releases a finished path.
  void StartFollowTask();
  /// Starts "Shoot" at the order object's aim node, or clears the order.
  void StartShootTask();
  /// Releases every memory record, idles and stops the behaviours.
  void ForgetEverything();
  /// The weapon hold of the update: whether the AI keeps aiming and firing
  /// on its own this frame.
  bool UpdateAimHold(float dt);
  /// The hide request turned into invisibility or a dive.
  void UpdateHiding(float dt);
  /// The facing, moving, aiming and firing requests (or cover) applied to
  /// the character.
  void ApplyRequests();
  /// Ticks the busy speech lines in priority order, stopping at the first
  /// that speaks (a resting line's tick does nothing).
  void UpdateSpeech(float dt);
  /// Updates the running tasks of the behaviour, move, aim and thinking
  /// lists in that order, each list from its head; a task stopped or
  /// started by one before its turn is skipped or updated.
  void UpdateTasks(float dt);
  /// The bit of a task just pushed at the head of `list`, one of the four
  /// heads; 0 (and the lists walked from then on) for another list or when
  /// no bit is left.
  u32 ListTask(CAITask* task, CAITask** list);
  void MarkRunning(u32 bit, bool running) {
    m_uRunningTasks = running ? m_uRunningTasks | bit : m_uRunningTasks & ~bit;
  }
  /// The alert state's clock and sound, `before` being last frame's state.
  void UpdateAlertState(i32 before, float dt);

  // --- Fields, in their order ---------------------------------------------------------

  // What every frame of a calm guard reads or writes comes first, together:
  // a floor's guards think in turn and each one's frame finds its controller
  // pushed out of the cache by the others', so these few lines are all it
  // takes in again of the controller besides its running tasks and what it
  // meets. The other blocks keep their fields' order.
  CGameCharacter* m_pCharacter = nullptr;
  float m_fViewRange = kViewRange;
  float m_fViewCos = kViewCos;
  u32 m_uMode = kAIModeNone;
  i32 m_iAlertState = kAlertCalm;
  float m_fAlertStateTime = 0.0f;
  float m_fAlertness = 0.0f;
  float m_fNoiseLevel = 0.0f;
  float m_fHearingThreshold = 0.0f;
  float m_fFear = 0.0f;
  float m_fAwarenessSum = 0.0f;
  i32 m_iOrderPriority = 0;
  i32 m_iOrderMode = 0;
  Vec3 m_vViewDir{1, 0, 0};
  u8 m_bViewDirDirty = 1;
  /// Of the combat block and the guard block: IsSniper and the update ask
  /// them every frame.
  u8 m_bSniper = 0;
  u8 m_bGuardSniper = 0;
  u8 m_bRunNGun = 0;
  // Control outputs.
  u8 m_bHoldStill = 0;
  u8 m_bTurning = 0;
  u8 m_bMove = 0;
  u8 m_bFace = 0;
  u8 m_bAim = 0;
  u8 m_bFire = 0;
  u8 m_bWantInvisible = 0;
  /// Set when a listed task got no bit: the update then walks the lists.
  u8 m_bWalkTaskLists = 0;
  float m_fAimHold = 0.0f;
  Vec3 m_vAimAt;
  Vec3 m_vMoveDir;
  Vec3 m_vFaceDir{1, 0, 0};
  float m_fMoveSpeed = 0.0f;
  float m_fAimProgress = 0.0f;
  float m_fInvisTimer = 0.0f;
  /// A bit per speech line (1 << line) that may be pending or cooling down:
  /// set by RequestSpeech, cleared by UpdateSpeech once the line rests, so
  /// that the lines with nothing due are not read every frame.
  u16 m_uSpeechBusy = 0;
  /// Each list's bits (behaviours, moves, aims, thinking), the bits of the
  /// running tasks, which the tasks keep, and the four lists' heads. The
  /// update reads these instead of every task of its lists.
  u32 m_auListBits[4] = {};
  u32 m_uRunningTasks = 0;
  u32 m_uListedTasks = 0;
  CAITask* m_pBehaviourTasks = nullptr;
  CAITask* m_pAimTasks = nullptr;
  CAITask* m_pMoveTasks = nullptr;
  CAITask* m_pThinkTasks = nullptr;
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
  /// What a calm guard's running tasks read of the controller every frame,
  /// beside the table's first entries, which hold those tasks: the route
  /// search, the patrol path and the guard block's view.
  TSmartPtr<CPathSearch> m_pPathSearch;
  CDBNodePtr m_pPatrolPath;
  float m_fGuardFOV = 0.66f;
  float m_fGuardDOV = 10.0f;
  /// The listed tasks by bit in registration order, so that a list's head
  /// holds its highest bit (the patrol's wandering first, then the actions,
  /// then the other behaviours).
  CAITask* m_apListedTasks[kMaxListedTasks] = {};

  TSmartPtr<CPathSearch> m_pThreatPathSearch;
  Vec3 m_vHomePos;
  Vec3 m_vHomeDir{1, 0, 0};
  String m_strTask;
  u8 m_bPatrolOneWay = 0;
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
  u32 m_uClaimedCell = kNoCell;

  // The combat block.
  u8 m_bMelee = 0;
  u8 m_bCanTakeCover = 0;
  u8 m_bFindCover = 0;
  float m_fMaxStray = 20.0f;
  float m_fRangeMin = 5.0f;
  float m_fRangeMax = 20.0f;
  float m_fReposDelay = 5.0f;
  float m_fAimTimeMin = 1.0f;
  float m_fAimTimeMax = 3.0f;
  float m_fFireTimeMin = 3.0f;
  float m_fFireTimeMax = 3.0f;
  float m_fAccuracy = 1.0f;
  float m_fCombatFOV = -0.5f;
  float m_fCombatDOV = 20.0f;
  float m_fFleeHealth = -1.0f;
  u8 m_bHunt = 1;
  u8 m_bFlank = 0;
  float m_fCombatTimeout = 20.0f;
  float m_fInvisCooldown = 0.0f;
  float m_fInvisDuration = 0.0f;
  float m_fReflex = 1.0f;
  // The investigate block.
  float m_fInvestigateFOV = 0.4f;
  float m_fInvestigateDOV = 15.0f;
  float m_fInvestigateMaxStray = 20.0f;
  float m_fInvestigateTimeout = 20.0f;

  TWeakPtr<CRefObject> m_pOrderObject;
  TWeakPtr<CRefObject> m_pFollowTarget;
  CDBNodePtr m_pOnAggroScript;
  // The behaviour list's tasks, in member order: the calm behaviours
  // (AIBehaviourPath.cpp, AIBehaviourIdle.cpp, AIBehaviourFollow.cpp), the
  // investigation (AIInvestigate.cpp) and the combat states (AICombat*.cpp).
  CAIMoveRandomly m_MoveRandomly;
  CAIFollow m_Follow;
  CAIInvestigate m_Investigate;
  CAIFollowPath m_FollowPath;
  CAICombatAttack m_CombatAttack;
  CAICombatFlee m_CombatFlee;
  CAICombatHunt m_CombatHunt;
  CAICombatFlank m_CombatFlank;
  CAIMeleeAttack m_MeleeAttack;
  CAISniperAttack m_SniperAttack;
  CAISniperGuard m_SniperGuard;

  // The actions (AIAction*.cpp), registered in this order at construction.
  CAIActionGoto m_Goto;
  CAIActionGoLookAt m_GoLookAt;
  CAIActionFindCombatPos m_FindCombatPos;
  CAIActionFindMeleePos m_FindMeleePos;
  CAIActionAim m_Aim;
  CAIActionShoot m_Shoot;
  CAIActionThinkFindThreat m_ThinkFindThreat;
  /// Cuts the position finders' search to its first 0.1 s; nothing sets it.
  u8 m_bShortSearch = 0;

  SAISpeechLine m_aSpeech[kSpeechLineCount];
  CDBNodePtr m_pSndCurious;
  CDBNodePtr m_pSndAlerted;
  CDBNodePtr m_pSndFleeing;
};

}  // namespace vost
