/*
 * Turns nodes into sources and moves those sources between two lists. The play functions pick a
 * sample, wrap it in a new voice and source and append that to m_Active; the voice itself starts
 * later, in UpdateActive, which also passes finished sources on to m_Retiring. UpdateRetiring
 * fades, stops and drops them. A source sits in one list at a time, so appending it to one takes
 * it out of the other. The create functions share the same path but leave the source in no list.
 */
#include "sound/SoundManager.h"

#include "audio/AudioDevice.h"
#include "audio/Sample.h"
#include "foundation/Random.h"
#include "platform/Platform.h"
#include "sound/SoundSource.h"
#include "sound/SoundSource3D.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

namespace vost {

namespace {

CAudioDevice* GetAudioDevice() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetAudioDevice() : nullptr;
}

// Null when the node's resource is not a sample, which is how PickSample and Stop tell a group
// from a sample node.
CSample* SampleOf(const CDBNodePtr& node) { return KindCast<CSample>(node.GetResource()); }

}  // namespace

CSoundManager::CSoundManager() {
  m_Listener.rows[0] = {1.0f, 0.0f, 0.0f};
  m_Listener.rows[1] = {0.0f, 1.0f, 0.0f};
  m_Listener.rows[2] = {0.0f, 0.0f, 1.0f};
}

CSoundManager::~CSoundManager() { Clear(); }

void CSoundManager::Clear() {
  // StopMusic moves the music sources to the retiring list, so the two list clears below drop them
  // too. A source that nobody else holds is destroyed there, and its destructor stops the voice.
  StopMusic();
  m_Active.Clear();
  m_Retiring.Clear();
  m_Groups.Clear();
}

void CSoundManager::SetListener(const Matrix43& transform, float) { m_Listener = transform; }

// --- Groups -----------------------------------------------------------------------------

SSoundGroupState CSoundManager::GetGroupState(const String& name) const {
  return m_Groups.Find(name, SSoundGroupState());
}

CSample* CSoundManager::PickSample(CDBNodePtr& node) {
  if (CSample* sample = SampleOf(node)) return sample;
  const u32 count = node.GetChildCount();
  if (count == 0) return nullptr;

  const String name = node.GetName();
  SSoundGroupState state;
  const bool known = m_Groups.Find(name, state);
  // Copied before the cooldown and index change, because the old table entry is removed by name
  // and value further down.
  const SSoundGroupState stored = state;
  const float cooldown = node->GetReal("cooldown", 0.0f);
  if (cooldown > 0.0f) {
    // A denied pick changes nothing and draws nothing.
    if (state.m_fCooldown > 0.0f) return nullptr;
    state.m_fCooldown = cooldown;
  }
  CPlatform* platform = CPlatform::Get();
  IRandom* random = platform ? platform->GetRandom() : nullptr;
  // Without a random generator the draw is 0, so a group of several children alternates between
  // children 0 and 1.
  u32 index = (random ? random->Next() : 0) % count;
  // With three children and 1 picked last, draws 0, 1 and 2 give 0, 2 and 2. In a group of one the
  // index wraps back to 0, so its child repeats.
  if (static_cast<i32>(index) == state.m_iLastPicked) index = (index + 1) % count;
  // Stored before the child is looked at: a child without a sample still
  // counts as picked.
  if (known) m_Groups.Remove(name, stored);
  state.m_iLastPicked = static_cast<i32>(index);
  m_Groups.Insert(name, state);

  node = node.GetChild(index);
  return SampleOf(node);
}

void CSoundManager::UpdateGroups(float step) {
  for (auto& entry : m_Groups) {
    // The timer is not clamped: 0.05 less a step of 0.1 leaves -0.05, which PickSample treats as
    // run out because it tests for above 0.
    if (entry.m_value.m_fCooldown > 0.0f) entry.m_value.m_fCooldown -= step;
  }
}

// --- Making sources ------------------------------------------------------------------------

