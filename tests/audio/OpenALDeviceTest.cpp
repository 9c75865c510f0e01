// The OpenAL device on openal-soft's null driver, which mixes in real time
// and plays nowhere: channels, settings, stopping, suspending, and sounds
// that end.

#include "AudioTestSupport.h"
#include "audio/AudioCodecPSN.h"
#include "audio/OpenALDevice.h"
#include "foundation/PlatformClock.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

// Real playback is driven through COpenALDevice while its refill thread streams in the background.
// A sound passes through two stages at its end: the refill thread marks the channel finished, and
// only the device's Update on the test's thread takes it from the voice and frees it. The tests
// therefore wait for IsFinished first and call Update afterwards, since the moment of the first
// depends on real time. The fixture builds the sound files in memory, opens the device, and keeps
// a list of the voices to delete.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// Waits up to two seconds for `condition`.
bool WaitFor(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // The condition is tested before the clock, so one that already holds returns at once without a
  // sleep.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    CThread::Sleep(1000);
  }
  return true;
}

// Counts the starts and ends, so a test can see that the device pairs them, and lets it choose the
// answer about other music.
class CTestSession : public IAudioSession {
 public:
  void StartSession() override { ++starts; }
  void EndSession() override { ++ends; }
  bool IsOtherMusicPlaying() override { return otherMusic; }
  void OnOutputLost() override {}
  void OnOutputBack() override {}
  int starts = 0;
  int ends = 0;
  bool otherMusic = false;
};

// The device is given pointers to the files, clock and session, so they must outlive it. TearDown
// resets it while they still exist.
class OpenALDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A second of sound, and a twentieth of one.
    files.files["long.psn"] = MakePSND(HeaderOf(0, 22050), Bytes(11025, 0x19));
    // 1102 samples at 22050 Hz last 0.05 s. The flag announces one extra header byte, here 16 bits
    // per sample, which makes the data PCM instead of ADPCM.
    files.files["short.psn"] = MakePSND(HeaderOf(CAudioCodecPSN::kFieldBitsPerSample, 22050) + Bytes{16},
                                        PCMBytes(std::vector<short>(1102, 900)));
    device = std::make_unique<COpenALDevice>(&files, &clock, &session);
    device->Init();
    ASSERT_TRUE(device->IsOpen()) << "no OpenAL output (ALSOFT_DRIVERS=null expected)";
  }
  void TearDown() override {
    // Voices go before the device, because stopping one needs the device. The list owns them: a
    // test that deletes a voice itself must take it out first.
    for (CAudioVoiceBase* voice : voices) {
      device->Stop(voice);
      delete voice;
    }
    device.reset();
  }

  // Calls with the same name share one sample through the device's list, but each gets a voice of
  // its own, which the fixture deletes.
  CAudioVoice* Voice(const char* name) {
    TSmartPtr<CSample> sample = device->FindSample(String(name), CSample());
    CAudioVoice* voice = static_cast<CAudioVoice*>(device->CreateVoice(sample.Get()));
    voices.push_back(voice);
    return voice;
  }

  // Needs a voice that has a channel, so not one that is unplayed, dropped or already freed by
  // Update.
  static ALint SourceState(CAudioVoice* voice) { return alGetSourceState(voice->GetChannel()->GetSource()); }

  CMemoryFileSystem files;
  CTimer clock;
  CTestSession session;
  std::unique_ptr<COpenALDevice> device;
  std::vector<CAudioVoiceBase*> voices;
};

}  // namespace

// The play beyond the 32 channels is dropped without an error and steals no channel. It is not
// queued either: the voice has to be played again once a channel is free.
TEST_F(OpenALDeviceTest, ThirtyTwoVoicesPlayAndTheNextIsDropped) {
  EXPECT_EQ(session.starts, 1);
  EXPECT_TRUE(device->IsRefillThreadRunning());
  std::vector<CAudioVoice*> playing;
  for (u32 i = 0; i < COpenALDevice::kChannelCount; ++i) {
    playing.push_back(Voice("long.psn"));
    device->Play(playing.back(), false);
    EXPECT_TRUE(device->IsPlaying(playing.back())) << i;
  }
  CAudioVoice* extra = Voice("long.psn");
  device->Play(extra, false);
  EXPECT_EQ(device->GetActiveChannelCount(), 32u);
  EXPECT_FALSE(device->IsPlaying(extra));
  EXPECT_TRUE(device->IsStopped(extra));
  EXPECT_EQ(device->GetSampleCount(), 1u);

  // One ends; after the update the next play takes its channel.
  CAudioChannelAL* channel = playing[5]->GetChannel();
  device->Stop(playing[5]);
  ASSERT_TRUE(WaitFor([&] { return channel->IsFinished(); }));
  device->Update();
  EXPECT_TRUE(device->IsStopped(playing[5]));
  device->Play(extra, false);
  // All other channels are still taken, so the freed one is the only choice.
  EXPECT_EQ(extra->GetChannel(), channel);
  EXPECT_TRUE(device->IsPlaying(extra));
}

