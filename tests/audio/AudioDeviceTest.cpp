// The device base: the shared sample list and the silent defaults.

#include "audio/AudioDevice.h"
#include "audio/AudioSession.h"

#include <gtest/gtest.h>

using namespace vost;

namespace {

/// Loads a sample for every name, with data unless the name is "bad".
class CListDevice : public CAudioDevice {
 public:
  // The description is ignored on purpose, so any setting a test finds on the sample was put there
  // by FindSample. The counter tells a real load from a hit in the list.
  TSmartPtr<CSample> LoadSample(const String& name, const CSample&) override {
    ++loads;
    TSmartPtr<CSample> sample = new CSample();
    // A failed load is modelled as a sample without data, not as a null pointer.
    if (!(name == "bad")) {
      sample->m_spAudioData = new CAudioData();
      sample->m_spAudioData->m_fDuration = 1.5f;
    }
    return sample;
  }
  int loads = 0;
};

// Volume and pitch are open so that two requests for one name can disagree; the rest stays the
// same.
CSample Description(float volume, float pitch) {
  CSample description;
  description.m_bLoop = true;
  description.m_fVolume = volume;
  description.m_fRange = 30.0f;
  description.m_fPitch = pitch;
  description.m_fCooldown = 0.25f;
  description.m_bSmooth = false;
  return description;
}

}  // namespace

// The first request for a name loads the sample and stamps its settings and name on it. Later
// requests get the same object and their own settings are dropped, so 0.9 and -1.0 leave no trace.
TEST(AudioDevice, ANameIsLoadedOnceWithTheFirstRequestsSettings) {
  CListDevice device;
  TSmartPtr<CSample> first = device.FindSample(String("a.psn"), Description(0.5f, 0.2f));
  TSmartPtr<CSample> second = device.FindSample(String("a.psn"), Description(0.9f, -1.0f));
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(device.loads, 1);
  EXPECT_TRUE(first->m_bLoop);
  EXPECT_FLOAT_EQ(first->m_fVolume, 0.5f);
  EXPECT_FLOAT_EQ(first->m_fRange, 30.0f);
  EXPECT_FLOAT_EQ(first->m_fPitch, 0.2f);
  EXPECT_FLOAT_EQ(first->m_fCooldown, 0.25f);
  EXPECT_FALSE(first->m_bSmooth);
  EXPECT_EQ(first->m_sName, "a.psn");
  EXPECT_FLOAT_EQ(first->GetDuration(), 1.5f);

  // Names are compared exactly.
  TSmartPtr<CSample> upper = device.FindSample(String("A.psn"), CSample());
  EXPECT_NE(upper.Get(), first.Get());
  // A name that differs only in case costs another load and another entry, unlike in the codec
  // registry's cache.
  EXPECT_EQ(device.loads, 2);
  EXPECT_EQ(device.GetSampleCount(), 2u);
}

// The failed sample stays in the list, so asking again does not try the load a second time. Its
// duration reads 0 without data.
TEST(AudioDevice, ASampleWithoutDataIsListedAndFoundAgain) {
  CListDevice device;
  TSmartPtr<CSample> bad = device.FindSample(String("bad"), CSample());
  ASSERT_TRUE(bad);
  EXPECT_FALSE(bad->HasData());
  EXPECT_EQ(bad->GetDuration(), 0.0f);
  EXPECT_EQ(device.FindSample(String("bad"), CSample()).Get(), bad.Get());
  EXPECT_EQ(device.loads, 1);
}

// Removal goes by address, not by name: a stranger that is also called "a" takes nothing out.
TEST(AudioDevice, RemoveTakesOutOnlyThatObjectAndShutdownEmptiesTheList) {
  CListDevice device;
  TSmartPtr<CSample> a = device.FindSample(String("a"), CSample());
  TSmartPtr<CSample> b = device.FindSample(String("b"), CSample());
  TSmartPtr<CSample> stranger = new CSample();
  stranger->m_sName = "a";
  device.RemoveSample(stranger.Get());
  EXPECT_EQ(device.GetSampleCount(), 2u);
  device.RemoveSample(a.Get());
  EXPECT_EQ(device.GetSampleCount(), 1u);
  EXPECT_EQ(device.FindSample(String("b"), CSample()).Get(), b.Get());
  // The removed sample lives on with its holder.
  EXPECT_EQ(a->m_uiRefCnt, 1u);

  device.Shutdown();
  EXPECT_EQ(device.GetSampleCount(), 0u);
  // The test still holds the old "b", so its address cannot be reused and a different pointer
  // proves a new object.
  EXPECT_NE(device.FindSample(String("b"), CSample()).Get(), b.Get());
  // One load each for "a" and "b", and one for "b" after the shutdown.
  EXPECT_EQ(device.loads, 3);
}

// 0.05 minus 0.1 leaves -0.05, which is not pulled up to 0. The second update leaves it there, so
// zero or less means the cooldown is over and callers should not test for exactly 0.
TEST(AudioDevice, CooldownsCountDownOnlyWhileRunning) {
  CListDevice device;
  TSmartPtr<CSample> running = device.FindSample(String("a"), CSample());
  TSmartPtr<CSample> idle = device.FindSample(String("b"), CSample());
  running->m_fCooldownRemaining = 0.05f;
  device.UpdateSampleCooldowns(0.1f);
  EXPECT_NEAR(running->m_fCooldownRemaining, -0.05f, 1e-6f);
  EXPECT_EQ(idle->m_fCooldownRemaining, 0.0f);
  device.UpdateSampleCooldowns(0.1f);
  EXPECT_NEAR(running->m_fCooldownRemaining, -0.05f, 1e-6f);
}

// The base creates no voice, and its FindSample returns nothing and adds nothing to the list. The
// queries answer 0 or false for a null voice, and pitch and range also read 0 on a freshly built
// one.
TEST(AudioDevice, TheBaseIsSilentAndVoiceQueriesTakeNull) {
  CAudioDevice device;
  CSample sample;
  EXPECT_EQ(device.CreateVoice(&sample), nullptr);
  EXPECT_FALSE(device.FindSample(String("a"), sample));
  EXPECT_EQ(device.GetSampleCount(), 0u);
  EXPECT_EQ(device.GetActiveChannelCount(), 0u);
  EXPECT_FALSE(device.IsPlaying(nullptr));
  EXPECT_EQ(CAudioDevice::GetSampleVolume(nullptr), 0.0f);
  EXPECT_FALSE(CAudioDevice::IsSampleLooped(nullptr));
  CAudioVoiceBase voice;
  EXPECT_EQ(CAudioDevice::GetSamplePitch(&voice), 0.0f);
  EXPECT_EQ(CAudioDevice::GetSampleRange(&voice), 0.0f);
}

TEST(AudioSession, BeforeAnySessionTheDeviceMixes4096FramesAt22050Hz) {
  // No test of this suite starts a session.
  EXPECT_EQ(AudioSession_GetSampleRate(), 22050u);
  // At 22050 Hz this is about 186 ms of sound per buffer.
  EXPECT_EQ(AudioSession_GetBufferFrames(), 4096u);
}
