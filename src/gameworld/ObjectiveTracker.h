#pragma once

// CObjectiveTracker: the HUD's view of the world's objectives. Objectives
// whose display texts read the same (exact 16-bit text, letter case
// significant) make one group, which the HUD shows as one line with its
// count of completions, a highlight that flashes when one is reported and
// fades in a quarter of a second, and a marker pointing toward the nearest
// open target. Groups are fixed when the tracker is made: the list is walked
// from its last objective to its first, so the last objective's group comes
// first and each group holds its objectives in reverse list order.
//
// Every operation taking a group index answers the neutral value (empty
// text, 0, false) for an index outside 0 to GetCount - 1. A group counts
// every completion reported; it is complete once the count reaches its
// number of objectives.
//
// Made by the world when it reads its objectives and held counted by it;
// holds its objectives weakly, so a gone objective reads null. Allocates
// the groups. Main thread only.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CCamera;
class CObjective;
class CObjectiveList;

class CObjectiveTracker : public CRefObject {
 public:
  /// Flash lost per second.
  static constexpr float kFadeRate = 4.0f;

  struct SGroup {
    u32 m_uDone = 0;
    TArray<TWeakPtr<CObjective>> m_aObjectives;
    float m_fFlash = 0;
  };

  /// The groups of the list's objectives as they read now; null out of
  /// memory.
  static TSmartPtr<CObjectiveTracker> Create(CObjectiveList& list);

  /// Fades every group's flash.
  virtual void Update(float dt);
  virtual i32 GetCount() const;
  /// The text of the group's first objective; empty once it is gone.
  virtual StringW GetText(i32 group) const;
  virtual i32 GetTotal(i32 group) const;
  virtual i32 GetDone(i32 group) const;
  /// Radians from the camera's forward toward its right to the nearest
  /// target of the group's open objectives, seen from the camera (a chase
  /// camera: the point it follows); 0 for a complete group.
  virtual float GetDirection(i32 group, const CCamera& camera) const;
  virtual bool IsComplete(i32 group) const;
  /// The hidden flag of the group's first objective; false once it is gone.
  virtual bool IsHidden(i32 group) const;
  virtual float GetFlash(i32 group) const;
  /// Counts a completion for the group of the objective's text and lights
  /// its flash; nothing when no group reads so.
  virtual void OnObjectiveCompleted(CObjective& objective);

  const TArray<SGroup>& GetGroups() const { return m_aGroups; }

 private:
  const SGroup* GroupAt(i32 group) const;
  /// The group whose key is `text`; null for none.
  SGroup* FindGroup(const StringW& text);

  TArray<SGroup> m_aGroups;
};

}  // namespace vost