// Volume is doubled on its way in, 0.3 becoming 0.6 both on the source and in the voice. Pitch is
// held to -1..1 and mapped to a factor: above zero it is 1 + p, so 0.5 gives 1.5, and below zero 1
// + p / 2, so -1 gives 0.5.
TEST_F(OpenALDeviceTest, SettingsReachTheSource) {
  CAudioVoice* voice = Voice("long.psn");
  device->Play(voice, false);
  const ALuint source = voice->GetChannel()->GetSource();

  device->SetVolume(voice, 0.3f);
  ALfloat gain = 0.0f;
  alGetSourcef(source, AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.6f);
  EXPECT_FLOAT_EQ(voice->m_fVolume, 0.6f);

  struct SPitch {
    float pitch;
    float factor;
  };
  for (const SPitch& p :
       {SPitch{-1.0f, 0.5f}, SPitch{0.5f, 1.5f}, SPitch{3.0f, 2.0f}, SPitch{-3.0f, 0.5f}, SPitch{0.0f, 1.0f}}) {
    device->SetPitch(voice, p.pitch);
    EXPECT_FLOAT_EQ(voice->GetChannel()->GetPitchFactor(), p.factor) << p.pitch;
  }
  ALfloat alPitch = 0.0f;
  alGetSourcef(source, AL_PITCH, &alPitch);
  EXPECT_FLOAT_EQ(alPitch, 1.0f);

  // Pan is held to -1..1 and becomes the x coordinate of the source's position.
  device->SetPan(voice, 1.7f);
  EXPECT_FLOAT_EQ(voice->m_fPan, 1.0f);
  ALfloat x = 0.0f, y = 1.0f, z = 1.0f;
  alGetSource3f(source, AL_POSITION, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 1.0f);
  device->SetPan(voice, -4.0f);
  alGetSource3f(source, AL_POSITION, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, -1.0f);
}

// For a streaming voice Stop is only a request. A paused one is finished inside Stop itself, so no
// wait is needed there.
TEST_F(OpenALDeviceTest, StopWaitsForTheNextRefillAndAPausedVoiceStopsAtOnce) {
  CAudioVoice* voice = Voice("long.psn");
  device->Play(voice, false);
  CAudioChannelAL* channel = voice->GetChannel();
  ASSERT_TRUE(WaitFor([&] { return SourceState(voice) == AL_PLAYING; }));
  device->Stop(voice);
  // Only the refill carries the stop out, and only the update frees the channel.
  EXPECT_TRUE(device->IsPlaying(voice));
  ASSERT_TRUE(WaitFor([&] { return channel->IsFinished(); }));
  // The channel is finished and its source stopped, yet the voice still counts as playing, because
  // it keeps the channel until Update.
  EXPECT_TRUE(device->IsPlaying(voice));
  EXPECT_EQ(alGetSourceState(channel->GetSource()), AL_STOPPED);
  device->Update();
  EXPECT_FALSE(device->IsPlaying(voice));
  EXPECT_TRUE(device->IsStopped(voice));
  EXPECT_EQ(device->GetActiveChannelCount(), 0u);

  device->Play(voice, false);
  device->Pause(voice);
  EXPECT_TRUE(device->IsPaused(voice));
  EXPECT_FALSE(device->IsPlaying(voice));
  device->Stop(voice);
  EXPECT_TRUE(voice->GetChannel()->IsFinished());
}

// Suspends do not nest: one Resume undoes both. It also restarts the sources before it returns, so
// their state is checked without waiting.
TEST_F(OpenALDeviceTest, TwoSuspendsAndOneResumePlayAgain) {
  CAudioVoice* voice = Voice("long.psn");
  CAudioVoice* paused = Voice("long.psn");
  device->Play(voice, false);
  device->Play(paused, false);
  device->Pause(paused);
  ASSERT_TRUE(WaitFor([&] { return SourceState(voice) == AL_PLAYING; }));
  device->Suspend();
  device->Suspend();
  EXPECT_TRUE(device->IsSuspended());
  EXPECT_TRUE(device->IsPaused(voice));
  device->Resume();
  EXPECT_FALSE(device->IsSuspended());
  EXPECT_TRUE(device->IsPlaying(voice));
  EXPECT_EQ(SourceState(voice), AL_PLAYING);
  // What the game had paused plays again too.
  EXPECT_TRUE(device->IsPlaying(paused));
}

