#pragma once

// CAudioCodecPSN: the codec of "PSND" sound files (extension "psn"), and the
// IMA ADPCM decoder that both its load-time decode and the streaming reader
// (CAudioStreamADPCM) use.
//
// File layout, little-endian:
//   0: the bytes "PSND"; 4: u32 size of what follows (2 + H + data bytes);
//   8: u16 header length H (at least 4); 10: the header block; 10 + H: data.
// Header block: u16 flag word, u16 sample rate, then the optional fields whose
// flag bits are set, packed in bit order (see SSoundFileInfo). Only the first
// 48 bytes of the block are read; announced fields past H read as 0.
// Data: 16-bit PCM, or one continuous IMA ADPCM stream: two samples a byte,
// the high nibble first, predictor and step index 0 at the start, no blocks.
//
// Load allocates the data block (vost::Alloc) and, when decoding, the PCM
// block; the caller owns what it hands back. One thread at a time.

#include "audio/AudioCodec.h"
#include "foundation/FourCC.h"
#include "foundation/Types.h"

namespace vost {

/// What the header reader finds. The loader uses the data bytes, the
/// compressed flag, the sample count, the rate, the channels and the loop
/// flag; the loop points and fields A to F are only read past.
struct SSoundFileInfo {
  u8 m_uBitsPerSample = 4;
  u8 m_uChannels = 1;
  u16 m_uRate = 0;
  u16 m_uFieldA = 256;
  u8 m_uFieldB = 128;
  u8 m_uFieldC = 1;
  /// Samples per channel.
  u32 m_uSampleCount = 0;
  u32 m_uLoopStart = 0;
  u32 m_uLoopEnd = 0;
  u32 m_uDataBytes = 0;
  /// 1: IMA ADPCM, 0: 16-bit PCM.
  u8 m_uCompressed = 1;
  u32 m_uLoopFlag = 0;
  u32 m_uFieldD = 128;
  i32 m_iFieldE = 0;
  i32 m_iFieldF = 0;
};

class CAudioCodecPSN : public CAudioCodec {
  VOST_DECLARE_RTTI()

 public:
  /// "PSND" in reading order: the bytes 50 53 4E 44.
  static constexpr u32 kMagic = FourCC("PSND");
  static constexpr u32 kMinHeaderLength = 4;
  static constexpr u32 kHeaderReadLimit = 48;
  /// Larger sample data is refused before anything is allocated.
  static constexpr u32 kMaxDataBytes = 64u << 20;

  /// Bits of the flag word: which optional fields follow the rate.
  enum ESoundFileFlag : u16 {
    kFieldChannels = 1u << 0,
    kFieldBitsPerSample = 1u << 1,
    kFieldA = 1u << 2,
    kFieldLoopPoints = 1u << 3,
    kFieldLoopFlag = 1u << 4,
    kFieldB = 1u << 5,
    kFieldC = 1u << 6,
    kFieldCompressed = 1u << 7,
    kFieldSampleCount = 1u << 8,
    kFieldD = 1u << 9,
    kFieldE = 1u << 10,
    kFieldF = 1u << 11,
  };

  /// ReadHeader flag: the magic was consumed already.
  static constexpr u32 kMagicRead = 1;

  /// Reads the header and leaves the reader at the first data byte. False on
  /// a wrong magic, a header length below 4, a size word below 2 + H, data
  /// past the end of the stream or above kMaxDataBytes, or a short read. A
  /// sample count that is absent, 0 or more than the data holds becomes what
  /// the data holds per channel (data bytes × 2 for 4 bits per sample, / 2
  /// for 16, else the bytes; 0 for 0 channels). `refusal`, when given, is
  /// pointed at the text naming the refused field.
  static bool ReadHeader(SSoundFileInfo& info, CChunkReader& reader, u32 flags, const char** refusal = nullptr);

  /// Reads a whole file. Null, with nothing allocated, for a bad header, a
  /// rate of 0, a channel count other than 1 or 2, two-channel ADPCM (no
  /// reader plays it), no data or a compressed flag other than 0 or 1; null
  /// after a short data read. ADPCM comes back as read unless `decode`.
  void* Load(CChunkReader& reader, bool decode) override;

  /// Decodes `byteCount` bytes (2 samples each, high nibble first) into
  /// `destination`, continuing from `predictor` and `stepIndex` and handing
  /// them back, so consecutive calls continue one stream.
  static void DecodeADPCM(const u8* source, u32 byteCount, i16* destination, i32& predictor, i32& stepIndex);
};

}  // namespace vost
