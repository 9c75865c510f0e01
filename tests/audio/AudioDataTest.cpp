// The PCM readers' nearest-sample resampling and the codec registry's
// extension lookup and cache.

#include "AudioTestSupport.h"
#include "audio/AudioCodecRegistry.h"
#include "audio/AudioData.h"
#include "audio/OpenALDevice.h"
#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

// Two parts are exercised: CAudioData::Read, which resamples from a position the caller keeps in
// the request, and CAudioCodecRegistry::Load, which turns a file name into shared audio data.
// MakePCM supplies the sources for the first, copying samples into an allocated block and
// declaring one channel for every format except stereo. Read returns the frames written and
// reports the source samples consumed separately, since the two differ once rate or pitch changes.
// For the registry, files live in memory and their open count shows whether a load came from the
// cache.
TSmartPtr<CAudioData> MakePCM(const std::vector<i16>& samples, u32 rate, u32 format) {
  TSmartPtr<CAudioData> data = COpenALDevice::CreateAudioData();
  const size_t bytes = samples.size() * 2;
  void* block = Alloc(bytes);
  std::memcpy(block, samples.data(), bytes);
  data->SetData(format == kAudioFormatStereo16 ? 2 : 1, block, static_cast<u32>(bytes), rate, format);
  return data;
}

// Sample i is 10i + 1, so a value tells its own index and is never mistaken for the zeros after
// the end. Values fit 16 bits up to i = 3276.
std::vector<i16> Ramp(size_t count) {
  std::vector<i16> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<i16>(i * 10 + 1);
  return samples;
}

}  // namespace

// A step of 256 is one source sample per output frame. At 384 the 100 samples give 67 frames, the
// last taken from sample 99, and 67 × 384 / 256 rounds down to 100 consumed.
TEST(AudioData, NearestSampleStepsFollowRateAndPitch) {
  struct SCase {
    u32 rate;
    float pitch;
    u32 step;
  };
  const std::vector<i16> source = Ramp(100);
  for (const SCase& c :
       {SCase{22050, 1.0f, 256}, SCase{11025, 1.0f, 128}, SCase{22050, 2.0f, 512}, SCase{22050, 1.5f, 384}}) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(CAudioData::GetStep(c.rate, 22050, c.pitch), c.step);
    TSmartPtr<CAudioData> data = MakePCM(source, c.rate, kAudioFormatMono16);
    SAudioReadRequest request;
    // Far more than the 200 frames of the longest case, so each case also runs into the zeroed
    // tail.
    std::vector<i16> out(4096, 0x5555);
    request.m_pDestination = out.data();
    request.m_uCount = 4096;
    request.m_uRate = 22050;
    request.m_fPitch = c.pitch;
    u32 consumed = 0;
    const u32 written = data->Read(request, consumed);
    // Frames are written while the source lasts: ceil(100 × 256 / step).
    EXPECT_EQ(written, (100 * 256 + c.step - 1) / c.step);
    for (u32 k = 0; k < written; ++k) ASSERT_EQ(out[k], source[k * c.step / 256]) << k;
    for (u32 k = written; k < 4096; ++k) ASSERT_EQ(out[k], 0) << k;
    EXPECT_EQ(consumed, written * c.step / 256);
  }
}

TEST(AudioData, AReadGoesOnFromThePositionAndEndsAtTheData) {
  TSmartPtr<CAudioData> data = MakePCM(Ramp(100), 22050, kAudioFormatMono16);
  SAudioReadRequest request;
  i16 out[64];
  request.m_pDestination = out;
  request.m_uCount = 64;
  u32 consumed = 0;
  EXPECT_EQ(data->Read(request, consumed), 64u);
  // Read leaves m_uPosition alone; without this step the next read would return the same frames.
  request.m_uPosition += consumed;
  EXPECT_EQ(data->Read(request, consumed), 36u);
  // Sample 64 is 641 and sample 99 is 991: the second read neither repeats nor skips one at the
  // seam.
  EXPECT_EQ(out[0], 641);
  EXPECT_EQ(out[35], 991);
  request.m_uPosition += consumed;
  EXPECT_EQ(data->Read(request, consumed), 0u);
  EXPECT_EQ(consumed, 0u);
  // A position past the data reads from its end: nothing.
  request.m_uPosition = 5000;
  EXPECT_EQ(data->Read(request, consumed), 0u);
}

// 20 × 256 / 44100 is about 0.12, which becomes 0. Both the PCM and the ADPCM path must treat that
// as nothing to play.
TEST(AudioData, ARateTooLowToStepPlaysNothing) {
  // 20 Hz against 44100: the step rounds to 0, and a read that never advanced
  // would hand out the first frame for ever.
  EXPECT_EQ(CAudioData::GetStep(20, 44100, 1.0f), 0u);
  for (const u32 format : {kAudioFormatMono16, kAudioFormatADPCM}) {
    SCOPED_TRACE(format);
    TSmartPtr<CAudioData> data = MakePCM(Ramp(100), 20, format);
    SAudioReadRequest request;
    i16 out[64];
    request.m_pDestination = out;
    request.m_uCount = 64;
    request.m_uRate = 44100;
    // The request carries its own ADPCM reader, which has to be opened on the data before Read; it
    // refuses the mono PCM.
    ASSERT_EQ(request.m_ADPCM.Open(data.Get()), format == kAudioFormatADPCM);
    // A value other than 0 shows that Read itself clears the count, even when it writes no frame.
    u32 consumed = 7;
    EXPECT_EQ(data->Read(request, consumed), 0u);
    EXPECT_EQ(consumed, 0u);
    for (const i16 sample : out) ASSERT_EQ(sample, 0);
  }
}

