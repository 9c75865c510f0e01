#pragma once

// CAIInvestigate ("Investigate"): what an AI does about something it heard,
// glimpsed or was told of. A fixed sequence of reactions: a pause, "What was
// that?" and a look at the spot, then a roll whether to bother. Giving up
// says so, forgets the source and starts over; bothering searches the cells
// around the spot where an enemy could hide, looks at each, and ends with
// "Can't find the enemy". A source that is not a character is walked to
// instead of searched around.
//
// The calmer the AI, the longer its pauses; each look raises its alertness.
// The task works on the controller's threat record, or the noticed one when
// no threat is live, and starts its actions for that record's object.
//
// One member of each controller, in its behaviour list; exclusive.
// Allocates nothing. Main thread only, inside the controller's update.

#include "ai/AITask.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CAIPerception;

class CAIInvestigate final : public CAITask {
 public:
  /// From this step on the search is over.
  static constexpr u32 kStepDone = 4;
  /// Seconds the hidden-cell search runs before an empty list ends it.
  static constexpr float kSearchTime = 3.0f;

  CAIInvestigate() : CAITask(true, "Investigate") {}

  /// Nothing while it already runs for `token`; otherwise begins at step 0,
  /// the moving and aiming actions reset.
  void Start(const CAIToken& token);

  void Update(float dt) override;
  CAITask** GetTaskList() override;

  u32 m_iStep = 0;
  float m_fStepTimer = 0.0f;

 private:
  /// Runs the current step at `spot` for `object`; whether the step moves
  /// on by one.
  bool RunStep(CAIPerception& record, const CAIToken& object, const Vec3& spot, float pause);
  /// Step 2 without sight of the source: the roll to search or give up.
  bool Decide(CAIPerception& record, const CAIToken& object, const Vec3& spot);
  /// Step 3: look at the next hidden cell, or walk to the spot when no
  /// search runs.
  bool Search(const CAIToken& object, const Vec3& spot);
  /// Aims at `point` and keeps aiming there.
  void AimAt(const Vec3& point, const CAIToken& object);
};

}  // namespace vost
