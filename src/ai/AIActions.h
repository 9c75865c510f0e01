#pragma once

// The AI's actions: the lowest layer of a non-player character's mind. A
// task starts an action with a run token and reads its end and result back
// by that token; the controller updates the running ones every frame. An
// action changes the character only through the controller's requests: the
// move (m_bMove, m_vMoveDir, m_fMoveSpeed), the aim (m_bAim, m_vAimAt), the
// fire request (m_bFire) and the fire readiness (m_fAimProgress).
//
// Four actions walk a route of the controller's path search, each its
// client: "Goto" (to a point), "GoLookAt" (to a cell that sees a point),
// "FindCombatPos" and "FindMeleePos" (to the best cell for a fight). "Aim"
// turns the weapon toward a point; "Shoot" drives the controller's own
// "Aim" and fires. "ThinkFindThreat" floods the controller's second search
// from a lost enemy's cell and lists the hidden cells around it for the
// controller to look at.
//
// Every controller holds one of each as a member for its whole life
// (AIController.h); an action allocates nothing but the candidate list of
// "ThinkFindThreat" and what its path search makes. It holds its controller
// and character plainly and a perception record weakly. Main thread only.

#include "ai/AIPerception.h"
#include "ai/AITask.h"
#include "ai/PathSearch.h"
#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

#include <cfloat>

namespace vost {

/// The route walk the moving actions share.
class CAIMoveAction : public CAITask, public IPathSearchClient {
 public:
  /// Squared flat distance within which the walk moves on to the next node.
  static constexpr float kNodeReachedSq = 0.45562503f;
  /// The expansions a moving action's search may make in one frame.
  static constexpr u32 kSearchBudget = 20;

  using CAITask::CAITask;

  CAITask** GetTaskList() override;

 protected:
  /// Moves the cursor past a reached node that is not the route's last;
  /// the cursor afterwards, null without a route.
  CPathNode* AdvanceRoute();
  /// Move request toward the centre of `node` at `speed`.
  void MoveToward(const CPathNode* node, float speed);
  void MoveToward(u32 cell, float speed);
  void MoveOff();
  /// Squared ground distance from the character to the node's cell centre.
  float FlatDistanceSq(const CPathNode* node) const;
  float FlatDistanceSq(u32 cell) const;
  /// The character's cell, or kNoCell without one.
  u32 CharacterCell() const;
  /// The grid's position of the cell (centre and floor height).
  Vec3 CellPosition(u32 cell) const;
  /// Starts the controller's search from the character's cell to `goal`.
  void StartSearch(u32 goal, IPathSearchClient* client);

  /// What a frame's search for a route came to.
  enum class ERoute { kReady, kWaiting, kEnded };
  /// The search every moving action makes before it walks. With a route:
  /// kReady. Otherwise, while `searching`, the search runs a frame's budget:
  /// kReady once a route appears, else kWaiting with the move off (also for
  /// a search that has run out of cells, unless `endWhenExhausted`). Past
  /// that, the route to `fallback`'s cell when one is given; kEnded when no
  /// route results.
  ERoute SeekRoute(bool searching, bool endWhenExhausted, const Vec3* fallback);
  /// At the route's last node within `reachSq` (squared, flat) the cursor
  /// passes the end and the action stops; whether it did.
  bool StopAtEnd(CPathNode* node, float reachSq);
};

/// "Goto": walk to a point, or within a radius of it.
class CAIActionGoto final : public CAIMoveAction {
 public:
  /// Arrival tolerances beyond the radius: at the start and at the end.
  static constexpr float kStartSlack = 0.4f;
  static constexpr float kArrivalSlack = 0.25f;
  /// Seconds a route may take to appear.
  static constexpr float kSearchTimeout = 5.0f;

  CAIActionGoto() : CAIMoveAction(true, "Goto") {}

  void Start(const Vec3& target, const CAIToken& token, float speed, float radius = 0.0f);

  void Update(float dt) override;
  void Stop() override;
  bool IsGoal(u32 cell, float g, float f, float clientValue) override;

  float m_fSpeed = 0.0f;
  float m_fRadius = 0.0f;
  Vec3 m_vTarget;

