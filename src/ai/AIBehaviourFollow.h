#pragma once

// CAIFollow ("Follow"): the calm behaviour of an AI ordered to follow a
// leader character. It walks to about 3 units from the leader, at full
// speed from afar and at the leader's pace up close, aims where an aiming
// leader aims, and stops itself once the leader is gone. The point walked
// to becomes the controller's home position.
//
// Moves through "Goto" and "Aim" with itself as token; joins the behaviour
// list, exclusive. One lives in its controller for the controller's whole
// life; it allocates nothing and holds the leader weakly. Main thread only.

#include "ai/AITask.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CGameCharacter;

class CAIFollow final : public CAITask {
 public:
  /// The walk's radius around the leader's point.
  static constexpr float kRadius = 3.0f;
  /// Closer than this the follower takes the leader's pace.
  static constexpr float kPaceDistance = 5.0f;
  static constexpr float kMinSpeed = 0.3f;
  /// A walk is not restarted before it has run this long.
  static constexpr float kRewalkTime = 3.0f;

  CAIFollow() : CAITask(true, "Follow") {}

  /// Follows `leader` (also the run's token); nothing for null or while
  /// this leader is followed already.
  void Start(CGameCharacter* leader);

  void Update(float dt) override;
  CAITask** GetTaskList() override;

  TWeakPtr<CGameCharacter> m_pLeader;
};

}  // namespace vost
