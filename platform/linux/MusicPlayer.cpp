/*
 * Plays one looping game track on a device voice and mirrors whether the user's media players are
 * playing. The voice marks a loaded track: it is set and cleared together with the sample and the
 * name, so the transport methods test it alone. Changes from the players arrive in
 * OnPlayersChanged, which stops the track and fires the state event.
 */
#include "platform/linux/MusicPlayer.h"

#include "foundation/MapPolicies.h"
#include "platform/Platform.h"
#include "platform/linux/MediaPlayers.h"

namespace vost {

namespace {

CContext* EngineContext() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetEngineContext() : nullptr;
}

}  // namespace

CMusicPlayer::CMusicPlayer(CAudioDevice* device) : m_pDevice(device) {}

CMusicPlayer::~CMusicPlayer() {
  DropTrack();
  FollowPlayers(nullptr);
}

void CMusicPlayer::FollowPlayers(CMediaPlayers* players) {
  // The old players let go of the handler first, since it captures this object.
  if (m_pPlayers) m_pPlayers->RemoveChangeHandler(this);
  m_pPlayers = players;
  m_bUserMusicPlaying = players && players->IsPlaying();
  if (players) players->SetChangeHandler(this, [this](bool playing) { OnPlayersChanged(playing); });
}

void CMusicPlayer::DropTrack() {
  if (!m_pVoice) return;
  // The voice is stopped and deleted before the sample it was created from is released.
  m_pDevice->Stop(m_pVoice);
  delete m_pVoice;
  m_pVoice = nullptr;
  m_spSample.Reset();
  m_sTrack.Clear();
}

bool CMusicPlayer::PlayTrack(const String& name, float* duration) {
  if (duration) *duration = 0.0f;
  if (!m_pDevice) return false;
  if (!m_pVoice || !TCaseBlindCompare<String>::Equal(m_sTrack, name)) {
    DropTrack();
    CSample description;
    description.m_bLoop = true;
    TSmartPtr<CSample> sample = m_pDevice->FindSample(name, description);
    if (!sample) return false;
    if (!sample->HasData()) {
      // A sample without data is taken off the device's list again, so a failed load leaves no
      // entry there.
      m_pDevice->RemoveSample(sample.Get());
      return false;
    }
    m_pVoice = m_pDevice->CreateVoice(sample.Get());
    if (!m_pVoice) return false;
    m_spSample = sample;
    m_sTrack = name;
    m_pDevice->SetLoop(m_pVoice, true);
    // A new voice knows nothing of the volume set earlier, so the kept one is applied again.
    SetVolume(m_fVolume);
  }
  m_pDevice->Play(m_pVoice, false);
  if (duration) *duration = m_spSample->GetDuration();
  return true;
}

void CMusicPlayer::Stop() {
  if (m_pVoice) m_pDevice->Stop(m_pVoice);
}

void CMusicPlayer::Pause() {
  if (m_pVoice) m_pDevice->Pause(m_pVoice);
}

void CMusicPlayer::Resume() {
  if (m_pVoice) m_pDevice->Play(m_pVoice, false);
}

// The volume is kept even without a track and reaches the next voice; 0.8 goes to the device as
// 0.4.
bool CMusicPlayer::SetVolume(float volume) {
  m_fVolume = volume;
  // The device doubles what it is given (a source's 0.5 is full gain).
  if (m_pVoice) m_pDevice->SetVolume(m_pVoice, volume * 0.5f);
  return true;
}

float CMusicPlayer::GetVolume() { return m_pVoice ? m_fVolume : 0.0f; }

void CMusicPlayer::PauseUserMusic() {
  if (!m_pPlayers || m_pPlayers->IsPausing() || !m_pPlayers->IsPlaying()) return;
  // Set only after the checks above, so a dropped request leaves the state as it was.
  m_bUserMusicPlaying = false;
  m_pPlayers->Pause();
}

void CMusicPlayer::OnPlayersChanged(bool playing) {
  m_bUserMusicPlaying = playing;
  if (playing) {
    // The user's music wins over the game's track.
    Stop();
    FireState(kMusicPlaying, EngineContext());
  } else {
    FireState(kMusicStopped, EngineContext());
  }
}

}  // namespace vost
