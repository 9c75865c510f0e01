#pragma once

// CSample: the shared sound-sample resource: a named piece of audio data with
// the playback settings the database gave it (loop, volume, range, pitch,
// cooldown, smooth). The audio device lists each loaded sample once and hands
// it to everyone who names the same file.
//
// A CSample also serves as a description: a caller fills a local one with the
// six settings and hands it to CAudioDevice::FindSample, which copies them
// into the sample it loads. Samples are never stored in object files: Read and
// Write do nothing, and the class answers the serialisable base's record.
//
// Counted; holds its audio data counted. Main thread only.

#include "audio/AudioData.h"
#include "foundation/RefObject.h"
#include "foundation/Serializable.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CSample : public CSerializable {
  VOST_DECLARE_RTTI()

 public:
  CSample() = default;

  /// True when the audio data is set (a failed load leaves it empty).
  virtual bool HasData() const { return m_spAudioData.Get() != nullptr; }
  /// The audio data's length in seconds; 0 without data.
  virtual float GetDuration() const { return HasData() ? m_spAudioData->m_fDuration : 0.0f; }

  /// Copies loop, volume, range, pitch, cooldown and smooth from `other`.
  void CopySettings(const CSample& other) {
    m_bLoop = other.m_bLoop;
    m_fVolume = other.m_fVolume;
    m_fRange = other.m_fRange;
    m_fPitch = other.m_fPitch;
    m_fCooldown = other.m_fCooldown;
    m_bSmooth = other.m_bSmooth;
  }

  /// Why a load left the sample without data ("" when it has data or no
  /// reason is known).
  String m_sLoadFailure;
  bool m_bLoop = false;
  /// Base volume, multiplied into every voice's volume by the sources.
  float m_fVolume = 1.0f;
  /// Audible range of positioned sources.
  float m_fRange = 0.0f;
  /// 0 is the recorded pitch; positive raises, negative lowers.
  float m_fPitch = 0.0f;
  /// Seconds after a start before the sample may start again.
  float m_fCooldown = 0.0f;
  bool m_bSmooth = true;
  /// The file the sample was loaded from.
  String m_sName;
  /// Seconds still to wait before the next start; 0 or less: may start.
  float m_fCooldownRemaining = 0.0f;
  TSmartPtr<CAudioData> m_spAudioData;
};

}  // namespace vost
