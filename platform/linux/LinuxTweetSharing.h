#pragma once

// CLinuxTweetSharing: the desktop's stand-in for the poster with the compose
// sheet. There is no sheet and no network: a post is written to the log as
// the general poster writes it (CLinuxSocialSharing::LogPost) and answered
// kSharingPostShown, and its result, kSharingResultPosted, is fired by the
// next Update, which the frame calls, as the sheet's completion comes after
// the post has returned. It can always post, and a text is too long above
// kMaxUnits 16-bit units, so a character outside the Basic Multilingual
// Plane (a surrogate pair) takes two.
//
// Keeps only the number of results still to fire; results still waiting
// when it is destroyed are never fired. Main thread only.

#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/SocialSharing.h"

namespace vost {

class CLinuxTweetSharing : public CSocialSharing {
 public:
  static constexpr i32 kMaxUnits = 140;

  bool CanPost() override { return true; }
  bool IsTooLong(const StringW& text) override { return text.GetLength() > kMaxUnits; }
  /// Logs the text; kSharingPostShown.
  i32 Post(const StringW& text) override;

  /// Fires one Event_SharingResult {kSharingResultPosted, 0} for each post
  /// made before the call; posts made by its listeners wait for the next.
  void Update();

 private:
  u32 m_uiPending = 0;
};

}  // namespace vost
