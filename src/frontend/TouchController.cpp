/*
 * Hands what the touch tracker notices to the UI root that owns it, resolving the weak root
 * pointer afresh in each hook, so that once the root is gone touches are still tracked but nobody
 * hears of them.
 */
#include "frontend/TouchController.h"

#include "frontend/UIGame.h"
#include "scenegraph/SGCamera.h"

#include <new>

namespace vost {

TSmartPtr<CTouchController> CTouchController::Create(CGameWorld* world, UIGame* root) {
  return TSmartPtr<CTouchController>(new (std::nothrow) CTouchController(world, root));
}

// The base gets no camera of its own, because GetCamera below answers in its place.
CTouchController::CTouchController(CGameWorld* world, UIGame* root) : CTouchTracker(nullptr), m_Root(root) {
  // The root answers for the world's cameras at each event.
  (void)world;
  m_aSticks[0].m_fRadius = kStickRadii[0];
  m_aSticks[1].m_fRadius = kStickRadii[1];
}

UIGame* CTouchController::GetRoot() const { return m_Root.Get(); }

CSGCamera* CTouchController::GetCamera() const {
  UIGame* root = m_Root.Get();
  return root ? root->GetTouchCamera() : nullptr;
}

void CTouchController::OnTouchBegin(CTrackedTouch& touch) {
  // Set even without a root: the tracker needs this mark to call a moved touch a drag before the
  // decision time.
  touch.m_bReported = true;
  if (UIGame* root = m_Root.Get()) root->OnTouchBegin(touch);
}

void CTouchController::OnTouchUpdate(CTrackedTouch& touch) {
  if (UIGame* root = m_Root.Get()) root->OnTouchReport(touch);
}

void CTouchController::ReleaseTouches(const STouchEvent* event) {
  if (UIGame* root = m_Root.Get()) root->OnTouchRelease(event);
}

}  // namespace vost
