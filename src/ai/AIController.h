#pragma once

// CAIController: the mind of one non-player character. The character makes
// it when its definition asks for an AI and holds it counted; the controller
// keeps a plain pointer back and never outlives it. It holds the AI's
// parameters (read once from the definition's "ai" node), its home and
// patrol path, its senses and memory (CAISenses), its brain (CAIBrain), the
// heads of its four task lists, its seven actions, two path searches, the
// control outputs its tasks write every frame, ten speech lines and three
// alert-state sounds. AIController.cpp gives its construction, parameters,
// set-up and the services its tasks use; AIUpdate.cpp its frame.
//
// A counted engine object without a type record of its own. Construction
// makes the two searches; the arrays grow as the AI remembers. It owns its
// searches, its senses' records and its tasks; it holds the noticed and
// threat records, the order object and the follow target weakly. Members
// go in reverse order, and last its proxy is detached, so weak references
// to it read null. Used by the character and the HUD. Main thread only.

#include "ai/AIActions.h"
#include "ai/AIBehaviourFollow.h"
#include "ai/AIBehaviourPath.h"
#include "ai/AIBrain.h"
#include "ai/AICombatAttack.h"
#include "ai/AICombatFlee.h"
#include "ai/AICombatHunt.h"
#include "ai/AICombatMelee.h"
#include "ai/AICombatSniper.h"
#include "ai/AIContact.h"
#include "ai/AIInvestigate.h"
#include "ai/AIPerception.h"
#include "ai/AISenses.h"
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

/// m_iAlertState.
enum EAIAlertState : i32 { kAlertCalm = 0, kAlertCurious = 1, kAlertAlerted = 2, kAlertFleeing = 3 };

class CAIController : public CRefObject {
 public:
  /// m_uClaimedCell when no cell is claimed.
  static constexpr u32 kNoCell = 0xFFFFFFFFu;
  /// The bits of the running set (m_uRunningTasks): the kinds' 18 tasks and
  /// room for more.
  static constexpr u32 kMaxListedTasks = 32;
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
  /// Keeps its place among the virtual operations: no controller overrides
  /// it and the game never calls it.
  virtual void Reserved() {}
  /// The character entered affliction `state`.
  virtual void OnStateChanged(i32 state, i32) { m_Senses.OnStateChanged(state); }
  virtual void OnDamage(const WMsg_Damage& message) { m_Senses.OnDamage(message); }
  virtual void OnNoise(const WMsg_Noise& message) { m_Senses.OnNoise(message); }
  /// The sight distance.
  virtual float GetViewRange() { return m_Senses.GetViewRange(); }
  virtual float GetViewCos() { return m_Senses.m_fViewCos; }
  virtual bool IsInCombat() { return m_Brain.IsInCombat(); }
  /// Sets or clears the patrol path.
  virtual void SetPatrolPath(const String& name);
  virtual void SetPatrolOneWay(bool oneWay) { m_bPatrolOneWay = oneWay ? 1 : 0; }
  virtual float GetAlertness() { return m_Senses.m_fAlertness; }
  virtual float GetAimProgress() { return m_fAimProgress; }
  /// kRangeFar for a guard sniper or in combat, else kRangeNear.
  virtual float GetKeepActiveRange();
  /// kRangeFar while IsSniper, else kRangeNear.
  virtual float GetWakeRange();
  /// In combat the combat block's b_Sniper, else the guard block's.
  virtual bool IsSniper();
  /// How this AI regards `object` (EFactionRelation); `suspicion` receives
  /// how suspicious it is of it.
  virtual i32 GetAwareness(CWorldObject* object, float* suspicion) { return m_Senses.GetAwareness(object, suspicion); }
  virtual bool IsHostile(CWorldObject* object) { return m_Senses.IsHostile(object); }
  /// The threat record; null when none or gone.
  virtual CAIPerception* GetThreatObject() { return m_Senses.m_pThreat.Get(); }
  /// A scripted order.
  virtual void SetOrder(i32 mode, i32 priority, CRefObject* object) { m_Brain.SetOrder(mode, priority, object); }
  virtual i32 GetAlertState() { return m_iAlertState; }
  virtual float GetAlertStateTime() { return m_fAlertStateTime; }
  /// While alerted, the estimated cell of the threat record, or of the
  /// noticed one when the threat is gone; zero otherwise.
  virtual const Vec3& GetThreatPosition();

  // --- Services for the tasks and the brain ----------------------------------------

  /// Reserves the grid cell `key` for the character, so that two AI
  /// characters do not head for one spot; the previous claim is given up.
  /// False for kNoCell and a cell another live character holds.
  bool ClaimCell(u32 key);
  /// Gives the claimed cell up.
  void ReleaseCell();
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

  // --- Definition and speech -------------------------------------------------------------

  /// Reads the parameters, speech lines and sounds from the AI definition;
  /// a null node gives every default.
  void ReadParams(const CDBNodePtr& ai);
  /// Asks for line `line` about `subject` (see SAISpeechLine): dropped when
  /// the subject is not null and the line's last, or when the line is
  /// pending or cooling down.
  void RequestSpeech(u32 line, const CAIToken& subject);

  // --- The frame (AIUpdate.cpp) ------------------------------------------------------------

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
  /// The senses and the brain keep their hot fields first.
  CAISenses m_Senses{*this};
  CAIBrain m_Brain{*this};
  i32 m_iAlertState = kAlertCalm;
  float m_fAlertStateTime = 0.0f;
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
