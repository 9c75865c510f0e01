/*
 * Logs each post at once and counts it, leaving its result event to the next Update.
 */
#include "platform/linux/LinuxTweetSharing.h"

#include "platform/linux/LinuxSocialSharing.h"

namespace vost {

i32 CLinuxTweetSharing::Post(const StringW& text) {
  CLinuxSocialSharing::LogPost(text);
  ++m_uiPending;
  return kSharingPostShown;
}

void CLinuxTweetSharing::Update() {
  const u32 due = m_uiPending;
  // Cleared before firing, so a Post made by a listener is counted for the next Update instead of
  // being wiped.
  m_uiPending = 0;
  for (u32 i = 0; i < due; ++i) {
    GetResultEvent().Fire(Event_SharingResult{kSharingResultPosted, 0}, nullptr);
  }
}

}  // namespace vost
