#pragma once

// CAIBrain: the thinking of one AI. Once a frame, between the senses and the
// tasks, it turns what the senses know into one mode (idle, investigate,
// follow, shoot at an object, or a combat mode), lets a scripted order
// override that choice by priority and starts the task that carries the mode
// out.
//
// Owned by value by the controller, which it links back to for the senses,
// the parameters, the tasks and the speech; made and gone with it. Holds the
// order object and the follow target weakly. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CAIController;
class CAIPerception;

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

class CAIBrain {
 public:
  explicit CAIBrain(CAIController& owner) : m_Owner(owner) {}
  CAIBrain(const CAIBrain&) = delete;
  CAIBrain& operator=(const CAIBrain&) = delete;

  bool IsInCombat() const { return (m_uMode & kAIModeCombat) != 0; }
  /// A scripted order.
  void SetOrder(i32 mode, i32 priority, CRefObject* object);
  /// Digests the stimuli, works out fear and target, chooses the mode (a
  /// scripted order may override it) and starts its task.
  void Think(float dt);
  /// After the tasks: in investigate, attack, flank and hunt the hide
  /// request follows the move request; in flee it is always set.
  void UpdateInvisibilityRequest();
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

  // --- Fields, in their order ------------------------------------------------------------

  CAIController& m_Owner;
  // What every frame of a calm guard reads or writes, in the controller's
  // first block.
  u32 m_uMode = kAIModeNone;
  float m_fFear = 0.0f;
  i32 m_iOrderPriority = 0;
  i32 m_iOrderMode = 0;

  TWeakPtr<CRefObject> m_pOrderObject;
  TWeakPtr<CRefObject> m_pFollowTarget;
};

}  // namespace vost
