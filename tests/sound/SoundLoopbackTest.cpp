// The sound manager on the OpenAL device rendering into memory through
// openal-soft's loopback device: a sample node played by name is heard.

#include "SoundTestSupport.h"
#include "audio/AudioSession.h"
#include "audio/OpenALDevice.h"
#include "foundation/PlatformClock.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace vost::test {
namespace {

constexpr u32 kRate = 22050;
/// Frames mixed between two refills.
constexpr u32 kSlice = 256;
/// The mixer's dither: below this root mean square the mix counts as silent.
constexpr double kQuiet = 16.0;

double Loudness(double rms, double seconds) { return rms * rms * 2 * seconds * kRate; }

class SoundLoopbackTest : public SoundTest {
 protected:
  void SetUp() override {
    if (!COpenALLoopbackOutput::IsAvailable()) GTEST_SKIP() << "OpenAL has no loopback device";
    SoundTest::SetUp();
    AudioSession_SetSampleRate(kRate);
    m_pOpenAL = std::make_unique<COpenALDevice>(&m_GameFiles, &m_Clock, nullptr, &m_Output);
    m_pOpenAL->Init();
    ASSERT_TRUE(m_pOpenAL->IsOpen());
    // The samples again, from the game's sound files this time.
    m_Sounds.UnloadResources();
    m_Platform.m_pDevice = m_pOpenAL.get();
    m_Sounds.LoadResources(nullptr, 0);
  }
  void TearDown() override {
    // The sources stop their voices on the device before it closes.
    SoundTest::TearDown();
    if (m_pOpenAL) m_pOpenAL->Shutdown();
  }

  /// The energy of `seconds` of the mix (both channels), stepping the manager
  /// and refilling every slice as the frame loop and the refill would.
  double Render(double seconds) {
    double energy = 0.0;
    std::vector<i16> slice(2 * kSlice);
    for (u32 done = 0; done < seconds * kRate; done += kSlice) {
      m_pManager->Update(static_cast<float>(kSlice) / kRate);
      m_pOpenAL->Update();
      m_pOpenAL->PollSources();
      m_Output.Render(slice.data(), kSlice);
      for (i16 value : slice) energy += static_cast<double>(value) * value;
    }
    return energy;
  }

  CFileDevice m_GameFiles{VOST_SOURCE_DIR "/data/archives/data", VOST_SOURCE_DIR "/data/archives/data"};
  CTimer m_Clock;
  COpenALLoopbackOutput m_Output;
  std::unique_ptr<COpenALDevice> m_pOpenAL;
};

TEST_F(SoundLoopbackTest, APlayedSampleNodeIsHeard) {
  ASSERT_NE(SampleAt("tone"), nullptr);
  EXPECT_LT(Render(0.1), Loudness(kQuiet, 0.1));
  CSoundSource* source = m_pManager->Play(Node("tone"), 0.5f, 0.0f);
  ASSERT_NE(source, nullptr);
  EXPECT_GT(Render(0.2), Loudness(1000.0, 0.2));
  // Over after its half second, and gone from the lists.
  Render(0.5);
  EXPECT_LT(Render(0.1), Loudness(kQuiet, 0.1));
  EXPECT_TRUE(m_pManager->GetActiveList().IsEmpty());
  EXPECT_TRUE(m_pManager->GetRetiringList().IsEmpty());
}

}  // namespace
}  // namespace vost::test
