#pragma once

// COpenALDevice: the audio device on OpenAL. It opens its output (the
// system's default device unless given another IOpenALOutput) with one
// context, owns 32 streaming channels (CAudioChannelAL) and plays every sound
// by streaming: a voice that starts takes the first free channel (none free:
// the request is dropped) and released channels go to the end of the free
// list, so the channels are used in turn. Sound files are read through the
// codec registry from the file system it was given; ADPCM stays compressed in
// memory and is decoded as it streams.
//
// Refills are driven by the platform's source-notification extension when
// OpenAL has it; otherwise a refill thread polls every source every 5 ms
// (timed with the clock it was given) while its run flag is set, and stops by
// flag and join. An output that is not real time (the loopback) gets no
// thread: its owner calls PollSources between renders.
//
// Update also watches the output: once OpenAL reports it lost, the session
// hears of it (IAudioSession::OnOutputLost, which suspends the device), and
// the device tries to open an output again every kReopenPeriod seconds of
// its clock (each Update without one). When one opens, every channel moves
// to it, its voice and stream where they were (what the lost output had
// queued, at most four blocks, is skipped), and the session hears that the
// output is back (OnOutputBack, which resumes the device). Without a
// session the device suspends and resumes itself.
//
// CAudioVoice: this device's voice: its channel (null while none is bound)
// and the settings it applies to it. CAudioDataOpenAL: the audio data this
// device makes.
//
// Allocation: the channels and their blocks at Init, voices, samples and
// audio data as sounds load. Main thread only, except the refill (see
// CAudioChannelAL); Suspend, Resume and the channel teardown of Shutdown hold
// the device's recursive lock. The file system, clock, session and output
// are not owned and must outlive the device.

#include "audio/AudioChannelAL.h"
#include "audio/AudioCodecRegistry.h"
#include "audio/AudioData.h"
#include "audio/AudioDevice.h"
#include "audio/AudioSession.h"
#include "audio/OpenALExtensions.h"
#include "audio/OpenALOutput.h"
#include "foundation/Array.h"
#include "foundation/Clock.h"
#include "foundation/FileSystem.h"
#include "foundation/LinkedList.h"
#include "foundation/Mutex.h"
#include "foundation/Thread.h"
#include "foundation/Types.h"

#include <AL/alc.h>

#include <atomic>

namespace vost {

class CAudioDataOpenAL : public CAudioData {
  VOST_DECLARE_RTTI()

 public:
  /// Stores the rate and takes the block; the format tells mono from stereo.
  bool SetData(u8 channels, void* samples, u32 size, u32 rate, u32 format) override;
};

class CAudioVoice : public CAudioVoiceBase {
 public:
  CAudioVoice() = default;
  /// Unlinks a channel still bound to this voice, then releases the sample.
  ~CAudioVoice() override;

  /// Stops the bound channel for this voice, then releases the sample.
  void Stop() override;

  /// Takes `sample` (nothing for null). With this device's kind of data the
  /// voice takes the file's loop flag, the sample's pitch and volume and pan
  /// 0, and applies them to a bound channel.
  void SetSample(CSample* sample);

  CAudioChannelAL* GetChannel() const { return m_pChannel; }

  CAudioChannelAL* m_pChannel = nullptr;
  float m_fPitch = 1.0f;
  float m_fPan = 0.0f;
  /// The gain handed to OpenAL.
  float m_fVolume = 1.0f;
  bool m_bLoop = false;
};

/// A source the refill thread polls.
struct SSourceCallback {
  FSourceNotificationProc m_pfnCallback;
  ALuint m_uSource;
  void* m_pUserData;
};

class COpenALDevice : public CAudioDevice {
 public:
  static constexpr u32 kChannelCount = 32;
  /// Seconds between two polls of the refill thread.
  static constexpr double kRefillPeriod = 0.005;
  static constexpr i32 kRefillPriority = -10;
  /// Seconds between two tries to open a lost output again.
  static constexpr double kReopenPeriod = 1.0;

  /// `output` null: the system's default device.
  COpenALDevice(IFileSystem* files, IClock* clock, IAudioSession* session, IOpenALOutput* output = nullptr);
  /// Shuts down.
  ~COpenALDevice() override;