template <typename Source, typename... Args>
TSmartPtr<CSoundSource> CSoundManager::MakeSource(CSample* sample, Args... args) {
  CAudioDevice* device = GetAudioDevice();
  CAudioVoiceBase* voice = device ? device->CreateVoice(sample) : nullptr;
  Source* source = new (std::nothrow) Source(voice, this, args...);
  if (!source) {
    // The source would have owned the voice and deleted it in its destructor. With no source made,
    // the voice has to be stopped and deleted here.
    if (voice) device->Stop(voice);
    delete voice;
    return nullptr;
  }
  return TSmartPtr<CSoundSource>(source);
}

template <typename Source, typename... Args>
CSoundSource* CSoundManager::PlaySource(CDBNodePtr node, float volume, float rangeScale, float pitch, Args... args) {
  // Works on this function's own copy of the node, which PickSample may replace with the picked
  // child.
  CSample* sample = PickSample(node);
  if (!sample) return nullptr;
  const TSmartPtr<CSoundSource> source = MakeSource<Source>(sample, args...);
  if (!source) return nullptr;
  source->SetVolume(volume);
  if constexpr (std::is_base_of_v<CSoundSource3D, Source>) source->SetRange(sample->m_fRange * rangeScale);
  source->SetPitch(pitch);
  source->RequestStart(false);
  // The active list holds it from here on.
  return source.Get();
}

CSoundSource* CSoundManager::Play(CDBNodePtr node, float volume, float pitch) {
  return PlaySource<CSoundSource>(std::move(node), volume, 1.0f, pitch);
}

CSoundSource* CSoundManager::PlayAt(CDBNodePtr node, const Vec3* position, float volume, float rangeScale,
                                    float pitch) {
  return PlaySource<CSoundSource3D>(std::move(node), volume, rangeScale, pitch, position);
}

CSoundSource* CSoundManager::PlayAttached(CDBNodePtr node, CSGObject* object, float volume, float rangeScale,
                                          float pitch) {
  return PlaySource<CSoundSourceAttached>(std::move(node), volume, rangeScale, pitch, object);
}

TSmartPtr<CSoundSource> CSoundManager::CreateSource(CDBNodePtr node) {
  // The group's child is chosen now, not when the source starts, so creating a source already uses
  // up the group's cooldown and sets its last pick.
  return MakeSource<CSoundSource>(PickSample(node));
}

TSmartPtr<CSoundSource> CSoundManager::CreateSource3D(CDBNodePtr node, const Vec3* position) {
  return MakeSource<CSoundSource3D>(PickSample(node), position);
}

TSmartPtr<CSoundSource> CSoundManager::CreateSourceAttached(CDBNodePtr node, CSGObject* object) {
  return MakeSource<CSoundSourceAttached>(PickSample(node), object);
}

// --- Lists ------------------------------------------------------------------------------------

void CSoundManager::Activate(CSoundSource* source) {
  if (!source || m_Active.Contains(source)) return;
  source->SetManager(this);
  // A source that has played before still carries its started mark. Left set, IsFinished would be
  // true at the next update and the source would be retired instead of started.
  source->ClearStarted();
  m_Active.Append(source);
}

void CSoundManager::Retire(CSoundSource* source) {
  if (m_Active.Contains(source)) m_Retiring.Append(source);
}

void CSoundManager::RetireSource(const TSmartPtr<CSoundSource>& source) {
  if (source) source->Retire();
}

void CSoundManager::Stop(CDBNodePtr node) {
  CSample* wanted = SampleOf(node);
  const u32 children = wanted ? 0 : node.GetChildCount();
  for (CSoundSource* source = m_Active.GetLast(); source; source = source->GetPrevious()) {
    // A source without a sample plays nothing of any node.
    CSample* sample = source->GetSample();
    if (!sample) continue;
    // For a group `wanted` is null, so without the check above a source that has no sample would
    // match it.
    bool match = sample == wanted;
    for (u32 i = 0; i < children && !match; ++i) match = SampleOf(node.GetChild(i)) == sample;
    if (match) {
      Retire(source);
      return;
    }
  }
}

