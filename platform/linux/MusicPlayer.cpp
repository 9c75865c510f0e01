#include "platform/linux/MusicPlayer.h"

#include "foundation/MapPolicies.h"
#include "platform/Platform.h"

namespace vost {

namespace {

// Process-wide, as the system's music player is.
CMusicPlayer* g_pCurrentPlayer = nullptr;
bool g_bUserMusicPlaying = false;
i32 g_iSystemMusicState = CMusicPlayer::kMusicStopped;

CContext* EngineContext() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetEngineContext() : nullptr;
}

}  // namespace

CMusicPlayer::CMusicPlayer(CAudioDevice* device) : m_pDevice(device) {
  // What the system's player answers at start: nothing of the user's plays.
  g_bUserMusicPlaying = g_iSystemMusicState == kMusicPlaying;
  g_pCurrentPlayer = this;
}

CMusicPlayer::~CMusicPlayer() {
  DropTrack();
  if (g_pCurrentPlayer == this) g_pCurrentPlayer = nullptr;
}

CMusicPlayer* CMusicPlayer::GetCurrent() { return g_pCurrentPlayer; }

void CMusicPlayer::DropTrack() {
  if (!m_pVoice) return;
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
      m_pDevice->RemoveSample(sample.Get());
      return false;
    }
    m_pVoice = m_pDevice->CreateVoice(sample.Get());
    if (!m_pVoice) return false;
    m_spSample = sample;
    m_sTrack = name;
    m_pDevice->SetLoop(m_pVoice, true);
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

bool CMusicPlayer::SetVolume(float volume) {
  m_fVolume = volume;
  // The device doubles what it is given (a source's 0.5 is full gain).
  if (m_pVoice) m_pDevice->SetVolume(m_pVoice, volume * 0.5f);
  return true;
}

float CMusicPlayer::GetVolume() { return m_pVoice ? m_fVolume : 0.0f; }

bool CMusicPlayer::IsUserMusicPlaying() { return g_bUserMusicPlaying; }

void CMusicPlayer::PauseUserMusic() {
  if (g_iSystemMusicState == kMusicPlaying) SetUserMusicState(kMusicPaused);
}

void CMusicPlayer::SetUserMusicState(i32 state) {
  if (state != kMusicStopped && state != kMusicPlaying && state != kMusicPaused) return;
  g_iSystemMusicState = state;
  g_bUserMusicPlaying = state == kMusicPlaying;
  CMusicPlayer* player = g_pCurrentPlayer;
  if (!player) return;
  if (state == kMusicPlaying) {
    // The user's music wins over the game's track.
    player->Stop();
    player->FireState(1, EngineContext());
  } else {
    player->FireState(0, EngineContext());
  }
}

}  // namespace vost