  /// Starts the session, opens the output and makes the channels; without
  /// an output device it stays silent.
  void Init() override;
  /// Stops the refill thread, destroys the channels, closes the output,
  /// ends the session and releases the samples. Voices still alive lose
  /// their channel.
  void Shutdown() override;
  u32 GetActiveChannelCount() override { return m_ActiveChannels.GetCount(); }
  CAudioVoiceBase* CreateVoice(CSample* sample) override;
  bool IsPlaying(CAudioVoiceBase* voice) override;
  bool IsPaused(CAudioVoiceBase* voice) override;
  bool IsStopped(CAudioVoiceBase* voice) override;
  /// Pan clamped to -1..1, the source's x position.
  void SetPan(CAudioVoiceBase* voice, float pan) override;
  void SetPitch(CAudioVoiceBase* voice, float pitch) override;
  /// Stored and applied doubled: 0.5 gives a gain of 1.
  void SetVolume(CAudioVoiceBase* voice, float volume) override;
  void SetLoop(CAudioVoiceBase* voice, bool loop) override;
  void Play(CAudioVoiceBase* voice, bool restart) override;
  void Pause(CAudioVoiceBase* voice) override;
  void Stop(CAudioVoiceBase* voice) override;
  void Resume() override;
  void Suspend() override;
  bool IsOtherAudioPlaying() override;
  /// Releases every finished channel to the free list, then watches the
  /// output (see the file comment).
  void Update() override;
  /// The file through the codec registry (ADPCM kept compressed); a sample
  /// without audio data when it does not load.
  TSmartPtr<CSample> LoadSample(const String& name, const CSample& description) override;

  /// A new CAudioDataOpenAL; the registry's factory.
  static CAudioData* CreateAudioData();

  void AddSourceCallback(ALuint source, FSourceNotificationProc callback, void* userData);
  void RemoveSourceCallback(ALuint source, FSourceNotificationProc callback, void* userData);
  /// Moves `channel` to the end of the free list.
  void FreeChannel(CAudioChannelAL* channel);
  /// One pass of the refill: every polled source with processed buffers gets
  /// its callback. The refill thread runs it every 5 ms; an owner rendering
  /// a loopback output calls it between renders.
  void PollSources();

  bool IsOpen() const { return m_pDevice != nullptr; }
  bool IsSuspended() const { return m_bSuspended; }
  /// OpenAL reported the output lost and none opened again yet.
  bool IsOutputLost() const { return m_bOutputLost; }
  bool IsRefillThreadRunning() const { return m_bRefillStarted; }
  CAudioCodecRegistry& GetCodecRegistry() { return m_Registry; }
  u32 GetFreeChannelCount() const { return m_FreeChannels.GetCount(); }

 private:
  static void* RefillThreadEntry(void* device);
  void RefillThread();
  static CAudioVoice* AsVoice(CAudioVoiceBase* voice) { return static_cast<CAudioVoice*>(voice); }
  void DestroyChannels(TLinkedList<CAudioChannelAL>& list);
  void StartRefill();
  void StopRefill();
  /// The listener of a new context.
  static void SetUpListener();
  void WatchOutput();
  /// Opens an output and moves every channel to it; false, changing
  /// nothing, when none opens.
  bool ReopenOutput();

  CAudioCodecRegistry m_Registry;
  CMutex m_Lock;
  CThread m_RefillThread;
  bool m_bSuspended = false;
  ALCdevice* m_pDevice = nullptr;
  ALCcontext* m_pContext = nullptr;
  TArray<SSourceCallback> m_aCallbacks;
  TLinkedList<CAudioChannelAL> m_FreeChannels;
  TLinkedList<CAudioChannelAL> m_ActiveChannels;
  std::atomic<bool> m_bRunRefill{false};
  bool m_bRefillStarted = false;
  bool m_bSessionStarted = false;
  bool m_bOutputLost = false;
  /// When the next try to open a lost output is due (the clock's seconds).
  double m_dNextReopen = 0.0;
  IClock* m_pClock;
  IAudioSession* m_pSession;
  IOpenALOutput* m_pOutput;
  COpenALDefaultOutput m_DefaultOutput;
};

}  // namespace vost
