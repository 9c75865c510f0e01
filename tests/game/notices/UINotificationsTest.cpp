// The notification queue: banners in push order with copies of their data,
// and clearing.

#include "draw2d/PlateTile.h"
#include "notices/UINotifications.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

TEST(UINotificationsTest, BannersQueueInPushOrderWithTheirOwnData) {
  TSmartPtr<UINotifications> queue(new UINotifications());
  TSmartPtr<CPlateTile> icon(new CPlateTile());
  SNotificationData data;
  data.m_Icon = icon.Get();
  data.m_iKills = 10;
  data.m_iBonus = 500;
  data.m_sText = "streak";
  // The kind is a plain number: kKillStreak is 6, so this banner arrives as kind 7.
  ASSERT_TRUE(queue->Push(UINotifications::kKillStreak + 1, data));
  // Changing the same record after the push shows that the queue kept a copy: the front banner
  // must still read streak.
  data.m_sText = "changed";
  ASSERT_TRUE(queue->Push(UINotifications::kHighScore, SNotificationData::GetEmpty()));
  // Kinds are not checked against the named ones, so 42 is accepted.
  ASSERT_TRUE(queue->Push(42, data));

  ASSERT_EQ(queue->GetCount(), 3u);
  const SNotification* front = queue->GetFront();
  EXPECT_EQ(front->m_iKind, 7);
  EXPECT_EQ(front->m_Data.m_sText, String("streak"));
  EXPECT_EQ(front->m_Data.m_Icon.Get(), icon.Get());
  EXPECT_EQ(front->m_Data.m_iKills, 10);
  EXPECT_EQ(front->m_Data.m_iBonus, 500);
  // A new banner starts in state 0, not yet slid in and with its full 2 s of hold time.
  EXPECT_EQ(front->m_iState, 0);
  EXPECT_EQ(front->m_fSlide, 0.0f);
  EXPECT_EQ(front->m_fHoldLeft, 2.0f);
  EXPECT_EQ(queue->GetAt(1)->m_Data.m_Icon.Get(), nullptr);
  EXPECT_EQ(queue->GetAt(2)->m_iKind, 42);

  queue->Clear();
  EXPECT_EQ(queue->GetCount(), 0u);
  // An empty queue answers with null, so callers must test the front before using it.
  EXPECT_EQ(queue->GetFront(), nullptr);
}

}  // namespace
}  // namespace vost
