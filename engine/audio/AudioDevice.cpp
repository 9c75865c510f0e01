/*
 * Shares loaded samples by name and answers setting queries for voices. FindSample fills the list
 * through the virtual LoadSample, RemoveSample takes entries out by object identity, and the
 * cooldown pass walks that same list, so a sample taken out is no longer counted down here.
 */
#include "audio/AudioDevice.h"

namespace vost {

CAudioDevice::~CAudioDevice() = default;

TSmartPtr<CSample> CAudioDevice::FindSample(const String& name, const CSample& description) {
  for (const TSmartPtr<CSample>& listed : m_aSamples) {
    if (listed->m_sName == name) return listed;
  }
  TSmartPtr<CSample> sample = LoadSample(name, description);
  if (!sample) return nullptr;
  sample->CopySettings(description);
  // The key that later searches compare; without it the next request for this name would load the
  // file again.
  sample->m_sName = name;
  // Out of memory the sample is still handed out, only not shared.
  m_aSamples.Append(sample);
  return sample;
}

void CAudioDevice::RemoveSample(CSample* sample) {
  for (u32 i = 0; i < m_aSamples.GetCount(); ++i) {
    if (m_aSamples[i].Get() == sample) {
      m_aSamples.RemoveAt(i);
      return;
    }
  }
}

void CAudioDevice::UpdateSampleCooldowns(float seconds) {
  for (const TSmartPtr<CSample>& sample : m_aSamples) {
    // With 0.1 left and a step of 0.25 the value ends at -0.15 and is then left alone.
    if (sample->m_fCooldownRemaining > 0.0f) sample->m_fCooldownRemaining -= seconds;
  }
}

float CAudioDevice::GetSampleVolume(const CAudioVoiceBase* voice) {
  return voice && voice->GetSample() ? voice->GetSample()->m_fVolume : 0.0f;
}

float CAudioDevice::GetSamplePitch(const CAudioVoiceBase* voice) {
  return voice && voice->GetSample() ? voice->GetSample()->m_fPitch : 0.0f;
}

bool CAudioDevice::IsSampleLooped(const CAudioVoiceBase* voice) {
  return voice && voice->GetSample() && voice->GetSample()->m_bLoop;
}

float CAudioDevice::GetSampleRange(const CAudioVoiceBase* voice) {
  return voice && voice->GetSample() ? voice->GetSample()->m_fRange : 0.0f;
}

}  // namespace vost
