// The IMA ADPCM decoder against Python's audioop.adpcm2lin, and the windowed
// streaming reader against the one-shot decode.

#include "AudioTestSupport.h"
#include "audio/AudioCodecPSN.h"
#include "audio/AudioData.h"
#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

// Decoding is checked at two levels: the stateless decoder CAudioCodecPSN::DecodeADPCM, and
// CAudioStreamADPCM, which decodes the same bytes piecemeal while resampling. Stored vectors and
// hand-worked bytes pin down the decoder, and its one-shot output then serves as the reference for
// the reader. The predictor and index are passed into the decoder and come back updated, so a
// decode can be continued or its end state compared. A reader must be opened on its data before it
// gives frames, and a read that returns 0 marks the end.
struct SVector {
  std::string name;
  int predictor = 0;
  int index = 0;
  Bytes input;
  std::vector<int> output;
  int finalPredictor = 0;
  int finalIndex = 0;
};

// A "case" line starts a new entry and the other keys fill the last one, so "case" has to come
// first: back() on an empty vector is undefined. A file that cannot be opened yields an empty
// list, not an error.
std::vector<SVector> LoadVectors() {
  std::ifstream in(std::string(VOST_TEST_DATA_DIR) + "/adpcm_vectors.txt");
  std::vector<SVector> vectors;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "case") {
      vectors.emplace_back();
      words >> vectors.back().name;
    } else if (key == "in") {
      std::string hex;
      words >> vectors.back().predictor >> vectors.back().index >> hex;
      // Two hex digits make one byte, so "7007" becomes 0x70, 0x07. An odd digit at the end is
      // dropped.
      for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        vectors.back().input.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      }
    } else if (key == "out") {
      for (int s; words >> s;) vectors.back().output.push_back(s);
    } else if (key == "final") {
      words >> vectors.back().finalPredictor >> vectors.back().finalIndex;
    }
  }
  return vectors;
}

/// ADPCM audio data over `bytes` at `rate`.
class CADPCMData : public CAudioData {
 public:
  // The bytes are copied into a block of their own because callers may pass a temporary, which is
  // gone once the constructor's statement ends.
  CADPCMData(const Bytes& bytes, u32 rate) {
    void* block = Alloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    SetSamples(block, static_cast<u32>(bytes.size()), kAudioFormatADPCM);
    m_uRate = rate;
  }
};

// The standard fixes mt19937's sequence, so a seed gives the same bytes on every platform and a
// failure can be repeated.
Bytes RandomBytes(size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes bytes(count);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(rng());
  return bytes;
}

// The reference decode: each byte holds two 4-bit codes, hence two samples, and the state starts
// at predictor 0 and index 0.
std::vector<i16> DecodeAll(const Bytes& bytes) {
  std::vector<i16> pcm(bytes.size() * 2);
  i32 predictor = 0;
  i32 index = 0;
  CAudioCodecPSN::DecodeADPCM(bytes.data(), static_cast<u32>(bytes.size()), pcm.data(), predictor, index);
  return pcm;
}

}  // namespace

TEST(ADPCM, DecodeMatchesAudioopIncludingTheFinalState) {
  const std::vector<SVector> vectors = LoadVectors();
  // Without this, a missing vector file would leave the loop below with nothing to check and the
  // test would pass.
  ASSERT_GE(vectors.size(), 15u);
  for (const SVector& v : vectors) {
    SCOPED_TRACE(v.name);
    // The buffer below is sized from the expected output while the decoder writes two samples per
    // input byte, so a mismatch would overrun it.
    ASSERT_EQ(v.output.size(), v.input.size() * 2);
    std::vector<i16> pcm(v.output.size());
    i32 predictor = v.predictor;
    i32 index = v.index;
    CAudioCodecPSN::DecodeADPCM(v.input.data(), static_cast<u32>(v.input.size()), pcm.data(), predictor, index);
    EXPECT_EQ(std::vector<int>(pcm.begin(), pcm.end()), v.output);
    EXPECT_EQ(predictor, v.finalPredictor);
    EXPECT_EQ(index, v.finalIndex);
  }
}

// From index 0 the step is 7, so code 7 adds 0 + 7 + 3 + 1 = 11 and raises the index to 8. There
// the step is 16, and code 0 adds 16 / 8 = 2, giving 13 and index 7. With the codes swapped, 0
// adds nothing and the index is held at 0 instead of going to -1, then 7 gives 11 and index 8.
TEST(ADPCM, HighNibbleFirstFromTheStartState) {
  struct SCase {
    u8 byte;
    i16 first;
    i16 second;
    i32 index;
  };
  for (const SCase& c : {SCase{0x70, 11, 13, 7}, SCase{0x07, 0, 11, 8}}) {
    i16 pcm[2];
    i32 predictor = 0;
    i32 index = 0;
    CAudioCodecPSN::DecodeADPCM(&c.byte, 1, pcm, predictor, index);
    EXPECT_EQ(pcm[0], c.first) << int(c.byte);
    EXPECT_EQ(pcm[1], c.second) << int(c.byte);
    // The predictor carried to the next call is the last sample written.
    EXPECT_EQ(predictor, c.second);
    EXPECT_EQ(index, c.index);
  }
}

