#pragma once

// CAudioChannelAL: one of the OpenAL device's 32 streaming channels: an
// OpenAL source with 8 buffer names and 4 stream blocks of its own. A voice
// that starts is bound to a free channel; from then on the refill decodes
// and resamples the voice's audio data block by block into the blocks and
// queues them whenever OpenAL reports buffers as processed. Pitch is applied
// in that resampling (OpenAL's own pitch stays 1); pan is the source's x
// position; volume is its gain.
//
// Threads: the refill (OnBuffersProcessed) runs on the refill thread or
// OpenAL's notification thread and holds the channel's lock from start to
// end. Every main-thread operation that touches what the refill reads (the
// flags, the voice link, the audio data, the read request, the loop flag)
// takes the same lock, so neither side loses the other's changes. A bound
// channel holds its audio data counted from Start to Release; only the main
// thread changes that count (the refill never adds or drops a reference).
//
// Allocation: the 4 blocks, at Init; playing allocates nothing. The device
// owns its channels; a channel's list (free or active) is the device's
// business, main thread only.
//
// Internal to the audio library: the OpenAL device's own channels.

#include "audio/AudioData.h"
#include "foundation/LinkedList.h"
#include "foundation/Mutex.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

#include <AL/al.h>

namespace vost {

class CAudioVoice;
class COpenALDevice;

class CAudioChannelAL : public TLinkedListNode<CAudioChannelAL> {
 public:
  // Bits of the flag word.
  static constexpr u32 kFinished = 1u << 0;
  static constexpr u32 kContinueRequest = 1u << 1;
  static constexpr u32 kRestartRequest = 1u << 2;
  static constexpr u32 kPaused = 1u << 3;
  static constexpr u32 kStopRequest = 1u << 4;

  static constexpr u32 kBufferCount = 8;
  static constexpr u32 kBlockCount = 4;
  static constexpr ALuint kNoSource = 0xFFFFFFFFu;

  CAudioChannelAL() = default;
  /// Stops a bound voice's sound, unlinks the voice, removes the source's
  /// callback and frees the source, buffers and blocks.
  ~CAudioChannelAL() override;

  /// MakeSource for `device`, with a fresh read request. False when the
  /// source or a block could not be made; the channel then never plays.
  bool Init(COpenALDevice* device);
  /// Makes the source and the buffer names in the current context, and the
  /// blocks (stream block length frames of two channels each) unless an
  /// earlier call made them, and registers the refill callback.
  bool MakeSource();
  /// Removes the refill callback and frees the source and the buffer names
  /// (their context is current), keeping the voice, the stream and the
  /// blocks: the device's output is being replaced (MakeSource, then
  /// Reattach). No refill may run.
  void DropSource();
  /// On a source made anew: a channel that streams for a voice primes and
  /// queues its new source with the voice's settings and plays on unless
  /// paused; one without a voice, finished or asked to stop is finished.
  void Reattach();

  /// Start, then plays the source. False when the start failed.
  bool Play(CAudioVoice* voice);
  /// Only for the bound voice, unless already finished or asked to stop: a
  /// source that is not playing is stopped at once (finished); a playing one
  /// is asked to stop, which the next refill does.
  void Stop(CAudioVoice* voice);
  /// Only for the bound voice.
  void Pause(CAudioVoice* voice);
  /// For the bound voice: the next refill starts the stream over from the
  /// first sample (`fromStart`) or only picks up an ended stream again.
  void RequestRestart(CAudioVoice* voice, bool fromStart);
  /// Pauses (true) or plays (false) the source with the paused bit.
  void SetSuspended(bool suspended);
  /// Pitch offset → speed factor clamp((p < 0 ? p / 2 : p) + 1, 0.5, 2).
  void SetPitch(float pitch);
  void SetGain(float gain);
  void SetPan(float pan);
  void SetLoop(bool loop);
  /// Unbinds the voice (its own destructor calls this): the channel ends
  /// at its next refill and is released by the device's next update.
  void DetachVoice(CAudioVoice* voice);

  /// Bound to a voice and not paused (a finished channel still counts until
  /// the device releases it).
  bool IsPlaying();
  bool IsPaused();
  /// Bound to no voice.
  bool IsFree();
  bool IsFinished();
  /// Unbinds the voice and drops the audio data; the device then moves the
  /// channel to its free list.
  void Release();

  /// The refill (see the class comment).
  void OnBuffersProcessed(ALuint source, ALuint notification);
  /// The device's callback: OnBuffersProcessed of the channel in `userData`.
  static void NotificationProc(ALuint source, ALuint notification, void* userData);

  ALuint GetSource() const { return m_uSource; }
  /// The speed factor the refill reads with.
  float GetPitchFactor();
  static float PitchFactor(float pitch);

 private:
  struct SStreamBlock {
    i16* m_pSamples = nullptr;
    ALuint m_uBuffer = 0;
    u32 m_uCapacity = 0;
    u32 m_uFilled = 0;
  };

  // The *Locked forms run with the lock held.
  bool StartLocked(CAudioVoice* voice);
  bool PrimeAndQueue();
  void StopSourceLocked();
  u32 FillBuffer(const CAudioData* data, SStreamBlock& block);
  /// Hands a filled block to OpenAL.
  void SubmitBlock(const SStreamBlock& block, u32 rate);

  u32 m_uFlags = 0;
  CMutex m_Lock{false};
  ALuint m_auiBuffers[kBufferCount] = {};
  u32 m_uPrimingIndex = 0;
  SStreamBlock m_aBlocks[kBlockCount];
  u32 m_uBlockIndex = 0;
  ALuint m_uSource = kNoSource;
  bool m_bHasBuffers = false;
  COpenALDevice* m_pDevice = nullptr;
  CAudioVoice* m_pVoice = nullptr;
  TSmartPtr<CAudioData> m_spData;
  SAudioReadRequest m_Request;
  bool m_bEndOfData = true;
  bool m_bLoop = false;
  ALenum m_eBufferFormat = AL_FORMAT_MONO16;
  u32 m_uBufferChannels = 1;
};

}  // namespace vost
