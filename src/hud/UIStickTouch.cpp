#include "hud/UIStickTouch.h"

namespace vost {

UIStickTouch::EClaim UIStickTouch::Claim(CTrackedTouch& touch, const void* owner) {
  if (m_spTouch && !m_spTouch->m_pTracker) Release();
  if (m_spTouch && m_spTouch.Get() != &touch) return kForeign;
  if (touch.m_pOwner && touch.m_pOwner != owner) return kForeign;
  m_spTouch = &touch;
  m_pOwner = owner;
  touch.m_pOwner = owner;
  return kOwn;
}

void UIStickTouch::Release() {
  if (!m_spTouch) return;
  // Only this stick's mark is cleared; a touch the other stick took keeps
  // its owner.
  if (m_pOwner && m_spTouch->m_pOwner == m_pOwner) m_spTouch->m_pOwner = nullptr;
  m_spTouch = nullptr;
}

}  // namespace vost
