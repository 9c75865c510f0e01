#pragma once

// VOSTNetworkHelper: the device's own network address, for showing where the
// text console can be reached. Stateless; allocates only the answer.
//
// Internal to the app library: the text console device asks it where it can be
// reached.

#include "foundation/String.h"

namespace vost {

class VOSTNetworkHelper {
 public:
  /// The IPv4 address of the Wi-Fi interface "en0" in dotted form, or
  /// "*** No WIFI address found ***".
  static String GetLocalIP() { return GetInterfaceAddress("en0"); }

  /// The IPv4 address of the interface `name` in dotted form (the last one
  /// listed when it has several), or "*** No WIFI address found ***" when it
  /// has none or the interface list cannot be read.
  static String GetInterfaceAddress(const char* name);
};

}  // namespace vost
