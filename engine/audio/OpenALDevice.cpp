/*
 * Streams sounds through a fixed pool of channels that move between a free and an active list.
 * Play gives a voice the first free channel, the refill (extension callbacks or a polling thread)
 * serves processed buffers, and Update hands finished channels back before it checks the output.
 * Settings live on the voice and are passed on while a channel is bound. Init builds session,
 * device, context, channels and refill in that order; Shutdown ends the refill first and the
 * session only after the output is closed.
 */
#include "audio/OpenALDevice.h"

#include <new>

namespace vost {

// SetSample relies on this type record to tell this device's audio data from other kinds.
VOST_DEFINE_RTTI(CAudioDataOpenAL, "CAudioDataOpenAL", CAudioData);

namespace {

float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

/// Holds the device's recursive lock for one scope.
class CDeviceLock {
 public:
  explicit CDeviceLock(CMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
  ~CDeviceLock() { m_Mutex.Unlock(); }
  // A copy would unlock the mutex a second time when it goes out of scope.
  CDeviceLock(const CDeviceLock&) = delete;
  CDeviceLock& operator=(const CDeviceLock&) = delete;

 private:
  CMutex& m_Mutex;
};

}  // namespace

// --- CAudioDataOpenAL and CAudioVoice ----------------------------------------

bool CAudioDataOpenAL::SetData(u8, void* samples, u32 size, u32 rate, u32 format) {
  m_uRate = rate;
  SetSamples(samples, size, format);
  return true;
}

CAudioVoice::~CAudioVoice() {
  // The channel may outlive the voice, so it must drop its pointer before the voice's memory goes.
  if (m_pChannel) m_pChannel->DetachVoice(this);
  m_pChannel = nullptr;
}

void CAudioVoice::Stop() {
  // The channel stops before the base releases the sample: this may be the last reference, and the
  // stream reader does not keep the audio data alive itself.
  if (m_pChannel) m_pChannel->Stop(this);
  CAudioVoiceBase::Stop();
}

void CAudioVoice::SetSample(CSample* sample) {
  if (!sample) return;
  m_spSample = sample;
  // The sample is already held at this point; with another kind of data the voice just keeps its
  // previous settings.
  if (!IsKindOf<CAudioDataOpenAL>(sample->m_spAudioData.Get())) return;
  // The file's own loop flag, not the sample's "loop" setting.
  m_bLoop = sample->m_spAudioData->m_bLoop;
  m_fPitch = sample->m_fPitch;
  m_fVolume = sample->m_fVolume;
  m_fPan = 0.0f;
  if (m_pChannel) {
    m_pChannel->SetLoop(m_bLoop);
    m_pChannel->SetPitch(m_fPitch);
    m_pChannel->SetGain(m_fVolume);
    m_pChannel->SetPan(0.0f);
  }
}

// --- Opening and closing ---------------------------------------------------

COpenALDevice::COpenALDevice(IFileSystem* files, IClock* clock, IAudioSession* session, IOpenALOutput* output)
    : m_Registry(files), m_pClock(clock), m_pSession(session), m_pOutput(output ? output : &m_DefaultOutput) {}

// Inside a destructor the call resolves to this class's own Shutdown. After an explicit Shutdown
// it finds empty lists, null handles and cleared flags, so nothing is closed twice.
COpenALDevice::~COpenALDevice() { Shutdown(); }

void COpenALDevice::Init() {
  CAudioDevice::Init();
  // A second Init while the device is open changes nothing.
  if (m_pDevice) return;
  if (m_pSession) {
    // The session comes first because it publishes the output rate that is read below for the
    // mixer and the context.
    m_pSession->StartSession();
    m_bSessionStarted = true;
  }
  m_pDevice = m_pOutput->OpenDevice();
  if (!m_pDevice) return;
  const u32 rate = AudioSession_GetSampleRate();
  alcMacOSXMixerOutputRate(static_cast<double>(rate));
  m_pContext = m_pOutput->CreateContext(m_pDevice, rate);
  // Without a context nothing can play: the device stays silent.
  if (!m_pContext) return;
  alcMakeContextCurrent(m_pContext);

  // Filled before the refill thread starts, emptied after it ended: the
  // thread reads the callbacks without a lock.
  m_aCallbacks.Reserve(kChannelCount);
  for (u32 i = 0; i < kChannelCount; ++i) {
    CAudioChannelAL* channel = new (std::nothrow) CAudioChannelAL();
    // Out of memory the device goes on with the channels made so far.
    if (!channel) break;
    channel->Init(this);
    m_FreeChannels.Append(channel);
  }
  SetUpListener();
  // Last, once the channels exist, since the thread starts polling at once.
  StartRefill();
}

void COpenALDevice::SetUpListener() {
  // The first three numbers are the viewing direction (along -z), the last three the up vector
  // (+y). With the listener at the origin, a source's x position is then heard as left or right.
  const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
  alListenerfv(AL_ORIENTATION, orientation);
  alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
  alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
}

void COpenALDevice::StartRefill() {
  if (alHasSourceNotifications() || !m_pOutput->IsRealTime()) return;
  // Set before the start, because the thread tests the flag before its first pass and would
  // otherwise end immediately. A failed start takes it back.
  m_bRunRefill.store(true);
  m_bRefillStarted = m_RefillThread.Start(&RefillThreadEntry, this, kRefillPriority);
  if (!m_bRefillStarted) m_bRunRefill.store(false);
}

void COpenALDevice::StopRefill() {
  if (!m_bRefillStarted) return;
  m_bRunRefill.store(false);
  m_RefillThread.Cancel();
  m_bRefillStarted = false;
}

void COpenALDevice::Shutdown() {
  // Before the lock and the teardown, so that no poll runs while channels and their sources
  // disappear.
  StopRefill();
  {
    CDeviceLock lock(m_Lock);
    // The channels go while their context still exists and before the device is closed.
    DestroyChannels(m_FreeChannels);
    DestroyChannels(m_ActiveChannels);
  }
  if (m_pContext) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_pContext);
    m_pContext = nullptr;
  }
  if (m_pDevice) {
    m_pOutput->CloseDevice(m_pDevice);
    m_pDevice = nullptr;
  }
  m_aCallbacks.Clear();
  m_bSuspended = false;
  m_bOutputLost = false;
  if (m_bSessionStarted) {
    m_pSession->EndSession();
    m_bSessionStarted = false;
  }
  CAudioDevice::Shutdown();
}

