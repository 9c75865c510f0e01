#pragma once

// Shared by the grid and portal culler tests: a resource factory that knows
// the scene graph's and the world's kinds, and cameras placed by look-at.

#include "../scenegraph/SGTestSupport.h"
#include "kinds/EngineDBKinds.h"
#include "scenegraph/SGCamera.h"

namespace vost::test {

class CullerTest : public SceneGraphTest {
 protected:
  void SetUp() override {
    RegisterEngineFactoryHolders();
    m_pFactory = new CFactoryContext();
  }

  /// A camera at `eye` looking at `target` (`up` for views along Y), with
  /// its transform and frustum up to date.
  static TSmartPtr<CSGCamera> MakeCamera(const Vec3& eye, const Vec3& target, const Vec3& up = {0, 1, 0}) {
    TSmartPtr<CSGCamera> camera(new CSGCamera());
    camera->SetFar(1000.0f);
    camera->LookAtUp(eye, target, up);
    camera->UpdateTransform(nullptr, 0);
    camera->UpdateFrustum();
    return camera;
  }
};

}  // namespace vost::test
