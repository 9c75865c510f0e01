#pragma once

// What the sound tests share: an audio device that records what it is asked
// (voices that play until a test ends them, 32 channels), a random source
// that answers from a script, a platform and an engine application handing
// them and the sound manager out, and the database of sample and group nodes
// in data/sounds.hxx, loaded.

#include "app/EngineGameApp.h"
#include "audio/AudioDevice.h"
#include "audio/Sample.h"
#include "database/DBManager.h"
#include "files/FileDevice.h"
#include "foundation/Event.h"
#include "foundation/Random.h"
#include "kinds/EngineDBKinds.h"
#include "platform/Platform.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>

namespace vost::test {

class CRecordingAudioDevice;

/// A voice of the recording device: what was last handed to it.
class CRecordedVoice : public CAudioVoiceBase {
 public:
  enum class EState { Idle, Playing, Paused, Stopped };

  CRecordedVoice(CRecordingAudioDevice& device, CSample* sample);
  ~CRecordedVoice() override;

  CRecordingAudioDevice& m_Device;
  EState m_eState = EState::Idle;
  float m_fVolume = -1.0f;
  float m_fPan = 0.0f;
  float m_fPitchShift = 0.0f;
  bool m_bLoop = false;
  int m_iPlays = 0;
  bool m_bLastRestart = false;
};

class CRecordingAudioDevice : public CAudioDevice {
 public:
  static constexpr u32 kChannels = 32;

  CAudioVoiceBase* CreateVoice(CSample* sample) override { return new CRecordedVoice(*this, sample); }
  u32 GetActiveChannelCount() override {
    u32 busy = m_uOtherBusy;
    for (CRecordedVoice* voice : m_Voices) {
      if (voice->m_eState == CRecordedVoice::EState::Playing || voice->m_eState == CRecordedVoice::EState::Paused)
        ++busy;
    }
    return busy;
  }
  bool IsPlaying(CAudioVoiceBase* voice) override { return State(voice) == CRecordedVoice::EState::Playing; }
  bool IsPaused(CAudioVoiceBase* voice) override { return State(voice) == CRecordedVoice::EState::Paused; }
  /// As OpenAL's: a voice without a channel is stopped.
  bool IsStopped(CAudioVoiceBase* voice) override {
    const CRecordedVoice::EState state = State(voice);
    return state != CRecordedVoice::EState::Playing && state != CRecordedVoice::EState::Paused;
  }
  void SetPan(CAudioVoiceBase* voice, float pan) override { Voice(voice)->m_fPan = pan; }
  void SetPitchShift(CAudioVoiceBase* voice, float shift) override { Voice(voice)->m_fPitchShift = shift; }
  void SetVolume(CAudioVoiceBase* voice, float volume) override { Voice(voice)->m_fVolume = volume; }
  void SetLoop(CAudioVoiceBase* voice, bool loop) override { Voice(voice)->m_bLoop = loop; }
  /// A voice without a sample, or one asked while every channel is busy, gets
  /// no channel and stays stopped; a paused voice continues.
  void Play(CAudioVoiceBase* voice, bool restart) override {
    CRecordedVoice* v = Voice(voice);
    v->m_bLastRestart = restart;
    if (v->m_eState != CRecordedVoice::EState::Paused && (!v->GetSample() || GetActiveChannelCount() >= kChannels)) {
      v->m_eState = CRecordedVoice::EState::Stopped;
      return;
    }
    v->m_eState = CRecordedVoice::EState::Playing;
    ++v->m_iPlays;
  }
  void Pause(CAudioVoiceBase* voice) override {
    if (State(voice) == CRecordedVoice::EState::Playing) Voice(voice)->m_eState = CRecordedVoice::EState::Paused;
  }
  void Stop(CAudioVoiceBase* voice) override { Voice(voice)->m_eState = CRecordedVoice::EState::Stopped; }
  void Resume() override { ++m_iResumes; }
  void Suspend() override { ++m_iSuspends; }
  bool IsOtherAudioPlaying() override { return m_bOtherAudio; }
  /// Every name has sound but those containing "missing".
  TSmartPtr<CSample> LoadSample(const String& name, const CSample&) override {
    TSmartPtr<CSample> sample(new CSample());
    if (!std::strstr(name.GetCStr(), "missing")) sample->m_spAudioData = new CAudioData();
    return sample;
  }

