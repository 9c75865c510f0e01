#pragma once

// CUICameraFree: a free fly camera for looking around a scene: a drag turns
// it, input moves it, and it can look at a point or take over another
// camera's placement. The game world keeps one for its life; the floor-select
// page makes its own.
//
// Allocates nothing of its own. Main thread only.

#include "cameras/Camera.h"
#include "foundation/Vector.h"

namespace vost {

class CUICameraFree : public CCamera {
  VOST_DECLARE_RTTI()

 public:
  /// Perspective with a field of view of 80 degrees, the platform's screen
  /// aspect, near plane 1 and far plane 200.
  CUICameraFree();

  /// Whether key code 32 is held, and the two modifier flags of the last key
  /// event; the camera's own movement does not use them.
  bool m_abKeys[3] = {};
  Vec3 m_vRight{1, 0, 0};
  /// The point at the look distance in front of the eye.
  Vec3 m_vLookPoint;
  /// Radians: the view direction is (sin yaw cos pitch, -sin pitch, cos yaw
  /// cos pitch); positive pitch looks down.
  float m_fYaw = 0;
  float m_fPitch = 0;
  float m_fLookDistance = 10;
};

}  // namespace vost
