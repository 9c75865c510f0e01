#pragma once

// CUICameraSG: shows the view of a camera placed in a scene file, which a
// script makes the active camera; every apply copies it afresh, so the view
// follows an animated scene camera. The game world keeps one for its life.
//
// Holds its source camera weakly; allocates nothing of its own. Main thread
// only.

#include "cameras/Camera.h"
#include "foundation/WeakPtr.h"
#include "scenegraph/SGCamera.h"

namespace vost {

class CUICameraSG : public CCamera {
  VOST_DECLARE_RTTI()

 public:
  /// No source yet.
  CUICameraSG() = default;

  /// A 16:9 scene camera's own field of view grows by this when it is taken
  /// with the widening on.
  static constexpr float kWiden = 1.1f;

  /// Shows `source` (held weakly; null releases it). With `widen` a 16:9
  /// source's own field of view grows by kWiden, on every such call.
  void SetSource(CSGCamera* source, bool widen);
  /// Mirrors the source: its placement, projection and frustum, with the
  /// platform's screen aspect, handed to the render device. Without a source
  /// (or once it is gone) nothing is handed over.
  void Apply() override;

  /// The scene camera whose view this one shows.
  TWeakPtr<CSGCamera> m_Source;
};

}  // namespace vost
