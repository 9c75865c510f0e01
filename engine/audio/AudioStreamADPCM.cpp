#include "audio/AudioStreamADPCM.h"

#include "audio/AudioCodecPSN.h"
#include "audio/AudioData.h"

#include <cstring>

namespace vost {

bool CAudioStreamADPCM::Open(const CAudioData* data) {
  if (data && data->GetSamples() && data->m_uSize > 0 && data->m_uFormat == kAudioFormatADPCM) {
    m_pData = data;
    Rewind();
    return true;
  }
  Close();
  Rewind();
  return false;
}

void CAudioStreamADPCM::Rewind() {
  m_uPosition = 0;
  m_uTotal = m_pData ? m_pData->m_uSize * 2 : 0;
  m_uWindowStart = 0;
  m_uWindowLength = 0;
  m_iPredictor = 0;
  m_iStepIndex = 0;
}

void CAudioStreamADPCM::Close() { m_pData = nullptr; }

bool CAudioStreamADPCM::DecodeNextWindow() {
  const u32 start = m_uWindowStart + m_uWindowLength;
  if (start >= m_uTotal) return false;
  // The total is even (two samples a byte), and so is every window start.
  u32 length = (m_uTotal - start + 1) & ~1u;
  if (length > kWindowSamples) length = kWindowSamples;
  const u8* bytes = static_cast<const u8*>(m_pData->GetSamples());
  CAudioCodecPSN::DecodeADPCM(bytes + start / 2, length / 2, m_aiWindow, m_iPredictor, m_iStepIndex);
  m_uWindowStart = start;
  m_uWindowLength = length;
  return true;
}

u32 CAudioStreamADPCM::Read(i16* destination, u32 channels, u32 count, u32 outputRate, u32& consumed, float pitch) {
  if (!m_pData || m_uTotal <= (m_uPosition >> 8)) return 0;
  const u32 outChannels = channels == 2 ? 2 : 1;
  const u64 step = CAudioData::GetStep(m_pData->m_uRate, outputRate, pitch);
  // In 1/256 samples from the position, fraction included: a limit of whole
  // samples let the last frames step past the data.
  const u64 limit = static_cast<u64>(m_uTotal) * 256 - m_uPosition;

  u32 written = 0;
  u64 advanced = 0;
  // As for PCM (AudioData.cpp), a step of 0 never advances: nothing plays.
  if (count > 0 && limit > 0 && step > 0 && destination) {
    u64 acc = 0;
    for (;;) {
      const u64 s = (m_uPosition + acc) >> 8;
      while (s >= static_cast<u64>(m_uWindowStart) + m_uWindowLength) {
        if (!DecodeNextWindow()) break;
      }
      // Only reachable past the data's end, which the limit rules out; were it
      // reached, the stream ends rather than being read from here again.
      if (s < m_uWindowStart || s >= static_cast<u64>(m_uWindowStart) + m_uWindowLength) {
        advanced = limit;
        break;
      }
      const i16 sample = m_aiWindow[s - m_uWindowStart];
      i16* frame = destination + static_cast<size_t>(written) * outChannels;
      frame[0] = sample;
      if (outChannels == 2) frame[1] = sample;
      ++written;
      if (written == count || acc + step >= limit) {
        advanced = acc + step;
        break;
      }
      acc += step;
    }
  }
  m_uPosition += advanced;
  const u64 used = advanced >> 8;
  consumed = used > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(used);
  if (destination && written < count) {
    std::memset(destination + static_cast<size_t>(written) * outChannels, 0,
                static_cast<size_t>(count - written) * outChannels * sizeof(i16));
  }
  return written;
}

}  // namespace vost
