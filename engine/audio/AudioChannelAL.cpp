/*
 * Plays one voice at a time on an OpenAL source by streaming. Starting a voice queues short silent
 * buffers; each notification that buffers were processed then refills them from the sample's data
 * and queues them again. Stop, restart and loop calls mostly leave flags for the next notification
 * to act on. The voice link, the flags and the read request are shared with that notification, so
 * the channel's lock guards them during playback. Reaching the end only marks the channel
 * finished; its voice stays linked.
 */
#include "audio/AudioChannelAL.h"

#include "audio/AudioSession.h"
#include "audio/OpenALDevice.h"
#include "audio/OpenALExtensions.h"
#include "foundation/Memory.h"

#include <cstring>

namespace vost {

namespace {

/// Holds a channel's lock for one scope.
class CScopedLock {
 public:
  explicit CScopedLock(CMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
  ~CScopedLock() { m_Mutex.Unlock(); }
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

 private:
  CMutex& m_Mutex;
};

float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

/// The stream block length, or the default when a session published none.
u32 BlockFrames() {
  const u32 frames = AudioSession_GetBufferFrames();
  return frames ? frames : kDefaultAudioBufferFrames;
}

}  // namespace

CAudioChannelAL::~CAudioChannelAL() {
  {
    CScopedLock lock(m_Lock);
    if (m_pVoice) {
      // A voice that outlives its channel must not reach it any more.
      m_pVoice->m_pChannel = nullptr;
      m_pVoice = nullptr;
    }
  }
  // The source and buffers go before the sample blocks, because buffers filled through
  // alBufferDataStatic may still read the blocks' memory directly.
  DropSource();
  for (SStreamBlock& block : m_aBlocks) {
    Free(block.m_pSamples);
    block.m_pSamples = nullptr;
  }
  m_Request.m_ADPCM.Close();
  m_spData.Reset();
}

bool CAudioChannelAL::Init(COpenALDevice* device) {
  // Set before MakeSource, which registers the notification with this device.
  m_pDevice = device;
  m_Request.m_uCount = BlockFrames();
  m_Request.m_uRate = AudioSession_GetSampleRate();
  m_Request.m_fPitch = 1.0f;
  return MakeSource();
}

// Can run again after DropSource: the OpenAL objects are made anew, while sample blocks already
// allocated are kept with their capacity.
bool CAudioChannelAL::MakeSource() {
  const u32 frames = BlockFrames();
  // Clears any older error, so the checks below see only errors raised here.
  alGetError();
  if (m_uSource == kNoSource) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return false;
    m_uSource = source;
  }
  // Stays at 1 because pitch is applied while reading, through the request's pitch factor.
  alSourcef(m_uSource, AL_PITCH, 1.0f);
  alSourcei(m_uSource, AL_LOOPING, AL_FALSE);
  alSourcef(m_uSource, AL_REFERENCE_DISTANCE, 1.0f);
  alSourcef(m_uSource, AL_MAX_DISTANCE, 1000.0f);
  alSourcef(m_uSource, AL_ROLLOFF_FACTOR, 1.0f);
  alSourcei(m_uSource, AL_SOURCE_RELATIVE, AL_FALSE);

