#pragma once

// CLinuxAudioSession: the Linux stand-in for the phone's audio session. The
// phone's session mixes the game with the user's own audio, is granted an
// output rate and I/O buffer, answers whether another application plays
// audio, and tells the audio device when the system takes the output away
// and gives it back. Here the system grants what is asked (22050 Hz, 512
// frames), another application's audio plays when the other-audio query
// says so (the Linux platform's asks whether one of the desktop's media
// players plays), and the system's notifications arrive through plain calls
// (OnInterruption, HandleSecondaryAudioHint, HandleMediaServiceReset). On
// the desktop the system's output is the OpenAL device's: the device tells
// when it lost its output (OnOutputLost: the output taken away, as an
// interruption's begin) and when it opened it again (OnOutputBack: the
// media services reset, then the interruption's end); the Linux platform
// hands a media player's start or stop on as the secondary-audio hint, so
// the other-audio answer changes in the frame that hears of it.
//
// Starting publishes the rate and the buffer frames, rounded to a power of
// two (AudioSession_SetSampleRate, AudioSession_SetBufferFrames).
//
// Allocates nothing but the query it is given. Main thread only. The audio
// device is not owned.

#include "audio/AudioDevice.h"
#include "audio/AudioSession.h"
#include "foundation/Types.h"

#include <functional>

namespace vost {

class CLinuxAudioSession : public IAudioSession {
 public:
  static constexpr double kPreferredSampleRate = 22050.0;
  /// 512 frames at 22050 Hz.
  static constexpr double kPreferredIOBufferDuration = 512.0 / 22050.0;
  /// The system is asked again on every this many-th IsOtherMusicPlaying.
  static constexpr u32 kOtherAudioPollInterval = 60;
  /// Interruption types of OnInterruption.
  static constexpr u32 kInterruptionEnded = 0;
  static constexpr u32 kInterruptionBegan = 1;

  CLinuxAudioSession() = default;

  /// The device that interruptions suspend and resume; null: none.
  void SetAudioDevice(CAudioDevice* device) { m_pAudioDevice = device; }

  /// Activates the session and publishes the granted rate and buffer frames.
  void StartSession() override;
  void EndSession() override { m_bActive = false; }
  /// The last answer of the system, refreshed on every 60th call and when
  /// the session starts or becomes active again.
  bool IsOtherMusicPlaying() override;

  /// The system took the output away (kInterruptionBegan: suspends the
  /// device, deactivates) or gave it back (kInterruptionEnded: reactivates,
  /// then resumes the device). Other types do nothing.
  void OnInterruption(u32 type);
  /// Reactivates the session and asks whether other audio plays; also on
  /// becoming active.
  void HandleSecondaryAudioHint();
  /// Starts the session again (its values are published anew).
  void HandleMediaServiceReset() { StartSession(); }
  /// The device lost its output: as an interruption's begin, with a line.
  void OnOutputLost() override;
  /// The device opened its output again: a media-services reset, then the
  /// interruption's end, with a line.
  void OnOutputBack() override;

  bool IsActive() const { return m_bActive; }

  /// What the system answers about other applications' audio: whether one
  /// plays. Without a query none does.
  void SetOtherAudioQuery(std::function<bool()> query) { m_OtherAudioQuery = std::move(query); }

  /// The buffer frames the session publishes for `frames`: a power of two
  /// (0 counts as one) stays; otherwise the next power of two from 256 to
  /// 4096, anything above 2048 becoming 4096; 128 or less stays as it is.
  static u32 RoundBufferFrames(u32 frames);

 private:
  bool AskOtherAudio() const { return m_OtherAudioQuery && m_OtherAudioQuery(); }

  CAudioDevice* m_pAudioDevice = nullptr;
  bool m_bOtherAudioIsPlaying = false;
  std::function<bool()> m_OtherAudioQuery;
  bool m_bActive = false;
  u32 m_uCallCounter = 0;
};

}  // namespace vost
