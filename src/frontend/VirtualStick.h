#pragma once

// CVirtualStick: turns a finger on the screen, or an analog stick of a game
// controller, into a direction on the ground of the world as the active
// camera sees it, and a deflection from 0 to 1. The touch controller holds
// two; the touch-controls overlay keeps its own. Both read the screen's
// set-up block, its camera and its touch from the input context.
//
// Plain data; allocates nothing. Main thread only.

#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

struct SUIInputContext;

class CVirtualStick {
 public:
  /// m_iGamepadStick of a stick no controller drives.
  static constexpr i32 kNoGamepadStick = 2;

  /// Whether the touch gives a direction. The origin is placed when the
  /// stick becomes active (at `anchor` with "static_sticks" on, else where
  /// the finger came down); inside `deadZone` the direction is `fallback`
  /// at full deflection when there is one. False, changing nothing, with a
  /// radius of 0.0001 or less, without a touch or without a camera.
  bool UpdateFromTouch(const SUIInputContext& context, const Vec2& anchor, const Vec3* fallback, float deadZone);
  /// Whether the controller stick (player 0's) gives a direction: outside
  /// its 0.1 dead zone, smoothed toward the previous direction when
  /// smoothing is on. False without a controller stick or a camera.
  bool UpdateFromGamepad(const SUIInputContext& context);

  void SetActive(bool active) { m_bActive = active ? 1 : 0; }
  void SetSmoothing(bool smoothing) { m_bMovedOrSmoothing = smoothing ? 1 : 0; }
  void SetGamepadStick(i32 stick) { m_iGamepadStick = stick; }

  /// Whether the last touch update took its direction from the finger.
  bool IsMoved() const { return m_bMovedOrSmoothing != 0; }

  /// The screen distance of a full deflection.
  float m_fRadius = 100.0f;
  /// Where the stick is centred and where the finger is, screen units.
  Vec2 m_vOrigin;
  Vec2 m_vTouch;
  /// 0 to 1.
  float m_fDeflection = 0.0f;
  /// A unit direction on the ground (y = 0), or the fallback given.
  Vec3 m_vDirection{0, 1, 0};
  /// The camera-relative vector of the last update, unnormalised.
  Vec3 m_vWorld;
  /// The controller's analog stick that drives it; kNoGamepadStick for none.
  i32 m_iGamepadStick = kNoGamepadStick;
  /// The finger is down, or the analog stick is out of its dead zone.
  u8 m_bActive = 0;
  /// After a touch update, the direction came from the finger; for a
  /// controller stick, the direction is smoothed. One byte serves both.
  u8 m_bMovedOrSmoothing = 0;
  /// The last touch update fell back to the fallback direction.
  u8 m_bDefaultUsed = 0;
};

}  // namespace vost
