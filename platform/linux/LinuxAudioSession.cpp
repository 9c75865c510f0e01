/*
 * Tracks whether the session is active and whether other audio plays, and drives the audio device
 * from output changes. OnOutputLost and OnOutputBack both end in OnInterruption, so a lost output
 * and an interruption share one path; on the way back the session restarts before the device
 * resumes.
 */
#include "platform/linux/LinuxAudioSession.h"

#include "platform/linux/PlatformSystem.h"

namespace vost {

u32 CLinuxAudioSession::RoundBufferFrames(u32 frames) {
  if ((frames & (frames - 1)) == 0) return frames;
  u32 c = 4096;
  // For 600 frames c falls to 1024, whose half (512) is below 600, so the result is 1024. For 100
  // no half is exceeded, and c stops at 128, leaving 100.
  do {
    const u32 h = c / 2;
    if (frames > h) {
      frames = c;
    } else {
      c = h;
    }
  } while (c >= 256 && frames != c);
  return frames;
}

void CLinuxAudioSession::StartSession() {
  m_bOtherAudioIsPlaying = AskOtherAudio();
  // The system grants what the game prefers.
  const double rate = kPreferredSampleRate;
  const double duration = kPreferredIOBufferDuration;
  m_bActive = true;
  // The added half guards the cast: a product just below 512 still truncates to 512.
  const double frames = duration * rate + 0.5;
  AudioSession_SetSampleRate(static_cast<u32>(rate));
  AudioSession_SetBufferFrames(RoundBufferFrames(frames > 0.0 ? static_cast<u32>(frames) : 0));
}

bool CLinuxAudioSession::IsOtherMusicPlaying() {
  if (++m_uCallCounter == kOtherAudioPollInterval) {
    m_uCallCounter = 0;
    m_bOtherAudioIsPlaying = AskOtherAudio();
  }
  return m_bOtherAudioIsPlaying;
}

void CLinuxAudioSession::HandleSecondaryAudioHint() {
  m_bActive = true;
  m_bOtherAudioIsPlaying = AskOtherAudio();
}

void CLinuxAudioSession::OnInterruption(u32 type) {
  if (type == kInterruptionBegan) {
    if (m_pAudioDevice) m_pAudioDevice->Suspend();
    m_bActive = false;
  } else if (type == kInterruptionEnded) {
    HandleSecondaryAudioHint();
    if (m_pAudioDevice) m_pAudioDevice->Resume();
  }
}

void CLinuxAudioSession::OnOutputLost() {
  Platform::Log("audio: the output device was lost; sound waits until it comes back");
  OnInterruption(kInterruptionBegan);
}

void CLinuxAudioSession::OnOutputBack() {
  Platform::Log("audio: the output device is back");
  HandleMediaServiceReset();
  OnInterruption(kInterruptionEnded);
}

}  // namespace vost
