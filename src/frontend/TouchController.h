#pragma once

// CTouchController: the touch tracker a UI root owns. It tells its root of
// every touch that begins (after marking it reported) through
// UIGame::OnTouchBegin and of every report of a decided touch through
// UIGame::OnTouchReport, unprojects positions through the root's current
// camera (UIGame::GetTouchCamera, asked at each event), and forwards a
// release of every touch to UIGame::OnTouchRelease.
//
// Counted; the root holds it and it holds the root weakly, so a controller
// that outlives its root reports to nobody. Main thread only. The in-game
// controls read it from their update context.

#include "foundation/RefObject.h"
#include "foundation/WeakPtr.h"
#include "frontend/TouchTracker.h"
#include "frontend/VirtualStick.h"

namespace vost {

class CGameWorld;
class UIGame;

class CTouchController : public CTouchTracker {
 public:
  /// The controller of `root`; `world` is the root's, whose cameras the
  /// root answers for. Null without memory.
  static TSmartPtr<CTouchController> Create(CGameWorld* world, UIGame* root);

  CTouchController(CGameWorld* world, UIGame* root);

  void OnTouchBegin(CTrackedTouch& touch) override;
  void OnTouchUpdate(CTrackedTouch& touch) override;
  /// The root's release of every touch; `event` may be null.
  void ReleaseTouches(const STouchEvent* event);

  UIGame* GetRoot() const;

  /// The full deflections of the controller's two sticks, screen units.
  static constexpr float kStickRadii[2] = {200.0f, 150.0f};
  /// Two sticks of the controller's own; nothing reads them.
  CVirtualStick m_aSticks[2];

 protected:
  CSGCamera* GetCamera() const override;

 private:
  TWeakPtr<UIGame> m_Root;
};

}  // namespace vost
