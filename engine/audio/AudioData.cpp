/*
 * Holds a sound's sample block and reads it out at the speed and rate a request asks for. Read
 * picks the reader by format: both PCM formats share ReadPCM, while ADPCM goes to the decoder
 * inside the request. Reading changes only the request's side, so the caller must carry the
 * position forward from `consumed`.
 */
#include "audio/AudioData.h"

#include "foundation/Memory.h"
#include "foundation/Saturate.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CAudioData, "CAudioData", IObject);

CAudioData::~CAudioData() { Free(m_pSamples); }

bool CAudioData::SetData(u8, void*, u32, u32, u32) { return false; }

void CAudioData::SetSamples(void* samples, u32 size, u32 format) {
  // Setting the current block again, perhaps with a new size or format, must not free it. The rate
  // is not set here.
  if (samples != m_pSamples) Free(m_pSamples);
  m_pSamples = samples;
  m_uSize = size;
  m_uFormat = format;
}

u32 CAudioData::Read(SAudioReadRequest& request, u32& consumed) const {
  switch (m_uFormat) {
    case kAudioFormatMono16:
      return ReadMono16(request, consumed);
    case kAudioFormatStereo16:
      return ReadStereo16(request, consumed);
    case kAudioFormatADPCM:
      // m_uPosition is not passed on: the decoder in the request keeps its own place, so setting
      // the position to 0 does not rewind ADPCM.
      return request.m_ADPCM.Read(request.m_pDestination, request.m_uChannels, request.m_uCount, request.m_uRate,
                                  consumed, request.m_fPitch);
    default:
      return 0;
  }
}

u32 CAudioData::ReadMono16(SAudioReadRequest& request, u32& consumed) const { return ReadPCM<1>(request, consumed); }

u32 CAudioData::ReadStereo16(SAudioReadRequest& request, u32& consumed) const { return ReadPCM<2>(request, consumed); }

u32 CAudioData::GetStep(u32 rate, u32 outputRate, float pitch) {
  if (outputRate == 0) return 0;
  // 256 stands for one source frame. 44100 Hz data at a 22050 Hz output and pitch 1 gives 512, two
  // frames per output frame; 22050 to 48000 gives 118.
  const float step = static_cast<float>(rate) / static_cast<float>(outputRate) * 256.0f * pitch + 0.5f;
  // A pitch outside its range must not turn into an unrepresentable step.
  return SaturatingCast<u32>(step);
}

template <u32 kSourceChannels>
u32 CAudioData::ReadPCM(SAudioReadRequest& request, u32& consumed) const {
  const u32 outChannels = request.m_uChannels == 2 ? 2 : 1;
  const u32 count = request.m_uCount;
  i16* out = request.m_pDestination;
  const i16* source = static_cast<const i16*>(m_pSamples);
  const u32 total = source ? m_uSize / (2 * kSourceChannels) : 0;
  // Clamped so that total - start cannot wrap when the position lies past the end.
  const u32 start = request.m_uPosition < total ? request.m_uPosition : total;
  const u64 step = GetStep(m_uRate, request.m_uRate, request.m_fPitch);
  // 64 bits: a long file's frames times 256 pass 32 bits.
  const u64 limit = static_cast<u64>(total - start) * 256;

  u32 written = 0;
  u64 acc = 0;
  // A step of 0 (a rate far below the output's, a pitch of 0) would repeat
  // one frame for ever: such a sound plays nothing.
  if (count > 0 && limit > 0 && step > 0 && out) {
    do {
      // The whole part of acc selects the frame: a step of 384 reads frames 0, 1, 3. As acc stays
      // below limit here, s stays below total.
      const u32 s = start + static_cast<u32>(acc >> 8);
      i16* frame = out + static_cast<size_t>(written) * outChannels;
      if constexpr (kSourceChannels == 1) {
        frame[0] = source[s];
        if (outChannels == 2) frame[1] = source[s];
      } else {
        const i16 left = source[2 * static_cast<size_t>(s)];
        const i16 right = source[2 * static_cast<size_t>(s) + 1];
        if (outChannels == 2) {
          frame[0] = left;
          frame[1] = right;
        } else {
          frame[0] = static_cast<i16>((left + right + 1) >> 1);
        }
      }
      acc += step;
      ++written;
    } while (written < count && acc < limit);
  }
  if (out && written < count) {
    std::memset(out + static_cast<size_t>(written) * outChannels, 0,
                static_cast<size_t>(count - written) * outChannels * sizeof(i16));
  }
  // Whole frames only; the fraction is dropped. The last step may overshoot: one frame left at
  // step 512 reports 2 consumed, which the clamp on start absorbs in the next read.
  const u64 used = acc >> 8;
  consumed = used > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(used);
  return written;
}

}  // namespace vost