  alGenBuffers(kBufferCount, m_auiBuffers);
  m_bHasBuffers = alGetError() == AL_NO_ERROR;
  if (!m_bHasBuffers) return false;
  for (SStreamBlock& block : m_aBlocks) {
    if (block.m_pSamples) continue;
    // Four bytes a frame is room for 16-bit stereo, so a block serves either channel layout: 1024
    // frames take 4096 bytes.
    block.m_pSamples = static_cast<i16*>(Alloc(static_cast<size_t>(frames) * 4));
    if (!block.m_pSamples) return false;
    block.m_uCapacity = frames;
    block.m_uFilled = 0;
  }
  // Registered last, when the buffers and blocks a refill needs exist.
  m_pDevice->AddSourceCallback(m_uSource, &NotificationProc, this);
  return true;
}

void CAudioChannelAL::DropSource() {
  // Without the channel's lock: removing a notification may wait for a
  // refill that holds it.
  if (m_pDevice) m_pDevice->RemoveSourceCallback(m_uSource, &NotificationProc, this);
  if (m_uSource != kNoSource) {
    alSourceStop(m_uSource);
    // Detaches the queued buffers first, since OpenAL refuses to delete a buffer still attached to
    // a source.
    alSourcei(m_uSource, AL_BUFFER, 0);
    alDeleteSources(1, &m_uSource);
    m_uSource = kNoSource;
  }
  if (m_bHasBuffers) alDeleteBuffers(kBufferCount, m_auiBuffers);
  m_bHasBuffers = false;
}

// Resumes the current voice on the present source without going through StartLocked, so the read
// position, format and loop setting carry on where they were. Without a voice, source or buffers,
// or with a stop pending, the channel is marked finished instead.
void CAudioChannelAL::Reattach() {
  CScopedLock lock(m_Lock);
  if (!m_pVoice || (m_uFlags & (kFinished | kStopRequest)) || m_uSource == kNoSource || !m_bHasBuffers) {
    m_uFlags |= kFinished;
    return;
  }
  // Gain and position are set again because MakeSource gives a new source neither.
  alSourcef(m_uSource, AL_GAIN, m_pVoice->m_fVolume);
  alSource3f(m_uSource, AL_POSITION, Clamp(m_pVoice->m_fPan, -1.0f, 1.0f), 0.0f, 0.0f);
  if (!PrimeAndQueue()) {
    alSourcei(m_uSource, AL_BUFFER, 0);
    m_uFlags |= kFinished;
    return;
  }
  // A paused voice gets its queue back but stays silent until it is played.
  if (!(m_uFlags & kPaused)) alSourcePlay(m_uSource);
}

bool CAudioChannelAL::Play(CAudioVoice* voice) {
  CScopedLock lock(m_Lock);
  if (!StartLocked(voice)) return false;
  if (m_uSource != kNoSource) {
    m_uFlags &= ~kPaused;
    alSourcePlay(m_uSource);
  }
  return true;
}

bool CAudioChannelAL::StartLocked(CAudioVoice* voice) {
  if (!voice) return false;
  // The voice already here keeps its position and queue, so Play on a paused voice resumes it
  // instead of starting over.
  if (voice == m_pVoice) return true;
  CSample* sample = voice->GetSample();
  if (!sample || !sample->HasData() || m_uSource == kNoSource || !m_bHasBuffers || !m_aBlocks[0].m_pSamples) {
    m_uFlags |= kFinished;
    return false;
  }

  // Requests left by the previous voice must not act on this one.
  m_uFlags = 0;
  m_spData = sample->m_spAudioData;
  m_Request.m_ADPCM.Open(m_spData.Get());
  m_Request.m_uPosition = 0;
  m_bEndOfData = false;
  m_bLoop = voice->m_bLoop;
  const u32 format = m_spData->m_uFormat;
  const bool stereo = format == kAudioFormatStereo16 || format == kAudioFormatADPCMStereo;
  m_eBufferFormat = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  m_uBufferChannels = stereo ? 2 : 1;
  // The reader writes as many channels as the buffers hold.
  m_Request.m_uChannels = m_uBufferChannels;

  StopSourceLocked();
  m_Request.m_fPitch = PitchFactor(voice->m_fPitch);
  alSourcef(m_uSource, AL_GAIN, voice->m_fVolume);
  // Pan is the x coordinate of the source. OpenAL positions only mono buffers, so it does not move
  // stereo sound.
  alSource3f(m_uSource, AL_POSITION, Clamp(voice->m_fPan, -1.0f, 1.0f), 0.0f, 0.0f);

  // Linked both ways before priming: if priming fails, the voice is still attached and finds the
  // channel finished.
  m_pVoice = voice;
  voice->m_pChannel = this;
  if (PrimeAndQueue()) return true;
  alSourcei(m_uSource, AL_BUFFER, 0);
  m_uFlags |= kFinished;
  return false;
}

bool CAudioChannelAL::PrimeAndQueue() {
  // One frame of silence each: OpenAL reports them processed almost at once,
  // and the first refill puts the sound in their place.
  static const i16 kSilence[2] = {0, 0};
  const ALsizei rate = static_cast<ALsizei>(AudioSession_GetSampleRate());
  const ALsizei bytes = static_cast<ALsizei>(m_uBufferChannels * 2);
  ALuint primed[kBlockCount];
  alGetError();
  for (ALuint& name : primed) {
    // The index carries over between starts, so each start goes on round the ring of buffers
    // instead of taking the same ones again.
    m_uPrimingIndex = (m_uPrimingIndex + 1) % kBufferCount;
    name = m_auiBuffers[m_uPrimingIndex];
    // The static call may keep the pointer instead of copying, which is why the silence has static
    // storage; alBufferData, which copies, is the fallback.
    if (!alBufferDataStatic(name, m_eBufferFormat, kSilence, bytes, rate)) {
      alBufferData(name, m_eBufferFormat, kSilence, bytes, rate);
    }
    if (alGetError() != AL_NO_ERROR) return false;
  }
  alSourceQueueBuffers(m_uSource, kBlockCount, primed);
  return alGetError() == AL_NO_ERROR;
}

// Stopping comes first because OpenAL rejects a change of AL_BUFFER on a playing source; setting
// it to 0 then empties the whole queue.
void CAudioChannelAL::StopSourceLocked() {
  alSourceStop(m_uSource);
  alSourcei(m_uSource, AL_BUFFER, 0);
}

void CAudioChannelAL::Stop(CAudioVoice* voice) {
  CScopedLock lock(m_Lock);
  if (!voice || voice != m_pVoice || (m_uFlags & (kFinished | kStopRequest))) return;
  // A source that is not playing may bring no further notification, so it is finished here. A
  // playing one is stopped by the next notification.
  if (alGetSourceState(m_uSource) != AL_PLAYING) {
    m_uFlags |= kFinished;
    StopSourceLocked();
  } else {
    m_uFlags |= kStopRequest;
  }
}

void CAudioChannelAL::Pause(CAudioVoice* voice) {
  CScopedLock lock(m_Lock);
  if (!voice || voice != m_pVoice) return;
  m_uFlags |= kPaused;
  alSourcePause(m_uSource);
}

void CAudioChannelAL::RequestRestart(CAudioVoice* voice, bool fromStart) {
  CScopedLock lock(m_Lock);
  if (!voice || voice != m_pVoice) return;
  // Only noted here; the next notification that is not stopped or paused applies it before
  // refilling.
  m_uFlags |= fromStart ? kRestartRequest : kContinueRequest;
}

void CAudioChannelAL::SetSuspended(bool suspended) {
  CScopedLock lock(m_Lock);
  if (suspended) {
    m_uFlags |= kPaused;
    alSourcePause(m_uSource);
  } else {
    m_uFlags &= ~kPaused;
    alSourcePlay(m_uSource);
  }
}

// Maps pitch to a speed factor with 0 as normal speed. Negative values are halved first, so -1
// gives 0.5 and 1 gives 2; -0.5 gives 0.75, and 3 is cut to 2.
float CAudioChannelAL::PitchFactor(float pitch) {
  return Clamp((pitch < 0.0f ? pitch * 0.5f : pitch) + 1.0f, 0.5f, 2.0f);
}

// Heard from the next block filled; blocks already queued keep the old pitch.
void CAudioChannelAL::SetPitch(float pitch) {
  CScopedLock lock(m_Lock);
  if (m_uSource != kNoSource) m_Request.m_fPitch = PitchFactor(pitch);
}

float CAudioChannelAL::GetPitchFactor() {
  CScopedLock lock(m_Lock);
  return m_Request.m_fPitch;
}

void CAudioChannelAL::SetGain(float gain) {
  if (m_uSource != kNoSource) alSourcef(m_uSource, AL_GAIN, gain);
}

void CAudioChannelAL::SetPan(float pan) {
  if (m_uSource != kNoSource) alSource3f(m_uSource, AL_POSITION, pan, 0.0f, 0.0f);
}

void CAudioChannelAL::SetLoop(bool loop) {
  CScopedLock lock(m_Lock);
  m_bLoop = loop;
}

// The source is not stopped here. The next notification finds no voice, marks the channel finished
// and refills nothing, so only what is already queued can still sound.
void CAudioChannelAL::DetachVoice(CAudioVoice* voice) {
  CScopedLock lock(m_Lock);
  if (voice && voice == m_pVoice) m_pVoice = nullptr;
}

// Answers from the voice link and the pause flag, not from the state of the OpenAL source.
bool CAudioChannelAL::IsPlaying() {
  CScopedLock lock(m_Lock);
  return m_pVoice && !(m_uFlags & kPaused);
}

bool CAudioChannelAL::IsPaused() {
  CScopedLock lock(m_Lock);
  return (m_uFlags & kPaused) != 0;
}

bool CAudioChannelAL::IsFree() {
  CScopedLock lock(m_Lock);
  return m_pVoice == nullptr;
}

bool CAudioChannelAL::IsFinished() {
  CScopedLock lock(m_Lock);
  return (m_uFlags & kFinished) != 0;
}

void CAudioChannelAL::Release() {
  // Dropped after the lock: the last reference may free the data, and no
  // refill can reach it once it is out of the channel.
  TSmartPtr<CAudioData> data;
  {
    CScopedLock lock(m_Lock);
    if (m_pVoice) m_pVoice->m_pChannel = nullptr;
    m_pVoice = nullptr;
    m_Request.m_ADPCM.Close();
    data = m_spData;
    m_spData.Reset();
    m_uFlags = 0;
    m_bEndOfData = true;
  }
  // Handed back last, with the lock released and the voice and data already gone from the channel.
  if (m_pDevice) m_pDevice->FreeChannel(this);
}

// OpenAL calls a plain function, so the channel travels as the user data given at registration.
void CAudioChannelAL::NotificationProc(ALuint source, ALuint notification, void* userData) {
  if (CAudioChannelAL* channel = static_cast<CAudioChannelAL*>(userData)) {
    channel->OnBuffersProcessed(source, notification);
  }
}

// The order of the checks matters: finished wins over stop, stop over pause, and pause over
// restart, so a paused channel keeps its restart request until it runs again.
void CAudioChannelAL::OnBuffersProcessed(ALuint source, ALuint notification) {
  CScopedLock lock(m_Lock);
  if (!m_pVoice || (m_uFlags & kFinished)) {
    m_uFlags |= kFinished;
    return;
  }
  if (m_uFlags & kStopRequest) {
    StopSourceLocked();
    m_uFlags |= kFinished;
    return;
  }
  if (m_uFlags & kPaused) {
    if (alGetSourceState(m_uSource) != AL_PAUSED) alSourcePause(m_uSource);
    return;
  }
  if (m_uFlags & (kContinueRequest | kRestartRequest)) {
    if (m_uFlags & kRestartRequest) {
      m_Request.m_uPosition = 0;
      m_Request.m_ADPCM.Rewind();
    }
    // Lets the refill loop run again after the data had ended; a continue request goes on from the
    // current position, a restart from 0.
    m_bEndOfData = false;
    m_uFlags &= ~(kContinueRequest | kRestartRequest);
  }

  u32 filled = 0;
  if (notification == AL_BUFFERS_PROCESSED) {
    alGetError();
    ALint processed = 0;
    alGetSourcei(m_uSource, AL_BUFFERS_PROCESSED, &processed);
    if (alGetError() != AL_NO_ERROR) return;
    // Bounds the count to the two name arrays below.
    if (processed > static_cast<ALint>(kBlockCount)) processed = kBlockCount;
    ALuint names[kBlockCount];
    ALuint refilled[kBlockCount];
    if (processed > 0) {
      alSourceUnqueueBuffers(m_uSource, processed, names);
      if (alGetError() != AL_NO_ERROR) return;
    }
    // Stops at the first block that gets no frames. If two buffers were processed and only the
    // first fills, one goes back and the other stays out, so the queue drains.
    for (ALint i = 0; i < processed && !m_bEndOfData; ++i) {
      // Taken in ring order, so the block filled longest ago is overwritten first.
      m_uBlockIndex = (m_uBlockIndex + 1) % kBlockCount;
      SStreamBlock& block = m_aBlocks[m_uBlockIndex];
      block.m_uBuffer = names[i];
      const u32 frames = FillBuffer(m_spData.Get(), block);
      m_bEndOfData = frames == 0;
      if (frames > 0) refilled[filled++] = names[i];
    }
    if (filled > 0) {
      alSourceQueueBuffers(source, static_cast<ALsizei>(filled), refilled);
      // A source that ran out of buffers has stopped by itself, and queueing more does not start
      // it again.
      if (alGetSourceState(m_uSource) == AL_STOPPED) alSourcePlay(m_uSource);
      return;
    }
  }
  if (m_bEndOfData) {
    ALint queued = 0;
    alGetSourcei(m_uSource, AL_BUFFERS_QUEUED, &queued);
    // The end of the data is not the end of the sound: the channel finishes only when no buffer is
    // left on the queue.
    if (queued == 0) {
      StopSourceLocked();
      m_uFlags |= kFinished;
    }
  }
}

u32 CAudioChannelAL::FillBuffer(const CAudioData* data, SStreamBlock& block) {
  if (!data) return 0;
  const u32 rate = AudioSession_GetSampleRate();
  m_Request.m_pDestination = block.m_pSamples;
  m_Request.m_uCount = block.m_uCapacity;
  m_Request.m_uRate = rate;
  u32 consumed = 0;
  block.m_uFilled = data->Read(m_Request, consumed);
  // Advances by what Read reports as consumed, not by the frames written, since pitch and sample
  // rate can make the two differ.
  m_Request.m_uPosition += consumed;

  if (m_bLoop && block.m_uFilled < block.m_uCapacity) {
    // A block wraps at most once: a loop shorter than the rest of the block
    // is followed by silence up to its end.
    m_Request.m_uPosition = 0;
    m_Request.m_ADPCM.Rewind();
    // Continues right after the frames already written. With 300 of 1024 stereo frames filled, it
    // starts 600 samples in and asks for 724 more.
    m_Request.m_pDestination = block.m_pSamples + static_cast<size_t>(block.m_uFilled) * m_uBufferChannels;
    m_Request.m_uCount = block.m_uCapacity - block.m_uFilled;
    consumed = 0;
    block.m_uFilled += data->Read(m_Request, consumed);
    m_Request.m_uPosition += consumed;
  }
  if (block.m_uFilled > 0) SubmitBlock(block, rate);
  return block.m_uFilled;
}

void CAudioChannelAL::SubmitBlock(const SStreamBlock& block, u32 rate) {
  // Sized by the capacity, not by the filled frames: a block of 1024 frames gives 4096 bytes in
  // stereo and 2048 in mono.
  const ALsizei bytes = static_cast<ALsizei>(block.m_uCapacity * m_uBufferChannels * 2);
  if (!alBufferDataStatic(block.m_uBuffer, m_eBufferFormat, block.m_pSamples, bytes, static_cast<ALsizei>(rate))) {
    alBufferData(block.m_uBuffer, m_eBufferFormat, block.m_pSamples, bytes, static_cast<ALsizei>(rate));
  }
}

}  // namespace vost
