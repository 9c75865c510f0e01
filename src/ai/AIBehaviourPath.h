#pragma once

// The path behaviours: the calm work of an AI that walks a path of nodes.
// CAIFollowPath ("followpath") walks an ordered path (a "gpath" of "gpnode"
// children) or to a single locator, running the command written on each
// node: "stop..." waits for ever, "task NAME" plays a puppet action,
// "trigger NAME" runs the character's scripts "OnEnter_NAME" on arrival and
// "OnLeave_NAME" when it walks on. An open path is walked to its end and
// back, a path whose ends share a cell loops, a one-way path ends.
//
// CAIMoveRandomly ("move_randomly") walks the controller's patrol path and,
// without one or once a one-way patrol has ended, hops to random points
// near where it stands. CAISniperGuard ("sniperguard") stays at home and
// sweeps its aim over the patrol path's nodes.
//
// Every point walked to becomes the controller's home position. The three
// move through "Goto" and "Aim" with themselves as token and join the
// behaviour list, exclusive. One of each lives in its controller for the
// controller's whole life; a task allocates nothing but its command text
// and counts the path it walks. Main thread only.

#include "ai/AITask.h"
#include "database/DBNodePtr.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CAIFollowPath : public CAITask {
 public:
  /// A path's speed when it gives none, and the speed of the walk home.
  static constexpr float kDefaultSpeed = 0.3f;

  explicit CAIFollowPath(const char* name = "followpath") : CAITask(true, name) {}

  void Update(float dt) override;
  CAITask** GetTaskList() override;
  /// The point chosen after the last node is where the AI stands.
  virtual void OnPathEnd() { Finish(true); }
  /// Walks `path` (a path or a locator; null: the controller's patrol path)
  /// for `token`; nothing while that walk runs already.
  virtual void StartPath(const CDBNodePtr& path, const CAIToken& token);

  /// The common start: a new run for `token` with the aim and move lists
  /// stopped; `reset` walks from the first node. The command text stays.
  void SetPath(const CDBNodePtr& path, bool reset, const CAIToken& token);
  /// The next point to walk to and its `speed`; sets m_bPathDone, m_fWait
  /// and m_strCommand.
  Vec3 NextPathPoint(float* speed);
  /// Runs the arrival command once, then counts the wait; true when the AI
  /// may walk on.
  bool NodeCommand(float dt);

  /// First, beside the task's own fields: every think of a calm guard
  /// compares it.
  CDBNodePtr m_path;
  i32 m_iNode = -1;
  i32 m_iStep = 1;
  u8 m_bPathDone = 0;
  u8 m_bAtNode = 1;
  /// Seconds still to wait at the node; -1 waits for ever.
  float m_fWait = 0.0f;
  String m_strCommand;

 protected:
  /// The guard block's view, as every path behaviour sees while it runs.
  void TakeGuardView();
};

class CAIMoveRandomly final : public CAIFollowPath {
 public:
  /// Half the side of the square a hop lands in.
  static constexpr float kHopReach = 5.0f;

  CAIMoveRandomly() : CAIFollowPath("move_randomly") {}

  void Update(float dt) override;
  /// The wandering goes on past a one-way patrol's end.
  void OnPathEnd() override {}
  /// Always for itself; only the first path resets the node index.
  void StartPath(const CDBNodePtr& path, const CAIToken& token) override;
};

class CAISniperGuard final : public CAIFollowPath {
 public:
  /// The turn rate of the first aim after a new path.
  static constexpr float kFirstTurnRate = 1.0f;

  CAISniperGuard() : CAIFollowPath("sniperguard") {}

  void Update(float dt) override;
  /// Also starts "Goto" home, on every call.
  void StartPath(const CDBNodePtr& path, const CAIToken& token) override;

  u8 m_bFirstAim = 1;
};

}  // namespace vost
