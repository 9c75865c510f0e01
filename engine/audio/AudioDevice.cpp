#include "audio/AudioDevice.h"

namespace vost {

// Out of line so that the device's table of virtual operations has one home.
CAudioDevice::~CAudioDevice() = default;

}  // namespace vost
