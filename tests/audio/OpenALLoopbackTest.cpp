// The OpenAL device rendering into memory through openal-soft's loopback
// device: what the mix holds, frame by frame, also across an output that is
// lost and comes back.

#include "AudioTestSupport.h"
#include "audio/OpenALDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

constexpr u32 kRate = 22050;
/// Frames mixed between two refills.
constexpr u32 kSlice = 256;
/// Below this a frame counts as silent.
constexpr int kSilence = 64;

struct SMix {
  std::vector<i16> left;
  std::vector<i16> right;

  /// First and one past the last frame louder than silence; (0, 0) if none.
  std::pair<size_t, size_t> Span() const {
    size_t first = left.size();
    size_t last = 0;
    for (size_t i = 0; i < left.size(); ++i) {
      if (std::abs(left[i]) > kSilence || std::abs(right[i]) > kSilence) {
        if (first == left.size()) first = i;
        last = i + 1;
      }
    }
    return first < last ? std::make_pair(first, last) : std::make_pair(size_t(0), size_t(0));
  }
};

/// A session that hears of a lost output and does nothing about it.
class CIdleSession : public IAudioSession {
 public:
  void StartSession() override {}
  void EndSession() override {}
  bool IsOtherMusicPlaying() override { return false; }
  void OnOutputLost() override {}
  void OnOutputBack() override {}
};

double Energy(const std::vector<i16>& samples) {
  double sum = 0.0;
  for (i16 s : samples) sum += static_cast<double>(s) * s;
  return sum;
}

class OpenALLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!COpenALLoopbackOutput::IsAvailable()) GTEST_SKIP() << "OpenAL has no loopback device";
    AudioSession_SetSampleRate(kRate);
    for (const char* name : {"tone_1khz.psn", "alarm_loop.psn"})
      files.files[std::string("sounds/") + name] = GameSound(name);
    device = std::make_unique<COpenALDevice>(&files, &clock, nullptr, &output);
    device->Init();
    ASSERT_TRUE(device->IsOpen());
    EXPECT_FALSE(device->IsRefillThreadRunning());
  }
  void TearDown() override {
    if (voice) {
      device->Stop(voice);
      delete voice;
    }
  }

  void Play(const char* name, float pan) {
    TSmartPtr<CSample> sample = device->FindSample(String(name), CSample());
    voice = device->CreateVoice(sample.Get());
    device->Play(voice, false);
    device->SetPan(voice, pan);
  }

  /// Mixes `seconds`, refilling between slices as the refill thread would.
  SMix Render(double seconds) {
    SMix mix;
    std::vector<i16> slice(2 * kSlice);
    for (u32 done = 0; done < seconds * kRate; done += kSlice) {
      device->PollSources();
      output.Render(slice.data(), kSlice);
      for (u32 i = 0; i < kSlice; ++i) {
        mix.left.push_back(slice[2 * i]);
        mix.right.push_back(slice[2 * i + 1]);
      }
    }
    return mix;
  }

  CMemoryFileSystem files;
  CSteppedClock clock;
  CScriptedLoopback output;
  CIdleSession idleSession;
  std::unique_ptr<COpenALDevice> device;
  CAudioVoiceBase* voice = nullptr;
};

}  // namespace

TEST_F(OpenALLoopbackTest, TheToneSoundsAtOneKilohertzForItsLengthThenSilence) {
  Play("sounds/tone_1khz.psn", 0.0f);
  const SMix mix = Render(1.0);
  const auto [first, last] = mix.Span();
  // The first refill comes one slice after the start.
  EXPECT_LE(first, 2 * kSlice);
  EXPECT_NEAR(static_cast<double>(last - first) / kRate, 0.5, 0.005);
  int crossings = 0;
  for (size_t i = first + 1; i < last; ++i) {
    if ((mix.left[i - 1] < 0) != (mix.left[i] < 0)) ++crossings;
  }
  // Two a millisecond.
  EXPECT_NEAR(crossings, 1000, 10);
  EXPECT_NEAR(Energy(mix.left), Energy(mix.right), Energy(mix.left) * 0.01);

  device->Update();
  EXPECT_TRUE(device->IsStopped(voice));
}

TEST_F(OpenALLoopbackTest, PanMovesTheSoundToOneSide) {
  Play("sounds/tone_1khz.psn", -1.0f);
  const SMix left = Render(0.15);
  EXPECT_GT(Energy(left.left), 20 * Energy(left.right));
  // The mixer glides to a new position over a few hundredths of a second.
  device->SetPan(voice, 1.0f);
  Render(0.1);
  const SMix right = Render(0.15);
  EXPECT_GT(Energy(right.right), 20 * Energy(right.left));
}

TEST_F(OpenALLoopbackTest, ALoopingSoundPlaysPastItsEnd) {
  // 1.2 s, looping by its file's flag.
  Play("sounds/alarm_loop.psn", 0.0f);
  const SMix mix = Render(3.0);
  const auto [first, last] = mix.Span();
  EXPECT_LE(first, 2 * kSlice);
  EXPECT_EQ(last, mix.left.size());
  device->Update();
  EXPECT_TRUE(device->IsPlaying(voice));
}

TEST_F(OpenALLoopbackTest, ALostOutputIsSilentUntilOneOpensAgainThenTheLoopPlaysOn) {
  Play("sounds/alarm_loop.psn", 0.0f);
  const SMix before = Render(0.2);
  EXPECT_EQ(before.Span().second, before.left.size());

  output.connected = false;
  output.available = false;
  device->Update();
  EXPECT_TRUE(device->IsOutputLost());
  // Without a session the device suspends itself.
  EXPECT_TRUE(device->IsSuspended());
  // Silent once the mixer's short fade-out is done.
  EXPECT_LE(Render(0.2).Span().second, 64u);
  // Another output is tried once a period of the device's clock.
  const int opens = output.opens;
  clock.seconds += 0.5 * COpenALDevice::kReopenPeriod;
  device->Update();
  EXPECT_EQ(output.opens, opens);
  clock.seconds += 0.5 * COpenALDevice::kReopenPeriod;
  device->Update();
  EXPECT_EQ(output.opens, opens + 1);
  EXPECT_TRUE(device->IsOutputLost());

  output.available = true;
  clock.seconds += COpenALDevice::kReopenPeriod;
  device->Update();
  EXPECT_EQ(output.opens, opens + 2);
  EXPECT_FALSE(device->IsOutputLost());
  EXPECT_FALSE(device->IsSuspended());
  EXPECT_TRUE(device->IsPlaying(voice));
  const SMix mix = Render(0.3);
  const auto [first, last] = mix.Span();
  EXPECT_LE(first, 2 * kSlice);
  EXPECT_EQ(last, mix.left.size());
}

TEST_F(OpenALLoopbackTest, ASoundTheSessionLeftPlayingPlaysOnAnOutputThatOpensAgain) {
  device = std::make_unique<COpenALDevice>(&files, &clock, &idleSession, &output);
  device->Init();
  Play("sounds/alarm_loop.psn", 0.0f);
  output.connected = false;
  device->Update();
  ASSERT_TRUE(device->IsOutputLost());
  EXPECT_FALSE(device->IsSuspended());
  clock.seconds += COpenALDevice::kReopenPeriod;
  device->Update();
  ASSERT_FALSE(device->IsOutputLost());
  const SMix mix = Render(0.3);
  EXPECT_LE(mix.Span().first, 2 * kSlice);
  EXPECT_EQ(mix.Span().second, mix.left.size());
}
