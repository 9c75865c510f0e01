#pragma once

// SKeyboardMove: the keyboard's move, polled from the platform each tick:
// the held direction keys as a vector on the screen's axes, and whether the
// walk axis halves the speed. The play session polls it as its tick's first
// step and turns it into the local player's move through the camera
// (SPlayerMove::MoveByKeys).
// A plain value; main thread only, like the platform's key state.

#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CPlatform;

struct SKeyboardMove {
  /// The platform axis whose value off 0 halves the speed.
  static constexpr u32 kAxisWalk = 23;
  /// A key vector at most this long (squared) moves nothing.
  static constexpr float kMinMove = 0.001f;

  /// The keys `platform` holds: x is +1 for left and -1 for right, y +1 for
  /// up and -1 for down (opposite keys cancel), z 0.
  static SKeyboardMove Poll(CPlatform& platform);

  /// Whether the keys ask for a move.
  bool IsMoving() const { return m_vKeys.LengthSquared() > kMinMove; }

  Vec3 m_vKeys;
  bool m_bHalfSpeed = false;
};

}  // namespace vost
