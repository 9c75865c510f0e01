#pragma once

// UIStickTouch: the tracked touch that drives one of the in-game controls'
// sticks. It holds the touch counted and marks the touch with its stick as
// owner, so the other stick leaves it alone; releasing clears the mark
// (when it is still the stick's) and drops the reference. A touch its
// tracker has dropped (ended and removed) counts as dropped here too.
//
// A plain member of a stick. Main thread only.

#include "foundation/RefObject.h"
#include "frontend/TrackedTouch.h"

namespace vost {

class UIStickTouch {
 public:
  /// What a stick's touch handler does with a reported touch.
  enum EClaim : u8 { kOwn = 0, kForeign = 1 };

  UIStickTouch() = default;
  ~UIStickTouch() { Release(); }
  UIStickTouch(const UIStickTouch&) = delete;
  UIStickTouch& operator=(const UIStickTouch&) = delete;

  /// Releases a held touch its tracker has dropped; then kForeign when a
  /// live touch other than `touch` is held or `touch` belongs to another
  /// stick; else `touch` is held, owned by `owner`, and kOwn.
  EClaim Claim(CTrackedTouch& touch, const void* owner);
  /// The held touch's owner mark cleared (when it is still this stick's)
  /// and the reference dropped.
  void Release();

  CTrackedTouch* Get() const { return m_spTouch.Get(); }

 private:
  TSmartPtr<CTrackedTouch> m_spTouch;
  const void* m_pOwner = nullptr;
};

}  // namespace vost