// Takes the first channel until none is left, which relies on a deleted channel unlinking itself
// from its list.
void COpenALDevice::DestroyChannels(TLinkedList<CAudioChannelAL>& list) {
  while (CAudioChannelAL* channel = list.GetFirst()) delete channel;
}

// --- The refill ------------------------------------------------------------

void* COpenALDevice::RefillThreadEntry(void* device) {
  static_cast<COpenALDevice*>(device)->RefillThread();
  return nullptr;
}

void COpenALDevice::RefillThread() {
  while (m_bRunRefill.load()) {
    const double start = m_pClock ? m_pClock->GetSeconds() : 0.0;
    PollSources();
    const double took = m_pClock ? m_pClock->GetSeconds() - start : 0.0;
    // The pass's own time counts towards the period: after a 2 ms pass the thread sleeps about
    // 3000 microseconds, after a 7 ms pass not at all. Without a clock it sleeps the full 5 ms.
    const double rest = kRefillPeriod - took;
    if (rest > 0.0) CThread::Sleep(static_cast<u32>(rest * 1000000.0));
  }
}

void COpenALDevice::PollSources() {
  const u32 count = m_aCallbacks.GetCount();
  for (u32 i = 0; i < count; ++i) {
    const SSourceCallback& record = m_aCallbacks[i];
    // A record whose source name is no longer valid is skipped rather than queried.
    if (!record.m_pfnCallback || !alIsSource(record.m_uSource)) continue;
    ALint processed = 0;
    alGetSourcei(record.m_uSource, AL_BUFFERS_PROCESSED, &processed);
    if (processed > 0) record.m_pfnCallback(record.m_uSource, AL_BUFFERS_PROCESSED, record.m_pUserData);
  }
}

void COpenALDevice::AddSourceCallback(ALuint source, FSourceNotificationProc callback, void* userData) {
  if (!alIsSource(source)) return;
  // With the extension OpenAL keeps the registration and the list stays empty; StartRefill makes
  // the same test and starts no thread.
  if (alHasSourceNotifications()) {
    alSourceAddNotification(source, AL_BUFFERS_PROCESSED, callback, userData);
    return;
  }
  for (const SSourceCallback& record : m_aCallbacks) {
    // The same source, callback and user data are recorded once, so one poll does not call back
    // twice.
    if (record.m_uSource == source && record.m_pfnCallback == callback && record.m_pUserData == userData) return;
  }
  m_aCallbacks.Append(SSourceCallback{callback, source, userData});
}

