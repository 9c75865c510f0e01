#pragma once

// CAudioDevice: the interface through which the engine plays sound. It makes
// voices for samples, starts, pauses and stops them, sets their volume, pan,
// pitch and looping, suspends and resumes all output, and keeps the list of
// loaded samples so that each sound file is read once and shared by everyone
// who names it. Every operation of this base does nothing (a query answers
// false or 0, a load answers null), so the base alone is a silent device; the
// OpenAL device (COpenALDevice) derives from it.
//
// CAudioVoiceBase: the device's handle for one playback of one sample. The
// caller of CreateVoice owns the voice: it stops it with Stop and then deletes
// it. Voices are not counted.
//
// Allocation: the sample list. Main thread only; the platform owns the device.

#include "audio/Sample.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CAudioVoiceBase {
 public:
  CAudioVoiceBase() = default;
  CAudioVoiceBase(const CAudioVoiceBase&) = delete;
  CAudioVoiceBase& operator=(const CAudioVoiceBase&) = delete;
  /// Releases the sample.
  virtual ~CAudioVoiceBase() = default;

  /// Releases the sample.
  virtual void Stop() { m_spSample.Reset(); }

  CSample* GetSample() const { return m_spSample.Get(); }

 protected:
  TSmartPtr<CSample> m_spSample;
};

class CAudioDevice {
 public:
  CAudioDevice() = default;
  CAudioDevice(const CAudioDevice&) = delete;
  CAudioDevice& operator=(const CAudioDevice&) = delete;
  /// Releases every listed sample.
  virtual ~CAudioDevice();

  /// Opens the output; once, at start-up.
  virtual void Init() {}
  /// Closes the output and releases the listed samples; once, at the end.
  /// Samples still held elsewhere live on until their last holder lets go.
  virtual void Shutdown() { m_aSamples.Clear(); }
  /// Voices bound to an output channel now.
  virtual u32 GetActiveChannelCount() { return 0; }
  /// A new voice for `sample`, owned by the caller; null in the base.
  virtual CAudioVoiceBase* CreateVoice(CSample* sample) {
    (void)sample;
    return nullptr;
  }
  virtual bool IsPlaying(CAudioVoiceBase*) { return false; }
  virtual bool IsPaused(CAudioVoiceBase*) { return false; }
  virtual bool IsStopped(CAudioVoiceBase*) { return false; }
  /// -1 (left) to 1 (right).
  virtual void SetPan(CAudioVoiceBase*, float) {}
  /// Pitch offset: 0 is the recorded pitch, -1 an octave down, 1 an octave up.
  virtual void SetPitch(CAudioVoiceBase*, float) {}
  /// Reaches no output on any device: the pitch that is heard is the
  /// sample's own, applied when the voice is made.
  virtual void SetPitchShift(CAudioVoiceBase*, float) {}
  virtual void SetVolume(CAudioVoiceBase*, float) {}
  virtual void SetLoop(CAudioVoiceBase*, bool) {}
  /// Starts the voice, or continues a paused one; `restart` starts a paused
  /// voice's sound over from its first sample.
  virtual void Play(CAudioVoiceBase*, bool restart) { (void)restart; }
  virtual void Pause(CAudioVoiceBase*) {}
  virtual void Stop(CAudioVoiceBase*) {}
  /// Output comes back after Suspend.
  virtual void Resume() {}
  /// All output stops until Resume (the system took the output away).
  virtual void Suspend() {}
  /// Whether another application is playing sound.
  virtual bool IsOtherAudioPlaying() { return false; }
  /// Once per fixed step.
  virtual void Update() {}
  /// A new sample for the sound file `name`; it may come without audio data
  /// when the file could not be read. Null in the base. FindSample is the
  /// caller's way in.
  virtual TSmartPtr<CSample> LoadSample(const String& name, const CSample& description) {
    (void)name;
    (void)description;
    return nullptr;
  }

  /// The listed sample named exactly `name` (case counts), else a newly
  /// loaded one that takes the six settings of `description` and is listed;
  /// null when LoadSample gives none. A listed sample keeps the settings of
  /// the request that loaded it, and a listed sample without audio data is
  /// found again (no new load) until it is removed.
  TSmartPtr<CSample> FindSample(const String& name, const CSample& description);
  /// Takes this very object out of the list (not one with the same name);
  /// an unlisted sample is ignored.
  void RemoveSample(CSample* sample);
  /// Counts down the cooldown of every listed sample that has one running;
  /// the value may end slightly below 0.
  void UpdateSampleCooldowns(float seconds);
  u32 GetSampleCount() const { return m_aSamples.GetCount(); }

  // The named setting of the voice's sample; 0 or false without a voice or
  // sample.
  static float GetSampleVolume(const CAudioVoiceBase* voice);
  static float GetSamplePitch(const CAudioVoiceBase* voice);
  static bool IsSampleLooped(const CAudioVoiceBase* voice);
  static float GetSampleRange(const CAudioVoiceBase* voice);

 private:
  TArray<TSmartPtr<CSample>> m_aSamples;
};

}  // namespace vost
