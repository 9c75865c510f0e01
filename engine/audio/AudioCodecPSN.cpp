/*
 * Turns a sound file into one allocated sample block plus the facts needed to play it. Load lets
 * ReadHeader check the sizes and unpack the fields, which leaves the reader at the first data
 * byte. It then refuses what cannot be played, reads the data in one piece and, when asked, swaps
 * the ADPCM block for PCM made by DecodeADPCM. ReadHeader and DecodeADPCM are static and keep
 * nothing between calls.
 */
#include "audio/AudioCodecPSN.h"

#include "foundation/ChunkReader.h"
#include "foundation/IStream.h"
#include "foundation/Memory.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CAudioCodec, "CAudioCodec", IObject);
VOST_DEFINE_RTTI(CAudioCodecPSN, "CAudioCodecPSN", CAudioCodec);

namespace {

// The IMA (DVI) ADPCM tables.
constexpr i16 kStepSizes[] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                              25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                              88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                              307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                              1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                              3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                              12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
static_assert(sizeof(kStepSizes) / sizeof(kStepSizes[0]) == 89, "89 step sizes");
constexpr i32 kMaxStepIndex = 88;

// Indexed by the whole nibble. Bit 3 is only the sign, so the second half repeats the first:
// magnitudes 0 to 3 shrink the step, 4 to 7 grow it.
constexpr i32 kIndexChanges[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

/// Little-endian fields out of the zero-padded header block.
class CHeaderCursor {
 public:
  // No bounds are checked here. With every flag set the fields take 29 bytes, flag word and rate
  // included, so they fit the 52-byte block; a new field must keep that true.
  explicit CHeaderCursor(const u8* block) : m_pBlock(block) {}
  u8 U8() { return m_pBlock[m_uAt++]; }
  u16 U16() {
    const u16 value = static_cast<u16>(m_pBlock[m_uAt] | m_pBlock[m_uAt + 1] << 8);
    m_uAt += 2;
    return value;
  }
  u32 U32() {
    // Read in a statement of its own: two U16 calls inside one expression could run in either
    // order and swap the halves.
    const u32 low = U16();
    return low | static_cast<u32>(U16()) << 16;
  }

 private:
  const u8* m_pBlock;
  u32 m_uAt = 0;
};

/// Samples per channel that `dataBytes` hold.
u32 SamplesHeld(const SSoundFileInfo& info) {
  if (info.m_uChannels == 0) return 0;
  u64 samples = info.m_uDataBytes;
  // 1000 bytes hold 2000 samples at 4 bits mono, or 250 per channel at 16 bits stereo.
  if (info.m_uBitsPerSample == 4) {
    samples *= 2;
  } else if (info.m_uBitsPerSample == 16) {
    samples /= 2;
  }
  return static_cast<u32>(samples / info.m_uChannels);
}

// Each read moves the cursor, so these lines must stay in flag bit order; one out of place would
// misread every field after it.
void ReadOptionalFields(SSoundFileInfo& info, u16 flags, CHeaderCursor& in) {
  if (flags & CAudioCodecPSN::kFieldChannels) info.m_uChannels = in.U8();
  if (flags & CAudioCodecPSN::kFieldBitsPerSample) info.m_uBitsPerSample = in.U8();
  if (flags & CAudioCodecPSN::kFieldA) info.m_uFieldA = in.U16();
  if (flags & CAudioCodecPSN::kFieldLoopPoints) {
    info.m_uLoopStart = in.U32();
    info.m_uLoopEnd = in.U32();
  }
  // Without a loop flag field, the mere presence of loop points makes the sound loop.
  info.m_uLoopFlag =
      (flags & CAudioCodecPSN::kFieldLoopFlag) ? in.U8() : (flags & CAudioCodecPSN::kFieldLoopPoints) != 0;
  if (flags & CAudioCodecPSN::kFieldB) info.m_uFieldB = in.U8();
  if (flags & CAudioCodecPSN::kFieldC) info.m_uFieldC = in.U8();
  // Falls back on the bit depth, so it must come after that field: 4 bits means ADPCM, any other
  // depth PCM.
  info.m_uCompressed = (flags & CAudioCodecPSN::kFieldCompressed) ? in.U8() : info.m_uBitsPerSample == 4;
  if (flags & CAudioCodecPSN::kFieldSampleCount) info.m_uSampleCount = in.U32();
  if (flags & CAudioCodecPSN::kFieldD) info.m_uFieldD = in.U16();
  if (flags & CAudioCodecPSN::kFieldE) info.m_iFieldE = static_cast<i16>(in.U16());
  if (flags & CAudioCodecPSN::kFieldF) info.m_iFieldF = static_cast<i8>(in.U8());
}

}  // namespace

bool CAudioCodecPSN::ReadHeader(SSoundFileInfo& info, CChunkReader& reader, u32 flags, const char** refusal) {
  const auto Refuse = [refusal](const char* why) {
    if (refusal) *refusal = why;
    return false;
  };
  if (!(flags & kMagicRead)) {
    u32 magic = 0;
    if (!reader.ReadU32(magic) || magic != kMagic) return Refuse("its first four bytes are not a PSN sound's mark");
  }
  u32 size = 0;
  u16 headerLength = 0;
  if (!reader.ReadU32(size) || !reader.Read(&headerLength, 2)) return Refuse("it ends inside its size fields");
  if (headerLength < kMinHeaderLength) return Refuse("its header length is too short");
  // Keeps the subtraction below from wrapping: with a header length of 4, a size of 5 would give
  // almost 4 GB of data.
  if (size < 2u + headerLength) return Refuse("its size is smaller than its header");
  // Fields the file does not announce must read as the defaults (mono, 4 bits), not as what the
  // caller's struct held before.
  info = SSoundFileInfo();
  info.m_uDataBytes = size - 2 - headerLength;
  if (info.m_uDataBytes > kMaxDataBytes) return Refuse("its data size passes the most a sound holds");
  // The data must be there before anything is allocated for it.
  const u32 length = reader.GetLength();
  // A stream of unknown length passes here; missing data then shows when Load reads it. The sum is
  // 64-bit so that it cannot wrap.
  if (length != IStream::kUnknownLength &&
      static_cast<u64>(reader.Tell()) + headerLength + info.m_uDataBytes > length) {
    return Refuse("its size reaches past the end of the file");
  }

  const u32 read = headerLength < kHeaderReadLimit ? headerLength : kHeaderReadLimit;
  u8 block[kHeaderReadLimit + 4] = {};
  if (!reader.Read(block, read)) return Refuse("it ends inside its header");
  CHeaderCursor in(block);
  const u16 fieldFlags = in.U16();
  info.m_uRate = in.U16();
  ReadOptionalFields(info, fieldFlags, in);

  const u32 held = SamplesHeld(info);
  // The header may shorten the sound, for example to drop a padding nibble, but never claim more
  // samples than the data holds.
  if (info.m_uSampleCount == 0 || info.m_uSampleCount > held) info.m_uSampleCount = held;
  // Steps over the header bytes not read, 12 for a length of 60, so that the reader stands at the
  // data. Refuse runs only when the skip fails.
  return reader.Skip(headerLength - read) || Refuse("it ends inside its header");
}

void* CAudioCodecPSN::Load(CChunkReader& reader, bool decode) {
  SSoundFileInfo info;
  m_pszRefusal = "";
  const auto Refused = [this](const char* why) -> void* {
    m_pszRefusal = why;
    return nullptr;
  };
  if (!ReadHeader(info, reader, 0, &m_pszRefusal)) return nullptr;
  // CAudioCodecRegistry::Load divides by the rate to get the duration.
  if (info.m_uRate == 0) return Refused("its sample rate is 0");
  if (info.m_uChannels < 1 || info.m_uChannels > 2) return Refused("its channel count is neither 1 nor 2");
  if (info.m_uDataBytes == 0) return Refused("it holds no sample data");
  if (info.m_uCompressed > 1) return Refused("its compression field names no known kind");
  if (info.m_uCompressed == 1 && info.m_uChannels != 1) return Refused("its compressed data is not mono");

  void* block = Alloc(info.m_uDataBytes);
  if (!block) return Refused("out of memory for its data");
  if (!reader.Read(block, info.m_uDataBytes)) {
    Free(block);
    return Refused("its data cannot be read whole");
  }
  // The codec object serves many loads, so the bit may be left over from an earlier one.
  m_uFlags &= static_cast<u8>(~kFlagCompressed);
  m_uSize = info.m_uDataBytes;
  if (info.m_uCompressed == 1) {
    if (!decode) {
      m_uFlags |= kFlagCompressed;
    } else {
      const u32 count = info.m_uSampleCount;
      // The decoder writes samples in pairs. For a count of 5 there is room for 6, 2 bytes decode
      // to 4 samples, and m_uSize becomes 10 bytes.
      const u32 evenCount = count + (count & 1);
      i16* pcm = count ? static_cast<i16*>(Alloc(static_cast<size_t>(evenCount) * 2)) : nullptr;
      if (!pcm) {
        Free(block);
        return Refused("out of memory for its decoded samples");
      }
      // An odd last sample, and anything the data falls short of, stays 0.
      std::memset(pcm, 0, static_cast<size_t>(evenCount) * 2);
      const u32 bytes = count / 2 < info.m_uDataBytes ? count / 2 : info.m_uDataBytes;
      i32 predictor = 0;
      i32 stepIndex = 0;
      DecodeADPCM(static_cast<const u8*>(block), bytes, pcm, predictor, stepIndex);
      Free(block);
      block = pcm;
      m_uSize = count * 2;
    }
  }
  m_uSampleCount = info.m_uSampleCount;
  m_uRate = info.m_uRate;
  m_uChannels = info.m_uChannels;
  m_uFlags = static_cast<u8>((m_uFlags & ~kFlagLoop) | (info.m_uLoopFlag != 0 ? kFlagLoop : 0));
  return block;
}

void CAudioCodecPSN::DecodeADPCM(const u8* source, u32 byteCount, i16* destination, i32& predictor, i32& stepIndex) {
  // Both values come from the caller. An index outside 0 to 88 would read past the step table, so
  // they are clamped before the first use.
  i32 value = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
  i32 index = stepIndex < 0 ? 0 : (stepIndex > kMaxStepIndex ? kMaxStepIndex : stepIndex);
  for (u32 i = 0; i < byteCount; ++i) {
    const u8 byte = source[i];
    for (u32 half = 0; half < 2; ++half) {
      const u32 nibble = half == 0 ? byte >> 4 : byte & 0x0F;
      const i32 step = kStepSizes[index];
      // Builds about (magnitude + 1/2) * step / 4 from shifts. From predictor 0 and index 0, byte
      // 0x7F gives 0 + 7 + 3 + 1 = 11 and moves the index to 8 (step 16); its low nibble then
      // subtracts 2 + 16 + 8 + 4 = 30, giving -19.
      i32 diff = step >> 3;
      if (nibble & 4) diff += step;
      if (nibble & 2) diff += step >> 1;
      if (nibble & 1) diff += step >> 2;
      if (nibble & 8) diff = -diff;
      value += diff;
      value = value < -32768 ? -32768 : (value > 32767 ? 32767 : value);
      *destination++ = static_cast<i16>(value);
      // Changed only after the step was used: a nibble sets the step of the next sample, not its
      // own.
      index += kIndexChanges[nibble];
      index = index < 0 ? 0 : (index > kMaxStepIndex ? kMaxStepIndex : index);
    }
  }
  predictor = value;
  stepIndex = index;
}

}  // namespace vost
