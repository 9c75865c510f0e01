#pragma once

// CAICombatState: the base of the behaviours an AI runs in a combat mode
// (attack, flank, hunt, flee, sniper and melee attack). A combat state never
// moves or fires the character itself: it starts the controller's actions
// ("FindCombatPos" to choose and walk to a firing position, "Aim", "Shoot",
// "ThinkFindThreat") and raises the controller's per-frame hold-still
// output while it takes cover. It fights what the controller's two
// perception references name: the noticed record (highest awareness) and
// the threat record (highest threat); a record is live while its weak
// reference still reaches it.
//
// The brain calls a state's start on every think with its current
// perceived object as the token; the start does nothing while the state
// already runs for that token, so its timers survive. Each kind's Update
// begins with UpdateCommon and then repositions and fights in its own way.
//
// Every controller holds one of each kind as a member of its behaviour list
// for its whole life. A state allocates nothing; it holds the record it
// last fought weakly. Main thread only, inside the controller's update.

#include "ai/AITask.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CAIPerception;

class CAICombatState : public CAITask {
 public:
  /// Seconds at the combat position spent in cover...
  static constexpr float kCoverTime = 2.0f;
  /// ...and fighting before cover is taken again.
  static constexpr float kCoverDelay = 5.0f;
  /// The stay-near factor's range, [1, 3).
  static constexpr float kStayNearMin = 1.0f;
  static constexpr float kStayNearMax = 3.0f;
  /// The insane settings of a shot.
  static constexpr float kInsaneAimMin = 0.1f;
  static constexpr float kInsaneAimMax = 10.0f;
  static constexpr float kInsaneFireMin = 2.2f;
  static constexpr float kInsaneFireMax = 4.0f;
  static constexpr float kInsaneAccuracy = 0.1f;

  /// Stopped, exclusive, timers 0, no target remembered.
  explicit CAICombatState(const char* name) : CAITask(true, name) {}

  /// The controller's behaviour list.
  CAITask** GetTaskList() override;

  /// The common start: nothing while the state runs for `token` or while
  /// neither perception is live; otherwise the run begins, the move list
  /// and "ThinkFindThreat" stop, the timers clear and the target is taken.
  void Start(const CAIToken& token);
  /// The first step of every kind's update: time, finishing without a live
  /// perception, the target change, the combat view and the alarm rule.
  /// True while the state still runs, its perception then live.
  bool UpdateCommon(float dt);
  /// Sets up and starts "FindCombatPos" for the current weapon's distances;
  /// nothing without a current weapon.
  void SeekCombatPosition(bool useCover, bool flank, bool stayNear, float speed);
  /// Aims at the threat, or shoots it when a shot is possible.
  void Engage();
  /// Takes cover at the combat position and leaves it again; with `engage`
  /// the state fights between its spells in cover.
  void UpdateCover(bool engage, float dt);

  float m_fReposTimer = 0.0f;
  float m_fCoverTimer = 0.0f;
  float m_fCoverDelay = 0.0f;
  /// Where the threat (else the noticed record) is believed to be...
  Vec3 m_vThreatPos;
  /// ...and where the noticed record (else the threat) is.
  Vec3 m_vTargetPos;
  TWeakPtr<CAIPerception> m_pLastTarget;

 protected:
  CAIPerception* Noticed() const;
  CAIPerception* Threat() const;
  bool HasLivePerception() const { return Noticed() || Threat(); }
  /// m_vTargetPos and m_vThreatPos from the live records; each keeps its
  /// value when neither is live.
  void RefreshPositions();
  /// Counts the reposition timer down while "FindCombatPos" does not run;
  /// true when it has run out and a search is due.
  bool IsReposDue(float dt);
  /// Whether the next search should stay near: a draw in [0, 1) above the
  /// controller's fear + 0.5.
  bool DrawStayNear() const;
  /// "Aim" at `point`, for this state.
  void AimAt(const Vec3& point);
  /// "Shoot" at `record` with the combat block's settings, or the insane
  /// ones.
  void ShootAt(CAIPerception* record, bool insane);
  bool IsInsane() const;
  /// The puppet is off its feet, or the character moves without the
  /// combat block's b_Run_N_Gun: it aims but does not fire.
  bool IsUnsteady() const;
  /// Visible this frame and not searched again.
  static bool IsClear(const CAIPerception& record);
  /// Distance over x and z, and over all three axes; below 0.01 both are 0.
  static float FlatDistance(const Vec3& a, const Vec3& b);
  static float Distance(const Vec3& a, const Vec3& b);
};

}  // namespace vost
