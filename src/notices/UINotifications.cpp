/*
 * Runs the banner queue as a small state machine: Push appends at the back, while Advance moves
 * entry 0 through its states and removes it at the end, which makes the next entry the front. Draw
 * and Update do nothing here, so a banner's time passes through calls to Advance.
 */
#include "notices/UINotifications.h"

#include "draw2d/PlateTile.h"

namespace vost {

const SNotificationData& SNotificationData::GetEmpty() {
  static const SNotificationData empty;
  return empty;
}

bool UINotifications::Push(i32 kind, const SNotificationData& data) {
  SNotification* banner = m_aQueue.AppendNew();
  if (!banner) return false;
  banner->m_iKind = kind;
  banner->m_Data = data;
  return true;
}

void UINotifications::Draw(SUIDrawContext&) {}

void UINotifications::Update(SUIUpdateContext&) {}

void UINotifications::Clear() { m_aQueue.SetCount(0); }

void UINotifications::Advance(float dt) {
  if (m_aQueue.IsEmpty()) return;
  SNotification& banner = m_aQueue[0];
  banner.m_fClock += dt * SNotification::kClockRate;
  switch (banner.m_iState) {
    case SNotification::kSpringingIn:
      banner.m_fSlide += SNotification::kSlideRate * dt;
      if (banner.m_fSlide > 1.0f) {
        banner.m_fSlide = 1.0f;
        banner.m_iState = SNotification::kHolding;
      }
      break;
    case SNotification::kHolding:
      banner.m_fHoldLeft -= dt;
      if (banner.m_fHoldLeft <= 0.0f) banner.m_iState = SNotification::kSlidingOut;
      break;
    default:
      banner.m_fSlide -= SNotification::kSlideRate * dt;
      // `banner` refers to the entry removed here, so nothing after this may use it.
      if (banner.m_fSlide <= 0.0f) m_aQueue.RemoveAt(0);
      break;
  }
}

}  // namespace vost