void COpenALDevice::RemoveSourceCallback(ALuint source, FSourceNotificationProc callback, void* userData) {
  if (alHasSourceNotifications()) {
    alSourceRemoveNotification(source, AL_BUFFERS_PROCESSED, callback, userData);
    return;
  }
  for (u32 i = 0; i < m_aCallbacks.GetCount(); ++i) {
    const SSourceCallback& record = m_aCallbacks[i];
    // All three values must match, as when adding; an unknown combination is ignored.
    if (record.m_uSource == source && record.m_pfnCallback == callback && record.m_pUserData == userData) {
      m_aCallbacks.RemoveAt(i);
      return;
    }
  }
}

// --- Voices ----------------------------------------------------------------

CAudioVoiceBase* COpenALDevice::CreateVoice(CSample* sample) {
  CAudioVoice* voice = new (std::nothrow) CAudioVoice();
  if (voice) voice->SetSample(sample);
  return voice;
}

void COpenALDevice::FreeChannel(CAudioChannelAL* channel) {
  if (channel) m_FreeChannels.Append(channel);
}

bool COpenALDevice::IsPlaying(CAudioVoiceBase* voice) {
  CAudioChannelAL* channel = voice ? AsVoice(voice)->m_pChannel : nullptr;
  return channel && channel->IsPlaying();
}

bool COpenALDevice::IsPaused(CAudioVoiceBase* voice) {
  CAudioChannelAL* channel = voice ? AsVoice(voice)->m_pChannel : nullptr;
  return channel && channel->IsPaused();
}

bool COpenALDevice::IsStopped(CAudioVoiceBase* voice) {
  if (!voice) return false;
  CAudioChannelAL* channel = AsVoice(voice)->m_pChannel;
  // A voice without a channel counts as stopped, whether it has ended or was never started; a null
  // voice does not.
  return !channel || channel->IsFree();
}

void COpenALDevice::SetPan(CAudioVoiceBase* voice, float pan) {
  if (!voice) return;
  CAudioVoice* v = AsVoice(voice);
  // The clamped value stays on the voice even while no channel is bound: 1.5 is kept as 1.
  v->m_fPan = Clamp(pan, -1.0f, 1.0f);
  if (v->m_pChannel) v->m_pChannel->SetPan(v->m_fPan);
}

void COpenALDevice::SetPitch(CAudioVoiceBase* voice, float pitch) {
  if (!voice) return;
  CAudioVoice* v = AsVoice(voice);
  v->m_fPitch = pitch;
  if (v->m_pChannel) v->m_pChannel->SetPitch(pitch);
}

void COpenALDevice::SetVolume(CAudioVoiceBase* voice, float volume) {
  if (!voice) return;
  CAudioVoice* v = AsVoice(voice);
  // A volume of 1 becomes a gain of 2. SetSample stores the sample's volume as the gain without
  // doubling it.
  v->m_fVolume = 2.0f * volume;
  if (v->m_pChannel) v->m_pChannel->SetGain(v->m_fVolume);
}

void COpenALDevice::SetLoop(CAudioVoiceBase* voice, bool loop) {
  if (!voice) return;
  CAudioVoice* v = AsVoice(voice);
  v->m_bLoop = loop;
  if (v->m_pChannel) v->m_pChannel->SetLoop(loop);
}

void COpenALDevice::Play(CAudioVoiceBase* voice, bool restart) {
  if (!voice) return;
  CAudioVoice* v = AsVoice(voice);
  if (CAudioChannelAL* channel = v->m_pChannel) {
    // A voice that is already sounding is left alone, even when a restart is asked for.
    if (channel->IsPlaying()) return;
    channel->RequestRestart(v, restart);
    channel->Play(v);
    return;
  }
  CAudioChannelAL* channel = m_FreeChannels.GetFirst();
  if (!channel) return;
  // Listed as active before it plays, because Suspend, Resume and Update reach sounding channels
  // through this list.
  m_ActiveChannels.Append(channel);
  channel->Play(v);
}

void COpenALDevice::Pause(CAudioVoiceBase* voice) {
  if (voice && AsVoice(voice)->m_pChannel) AsVoice(voice)->m_pChannel->Pause(AsVoice(voice));
}

void COpenALDevice::Stop(CAudioVoiceBase* voice) {
  if (voice && AsVoice(voice)->m_pChannel) AsVoice(voice)->m_pChannel->Stop(AsVoice(voice));
}

// --- The whole output --------------------------------------------------------

void COpenALDevice::Suspend() {
  if (m_bSuspended) return;
  CDeviceLock lock(m_Lock);
  m_bSuspended = true;
  // Channels are told first, while the context is still current; after that the context is
  // detached and suspended.
  for (CAudioChannelAL* c = m_ActiveChannels.GetFirst(); c; c = c->GetNext()) {
    c->SetSuspended(true);
  }
  alcMakeContextCurrent(nullptr);
  if (m_pContext) alcSuspendContext(m_pContext);
}

