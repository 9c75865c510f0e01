// "PSND" sound files: the header's optional fields, the loader's refusals,
// random damage under the sanitizers, and the game's committed sounds.

#include "AudioTestSupport.h"
#include "audio/AudioCodecPSN.h"
#include "audio/AudioCodecRegistry.h"
#include "audio/OpenALDevice.h"
#include "foundation/ChunkReader.h"
#include "foundation/Memory.h"
#include "foundation/Stream.h"

#include <gtest/gtest.h>

#include <random>

using namespace vost;
using namespace vost::test;

namespace {

// Wraps the bytes of `file` in a stream and lets the codec parse only the header. `info` arrives
// as the caller made it, so each default a test checks is there without any help from this helper.
bool ReadHeader(const Bytes& file, SSoundFileInfo& info) {
  CStream stream(const_cast<unsigned char*>(file.data()), static_cast<u32>(file.size()), false);
  CChunkReader reader;
  reader.Begin(&stream, true);
  const bool read = CAudioCodecPSN::ReadHeader(info, reader, 0);
  // A header that was read leaves the reader at the first data byte.
  if (read) {
    // The test files end with their data, so the position after the header plus the data size must
    // be the file's size. This holds for every test that reads a header, and catches a header
    // block that was skipped too short or too far.
    EXPECT_EQ(stream.Tell() + info.m_uDataBytes, file.size());
  }
  return read;
}

/// Loads `file` with `codec`; the block (or null) comes back owned.
void* Load(CAudioCodecPSN& codec, const Bytes& file, bool decode) {
  // The stream and the reader die when this function returns, while the callers go on to read the
  // block. The block must therefore stand on its own, and each caller passes it to Free or hands
  // it to something that takes it over.
  CStream stream(const_cast<unsigned char*>(file.data()), static_cast<u32>(file.size()), false);
  CChunkReader reader;
  reader.Begin(&stream, true);
  return codec.Load(reader, decode);
}

// At 4 bits a sample these ten bytes hold 20 samples, the number the tests below count with.
// Changing the length changes the expected counts in several tests.
const Bytes kTenBytes = {0x70, 0x07, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

}  // namespace

// With no optional field announced, the sample count has to come from the data: 10 bytes * 8 / 4
// bits = 20 samples.
TEST(SoundFile, AShortHeaderTakesEveryDefault) {
  SSoundFileInfo info;
  ASSERT_TRUE(ReadHeader(MakePSND(HeaderOf(0, 22050), kTenBytes), info));
  EXPECT_EQ(info.m_uChannels, 1);
  EXPECT_EQ(info.m_uBitsPerSample, 4);
  EXPECT_EQ(info.m_uRate, 22050);
  EXPECT_EQ(info.m_uCompressed, 1);
  EXPECT_EQ(info.m_uLoopFlag, 0u);
  EXPECT_EQ(info.m_uDataBytes, 10u);
  EXPECT_EQ(info.m_uSampleCount, 20u);
  EXPECT_EQ(info.m_uFieldA, 256);
  EXPECT_EQ(info.m_uFieldD, 128u);
}

TEST(SoundFile, LoopPointsAloneAnnounceTheLoop) {
  // Only the loop points are announced, not a loop flag, so the flag of 1 expected below must be
  // derived from the points. Both 3 and 17 lie within the 20 samples of the data.
  Bytes header = HeaderOf(CAudioCodecPSN::kFieldLoopPoints, 11025);
  PutU32(header, 3);
  PutU32(header, 17);
  SSoundFileInfo info;
  ASSERT_TRUE(ReadHeader(MakePSND(header, kTenBytes), info));
  EXPECT_EQ(info.m_uLoopStart, 3u);
  EXPECT_EQ(info.m_uLoopEnd, 17u);
  EXPECT_EQ(info.m_uLoopFlag, 1u);

  CAudioCodecPSN codec;
  void* block = Load(codec, MakePSND(header, kTenBytes), false);
  ASSERT_NE(block, nullptr);
  // The whole flag word is compared, so a further flag set by the loader would fail here too. The
  // compressed flag stays because the load was asked not to decode.
  EXPECT_EQ(codec.m_uFlags, CAudioCodec::kFlagLoop | CAudioCodec::kFlagCompressed);
  EXPECT_EQ(codec.m_uRate, 11025);
  Free(block);
}

TEST(SoundFile, AStoredSampleCountIsKeptUpToWhatTheDataHolds) {
  struct SCase {
    unsigned stored;
    unsigned expected;
  };
  // The data holds 20 samples. A stored 7 or 20 is kept, 21 and 0xFFFFFFFF are cut to 20, and 0
  // counts as not stored, which gives 20 again.
  for (const SCase& c : {SCase{7, 7}, SCase{20, 20}, SCase{21, 20}, SCase{0xFFFFFFFF, 20}, SCase{0, 20}}) {
    Bytes header = HeaderOf(CAudioCodecPSN::kFieldSampleCount, 22050);
    PutU32(header, c.stored);
    SSoundFileInfo info;
    ASSERT_TRUE(ReadHeader(MakePSND(header, kTenBytes), info));
    EXPECT_EQ(info.m_uSampleCount, c.expected) << c.stored;
  }
  // A field the flags announce past the header block reads as 0.
  SSoundFileInfo info;
  // The flag is set but the four bytes of the field are missing. The count then reads as 0 and,
  // like the stored 0 above, falls back to the 20 samples of the data.
  ASSERT_TRUE(ReadHeader(MakePSND(HeaderOf(CAudioCodecPSN::kFieldSampleCount, 22050), kTenBytes), info));
  EXPECT_EQ(info.m_uSampleCount, 20u);
}

TEST(SoundFile, AHeaderBlockPast48BytesIsSkipped) {
  Bytes header = HeaderOf(CAudioCodecPSN::kFieldChannels | CAudioCodecPSN::kFieldBitsPerSample, 8000);
  header.push_back(1);
  header.push_back(16);
  // Pads the header to 77 bytes after its two real fields. The filler differs from the samples, so
  // a loader that stopped skipping too early would take 0xEE bytes for sound and fail the memcmp
  // below.
  header.resize(77, 0xEE);
  const Bytes data = PCMBytes({100, -200, 300});
  SSoundFileInfo info;
  ASSERT_TRUE(ReadHeader(MakePSND(header, data), info));
  // No compression field is announced here either. 16 bits a sample gives uncompressed, where the
  // 4-bit default of the first test gives compressed, and 6 bytes of data make 3 samples.
  EXPECT_EQ(info.m_uCompressed, 0);
  EXPECT_EQ(info.m_uSampleCount, 3u);

  CAudioCodecPSN codec;
  void* block = Load(codec, MakePSND(header, data), true);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(codec.m_uSize, 6u);
  EXPECT_EQ(codec.m_uFlags & CAudioCodec::kFlagCompressed, 0);
  EXPECT_EQ(std::memcmp(block, data.data(), 6), 0);
  Free(block);
}

TEST(SoundFile, DecodingAtLoadGivesTheStreamAndZeroesAnOddLastSample) {
  Bytes header = HeaderOf(CAudioCodecPSN::kFieldSampleCount, 22050);
  // Five samples are two whole bytes and half of a third. Decoded, they take 5 * 2 = 10 bytes, and
  // the unpaired fifth sample comes out as 0 instead of being decoded.
  PutU32(header, 5);
  CAudioCodecPSN codec;
  i16* pcm = static_cast<i16*>(Load(codec, MakePSND(header, kTenBytes), true));
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(codec.m_uSize, 10u);
  EXPECT_EQ(codec.m_uSampleCount, 5u);
  EXPECT_EQ(codec.m_uFlags & CAudioCodec::kFlagCompressed, 0);
  EXPECT_EQ(pcm[0], 11);
  EXPECT_EQ(pcm[1], 13);
  EXPECT_EQ(pcm[4], 0);
  Free(pcm);
}

TEST(SoundFile, BadFilesAreRefused) {
  struct SCase {
    const char* what;
    Bytes file;
    const char* refusal;
  };
  Bytes wrongMagic = MakePSND(HeaderOf(0, 22050), kTenBytes);
  wrongMagic[3] = 'd';
  Bytes shortSize = MakePSND(HeaderOf(0, 22050), kTenBytes);
  shortSize[4] = 5;  // below 2 + H
  shortSize[5] = shortSize[6] = shortSize[7] = 0;
  Bytes pastEnd = MakePSND(HeaderOf(0, 22050), kTenBytes);
  // Raises the low byte of the size word by one, so that the claimed data ends a single byte after
  // the file does.
  pastEnd[4] += 1;
  Bytes huge = MakePSND(HeaderOf(0, 22050), kTenBytes);
  // Sets the top byte of the little-endian size word: 0x05000000 is 80 MiB. The file is far
  // shorter than that as well, so the expected refusal also pins that the cap is checked before
  // the end of the file.
  huge[7] = 0x05;  // about 80 MiB of data claimed
  // The size word 0x30 is 2 + 0x2E, so size and header length agree with each other, but only two
  // header bytes follow. The claim of no data at all must not be what gets reported.
  Bytes shortHeader = {'P', 'S', 'N', 'D', 0x30, 0, 0, 0, 0x2E, 0, 0, 0};
  Bytes stereoADPCM = HeaderOf(CAudioCodecPSN::kFieldChannels, 22050);
  stereoADPCM.push_back(2);
  Bytes threeChannels = HeaderOf(CAudioCodecPSN::kFieldChannels | CAudioCodecPSN::kFieldBitsPerSample, 22050);
  threeChannels.push_back(3);
  threeChannels.push_back(16);
  Bytes compressedTwo = HeaderOf(CAudioCodecPSN::kFieldCompressed, 22050);
  compressedTwo.push_back(2);
  const SCase cases[] = {
      {"wrong magic", wrongMagic, "its first four bytes are not a PSN sound's mark"},
      {"header length 3", MakePSND({0, 0, 0x22}, kTenBytes), "its header length is too short"},
      {"size word below 2 + H", shortSize, "its size is smaller than its header"},
      {"data past the end", pastEnd, "its size reaches past the end of the file"},
      {"data above the cap", huge, "its data size passes the most a sound holds"},
      {"short header block", shortHeader, "its size reaches past the end of the file"},
      {"truncated magic", {'P', 'S'}, "its first four bytes are not a PSN sound's mark"},
      {"stereo ADPCM", MakePSND(stereoADPCM, kTenBytes), "its compressed data is not mono"},
      {"three channels", MakePSND(threeChannels, kTenBytes), "its channel count is neither 1 nor 2"},
      {"compressed flag 2", MakePSND(compressedTwo, kTenBytes), "its compression field names no known kind"},
      {"rate 0", MakePSND(HeaderOf(0, 0), kTenBytes), "its sample rate is 0"},
      {"no data", MakePSND(HeaderOf(0, 22050), {}), "it holds no sample data"},
  };
  CAudioCodecPSN codec;
  for (const SCase& c : cases) {
    // Each file is refused both with and without decoding, and the number of live blocks must be
    // the same afterwards: whatever the loader allocated before it refused has to be freed again.
    const i64 blocks = GetLiveBlockCount();
    EXPECT_EQ(Load(codec, c.file, false), nullptr) << c.what;
    EXPECT_STREQ(codec.m_pszRefusal, c.refusal) << c.what;
    EXPECT_EQ(Load(codec, c.file, true), nullptr) << c.what;
    EXPECT_EQ(GetLiveBlockCount(), blocks) << c.what;
  }
  // The same codec object then loads a good file, which shows that a refusal leaves nothing behind
  // in it and that the old refusal text is cleared.
  void* good = Load(codec, MakePSND(HeaderOf(0, 22050), kTenBytes), false);
  EXPECT_NE(good, nullptr);
  EXPECT_STREQ(codec.m_pszRefusal, "");
  Free(good);
}

TEST(SoundFile, RandomDamageNeverReadsOutOfRange) {
  // A small file with every optional field, damaged at random: flipped bits
  // (mostly in the header), truncated, or both. Whatever loads is played out
  // through the readers too.
  Bytes header = HeaderOf(0x0FFF, 22050);
  const Bytes fields = {1, 4, 0, 1, 0, 0, 0, 0, 50, 0, 0, 0, 1, 128, 1, 1, 120, 0, 0, 0, 128, 0, 0, 0, 0};
  header.insert(header.end(), fields.begin(), fields.end());
  Bytes data(60);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 37 + 11);
  const Bytes adpcm = MakePSND(header, data);
  Bytes pcmHeader = HeaderOf(CAudioCodecPSN::kFieldChannels | CAudioCodecPSN::kFieldBitsPerSample, 22050);
  pcmHeader.push_back(2);
  pcmHeader.push_back(16);
  const Bytes pcm = MakePSND(pcmHeader, data);