 private:
  /// At the route's last node: arrive, wait for the cell, or walk on.
  void WalkLastNode(CPathNode* node);
};

/// "GoLookAt": walk to a cell from which a point can be seen.
class CAIActionGoLookAt final : public CAIMoveAction {
 public:
  static constexpr float kSearchTimeout = 5.0f;
  /// The penalties of a cell's view: too far, view blocked, side blocked.
  static constexpr float kFarPenalty = 1000.0f;
  static constexpr float kBlockedPenalty = 3000.0f;
  static constexpr float kSideBlockedPenalty = 2000.0f;
  static constexpr float kViewDistanceSq = 36.0f;

  CAIActionGoLookAt() : CAIMoveAction(true, "GoLookAt") {}

  void Start(const Vec3& point, const CAIToken& token, float speed);

  void Update(float dt) override;
  void Stop() override;
  bool IsGoal(u32 cell, float g, float f, float clientValue) override;
  bool Heuristic(u32 cell, float g, float* f, float* clientValue) override;

  float m_fSpeed = 0.0f;
  Vec3 m_vLookPoint;
};

/// The walks to the best cell for a fight ("FindCombatPos",
/// "FindMeleePos"): the search's heuristic rates each cell it reaches (0 or
/// less is good enough), and the best cell the action may take is kept as
/// the walk's fallback goal.
class CAIBestCellAction : public CAIMoveAction {
 public:
  using CAIMoveAction::CAIMoveAction;

  const Vec3& GetBestPosition() const { return m_vBestPos; }
  /// A cell rated below the best so far (or at 0 or less) that the action
  /// may take becomes the best; the search ends at one rated 0 or less.
  bool IsGoal(u32 cell, float g, float f, float clientValue) final;

  float m_fBestValue = FLT_MAX;
  Vec3 m_vBestPos;

 protected:
  /// Whether the action may take `cell` (asked only of a better cell).
  virtual bool TakeCell(u32 cell) = 0;
};

/// "FindCombatPos": walk to the best cell to fight an enemy at A from,
/// covered toward a second point B.
class CAIActionFindCombatPos final : public CAIBestCellAction {
 public:
  static constexpr float kSearchTimeout = 5.0f;
  /// The short search's limit.
  static constexpr float kShortSearchTime = 0.1f;
  /// Squared ground distance at which the last node counts as reached.
  static constexpr float kArrivedSq = 0.0625f;

  CAIActionFindCombatPos() : CAIBestCellAction(true, "FindCombatPos") {}

  /// Nothing when the character stands at A.
  void Start(const Vec3& enemy, const Vec3& point, const CAIToken& token, float speed);

  void Update(float dt) override;
  void Stop() override;
  bool Heuristic(u32 cell, float g, float* f, float* clientValue) override;

  float m_fSpeed = 0.0f;
  Vec3 m_vEnemy;
  Vec3 m_vPoint;
  Vec3 m_vStart;
  /// Unit direction from A to the character when started.
  Vec3 m_vAwayDir;
  // The rating's parameters.
  u8 m_bCoverRay = 0;
  u8 m_bHalfCoverCheck = 1;
  float m_fNearPoint = 4.0f;
  float m_fFarEnemy = 15.0f;
  float m_fCloseEnemy = 10.0f;
  float m_fStartAreaWeight = 0.0f;

 protected:
  /// The controller claims it.
  bool TakeCell(u32 cell) override;
};

/// "FindMeleePos": walk to a cell within reach of a target at A.
class CAIActionFindMeleePos final : public CAIBestCellAction {
 public:
  /// Seconds the search runs.
  static constexpr float kSearchTime = 0.5f;
  static constexpr float kArrivedSq = 0.0625f;

  CAIActionFindMeleePos() : CAIBestCellAction(true, "FindMeleePos") {}

  void Start(const Vec3& target, const Vec3& point, const CAIToken& token);
  const Vec3& GetTarget() const { return m_vTarget; }

  void Update(float dt) override;
  void Stop() override;
  bool Heuristic(u32 cell, float g, float* f, float* clientValue) override;

  Vec3 m_vTarget;
  Vec3 m_vPoint;
  Vec3 m_vStart;
  float m_fMinDistance = 4.0f;
  float m_fMaxDistance = 15.0f;

