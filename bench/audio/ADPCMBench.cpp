// The IMA ADPCM decoder against libsndfile decoding an IMA ADPCM WAV of the
// same length, and the refill of the OpenAL device's 32 streaming channels
// as a real-time factor.
//
// The sound is the game's music ("music_left.psn", about 4 s at 22050 Hz),
// its ADPCM stream repeated 8 times (one continuous stream of about 32 s).
// The reference WAV holds the samples the engine decodes from that stream,
// written by libsndfile itself into memory; its read is timed from the
// opening of the file (a WAV header and 2 KiB blocks with a header each)
// to the last sample.
#include "BenchRatio.h"
#include "audio/AudioCodecPSN.h"
#include "audio/AudioData.h"
#include "foundation/ChunkReader.h"
#include "foundation/Memory.h"
#include "foundation/Stream.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace vost;

namespace {

constexpr u32 kRepeats = 8;
constexpr u32 kRate = 22050;

/// A file in memory for libsndfile's virtual I/O.
struct SMemoryFile {
  std::vector<u8> bytes;
  sf_count_t position = 0;
};

sf_count_t MemoryLength(void* file) { return sf_count_t(static_cast<SMemoryFile*>(file)->bytes.size()); }

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  SMemoryFile& file = *static_cast<SMemoryFile*>(user);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : sf_count_t(file.bytes.size());
  file.position = std::max<sf_count_t>(0, base + offset);
  return file.position;
}

sf_count_t MemoryRead(void* to, sf_count_t count, void* user) {
  SMemoryFile& file = *static_cast<SMemoryFile*>(user);
  const sf_count_t left = std::max<sf_count_t>(0, sf_count_t(file.bytes.size()) - file.position);
  const sf_count_t n = std::min(count, left);
  std::memcpy(to, file.bytes.data() + file.position, size_t(n));
  file.position += n;
  return n;
}

sf_count_t MemoryWrite(const void* from, sf_count_t count, void* user) {
  SMemoryFile& file = *static_cast<SMemoryFile*>(user);
  if (file.bytes.size() < size_t(file.position + count)) file.bytes.resize(size_t(file.position + count));
  std::memcpy(file.bytes.data() + file.position, from, size_t(count));
  file.position += count;
  return count;
}

sf_count_t MemoryTell(void* file) { return static_cast<SMemoryFile*>(file)->position; }

SF_VIRTUAL_IO g_MemoryIO = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};

struct SSound {
  SSound() {
    std::ifstream in(VOST_BENCH_SOURCE_DIR "/data/archives/data/sounds/music_left.psn", std::ios::binary);
    const std::vector<u8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CStream stream(const_cast<u8*>(file.data()), u32(file.size()), false);
    CChunkReader reader;
    reader.Begin(&stream, true);
    CAudioCodecPSN codec;
    u8* block = static_cast<u8*>(codec.Load(reader, false));
    if (!block || !(codec.m_uFlags & CAudioCodec::kFlagCompressed)) {
      Free(block);
      return;
    }
    for (u32 i = 0; i < kRepeats; ++i) adpcm.insert(adpcm.end(), block, block + codec.m_uSize);
    Free(block);
    pcm.resize(adpcm.size() * 2);
    i32 predictor = 0, stepIndex = 0;
    CAudioCodecPSN::DecodeADPCM(adpcm.data(), u32(adpcm.size()), pcm.data(), predictor, stepIndex);

    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
    SNDFILE* out = sf_open_virtual(&g_MemoryIO, SFM_WRITE, &info, &wav);
    if (!out) return;
    const bool written = sf_write_short(out, pcm.data(), sf_count_t(pcm.size())) == sf_count_t(pcm.size());
    sf_close(out);
    if (!written) wav.bytes.clear();
  }
  std::vector<u8> adpcm;
  std::vector<i16> pcm;
  SMemoryFile wav;
};

const SSound& Sound() {
  static const SSound sound;
  return sound;
}

}  // namespace

