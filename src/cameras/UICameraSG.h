#pragma once

// CUICameraSG: shows the view of a camera placed in a scene file, which a
// script makes the active camera. The game world keeps one for its life.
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

  /// The scene camera whose view this one shows.
  TWeakPtr<CSGCamera> m_Source;
};

}  // namespace vost
