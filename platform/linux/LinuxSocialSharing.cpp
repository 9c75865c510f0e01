/*
 * Turns a post into one UTF-8 log line, sent through the current platform when there is one and
 * otherwise straight to the process's log.
 */
#include "platform/linux/LinuxSocialSharing.h"

#include "platform/Platform.h"
#include "platform/linux/PlatformSystem.h"

namespace vost {

i32 CLinuxSocialSharing::Post(const StringW& text) {
  LogPost(text);
  return kSharingPostAccepted;
}

void CLinuxSocialSharing::LogPost(const StringW& text) {
  String utf8;
  utf8.AssignUtf8FromWide(text);
  String line("post: ");
  line += utf8;
  if (CPlatform* platform = CPlatform::Get())
    platform->Log(line.GetCStr());
  else
    Platform::Log(line.GetCStr());
}

}  // namespace vost
