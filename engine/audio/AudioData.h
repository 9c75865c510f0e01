#pragma once

// CAudioData: the sound of one file in memory: 16-bit PCM, or IMA ADPCM kept
// compressed, with its rate, format, loop flag and duration. It reads itself
// out on demand through a read request, resampled by nearest sample to the
// output rate and scaled in speed by a pitch factor.
//
// SAudioReadRequest: what a reader is asked for (destination, position,
// frames, output channels, rate, pitch) and, for ADPCM data, the incremental
// decoder that carries its state from read to read. Each OpenAL channel owns
// one.
//
// A CAudioData is made empty by a factory, filled once by SetData while its
// file loads, and only read afterwards; it owns its sample block (from
// vost::Alloc). Counted; the counts belong to the main thread. Read may run
// on another thread once the data is filled: it reads fields that no longer
// change and writes only into the request.

#include "audio/AudioStreamADPCM.h"
#include "foundation/Object.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// How the sample block holds its sound.
enum EAudioDataFormat : u32 {
  kAudioFormatMono16 = 0,
  /// Interleaved left, right.
  kAudioFormatStereo16 = 1,
  /// IMA ADPCM, one channel, 4 bits per sample (see CAudioCodecPSN).
  kAudioFormatADPCM = 2,
  /// Two-channel ADPCM: no reader exists, and the loader refuses it.
  kAudioFormatADPCMStereo = 3,
};

struct SAudioReadRequest {
  /// Where the output frames go: count × channels values.
  i16* m_pDestination = nullptr;
  /// First source frame to read, for the PCM formats; the caller adds the
  /// frames consumed after each read and sets it to 0 to rewind.
  u32 m_uPosition = 0;
  /// Output frames wanted.
  u32 m_uCount = 0;
  /// Output channels: 1 or 2.
  u32 m_uChannels = 1;
  /// Output rate in Hz.
  u32 m_uRate = 22050;
  /// Speed factor, 0.5 to 2.0.
  float m_fPitch = 1.0f;
  /// The decoder state of ADPCM data.
  CAudioStreamADPCM m_ADPCM;
};

class CAudioData : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  CAudioData() = default;
  CAudioData(const CAudioData&) = delete;
  CAudioData& operator=(const CAudioData&) = delete;
  /// Frees the sample block.
  ~CAudioData() override;

  /// Takes the loaded block (ownership passes here when the answer is true;
  /// on false the caller keeps it). This base stores nothing and answers
  /// false: the device's own kind of data stores it.
  virtual bool SetData(u8 channels, void* samples, u32 size, u32 rate, u32 format);

  /// Frees the current block and takes `samples` (from vost::Alloc).
  void SetSamples(void* samples, u32 size, u32 format);

  /// Reads up to request.m_uCount output frames (see the readers); the frames
  /// not written are zeros. `consumed` receives the source frames used. Any
  /// format without a reader writes nothing and answers 0.
  u32 Read(SAudioReadRequest& request, u32& consumed) const;

  /// Nearest-sample readers of the PCM formats, in 8-bit fixed point: from
  /// frame min(position, total), step = data rate / output rate × 256 × pitch
  /// (rounded), writing frames while the source lasts. Mono goes to both
  /// output channels; stereo to one output channel is (left + right + 1) >> 1.
  u32 ReadMono16(SAudioReadRequest& request, u32& consumed) const;
  u32 ReadStereo16(SAudioReadRequest& request, u32& consumed) const;

  /// The fixed-point source step per output frame: rate / outputRate × 256 ×
  /// pitch + 0.5, truncated; 0 when the output rate is 0. The readers play
  /// nothing at a step of 0, which could never advance.
  static u32 GetStep(u32 rate, u32 outputRate, float pitch);

  const void* GetSamples() const { return m_pSamples; }

  String m_sName;
  u32 m_uRate = 22050;
  /// Bytes of the sample block.
  u32 m_uSize = 0;
  u32 m_uFormat = kAudioFormatMono16;
  bool m_bLoop = false;
  /// Seconds.
  float m_fDuration = 0.0f;

 private:
  template <u32 kSourceChannels>
  u32 ReadPCM(SAudioReadRequest& request, u32& consumed) const;

  void* m_pSamples = nullptr;
};

}  // namespace vost
