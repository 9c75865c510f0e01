#pragma once

// The device class of a hardware model text: the device id the platform
// answers (0 to 10 phones, 11 to 17 tablets, 18 to 23 media players, 3 when
// nothing matched) and the screen size class (0 small phone, 1 medium: small
// tablets, large phones and the simulator, 2 tablet). The text is lower-cased
// and searched for known model names by substring, in a fixed order; this is
// a rule of its own, apart from the device-model table. Stateless.

#include "foundation/Types.h"

namespace vost {

struct SDeviceClass {
  u32 m_uiDeviceId = 3;
  u32 m_uiSizeClass = 2;
};

/// The class of `machineName` (e.g. "iPhone5,3"); only its first 127
/// characters are looked at. A text containing "x86_64" is the simulator,
/// whatever else it matched: device 8, size class 1.
SDeviceClass ClassifyDevice(const char* machineName);

}  // namespace vost
