/*
 * Answers a post on a platform without a poster: no limit, no offer, no URL.
 */
#include "online/SocialSharing.h"

namespace vost {

bool CSocialSharing::IsTooLong(const StringW&) { return false; }

i32 CSocialSharing::Post(const StringW&) { return kSharingPostNotOffered; }

bool CSocialSharing::OnOpenURL(const String&) { return false; }

}  // namespace vost
