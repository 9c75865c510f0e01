/*
 * Answers a play request with failure, zeroing the duration when given.
 */
#include "foundation/MusicDevice.h"

namespace vost {

bool IMusicDevice::PlayTrack(const String&, float* duration) {
  if (duration) *duration = 0.0f;
  return false;
}

}  // namespace vost
