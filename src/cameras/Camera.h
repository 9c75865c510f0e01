#pragma once

// CCamera: the base of the game's cameras (chase, free, scene-graph), used by
// the game world and the in-game screen. A scene camera that the game moves
// itself: it keeps an eye point, a view vector from the eye towards what it
// looks at (its length carries no meaning) and a shake offset added to the
// eye, and builds its view from them when it is applied.
//
// Counted like every scene object; allocates nothing of its own. Main thread
// only.

#include "foundation/Rect.h"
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
  /// The same view, handed over without its translation; a view straight up
  /// or down keeps the last look and is handed over all the same.
  void ApplyRotationOnly() override;

  // --- The game camera's own operations, in this order ---------------------------------

  /// The camera's right axis; (1, 0, 0) here.
  virtual Vec3 GetRight() const;
  /// Takes over from `other`, the camera shown until now; nothing here.
  virtual void TakeOver(CCamera* other);
  /// Hooks no game camera fills.
  virtual void OnHookA() {}
  virtual void OnHookB() {}
  virtual void OnHookC() {}
  /// Brings the camera back to its resting placement; nothing here.
  virtual void Recenter();
  /// A viewport of `viewport`'s size: its aspect becomes the camera's (a
  /// height of 0.0001 or less changes nothing).
  virtual void OnViewport(const Rect& viewport);
  /// Looks at `point`, `radius` around it (fitted to the view with `fit`);
  /// nothing here.
  virtual void FocusOn(const Vec3& point, float radius, bool fit);

  Vec3 m_vEye;
  Vec3 m_vView{1, 0, 0};
  Vec3 m_vShakeOffset;

 protected:
  /// Looks from the eye plus the shake offset along the view vector; the
  /// view has a horizontal part.
  void LookAlongView();
  /// The platform's screen aspect; 1 without a platform.
  static float GetScreenAspect();
  /// Asks for the projection and the frustum to be worked out again.
  void MarkProjectionDirty() { m_uiCamFlags |= kProjectionDirty | kFrustumDirty; }
};

}  // namespace vost