  // The fixed seed makes the damage the same in every run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  CAudioCodecPSN codec;
  SAudioReadRequest request;
  i16 frames[2 * 97];
  const i64 blocks = GetLiveBlockCount();
  int loaded = 0;
  // The low bits of the round choose the case: 1 the file, 2 flipped bits, 4 truncation, 8
  // decoding, 16 the output channels. Round 13 (8 + 4 + 1), for example, truncates the ADPCM file
  // and decodes it into one channel.
  for (int round = 0; round < 10000; ++round) {
    Bytes file = (round & 1) ? adpcm : pcm;
    if (round & 2) {
      const int flips = 1 + static_cast<int>(rng() % 4);
      for (int f = 0; f < flips; ++f) {
        // Three flips in four land in the first 48 bytes. Both files are longer than that because
        // of their 60 data bytes, but a truncated one may not be, so the flips must come before
        // the resize.
        const size_t at = (rng() % 4) ? rng() % 48 : rng() % file.size();
        file[at] ^= static_cast<unsigned char>(1u << (rng() % 8));
      }
    }
    if (round & 4) file.resize(rng() % (file.size() + 1));
    const bool decode = (round & 8) != 0;
    void* block = Load(codec, file, decode);
    if (!block) continue;
    ++loaded;
    TSmartPtr<CAudioData> audio = COpenALDevice::CreateAudioData();
    // Takes the format from the loaded codec and not from the file chosen, since decoding clears
    // the compressed flag and damage may have changed the channels.
    u32 format = (codec.m_uFlags & CAudioCodec::kFlagCompressed) ? kAudioFormatADPCM : kAudioFormatMono16;
    if (codec.m_uChannels == 2) format |= 1;
    // The block is not freed in this loop. The count of live blocks can only balance at the end if
    // the audio data takes it over and releases it.
    ASSERT_TRUE(audio->SetData(codec.m_uChannels, block, codec.m_uSize, codec.m_uRate, format));
    request.m_ADPCM.Open(audio.Get());
    request.m_uPosition = 0;
    request.m_pDestination = frames;
    request.m_uCount = 97;
    request.m_uChannels = 1 + (round >> 4) % 2;
    request.m_fPitch = 0.5f + static_cast<float>(rng() % 4) * 0.5f;
    // Plays on until a read returns no frames. The limit of 200 reads ends the round for a sound
    // that never runs out, such as one that loops.
    for (int reads = 0; reads < 200; ++reads) {
      u32 consumed = 0;
      if (audio->Read(request, consumed) == 0) break;
      request.m_uPosition += consumed;
    }
    // The request is reused by the next round, so its reader is closed while the audio data it was
    // opened on still exists.
    request.m_ADPCM.Close();
  }
  // Guards against a test that passes because everything was refused. A quarter of the rounds,
  // 2500, neither flip nor truncate.
  EXPECT_GT(loaded, 1000);
  EXPECT_EQ(GetLiveBlockCount(), blocks);
}