// The loop ends because Retire takes the last source out of the active list each time.
void CSoundManager::StopAll() {
  while (CSoundSource* last = m_Active.GetLast()) Retire(last);
}

// Only sets marks; the fade runs in each source's Update. At volume 0 UpdateActive pauses music
// but stops an effect, which then counts as finished and is retired, so ResumeAll brings back only
// sources that are still active.
void CSoundManager::PauseAll(bool pauseMusic) {
  for (CSoundSource* source = m_Active.GetLast(); source; source = source->GetPrevious())
    source->SetPaused(source->IsMusic() ? pauseMusic : true);
}

void CSoundManager::ResumeAll() {
  for (CSoundSource* source = m_Active.GetLast(); source; source = source->GetPrevious()) source->SetPaused(false);
}

void CSoundManager::SetDeviceActive(bool active) {
  CAudioDevice* device = GetAudioDevice();
  if (!device) return;
  if (active) {
    device->Resume();
  } else {
    device->Suspend();
  }
}

// --- The step ------------------------------------------------------------------------------------

void CSoundManager::Update(float step) {
  // The order matters: the music ramp and the sample cooldowns are brought up to date before
  // UpdateActive applies volumes and starts voices. The retiring list comes last, so a source that
  // finishes in this step is handled there in the same step.
  UpdateGroups(step);
  UpdateMusic(step);
  if (CAudioDevice* device = GetAudioDevice()) device->UpdateSampleCooldowns(step);
  UpdateActive(step);
  UpdateRetiring(step);
}

void CSoundManager::UpdateActive(float step) {
  CAudioDevice* device = GetAudioDevice();
  // Tested only when a source is about to start. An effect already playing goes on with its gain
  // multiplied to 0, and is heard again when the volume returns.
  const bool effectsAudible = m_fSfxVolume * m_fMasterVolume != 0.0f;
  // Newest first; the older neighbour is taken before the source may move.
  TSmartPtr<CSoundSource> source = m_Active.GetLast();
  while (source) {
    const TSmartPtr<CSoundSource> older = source->GetPrevious();
    source->Update(step);
    if (source->IsFinished()) {
      m_Retiring.Append(source.Get());
    } else if (source->GetCurrentVolume() == 0.0f) {
      // Paused music keeps its voice paused. Other silent sources are stopped; music among them
      // stays in the active list, as it never counts as finished, and starts once its volume rises
      // above 0.
      if (source->IsMusic() && source->IsPaused()) {
        source->Pause();
      } else {
        source->Stop();
      }
    } else if (!source->IsPlaying()) {
      if (device && device->GetActiveChannelCount() > kMaxBusyChannels) {
        // Waits for a channel; tried again at the next update.
      } else if (effectsAudible || source->IsMusic()) {
        source->Start();
      } else {
        // An effect that would be inaudible is dropped rather than kept waiting, so turning the
        // volume up later does not release a burst of old sounds.
        m_Retiring.Append(source.Get());
      }
    }
    source = older;
  }
}

void CSoundManager::UpdateRetiring(float step) {
  TSmartPtr<CSoundSource> source = m_Retiring.GetLast();
  while (source) {
    const TSmartPtr<CSoundSource> older = source->GetPrevious();
    const float volume = source->GetVolume();
    // From volume 1.0 the factor 0.85 needs 33 updates to get below 0.005 (0.0055 after 32, 0.0047
    // after 33); the next update stops the source. The fade overwrites the set volume, so a source
    // activated again needs its volume raised by its user.
    if (source->IsSmooth() && volume > kRetireFloor && source->IsPlaying()) {
      source->SetVolume(std::max(volume * kRetireFade, 0.0f));
      source->Update(step);
    } else {
      source->Stop();
      if (source->IsMusic()) ReleaseStoppedMusic(source.Get());
      // A voice that does not report stopped yet stays in the list, and Stop is called again at
      // the next update.
      if (source->IsStopped()) m_Retiring.Remove(source.Get());
    }
    source = older;
  }
}

}  // namespace vost
