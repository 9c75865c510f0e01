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

void UINotifications::Clear() { m_aQueue.SetCount(0); }

}  // namespace vost
