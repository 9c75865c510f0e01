#pragma once

// CTrackedTouch: one finger as a UI root's touch tracker follows it, from
// its first contact to the update after it lifts. The tracker classifies it
// once (tap, hold, drag, flick, or one half of a two-finger pair) and
// reports it to the root; pages read it in their input context and mark it
// claimed to keep it from the in-game controls.
//
// A position block holds the screen point and, when the root had a camera
// at the event, the camera's position and the direction from there to the
// point one unit along the view ray through that pixel.
//
// Counted: the tracker's array holds one reference per touch, and a page may
// hold one longer. Owns its path. Main thread only; this header is the
// screens' and the controls' face of the tracker's records.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CTouchTracker;

/// Where a touch was: screen pixels, then the camera's view of that pixel.
struct STouchPosition {
  Vec2 m_vScreen;
  /// The camera's position; zero without a camera.
  Vec3 m_vOrigin;
  /// The point one unit along the view ray through the pixel, minus
  /// m_vOrigin; zero without a camera.
  Vec3 m_vDirection;
};

class CTrackedTouch : public CRefObject {
 public:
  /// The id of no touch: the partner of an unpaired touch, the id of the
  /// record that keys and back carry.
  static constexpr i32 kNoTouch = -1234;

  /// The classification, m_iState.
  enum EState : i32 {
    kUndecided = 0,
    kTap = 1,
    kHold = 2,
    kDrag = 3,
    kFlick = 4,
    kPairPrimary = 5,
    kPairSecondary = 6,
    kEnded = 8,
  };

  /// A new touch: unpaired, fresh and down.
  explicit CTrackedTouch(i32 id = kNoTouch) : m_iId(id) {}

  /// A decided touch is reported on every update.
  bool IsDecided() const { return m_iState != kUndecided && m_iState != kEnded; }

  i32 m_iId = kNoTouch;
  i32 m_iPartner = kNoTouch;
  /// The root was told of its begin.
  bool m_bReported = false;
  /// A page took it for itself.
  bool m_bClaimed = false;
  /// The platform reported movement beyond its drag threshold.
  bool m_bMoved = false;
  /// Not yet through a tracker update.
  bool m_bFresh = true;
  /// The finger is on the screen.
  bool m_bDown = true;
  /// Seconds held: grows while down.
  float m_fTime = 0.0f;
  i32 m_iState = kUndecided;
  STouchPosition m_Start;
  STouchPosition m_Current;
  /// Where it was at the previous report.
  STouchPosition m_Previous;
  /// The positions gathered while it is undecided.
  TArray<STouchPosition> m_aPath;
  /// The tracker that holds it; null once removed.
  CTouchTracker* m_pTracker = nullptr;
  /// The in-game controls' stick that follows it; null while none does.
  const void* m_pOwner = nullptr;
};

}  // namespace vost