void COpenALDevice::Resume() {
  if (!m_bSuspended) return;
  CDeviceLock lock(m_Lock);
  m_bSuspended = false;
  // The reverse of Suspend: the context must be current and processing again before the channels
  // continue.
  if (m_pContext) {
    alcMakeContextCurrent(m_pContext);
    alcProcessContext(m_pContext);
  }
  for (CAudioChannelAL* c = m_ActiveChannels.GetFirst(); c; c = c->GetNext()) {
    c->SetSuspended(false);
  }
}

bool COpenALDevice::IsOtherAudioPlaying() { return m_pSession && m_pSession->IsOtherMusicPlaying(); }

void COpenALDevice::Update() {
  CAudioChannelAL* channel = m_ActiveChannels.GetFirst();
  while (channel) {
    // Read before Release, which moves the channel to the free list; its link would then no longer
    // lead through the active channels.
    CAudioChannelAL* next = channel->GetNext();
    if (channel->IsFinished()) channel->Release();
    channel = next;
  }
  WatchOutput();
}

void COpenALDevice::WatchOutput() {
  if (!m_pContext) return;
  const double now = m_pClock ? m_pClock->GetSeconds() : 0.0;
  if (!m_bOutputLost) {
    if (m_pOutput->IsConnected(m_pDevice)) return;
    m_bOutputLost = true;
    // An output lost at 10.0 s is first tried again at 11.0 s; if that try fails, the next one is
    // due a second later.
    m_dNextReopen = now + kReopenPeriod;
    if (m_pSession) {
      m_pSession->OnOutputLost();
    } else {
      Suspend();
    }
    return;
  }
  if (now < m_dNextReopen) return;
  m_dNextReopen = now + kReopenPeriod;
  if (!ReopenOutput()) return;
  m_bOutputLost = false;
  if (m_pSession) {
    m_pSession->OnOutputBack();
  } else {
    Resume();
  }
}

bool COpenALDevice::ReopenOutput() {
  // The new device and context are made before the old ones are touched, so a failed try leaves
  // everything as it was.
  ALCdevice* device = m_pOutput->OpenDevice();
  if (!device) return false;
  ALCcontext* context = m_pOutput->CreateContext(device, AudioSession_GetSampleRate());
  if (!context) {
    m_pOutput->CloseDevice(device);
    return false;
  }
  // The thread reads the callback records without the lock, so it must have ended before the
  // channels exchange their sources.
  StopRefill();
  {
    CDeviceLock lock(m_Lock);
    // The lost output's sources and buffers go with its context.
    alcMakeContextCurrent(m_pContext);
    for (TLinkedList<CAudioChannelAL>* list : {&m_FreeChannels, &m_ActiveChannels}) {
      for (CAudioChannelAL* c = list->GetFirst(); c; c = c->GetNext()) c->DropSource();
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_pContext);
    m_pOutput->CloseDevice(m_pDevice);
    m_pDevice = device;
    m_pContext = context;
    alcMakeContextCurrent(m_pContext);
    SetUpListener();
    // A second pass over both lists, since new sources can only be made once the new context is
    // current. Free channels get theirs too, ready for a later Play.
    for (TLinkedList<CAudioChannelAL>* list : {&m_FreeChannels, &m_ActiveChannels}) {
      for (CAudioChannelAL* c = list->GetFirst(); c; c = c->GetNext()) c->MakeSource();
    }
    // Only active channels carry a voice and stream to continue, and they need their new source
    // first.
    for (CAudioChannelAL* c = m_ActiveChannels.GetFirst(); c; c = c->GetNext()) c->Reattach();
  }
  StartRefill();
  return true;
}

// --- Loading -------------------------------------------------------------------

CAudioData* COpenALDevice::CreateAudioData() { return new (std::nothrow) CAudioDataOpenAL(); }

// The description is not used here; FindSample copies its settings afterwards.
TSmartPtr<CSample> COpenALDevice::LoadSample(const String& name, const CSample&) {
  TSmartPtr<CSample> sample = new (std::nothrow) CSample();
  if (!sample) return nullptr;
  // A failed load leaves the audio data null and the reason in the sample, which is returned all
  // the same; null is returned only when the sample itself cannot be allocated.
  sample->m_spAudioData = m_Registry.Load(name.GetCStr(), &CreateAudioData, false, &sample->m_sLoadFailure);
  return sample;
}

}  // namespace vost