// A sound that runs out takes the same path as a stopped one, so without Update its voice would go
// on reporting that it plays.
TEST_F(OpenALDeviceTest, ASoundThatEndsKeepsItsChannelUntilTheUpdate) {
  CAudioVoice* voice = Voice("short.psn");
  device->Play(voice, false);
  CAudioChannelAL* channel = voice->GetChannel();
  ASSERT_TRUE(WaitFor([&] { return channel->IsFinished(); }));
  EXPECT_TRUE(device->IsPlaying(voice));
  device->Update();
  EXPECT_TRUE(device->IsStopped(voice));
  EXPECT_EQ(device->GetFreeChannelCount(), 32u);

  // Played again, it starts over on a fresh channel.
  device->Play(voice, true);
  EXPECT_TRUE(device->IsPlaying(voice));
  EXPECT_NE(voice->GetChannel(), channel);
}

// Deleting the voice detaches it at once, but the channel still streams and counts as active until
// the refill finishes it and Update collects it.
TEST_F(OpenALDeviceTest, AVoiceDestroyedWhileItStreamsLeavesItsChannelToEnd) {
  CAudioVoice* voice = Voice("long.psn");
  device->Play(voice, false);
  CAudioChannelAL* channel = voice->GetChannel();
  // Voice() added this one last; left in the list, TearDown would stop and delete it a second
  // time.
  voices.pop_back();
  delete voice;
  EXPECT_TRUE(channel->IsFree());
  ASSERT_TRUE(WaitFor([&] { return channel->IsFinished(); }));
  device->Update();
  EXPECT_EQ(device->GetActiveChannelCount(), 0u);
}

// A failed load is not reported as null: the sample and even its voice exist, and Play simply
// takes no channel for it.
TEST_F(OpenALDeviceTest, AFileThatDoesNotLoadGivesASampleWithoutDataThatNeverPlays) {
  TSmartPtr<CSample> sample = device->FindSample(String("missing.psn"), CSample());
  ASSERT_TRUE(sample);
  EXPECT_FALSE(sample->HasData());
  CAudioVoice* voice = Voice("missing.psn");
  device->Play(voice, false);
  EXPECT_FALSE(device->IsPlaying(voice));
  device->Update();
  EXPECT_EQ(device->GetActiveChannelCount(), 0u);
}

// The loop comes from the file's header, a flag plus a byte of 1, while volume and pitch come from
// the description. The volume is taken as it is, 0.8, without the doubling that SetVolume applies.
TEST_F(OpenALDeviceTest, TheVoiceTakesTheFilesLoopAndTheSamplesSettings) {
  files.files["loop.psn"] = MakePSND(HeaderOf(CAudioCodecPSN::kFieldLoopFlag, 22050) + Bytes{1}, Bytes(100, 0x19));
  CSample description;
  description.m_fVolume = 0.8f;
  description.m_fPitch = -0.5f;
  TSmartPtr<CSample> sample = device->FindSample(String("loop.psn"), description);
  CAudioVoice* voice = static_cast<CAudioVoice*>(device->CreateVoice(sample.Get()));
  voices.push_back(voice);
  EXPECT_TRUE(voice->m_bLoop);
  EXPECT_FLOAT_EQ(voice->m_fVolume, 0.8f);
  EXPECT_FLOAT_EQ(voice->m_fPitch, -0.5f);
  EXPECT_EQ(CAudioDevice::GetSampleVolume(voice), 0.8f);
  device->Play(voice, false);
  // The voice's pitch reaches the channel when it is played: 1 - 0.5 / 2 = 0.75.
  EXPECT_FLOAT_EQ(voice->GetChannel()->GetPitchFactor(), 0.75f);

  session.otherMusic = true;
  EXPECT_TRUE(device->IsOtherAudioPlaying());
}

// The device is shut down in the middle of a sound and the voice outlives it, so its channel
// pointer must be cleared. Play on the closed device then leaves it stopped.
TEST_F(OpenALDeviceTest, ShutdownClosesEverythingAndLeavesVoicesWithoutAChannel) {
  CAudioVoice* voice = Voice("long.psn");
  device->Play(voice, false);
  device->Shutdown();
  EXPECT_FALSE(device->IsOpen());
  EXPECT_FALSE(device->IsRefillThreadRunning());
  EXPECT_EQ(voice->GetChannel(), nullptr);
  EXPECT_EQ(device->GetSampleCount(), 0u);
  EXPECT_EQ(session.ends, 1);
  device->Play(voice, false);
  EXPECT_TRUE(device->IsStopped(voice));
  // A second Shutdown must not end the session again, or the starts and ends would no longer
  // match.
  device->Shutdown();
  EXPECT_EQ(session.ends, 1);
}