  /// A one-shot sound that came to its end.
  static void Finish(CSoundSource* source) {
    static_cast<CRecordedVoice*>(source->GetVoice())->m_eState = CRecordedVoice::EState::Stopped;
  }
  static CRecordedVoice* Voice(CAudioVoiceBase* voice) { return static_cast<CRecordedVoice*>(voice); }
  static CRecordedVoice::EState State(CAudioVoiceBase* voice) {
    return voice ? Voice(voice)->m_eState : CRecordedVoice::EState::Idle;
  }

  std::set<CRecordedVoice*> m_Voices;
  /// Channels other sounds hold.
  u32 m_uOtherBusy = 0;
  bool m_bOtherAudio = false;
  int m_iResumes = 0;
  int m_iSuspends = 0;
};

inline CRecordedVoice::CRecordedVoice(CRecordingAudioDevice& device, CSample* sample) : m_Device(device) {
  m_spSample = sample;
  m_Device.m_Voices.insert(this);
}

inline CRecordedVoice::~CRecordedVoice() { m_Device.m_Voices.erase(this); }

/// Answers Next from a script (0 once it runs out) and counts the draws.
class CScriptedSoundRandom final : public IRandom {
 public:
  void Seed(u32) override {}
  u32 GetSeed() override { return 0; }
  i32 NextSigned() override { return static_cast<i32>(Next()); }
  u32 Next() override {
    ++m_iDraws;
    if (m_Script.empty()) return 0;
    const u32 value = m_Script.front();
    m_Script.pop_front();
    return value;
  }
  float NextFloat() override { return 0.0f; }

  std::deque<u32> m_Script;
  int m_iDraws = 0;
};

class CSoundPlatform : public CPlatform {
 public:
  CSoundPlatform() { SetInstance(this); }
  CAudioDevice* GetAudioDevice() override { return m_pDevice; }
  IRandom* GetRandom() override { return &m_Random; }

  CRecordingAudioDevice m_Recorder;
  CAudioDevice* m_pDevice = &m_Recorder;
  CScriptedSoundRandom m_Random;
};

/// The engine application with the tests' database.
class CSoundApp : public CEngineGameApp {
 public:
  CDBManager* GetDBManager() override { return m_pDatabase; }
  CDBManager* m_pDatabase = nullptr;
};

/// The platform, the application with its sound manager, and the sounds'
/// database loaded: every test starts here.
class SoundTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  void SetUp() override {
    RegisterEngineDBKinds();
    m_pDatabase = new CDBManager();
    m_pDatabase->SetFileSystem(&m_Files);
    m_Listener.Bind(this, &SoundTest::OnText);
    m_pDatabase->SetTextListener(&m_Listener);
    ASSERT_TRUE(m_pDatabase->LoadFile("sounds.hxx", m_pDatabase->GetRoot()));
    ASSERT_EQ(m_Errors, "");
    m_Sounds = m_pDatabase->GetRoot().ResolveChild("sounds");
    ASSERT_TRUE(m_Sounds.IsValid());
    m_Sounds.LoadResources(nullptr, 0);
    m_App.SetSoundManager(m_pManager);
    m_App.m_pDatabase = m_pDatabase;
  }
  void TearDown() override {
    m_App.m_pDatabase = nullptr;
    m_App.SetSoundManager(nullptr);
    delete m_pManager;
    m_Sounds.Reset();
    delete m_pDatabase;
  }

  /// The node at `path` under "sounds" ("pair.first").
  CDBNodePtr Node(const char* path) const { return m_Sounds.ResolveString(String(path)); }
  CSample* SampleAt(const char* path) const { return KindCast<CSample>(Node(path).GetResource()); }
  void Step(int updates = 1) {
    for (int i = 0; i < updates; ++i) m_pManager->Update(kStep);
  }
  CRecordingAudioDevice& Device() { return m_Platform.m_Recorder; }
  static CRecordedVoice* VoiceOf(CSoundSource* source) { return CRecordingAudioDevice::Voice(source->GetVoice()); }

  CSoundPlatform m_Platform;
  CFileDevice m_Files{VOST_TEST_DATA_DIR, VOST_TEST_DATA_DIR};
  CDBManager* m_pDatabase = nullptr;
  CDBNodePtr m_Sounds;
  CSoundApp m_App;
  CSoundManager* m_pManager = new CSoundManager();

 private:
  void OnText(const String& text, CContext*) {
    if (std::strstr(text.GetCStr(), "error")) m_Errors += text.GetCStr();
  }

  TEventListener<String> m_Listener;
  std::string m_Errors;
};

}  // namespace vost::test