// Mixing to mono averages the pair: 100 and -100 cancel to 0, while 7 and 8 give 7.5, rounded to
// 8. The pairs at both limits come out unchanged, which a sum kept in 16 bits would not manage.
TEST(AudioData, ChannelsAreCopiedDuplicatedOrMixed) {
  TSmartPtr<CAudioData> stereo = MakePCM({100, -100, 7, 8, -32768, -32768, 32767, 32767}, 22050, kAudioFormatStereo16);
  TSmartPtr<CAudioData> mono = MakePCM({5, -6}, 22050, kAudioFormatMono16);
  SAudioReadRequest request;
  i16 out[8];
  u32 consumed = 0;
  request.m_pDestination = out;
  request.m_uCount = 4;

  request.m_uChannels = 1;
  ASSERT_EQ(stereo->Read(request, consumed), 4u);
  EXPECT_EQ(std::vector<i16>(out, out + 4), (std::vector<i16>{0, 8, -32768, 32767}));
  request.m_uChannels = 2;
  ASSERT_EQ(stereo->Read(request, consumed), 4u);
  EXPECT_EQ(std::vector<i16>(out, out + 8), (std::vector<i16>{100, -100, 7, 8, -32768, -32768, 32767, 32767}));
  // Mono data ends after two of the four frames asked for, so the other two are zeroed in both
  // channels.
  ASSERT_EQ(mono->Read(request, consumed), 2u);
  EXPECT_EQ(std::vector<i16>(out, out + 8), (std::vector<i16>{5, 5, -6, -6, 0, 0, 0, 0}));
}

// All three names hold the same valid bytes, so only the name can decide the outcome. "ps" has no
// extension at all.
TEST(AudioCodecRegistry, TheExtensionPicksTheCodecWhateverItsCase) {
  CMemoryFileSystem files;
  const Bytes file = MakePSND(HeaderOf(0, 22050), {0x70, 0x07});
  files.files["sounds/Tone.PSN"] = file;
  files.files["sounds/tone.wav"] = file;
  files.files["ps"] = file;
  CAudioCodecRegistry registry(&files);

  TSmartPtr<CAudioData> data = registry.Load("sounds/Tone.PSN", COpenALDevice::CreateAudioData, false);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->m_uFormat, kAudioFormatADPCM);
  EXPECT_EQ(data->m_uSize, 2u);
  EXPECT_FLOAT_EQ(data->m_fDuration, 4.0f / 22050.0f);
  EXPECT_EQ(data->m_sName, "sounds/Tone.PSN");
  EXPECT_FALSE(registry.Load("sounds/tone.wav", COpenALDevice::CreateAudioData, false));
  EXPECT_FALSE(registry.Load("ps", COpenALDevice::CreateAudioData, false));
  EXPECT_FALSE(registry.Load("sounds/missing.psn", COpenALDevice::CreateAudioData, false));
  // The sound is still alive in the cache here, yet without a factory the load gives nothing.
  EXPECT_FALSE(registry.Load("sounds/Tone.PSN", nullptr, false));
  EXPECT_EQ(registry.GetCachedCount(), 1u);
}

// The memory file system matches names exactly, so both spellings need an entry: the second one is
// opened by its own name once the first copy is gone.
TEST(AudioCodecRegistry, ALiveCopyIsSharedAndADeadOneLoadedAgain) {
  CMemoryFileSystem files;
  const Bytes file = MakePSND(HeaderOf(0, 22050), {0x70, 0x07});
  files.files["sounds/a.psn"] = file;
  files.files["SOUNDS\\A.PSN"] = file;
  CAudioCodecRegistry registry(&files);

  TSmartPtr<CAudioData> first = registry.Load("sounds/a.psn", COpenALDevice::CreateAudioData, false);
  ASSERT_TRUE(first);
  // Another letter case and slash: the same file to the cache.
  TSmartPtr<CAudioData> shared = registry.Load("SOUNDS\\A.PSN", COpenALDevice::CreateAudioData, false);
  EXPECT_EQ(shared.Get(), first.Get());
  EXPECT_EQ(files.opens, 1);

  // The cache holds no reference of its own. When the last holder lets go the data dies, and the
  // next load opens the file again and takes over the same entry.
  first.Reset();
  shared.Reset();
  TSmartPtr<CAudioData> again = registry.Load("SOUNDS\\A.PSN", COpenALDevice::CreateAudioData, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(files.opens, 2);
  EXPECT_EQ(registry.GetCachedCount(), 1u);
  EXPECT_EQ(again->m_sName, "SOUNDS\\A.PSN");
}

// The first factory makes no object and the second makes one that refuses the loaded block. Either
// way the block has to be freed by the load, which the live block count shows.
TEST(AudioCodecRegistry, AFailedFactoryOrAKindThatTakesNoBlockLeavesNothing) {
  CMemoryFileSystem files;
  files.files["a.psn"] = MakePSND(HeaderOf(0, 22050), {0x70, 0x07});
  CAudioCodecRegistry registry(&files);
  const i64 blocks = GetLiveBlockCount();
  EXPECT_FALSE(registry.Load(
      "a.psn", [] { return static_cast<CAudioData*>(nullptr); }, false));
  EXPECT_FALSE(registry.Load(
      "a.psn", [] { return new CAudioData(); }, false));
  EXPECT_EQ(GetLiveBlockCount(), blocks);
  EXPECT_EQ(registry.GetCachedCount(), 0u);
}
