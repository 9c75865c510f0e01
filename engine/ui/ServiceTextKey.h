#pragma once

// GetServiceTextKey: the text key to look up for `key` on the game network
// the platform offers. A service may bring texts of its own under keys with
// its suffix ("ui_not_signed_in_gc"); every other service, and a locale
// without the suffixed key, falls back to the key itself.
//
// Reads the platform's game-network service and the global locale manager;
// without either the key comes back unchanged. Main thread only.

#include "foundation/String.h"

namespace vost {

/// `key` followed by the service's text-key suffix when the suffix is not
/// empty and the current string table holds that key; else `key`.
String GetServiceTextKey(const String& key);

}  // namespace vost
