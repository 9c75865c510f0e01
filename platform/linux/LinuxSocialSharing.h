#pragma once

// CLinuxSocialSharing: the desktop's general poster. There is no outside
// network to post to: it cannot post and finds no text too long, and a post
// it is handed becomes one line of the platform's log ("post: " and the text
// in UTF-8), answered kSharingPostAccepted with no result event, as the
// general poster of the phone answers. Nothing it is given leaves the
// process.
//
// No state beyond the base's; the log line is made for the call only. Main
// thread only.

#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/SocialSharing.h"

namespace vost {

class CLinuxSocialSharing : public CSocialSharing {
 public:
  bool CanPost() override { return false; }
  bool IsTooLong(const StringW&) override { return false; }
  /// LogPost; kSharingPostAccepted.
  i32 Post(const StringW& text) override;

  /// Writes "post: " and the text in UTF-8 to the current platform's log
  /// (the standard error stream without one).
  static void LogPost(const StringW& text);
};

}  // namespace vost