TEST(SoundFile, TheGameSoundsLoad) {
  struct SCase {
    const char* name;
    u32 format;
    bool loop;
    float seconds;
  };
  const SCase cases[] = {
      {"ui_click.psn", kAudioFormatADPCM, false, 0.03f},   {"ui_back.psn", kAudioFormatADPCM, false, 0.05f},
      {"tone_1khz.psn", kAudioFormatADPCM, false, 0.5f},   {"impact.psn", kAudioFormatADPCM, false, 0.25f},
      {"explosion.psn", kAudioFormatADPCM, false, 1.2f},   {"fire_loop.psn", kAudioFormatADPCM, true, 2.0f},
      {"music_left.psn", kAudioFormatADPCM, true, 4.0f},   {"music_right.psn", kAudioFormatADPCM, true, 4.0f},
      {"pickup.psn", kAudioFormatMono16, false, 0.15f},    {"alarm_loop.psn", kAudioFormatADPCM, true, 1.2f},
      {"ai_curious.psn", kAudioFormatADPCM, false, 0.3f},  {"ai_alerted.psn", kAudioFormatADPCM, false, 0.25f},
      {"ai_fleeing.psn", kAudioFormatADPCM, false, 0.4f},  {"music2_left.psn", kAudioFormatADPCM, true, 6.0f},
      {"music2_right.psn", kAudioFormatADPCM, true, 6.0f},
  };
  CMemoryFileSystem files;
  // All files go in under "sounds/" because the registry is asked for them by that path below.
  for (const SCase& c : cases) files.files[std::string("sounds/") + c.name] = GameSound(c.name);
  CAudioCodecRegistry registry(&files);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSmartPtr<CAudioData> data =
        registry.Load((std::string("sounds/") + c.name).c_str(), COpenALDevice::CreateAudioData, false);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->m_uFormat, c.format);
    EXPECT_EQ(data->m_uRate, 22050u);
    EXPECT_EQ(data->m_bLoop, c.loop);
    // The tolerance of 0.001 s is about 22 samples at 22050 Hz.
    EXPECT_NEAR(data->m_fDuration, c.seconds, 0.001f);
  }
}
