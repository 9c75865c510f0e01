/*
 * Keeps the platform clock's header out of the profile's own header.
 */
#include "characters/TickProfile.h"

#include "foundation/PlatformClock.h"

namespace vost {

u64 STickProfile::ReadClock() { return CTimer::ReadTicks(); }

}  // namespace vost
