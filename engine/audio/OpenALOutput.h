#pragma once

// IOpenALOutput: how the OpenAL device opens its output. The default opens
// the system's default device with a context of no attributes; the loopback
// output (ALC_SOFT_loopback) opens a device that plays nowhere and mixes only
// when its owner asks it to render, into memory, so that tools and tests can
// inspect what would be heard.
//
// An output that is not real time (the loopback) advances only as far as it
// is rendered: the device then starts no refill thread, and whoever renders
// refills the channels between renders (COpenALDevice::PollSources).
//
// An output can be lost (a sound card unplugged, the sound server gone):
// IsConnected asks OpenAL (ALC_EXT_disconnect); the device then opens its
// output again with OpenDevice until one opens.
//
// The device holds the output it was given, not owning it. The loopback
// output's Render runs on its owner's thread.

#include "foundation/Types.h"

#include <AL/alc.h>

namespace vost {

class IOpenALOutput {
 public:
  IOpenALOutput() = default;
  IOpenALOutput(const IOpenALOutput&) = delete;
  IOpenALOutput& operator=(const IOpenALOutput&) = delete;
  virtual ~IOpenALOutput() = default;

  /// The device to play on, or null when there is none.
  virtual ALCdevice* OpenDevice() = 0;
  /// A context on `device`, which this output opened, mixing at `rate` Hz
  /// where the output decides its rate; null on failure.
  virtual ALCcontext* CreateContext(ALCdevice* device, u32 rate) = 0;
  /// Closes `device`, which this output opened (its contexts are gone).
  virtual void CloseDevice(ALCdevice* device) { alcCloseDevice(device); }
  /// Whether the output plays on by itself.
  virtual bool IsRealTime() const { return true; }
  /// Whether `device`, which this output opened, still plays: false once
  /// OpenAL reports it disconnected, true where OpenAL cannot tell.
  virtual bool IsConnected(ALCdevice* device);
};

/// The system's default device, at the rate it chooses.
class COpenALDefaultOutput : public IOpenALOutput {
 public:
  ALCdevice* OpenDevice() override;
  ALCcontext* CreateContext(ALCdevice* device, u32 rate) override;
};

/// A loopback device rendering interleaved 16-bit stereo at the rate it is
/// given, without head-related filtering, so the left and right channels are
/// the plain pan of each source.
class COpenALLoopbackOutput : public IOpenALOutput {
 public:
  /// Whether the OpenAL library offers loopback devices.
  static bool IsAvailable();

  /// Null when the library has no loopback devices.
  ALCdevice* OpenDevice() override;
  ALCcontext* CreateContext(ALCdevice* device, u32 rate) override;
  void CloseDevice(ALCdevice* device) override;
  bool IsRealTime() const override { return false; }

  /// Mixes the next `frames` frames (left, right) into `destination`; false
  /// when no device is open.
  bool Render(i16* destination, u32 frames);

 private:
  ALCdevice* m_pDevice = nullptr;
};

}  // namespace vost
