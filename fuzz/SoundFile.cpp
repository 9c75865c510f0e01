// Fuzz target: "PSND" sound files, loaded and played out.
//
// Input: one mode byte, then the file. The mode picks whether ADPCM is
// decoded at load, the output channels, the pitch and the output rate the
// data is read at. Beyond not crashing, it checks that:
// - a loaded file's block matches what its header promised (ADPCM kept as
//   read is the data bytes; decoded ADPCM is two bytes a sample);
// - ADPCM streamed window by window at its own rate gives exactly the
//   one-shot decode;
// - the loader and the readers never keep memory they do not give back.

#include "audio/AudioCodecPSN.h"
#include "audio/AudioData.h"
#include "audio/OpenALDevice.h"
#include "common/FuzzCheck.h"
#include "foundation/ChunkReader.h"
#include "foundation/Memory.h"
#include "foundation/Stream.h"

#include <cstdint>
#include <vector>

using namespace vost;
using vost::fuzz::Check;

namespace {

constexpr float kPitches[4] = {1.0f, 0.5f, 1.5f, 2.0f};
constexpr u32 kRates[2] = {22050, 44100};
constexpr u32 kFrames = 301;

/// Plays the data out in blocks, as a channel does.
void PlayOut(const CAudioData& data, u32 channels, float pitch, u32 rate) {
  SAudioReadRequest request;
  std::vector<i16> frames(kFrames * 2);
  request.m_pDestination = frames.data();
  request.m_uCount = kFrames;
  request.m_uChannels = channels;
  request.m_uRate = rate;
  request.m_fPitch = pitch;
  request.m_ADPCM.Open(&data);
  for (;;) {
    u32 consumed = 0;
    const u32 written = data.Read(request, consumed);
    if (written == 0) break;
    Check(written <= kFrames);
    request.m_uPosition += consumed;
  }
}

/// Streams ADPCM at its own rate and compares it with the one-shot decode.
void CompareWithOneShot(const CAudioData& data) {
  std::vector<i16> whole(static_cast<size_t>(data.m_uSize) * 2);
  i32 predictor = 0;
  i32 index = 0;
  CAudioCodecPSN::DecodeADPCM(static_cast<const u8*>(data.GetSamples()), data.m_uSize, whole.data(), predictor, index);
  CAudioStreamADPCM reader;
  Check(reader.Open(&data));
  std::vector<i16> frames(kFrames);
  size_t at = 0;
  for (;;) {
    u32 consumed = 0;
    const u32 written = reader.Read(frames.data(), 1, kFrames, data.m_uRate, consumed, 1.0f);
    if (written == 0) break;
    Check(consumed == written && at + written <= whole.size());
    for (u32 i = 0; i < written; ++i) Check(frames[i] == whole[at + i]);
    at += written;
  }
  Check(at == whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const u8 mode = input[0];
  const bool decode = mode & 1;
  const u32 channels = 1 + ((mode >> 1) & 1);
  const float pitch = kPitches[(mode >> 2) & 3];
  const u32 rate = kRates[(mode >> 4) & 1];
  const i64 blocks = GetLiveBlockCount();
  {
    std::vector<u8> file(input + 1, input + size);
    CStream stream(file.data(), static_cast<u32>(file.size()), false);
    CChunkReader reader;
    reader.Begin(&stream, true);
    CAudioCodecPSN codec;
    void* block = codec.Load(reader, decode);
    if (block) {
      SSoundFileInfo info;
      CStream again(file.data(), static_cast<u32>(file.size()), false);
      CChunkReader headerReader;
      headerReader.Begin(&again, true);
      Check(CAudioCodecPSN::ReadHeader(info, headerReader, 0));
      const bool compressed = codec.m_uFlags & CAudioCodec::kFlagCompressed;
      if (compressed) Check(codec.m_uSize == info.m_uDataBytes && info.m_uCompressed == 1);
      if (decode && info.m_uCompressed == 1) Check(codec.m_uSize == info.m_uSampleCount * 2);

      TSmartPtr<CAudioData> data = COpenALDevice::CreateAudioData();
      Check(data.Get() != nullptr);
      u32 format = compressed ? kAudioFormatADPCM : kAudioFormatMono16;
      if (codec.m_uChannels == 2) format |= 1;
      data->SetData(codec.m_uChannels, block, codec.m_uSize, codec.m_uRate, format);
      PlayOut(*data, channels, pitch, rate);
      if (compressed) CompareWithOneShot(*data);
    }
  }
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
