#pragma once

// CAudioStreamADPCM: the incremental reader of ADPCM audio data. It decodes
// the data's one continuous IMA ADPCM stream 512 samples at a time into its
// window, carrying the decoder's predictor and step index from window to
// window, and writes output frames by nearest sample in 8-bit fixed point as
// the PCM readers of CAudioData do. Windows begin at multiples of 512 and
// follow each other without gaps, so the stream is decoded exactly once per
// pass; the position only moves forward, and Rewind starts a pass again.
//
// Allocates nothing (the window is part of the object). The audio data is
// not held: whoever opens the reader keeps the data alive while it is open.
// One thread at a time (a channel's refill, under that channel's lock).
//
// Internal to the audio library: the audio data opens it for a channel's
// refill.

#include "foundation/Types.h"

namespace vost {

class CAudioData;

class CAudioStreamADPCM {
 public:
  static constexpr u32 kWindowSamples = 512;

  /// Attaches `data` and starts at its first sample when it has samples and
  /// is single-channel ADPCM; otherwise detaches and fails.
  bool Open(const CAudioData* data);
  /// Starts the attached data over (nothing to read without data).
  void Rewind();
  void Close();

  /// Writes up to `count` frames of `channels` (1, or 2 with the sample in
  /// both) into `destination`, stepping data rate / outputRate × pitch
  /// source samples per frame, and zeroes the frames it could not fill.
  /// `consumed` receives the source samples passed. Answers the frames
  /// written; 0, with nothing written and `consumed` untouched, once the
  /// data is used up or without data.
  u32 Read(i16* destination, u32 channels, u32 count, u32 outputRate, u32& consumed, float pitch);

  const CAudioData* GetData() const { return m_pData; }
  /// Read position in samples × 256.
  u64 GetPosition() const { return m_uPosition; }
  u32 GetTotal() const { return m_uTotal; }

 private:
  /// Decodes the window after the current one; false at the end of the data.
  bool DecodeNextWindow();

  i16 m_aiWindow[kWindowSamples] = {};
  i32 m_iPredictor = 0;
  i32 m_iStepIndex = 0;
  // 64 bits: a long file's samples times 256 pass 32 bits.
  u64 m_uPosition = 0;
  u32 m_uTotal = 0;
  u32 m_uWindowStart = 0;
  u32 m_uWindowLength = 0;
  const CAudioData* m_pData = nullptr;
};

}  // namespace vost
