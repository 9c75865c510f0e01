#pragma once

// CLinuxAudioOutput: the system's default OpenAL device, opened within
// kOpenTimeoutMs. openal-soft waits 30 s (libpulse's own limit) on a sound
// server that takes the connection and never answers, and the start stood
// still meanwhile, with no window. When the time is up the sockets the open
// made are cut (CSocketCutoff): the open gives up, a device it opened all
// the same (on another back end) is closed, and the output opens none again
// for its life, since each try would hold the game as long: the game plays
// silent, and GetFailure says why.
//
// Opened where no other thread opens sockets meanwhile (the start, the
// device's output once lost). Main thread only.

#include "audio/OpenALOutput.h"
#include "foundation/String.h"

namespace vost {

class CLinuxAudioOutput : public COpenALDefaultOutput {
 public:
  /// How long the sound server may take to let a device open.
  static constexpr i32 kOpenTimeoutMs = 1000;

  /// The default device; null when there is none, when the sound server
  /// did not answer in time, or ever since it once did not.
  ALCdevice* OpenDevice() override;
  /// Why no device opens any more; empty while one may.
  const String& GetFailure() const { return m_sFailure; }

 protected:
  /// The open the time limit is on: the system's default device.
  virtual ALCdevice* OpenDefaultDevice() { return COpenALDefaultOutput::OpenDevice(); }

 private:
  String m_sFailure;
};

}  // namespace vost