static void BM_DecodeADPCM(benchmark::State& state) {
  const SSound& sound = Sound();
  if (sound.adpcm.empty()) return state.SkipWithError("the sound did not load");
  std::vector<i16> pcm(sound.pcm.size());
  for (auto _ : state) {
    i32 predictor = 0, stepIndex = 0;
    CAudioCodecPSN::DecodeADPCM(sound.adpcm.data(), u32(sound.adpcm.size()), pcm.data(), predictor, stepIndex);
    benchmark::DoNotOptimize(pcm.data());
  }
  state.SetItemsProcessed(i64(state.iterations() * pcm.size()));
}
BENCHMARK(BM_DecodeADPCM)->Unit(benchmark::kMicrosecond);

static void BM_SndfileDecodeIMA(benchmark::State& state) {
  const SSound& sound = Sound();
  if (sound.wav.bytes.empty()) return state.SkipWithError("libsndfile wrote no file");
  std::vector<i16> pcm(sound.pcm.size());
  SMemoryFile file{sound.wav.bytes, 0};
  for (auto _ : state) {
    file.position = 0;
    SF_INFO info = {};
    SNDFILE* in = sf_open_virtual(&g_MemoryIO, SFM_READ, &info, &file);
    if (!in) return state.SkipWithError("libsndfile refused its file");
    const sf_count_t read = sf_read_short(in, pcm.data(), sf_count_t(pcm.size()));
    sf_close(in);
    if (read != sf_count_t(pcm.size())) return state.SkipWithError("short read");
    benchmark::DoNotOptimize(pcm.data());
  }
  state.SetItemsProcessed(i64(state.iterations() * pcm.size()));
}
BENCHMARK(BM_SndfileDecodeIMA)->Unit(benchmark::kMicrosecond);

// The goal: at most 1.5 times libsndfile's time.
VOST_BENCH_RATIO(BM_DecodeADPCM, BM_SndfileDecodeIMA, 1.0 / 1.5);

// The refill of every channel once: each of the 32 fills one stream block of
// 4096 frames at 44100 Hz from its own read of the music (ADPCM, argument
// 0, or the same samples as 16-bit PCM, argument 1), with pitch factors of
// 0.75 to 1.5, starting over at the end as a looped sound does. The counter
// "realtime" is the seconds of sound each channel gets per second of CPU
// time: the refill keeps up while it is above 1, and leaves the machine
// 1 - 1 / realtime of a core.
static void BM_Refill32Channels(benchmark::State& state) {
  constexpr u32 kChannels = 32;
  constexpr u32 kFrames = 4096;
  constexpr u32 kOutputRate = 44100;
  const SSound& sound = Sound();
  if (sound.adpcm.empty()) return state.SkipWithError("the sound did not load");
  const bool adpcm = state.range(0) == 0;
  TSmartPtr<CAudioData> data = new (std::nothrow) CAudioData();
  const size_t size = adpcm ? sound.adpcm.size() : sound.pcm.size() * 2;
  void* samples = Alloc(size);
  if (!data || !samples) return state.SkipWithError("no memory");
  std::memcpy(samples, adpcm ? static_cast<const void*>(sound.adpcm.data()) : sound.pcm.data(), size);
  data->m_uRate = kRate;
  data->SetSamples(samples, u32(size), adpcm ? kAudioFormatADPCM : kAudioFormatMono16);

  std::vector<SAudioReadRequest> requests(kChannels);
  std::vector<i16> blocks(size_t(kChannels) * kFrames);
  for (u32 i = 0; i < kChannels; ++i) {
    SAudioReadRequest& request = requests[i];
    request.m_pDestination = &blocks[size_t(i) * kFrames];
    request.m_uCount = kFrames;
    request.m_uRate = kOutputRate;
    request.m_fPitch = 0.75f + 0.25f * float(i % 4);
    if (adpcm && !request.m_ADPCM.Open(data.Get())) return state.SkipWithError("the reader did not open");
  }
  for (auto _ : state) {
    for (SAudioReadRequest& request : requests) {
      u32 consumed = 0;
      if (data->Read(request, consumed) < kFrames) {
        request.m_uPosition = 0;
        request.m_ADPCM.Rewind();
      } else {
        request.m_uPosition += consumed;
      }
    }
    benchmark::DoNotOptimize(blocks.data());
  }
  state.counters["realtime"] =
      benchmark::Counter(double(kFrames) / kOutputRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Refill32Channels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
