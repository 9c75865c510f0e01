#pragma once

// CCamera: the base of the game's cameras (chase, free, scene-graph), used by
// the game world and the in-game screen. A scene camera that the game moves
// itself: it keeps an eye point, a view vector from the eye towards what it
// looks at (its length carries no meaning) and a shake offset added to the
// eye, and builds its view from them when it is applied.
//
// Counted like every scene object; allocates nothing of its own. Main thread
// only.

#include "foundation/Vector.h"
#include "scenegraph/SGCamera.h"

namespace vost {

class CCamera : public CSGCamera {
  VOST_DECLARE_RTTI()

 public:
  CCamera() = default;

  /// Looks from the eye plus the shake offset along the view vector, with the
  /// horizontal right of the view as its side, and hands the camera to the
  /// render device. A view vector without a horizontal part does nothing at
  /// all: the device keeps the matrices it had.
  void Apply() override;

  Vec3 m_vEye;
  Vec3 m_vView{1, 0, 0};
  Vec3 m_vShakeOffset;

 protected:
  /// The platform's screen aspect; 1 without a platform.
  static float GetScreenAspect();
  /// Asks for the projection and the frustum to be worked out again.
  void MarkProjectionDirty() { m_uiCamFlags |= kProjectionDirty | kFrustumDirty; }
};

}  // namespace vost
