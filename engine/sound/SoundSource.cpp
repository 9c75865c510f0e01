/*
 * Carries one voice through its playing life. Update moves the current volume towards the set one,
 * and ApplyToVoice sends the result to the audio device. RequestStart and Retire work through the
 * manager's lists, and the manager's update calls Start and Stop. The source owns its voice but
 * looks the device up at each use.
 */
#include "sound/SoundSource.h"

#include "audio/AudioDevice.h"
#include "audio/Sample.h"
#include "database/DBNodePtr.h"
#include "files/DBSample.h"
#include "platform/Platform.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

float Clamp(float value, float low, float high) { return std::min(std::max(value, low), high); }

}  // namespace

CAudioDevice* CSoundSource::GetDevice() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetAudioDevice() : nullptr;
}

CSoundSource::CSoundSource(CAudioVoiceBase* voice, CSoundManager* manager)
    : m_pManager(manager),
      m_pVoice(voice),
      m_bLooped(CAudioDevice::IsSampleLooped(voice)),
      m_bSmooth(voice && voice->GetSample() ? voice->GetSample()->m_bSmooth : true),
      m_fRange(CAudioDevice::GetSampleRange(voice)) {}

CSoundSource::~CSoundSource() {
  if (!m_pVoice) return;
  if (CAudioDevice* device = GetDevice()) device->Stop(m_pVoice);
  delete m_pVoice;
  m_pVoice = nullptr;
}

void CSoundSource::Update(float) {
  // Both fades go by update, not by step time, and end on exactly 0, the value UpdateActive tests
  // for.
  if (m_bPaused) {
    m_fCurrentVolume = m_fCurrentVolume < kPauseFade ? 0.0f : m_fCurrentVolume - kPauseFade;
  } else if (m_bLooped && m_bSmooth) {
    const float next = m_fCurrentVolume + (m_fVolume - m_fCurrentVolume) * kSmoothing;
    // A fade to silence ends below the floor rather than creeping toward 0.
    m_fCurrentVolume = next < kSmoothFloor && m_fVolume == 0.0f ? 0.0f : next;
  } else {
    m_fCurrentVolume = m_fVolume;
  }
  ApplyToVoice();
}

void CSoundSource::ApplyToVoice() {
  CAudioDevice* device = GetDevice();
  if (!device || !m_pVoice) return;
  float gain = CAudioDevice::GetSampleVolume(m_pVoice) * m_fCurrentVolume;
  // Music is left out because its ramp target already contains the master volume, which would
  // otherwise count twice.
  if (!m_bMusic && m_pManager) gain *= m_pManager->GetSfxVolume() * m_pManager->GetMasterVolume();
  // Clamp lets a NaN through, since its comparisons are all false, so that case is caught first.
  device->SetVolume(m_pVoice, std::isnan(gain) ? 0.0f : Clamp(gain, 0.0f, 1.0f));
  device->SetPan(m_pVoice, Clamp(m_fPan, -1.0f, 1.0f));
  device->SetPitchShift(m_pVoice, Clamp(CAudioDevice::GetSamplePitch(m_pVoice) + m_fPitch, -1.0f, 1.0f));
  device->SetLoop(m_pVoice, m_bLooped);
}

void CSoundSource::RequestStart(bool restart) {
  // For a source that is already active this mark is all that changes, as Activate then returns
  // early.
  m_bRestart = restart;
  if (m_pManager) m_pManager->Activate(this);
}

void CSoundSource::Retire() {
  if (m_pManager) m_pManager->Retire(this);
}

void CSoundSource::Start() {
  // Set before the early returns, so an effect that cannot sound still counts as finished and
  // leaves the active list.
  m_bStarted = true;
  CSample* sample = GetSample();
  CAudioDevice* device = GetDevice();
  if (!sample || !device) return;
  // A sample still cooling down does not sound; the source counts as started
  // and is retired as finished at the next update.
  if (sample->m_fCooldownRemaining > 0.0f) return;
  // The cooldown belongs to the sample, so it also silences other sources that start the same
  // sample too soon.
  sample->m_fCooldownRemaining = sample->m_fCooldown;
  device->Play(m_pVoice, m_bMusic ? false : m_bRestart);
  ApplyToVoice();
}

void CSoundSource::Stop() {
  m_bStarted = true;
  if (CAudioDevice* device = GetDevice(); device && m_pVoice) device->Stop(m_pVoice);
}

void CSoundSource::Pause() {
  if (CAudioDevice* device = GetDevice(); device && m_pVoice) device->Pause(m_pVoice);
}

bool CSoundSource::IsPlaying() const {
  CAudioDevice* device = GetDevice();
  return device && m_pVoice && device->IsPlaying(m_pVoice);
}

bool CSoundSource::IsStopped() const {
  CAudioDevice* device = GetDevice();
  // Without a device or voice the answer is true, which lets the retiring list drop the source.
  return !device || !m_pVoice || device->IsStopped(m_pVoice);
}

bool CSoundSource::IsFinished() const { return m_bStarted && !m_bMusic && IsStopped(); }

CSample* CSoundSource::GetSample() const { return m_pVoice ? m_pVoice->GetSample() : nullptr; }

bool CSoundSource::PlaysResource(const CDBNodePtr& node) const {
  CDBSample* resource = KindCast<CDBSample>(node.Get());
  CSample* sample = GetSample();
  // The null checks keep a source without a sample from matching a resource that holds no object.
  return resource && sample && resource->GetObject() == sample;
}

}  // namespace vost
