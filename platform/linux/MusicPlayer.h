#pragma once

// CMusicPlayer: the platform's music player on Linux. It plays one music
// file of the game's data, looping, through the audio device (as a sample of
// the device's list on a voice of its own), with volume, pause, resume and
// stop, and follows the user's own music: the desktop's media players
// (CMediaPlayers), once FollowPlayers has handed them in. The user's music
// plays while one of them plays. When it starts, the game's track stops;
// every change fires the state event (kMusicPlaying, or kMusicStopped for
// paused or stopped) on the main thread, where the frame reads the bus.
// PauseUserMusic asks the playing players to pause; a second request while
// the first still waits for its answers is dropped.
//
// Without players (none handed in, no bus) the user's music never plays and
// is never paused. The players hear of this player until it is destroyed,
// so a late change reaches no destroyed player.
//
// Allocation: the voice and, through the device, the track's sample. Main
// thread only. The audio device and the players are not owned and must
// outlive the player.

#include "audio/AudioDevice.h"
#include "foundation/MusicDevice.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CMediaPlayers;

class CMusicPlayer : public IMusicDevice {
 public:
  /// States of the user's music, as the event reports them.
  static constexpr i32 kMusicStopped = 0;
  static constexpr i32 kMusicPlaying = 1;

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
  bool IsUserMusicPlaying() override { return m_bUserMusicPlaying; }
  /// When the user's music plays: it counts as not playing from now on, and
  /// the players that play are asked to pause. Dropped while an earlier
  /// request waits for its answers.
  void PauseUserMusic() override;

  /// Follows `players` (not owned; null: none) from now on, starting from
  /// what they answered first, without an event.
  void FollowPlayers(CMediaPlayers* players);

  bool HasTrack() const { return m_pVoice != nullptr; }
  const String& GetTrack() const { return m_sTrack; }

 private:
  void DropTrack();
  /// The players' answer changed: the user's music started or stopped.
  void OnPlayersChanged(bool playing);

  CAudioDevice* m_pDevice;
  CAudioVoiceBase* m_pVoice = nullptr;
  TSmartPtr<CSample> m_spSample;
  String m_sTrack;
  float m_fVolume = 1.0f;
  CMediaPlayers* m_pPlayers = nullptr;
  bool m_bUserMusicPlaying = false;
};

}  // namespace vost
