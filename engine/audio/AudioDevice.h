#pragma once

// CAudioDevice: the interface through which the engine plays sound. The
// platform's audio device derives from it; every operation of this base does
// nothing, so the base alone is a silent device that a platform without sound
// hands out. Voices, samples and the shared sample list join it with the sound
// system.
//
// No allocation. Main thread only; the platform owns the device.

#include "foundation/Types.h"

namespace vost {

class CAudioDevice {
 public:
  CAudioDevice() = default;
  CAudioDevice(const CAudioDevice&) = delete;
  CAudioDevice& operator=(const CAudioDevice&) = delete;
  virtual ~CAudioDevice();

  /// Opens the output; once, at start-up.
  virtual void Init() {}
  /// Closes the output; once, at the end.
  virtual void Shutdown() {}
  /// Voices playing now.
  virtual u32 GetActiveChannelCount() { return 0; }
  /// Output comes back after Suspend.
  virtual void Resume() {}
  /// All output stops until Resume (the system took the output away).
  virtual void Suspend() {}
  /// Whether another application is playing sound.
  virtual bool IsOtherAudioPlaying() { return false; }
  /// Once per fixed step.
  virtual void Update() {}
};

}  // namespace vost
