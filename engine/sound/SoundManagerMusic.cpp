// CSoundManager: the music pair, its switch and ramp, and its release.

#include "app/EngineGameApp.h"
#include "audio/AudioDevice.h"
#include "platform/Platform.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"

#include <algorithm>

namespace vost {

namespace {

CAudioDevice* GetAudioDevice() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetAudioDevice() : nullptr;
}

CFactoryContext* GetFactoryContext() {
  CEngineGameApp* app = CEngineGameApp::Get();
  return app ? app->GetFactoryContext() : nullptr;
}

}  // namespace

// Only records the request, so a second call before the switch replaces the first. A null left
// node fades the current music out and leaves silence.
void CSoundManager::SetMusic(CDBNodePtr left, CDBNodePtr right, bool flag) {
  m_RequestedMusic.Clear();
  m_RequestedMusic.m_Left = left;
  m_RequestedMusic.m_Right = right;
  m_RequestedMusic.m_bFlag = flag;
}

void CSoundManager::StopMusic() {
  RetireSource(m_CurrentMusic.m_spLeft);
  RetireSource(m_CurrentMusic.m_spRight);
  // ReleaseStoppedMusic needs the nodes after the fade, when the current pair is long empty, so
  // they are saved before the Clear.
  m_StoppingMusic.m_Left = m_CurrentMusic.m_Left;
  m_StoppingMusic.m_Right = m_CurrentMusic.m_Right;
  m_CurrentMusic.Clear();
  // A request left in place would differ from the empty current pair, and the next UpdateMusic
  // would start it.
  m_RequestedMusic.Clear();
}

TSmartPtr<CSoundSource> CSoundManager::StartMusicSource(const CDBNodePtr& node, bool restart) {
  // The pick replaces this copy, so the pair keeps the group node itself and UpdateMusic compares
  // like with like.
  CDBNodePtr picked = node;
  CSample* sample = PickSample(picked);
  if (!sample) return nullptr;
  TSmartPtr<CSoundSource> source = MakeSource<CSoundSource>(sample);
  if (!source) return nullptr;
  source->SetVolume(1.0f);
  source->SetPitch(0.0f);
  source->RequestStart(restart);
  return source;
}

void CSoundManager::UpdateMusic(float step) {
  CAudioDevice* device = GetAudioDevice();
  if (device && device->IsOtherAudioPlaying()) {
    // The other application's audio wins: the pair fades out and waits.
    if (m_CurrentMusic.m_Left) {
      // Repeated at each update while held, which is harmless: Retire moves only active sources.
      // The pair keeps its nodes and sources for the return.
      RetireSource(m_CurrentMusic.m_spLeft);
      RetireSource(m_CurrentMusic.m_spRight);
    }
    m_bMusicHeld = true;
    return;
  }
  if (m_bMusicHeld) {
    m_bMusicHeld = false;
    // Puts the same sources back in the active list. The retiring fade has lowered their volume,
    // and the ramp below brings it up again.
    if (m_CurrentMusic.m_spLeft) m_CurrentMusic.m_spLeft->RequestStart(false);
    if (m_CurrentMusic.m_spRight) m_CurrentMusic.m_spRight->RequestStart(false);
  }

  float target = 0.0f;
  // Only the left nodes tell one piece of music from another.
  if (m_RequestedMusic.m_Left != m_CurrentMusic.m_Left) {
    const TSmartPtr<CSoundSource>& playing = m_CurrentMusic.m_spLeft;
    // The exact test works because the ramp lands on 0 and does not pass it.
    if (!playing || playing->GetVolume() == 0.0f) {
      // The old music has faded out: switch.
      RetireSource(m_CurrentMusic.m_spLeft);
      RetireSource(m_CurrentMusic.m_spRight);
      m_CurrentMusic.m_Left.UnloadResources();
      m_CurrentMusic.m_Right.UnloadResources();
      CFactoryContext* context = GetFactoryContext();
      // Loading comes before StartMusicSource, whose pick looks for the node's sample.
      m_RequestedMusic.m_Left.LoadResources(context, 0);
      m_RequestedMusic.m_Right.LoadResources(context, 0);
      m_CurrentMusic.m_spLeft = StartMusicSource(m_RequestedMusic.m_Left, m_RequestedMusic.m_bFlag);
      m_CurrentMusic.m_spRight = StartMusicSource(m_RequestedMusic.m_Right, m_RequestedMusic.m_bFlag);
      // Taken over even when no source could be made, so a pair that cannot play is not loaded
      // again at every update.
      m_CurrentMusic.m_Left = m_RequestedMusic.m_Left;
      m_CurrentMusic.m_Right = m_RequestedMusic.m_Right;
      m_CurrentMusic.m_bFlag = m_RequestedMusic.m_bFlag;
      const float pans[2] = {-1.0f, 1.0f};
      CSoundSource* sources[2] = {m_CurrentMusic.m_spLeft.Get(), m_CurrentMusic.m_spRight.Get()};
      for (int side = 0; side < 2; ++side) {
        if (!sources[side]) continue;
        // The mark keeps the silent pair from counting as finished before the ramp lifts it, which
        // begins at the next update.
        sources[side]->SetMusic(true);
        sources[side]->SetPan(pans[side]);
        sources[side]->SetVolume(0.0f);
      }
    }
  } else if (m_RequestedMusic.m_Left) {
    // The volume settings reach music only through this target, so a changed setting is ramped as
    // well.
    target = m_fMasterVolume * m_fMusicVolume;
  }

  // The ramp: both sides move together, at most `step` per update (1.0 per
  // second); it needs both sources.
  CSoundSource* left = m_CurrentMusic.m_spLeft.Get();
  CSoundSource* right = m_CurrentMusic.m_spRight.Get();
  if (!left || !right) return;
  const float current = left->GetVolume();
  // With a step of 0.02, 0.99 rises to min(1.01, 1.0) = 1.0 and 0.01 falls to max(-0.01, 0.0) =
  // 0.0.
  const float next = current <= target ? std::min(current + step, target) : std::max(current - step, target);
  if (next != current) {
    left->SetVolume(next);
    right->SetVolume(next);
  }
}

void CSoundManager::ReleaseStoppedMusic(CSoundSource* source) {
  if (source->PlaysResource(m_StoppingMusic.m_Left)) {
    m_StoppingMusic.m_Left.UnloadResources();
  } else if (source->PlaysResource(m_StoppingMusic.m_Right)) {
    m_StoppingMusic.m_Right.UnloadResources();
  }
}

}  // namespace vost
