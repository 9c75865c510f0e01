#pragma once

// CUICameraSG: shows the view of a camera placed in a scene file, which a
// script makes the active camera. The game world keeps one for its life.
//
// Holds its source camera weakly; allocates nothing of its own. Main thread
// only.

#include "foundation/WeakPtr.h"
#include "hud/Camera.h"
#include "scenegraph/SGCamera.h"

namespace vost {

class CUICameraSG : public CCamera {
  VOST_DECLARE_RTTI()

 public:
  /// No source yet.
  CUICameraSG() = default;

  /// The scene camera whose view this one shows.
  TWeakPtr<CSGCamera> m_Source;
};

}  // namespace vost
