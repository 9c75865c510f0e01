#pragma once

// The audio session as the audio device sees it. The platform's session
// decides the output rate and the stream block length and publishes them
// here (two process-wide values: 22050 Hz and 4096 frames until it does); the
// OpenAL device reads them when it opens and whenever its channels start and
// refill. IAudioSession is what the device asks of the platform's session:
// to start before the output opens, to end after it closes, and whether
// another application is playing sound; and what the device tells it: that
// its output was lost, and that it came back. The platform implements it.
//
// The published values may be read from any thread (the refill thread reads
// the rate); the session's operations run on the main thread.

#include "foundation/Types.h"

namespace vost {

/// Before any session has started.
inline constexpr u32 kDefaultAudioSampleRate = 22050;
inline constexpr u32 kDefaultAudioBufferFrames = 4096;

/// The mixer's output rate in Hz.
u32 AudioSession_GetSampleRate();
void AudioSession_SetSampleRate(u32 rate);
/// Frames per stream block.
u32 AudioSession_GetBufferFrames();
void AudioSession_SetBufferFrames(u32 frames);

class IAudioSession {
 public:
  IAudioSession() = default;
  IAudioSession(const IAudioSession&) = delete;
  IAudioSession& operator=(const IAudioSession&) = delete;
  virtual ~IAudioSession() = default;

  /// Configures and activates the session and publishes the rate and block
  /// length; called by the device before it opens its output.
  virtual void StartSession() = 0;
  /// Deactivates the session; called by the device after it closed.
  virtual void EndSession() = 0;
  /// Whether audio of another application is playing.
  virtual bool IsOtherMusicPlaying() = 0;
  /// The device found its output lost (the system took it away); the
  /// session suspends the device. Called from the device's update.
  virtual void OnOutputLost() = 0;
  /// The device opened its output again after losing it (the system's
  /// media services were reset); the session starts anew and resumes the
  /// device. Called from the device's update.
  virtual void OnOutputBack() = 0;
};

}  // namespace vost
