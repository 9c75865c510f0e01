#pragma once

// CMusicPlayer: the platform's music player on Linux. It plays one music
// file of the game's data, looping, through the audio device (as a sample of
// the device's list on a voice of its own), with volume, pause, resume and
// stop, and follows the user's own music, which on the phone the system's
// music player plays. Linux has no such player: the user's music is never
// playing unless a test says so through SetUserMusicState, which stands for
// the system's playback-state notification. When the user's music starts,
// the game's track stops; every change fires the state event (1 playing, 0
// stopped or paused) on the calling thread, which is the main thread.
//
// The last player constructed is the one the notifications reach; its
// destructor forgets it, so a late notification reaches no destroyed player.
//
// Allocation: the voice and, through the device, the track's sample. Main
// thread only. The audio device is not owned and must outlive the player.

#include "audio/AudioDevice.h"
#include "foundation/MusicDevice.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CMusicPlayer : public IMusicDevice {
 public:
  /// States of the user's music, as the event reports them.
  static constexpr i32 kMusicStopped = 0;
  static constexpr i32 kMusicPlaying = 1;
  static constexpr i32 kMusicPaused = 2;

  explicit CMusicPlayer(CAudioDevice* device);
  ~CMusicPlayer() override;

  /// Plays the data file `name` in an endless loop; `duration` (may be null)
  /// gets its length in seconds (0 without a track). The track already
  /// loaded (names compared without regard to letter case) only plays on
  /// where it was; another name replaces it. False, leaving no track, when
  /// the file does not load.
  bool PlayTrack(const String& name, float* duration) override;
  void Stop() override;
  void Pause() override;
  void Resume() override;
  /// The track's gain, 0 to 1; true.
  bool SetVolume(float volume) override;
  /// 0 without a track.
  float GetVolume() override;
  bool IsUserMusicPlaying() override;
  /// Pauses the user's music when it plays.
  void PauseUserMusic() override;

  bool HasTrack() const { return m_pVoice != nullptr; }
  const String& GetTrack() const { return m_sTrack; }

  /// The system's music player changed to `state` (kMusicStopped, Playing
  /// or Paused): the current player, if any, follows it. Other values do
  /// nothing.
  static void SetUserMusicState(i32 state);
  /// The player the notifications reach; null when none lives.
  static CMusicPlayer* GetCurrent();

 private:
  void DropTrack();

  CAudioDevice* m_pDevice;
  CAudioVoiceBase* m_pVoice = nullptr;
  TSmartPtr<CSample> m_spSample;
  String m_sTrack;
  float m_fVolume = 1.0f;
};

}  // namespace vost