TEST(ADPCM, TheWindowedReaderEqualsTheOneShotDecode) {
  // 1500 bytes: 3000 samples, five full windows and a short one.
  const Bytes bytes = RandomBytes(1500, 7);
  const std::vector<i16> expected = DecodeAll(bytes);
  CADPCMData data(bytes, 22050);
  CAudioStreamADPCM reader;
  ASSERT_TRUE(reader.Open(&data));

  // Reads of uneven sizes cross the window edges at every offset.
  std::vector<i16> got;
  i16 frames[700];
  u32 size = 1;
  for (;;) {
    u32 consumed = 0;
    const u32 written = reader.Read(frames, 1, size, 22050, consumed, 1.0f);
    if (written == 0) break;
    // Equal rates and pitch 1 make the step exactly one sample per frame.
    EXPECT_EQ(consumed, written);
    got.insert(got.end(), frames, frames + written);
    // Runs 1, 8, 57, 400, 37 and so on. The result lies between 1 and 691, so it is never an empty
    // read and fits the 700 frames of the buffer.
    size = size * 7 % 691 + 1;
  }
  EXPECT_EQ(got, expected);

  // A rewind decodes the same pass again, here into both output channels.
  reader.Rewind();
  i16 stereo[2 * 600];
  u32 consumed = 0;
  ASSERT_EQ(reader.Read(stereo, 2, 600, 22050, consumed, 1.0f), 600u);
  for (u32 i = 0; i < 600; ++i) {
    EXPECT_EQ(stereo[2 * i], expected[i]);
    EXPECT_EQ(stereo[2 * i + 1], expected[i]);
  }
}

// Pitch 1.5 at equal rates steps 384/256 of a sample, so 200 frames use 300 of the 2000 samples.
// The position counts in 1/256 sample, which keeps the fraction between reads.
TEST(ADPCM, PitchScalesTheSamplesConsumedPerFrame) {
  const Bytes bytes = RandomBytes(1000, 11);
  const std::vector<i16> expected = DecodeAll(bytes);
  CADPCMData data(bytes, 22050);
  CAudioStreamADPCM reader;
  ASSERT_TRUE(reader.Open(&data));
  i16 frames[200];
  u32 consumed = 0;
  ASSERT_EQ(reader.Read(frames, 1, 200, 22050, consumed, 1.5f), 200u);
  EXPECT_EQ(consumed, 300u);
  EXPECT_EQ(reader.GetPosition(), 300u * 256);
  // Nearest sample: frame k is sample floor(1.5 k).
  for (u32 k = 0; k < 200; ++k) EXPECT_EQ(frames[k], expected[k * 3 / 2]) << k;
}

TEST(ADPCM, AStepWithAFractionStopsAtTheEndOfTheData) {
  // 8704 Hz at pitch 2 into 22050: step 202/256, so reads of 301 frames end
  // between samples; the last read must still end at the data, not step past
  // it and start over from the same place.
  const Bytes bytes = RandomBytes(1500, 5);
  const std::vector<i16> expected = DecodeAll(bytes);
  CADPCMData data(bytes, 8704);
  CAudioStreamADPCM reader;
  ASSERT_TRUE(reader.Open(&data));
  std::vector<i16> got;
  i16 frames[301];
  // About 13 reads reach the end. The cap turns a reader that keeps starting over into a wrong
  // frame count instead of a hang.
  for (int reads = 0; reads < 100; ++reads) {
    u32 consumed = 0;
    const u32 written = reader.Read(frames, 1, 301, 22050, consumed, 2.0f);
    if (written == 0) break;
    got.insert(got.end(), frames, frames + written);
  }
  // Frame k is sample floor(202 k / 256) while that lies inside the 3000.
  ASSERT_EQ(got.size(), 3802u);
  // The last frame, k = 3801, falls on sample 2999, and one more would fall on 3000, just past the
  // data.
  for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], expected[k * 202 / 256]) << k;
}

// 50 bytes give 100 samples, so 160 stereo frames are filled up to value 199 and silent from 200
// on. The 0x5555 filler tells values that were zeroed from values that were never touched.
TEST(ADPCM, AReadReachingTheEndZeroesTheRestAndTheNextReadGivesNothing) {
  const Bytes bytes = RandomBytes(50, 3);
  const std::vector<i16> expected = DecodeAll(bytes);
  CADPCMData data(bytes, 22050);
  CAudioStreamADPCM reader;
  ASSERT_TRUE(reader.Open(&data));
  std::vector<i16> frames(2 * 160, 0x5555);
  u32 consumed = 0;
  ASSERT_EQ(reader.Read(frames.data(), 2, 160, 22050, consumed, 1.0f), 100u);
  EXPECT_EQ(consumed, 100u);
  EXPECT_EQ(frames[198], expected[99]);
  for (size_t i = 200; i < frames.size(); ++i) ASSERT_EQ(frames[i], 0) << i;

  // At the end the reader returns before writing anything: both the count and the buffer keep
  // their old contents, so a caller must look at the return value first.
  consumed = 12345;
  frames.assign(frames.size(), 0x5555);
  EXPECT_EQ(reader.Read(frames.data(), 2, 160, 22050, consumed, 1.0f), 0u);
  EXPECT_EQ(consumed, 12345u);
  EXPECT_EQ(frames[0], 0x5555);
}

TEST(ADPCM, OnlySingleChannelADPCMDataOpens) {
  CADPCMData adpcm(RandomBytes(4, 1), 22050);
  CAudioData pcm;
  pcm.SetSamples(Alloc(8), 8, kAudioFormatMono16);
  CAudioStreamADPCM reader;
  EXPECT_TRUE(reader.Open(&adpcm));
  EXPECT_FALSE(reader.Open(&pcm));
  // A refused Open also lets go of the data opened before it, so the reader cannot go on playing
  // the old sound.
  EXPECT_EQ(reader.GetData(), nullptr);
  EXPECT_FALSE(reader.Open(nullptr));
  u32 consumed = 0;
  i16 frame[1];
  EXPECT_EQ(reader.Read(frame, 1, 1, 22050, consumed, 1.0f), 0u);
}
