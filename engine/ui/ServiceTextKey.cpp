/*
 * Picks a service's own variant of a text key, but only when the current locale really has that
 * text.
 */
#include "ui/ServiceTextKey.h"

#include "files/LocaleManager.h"
#include "online/Leaderboards.h"
#include "platform/Platform.h"

namespace vost {

String GetServiceTextKey(const String& key) {
  CPlatform* platform = CPlatform::Get();
  CLeaderboards* service = platform ? platform->GetLeaderboards() : nullptr;
  if (!service) return key;
  const String suffix = service->GetTextKeySuffix();
  if (suffix.IsEmpty()) return key;
  // For example, "ui_not_signed_in" with the suffix "_gc" gives "ui_not_signed_in_gc".
  const String candidate = key + suffix;
  const CLocaleManager* locale = CLocaleManager::Get();
  return locale && locale->HasString(candidate.GetCStr()) ? candidate : key;
}

}  // namespace vost