 protected:
  /// A cell free or held by the character itself.
  bool TakeCell(u32 cell) override;

 private:
  void Restart();
};

/// "Aim": turn the weapon toward a point.
class CAIActionAim final : public CAITask {
 public:
  /// 3.1415 x 1.5 radians a second.
  static constexpr float kTurnRate = 4.71225f;
  /// A turn rate at which the aim jumps to the point.
  static constexpr float kInstantTurn = 6.283f;
  static constexpr float kMinTurnRate = 0.001f;

  CAIActionAim() : CAITask(false, "Aim") {}

  void Start(const Vec3& target, bool finishWhenAimed, const CAIToken& token);
  /// With the accuracy clamped to 0..1 and the turn rate to 0.001..6.283.
  void StartEx(const Vec3& target, bool finishWhenAimed, const CAIToken& token, float accuracy, float turnRate);
  /// A new random miss for the next shot; none at full accuracy.
  void PickAimOffset();

  void Update(float dt) override;
  void Stop() override;
  CAITask** GetTaskList() override;

  Vec3 m_vTarget;
  Vec3 m_vAimOffset;
  u8 m_bFinishWhenAimed = 0;
  float m_fTurnRate = kTurnRate;
  float m_fAccuracy = 1.0f;

 private:
  /// Turns toward the point; true once it is lined up.
  bool Turn(const Vec3& point, float dt);
};

/// "Shoot": aim through the controller's "Aim", then fire a burst within a
/// time window.
class CAIActionShoot final : public CAITask {
 public:
  /// A window start at or below this fires at once.
  static constexpr float kNoAimTime = 0.0001f;
  /// Height above a record's estimated position aimed at.
  static constexpr float kAimHeight = 1.5f;

  CAIActionShoot() : CAITask(false, "Shoot") {}

  void Start(const Vec3& target, float windowStart, float windowEnd, float burstMin, float burstMax,
             const CAIToken& token, float accuracy);
  /// At the record's last known cell, then following the record; nothing
  /// for null.
  void StartAtPerception(CAIPerception* record, float windowStart, float windowEnd, float burstMin, float burstMax,
                         const CAIToken& token, float accuracy);

  void Update(float dt) override;
  CAITask** GetTaskList() override;

  TWeakPtr<CAIPerception> m_pTarget;
  float m_fWindowStart = 0.0f;
  float m_fWindowEnd = 0.0f;
  float m_fAccuracy = 1.0f;
  float m_fTimer = 0.0f;
  float m_fBurstLeft = 0.0f;

 private:
  /// Where the record's enemy is to be shot at.
  static Vec3 AimPointOf(const CAIPerception& record);
};

/// "ThinkFindThreat": list the cells around a lost threat that the
/// character cannot see, dropping those it looks at.
class CAIActionThinkFindThreat final : public CAITask, public IPathSearchClient {
 public:
  /// The search stops once this many cells were listed...
  static constexpr u32 kMaxListed = 151;
  /// ...or this many candidates wait.
  static constexpr u32 kMaxCandidates = 4;
  static constexpr u32 kSearchBudget = 20;
  /// Height above a cell's floor that is looked at.
  static constexpr float kLookHeight = 0.5f;

  CAIActionThinkFindThreat() : CAITask(true, "ThinkFindThreat") {}

  /// A null token only stops the action.
  void Start(const Vec3& lastKnown, const CAIToken& token);
  /// The candidate cells (packed keys), first found first; a task may take
  /// cells out.
  TArray<u32>& GetFoundCells() { return m_aCandidates; }

  void Update(float dt) override;
  void Stop() override;
  CAITask** GetTaskList() override;
  bool IsGoal(u32, float, float, float) override { return false; }
  bool Heuristic(u32 cell, float g, float* f, float* clientValue) override;
  bool CanStep(u32 from, u32 to) override;

  u32 m_uListed = 0;
  i32 m_iIndex = 0;
  TArray<u32> m_aCandidates;

 private:
  /// The cell's look point: its grid position raised by kLookHeight.
  Vec3 LookPoint(u32 cell) const;
  /// Whether the view from the eyes to the cell's look point is blocked;
  /// `inRange` receives whether it lies within the view distance.
  bool IsHidden(u32 cell, bool* inRange) const;
};

}  // namespace vost
