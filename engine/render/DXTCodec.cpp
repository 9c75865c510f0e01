// S3TC decoding and the S3TC-to-ATC block transcode.

#include "render/BlockCodecs.h"
#include "render/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace vost {

namespace {

// DXT index i becomes ATC index kATCIndex[i]: both keep colour0 at 0; ATC
// orders the rest colour1 last, with the interpolated colours between.
constexpr u32 kATCIndex[4] = {0, 3, 1, 2};

// Assembles the value from single bytes, lowest first, so the block pointer needs no alignment and
// the host's byte order does not matter.
u32 ReadU16(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8); }
u32 ReadU32(const u8* p) { return ReadU16(p) | (ReadU16(p + 2) << 16); }

// Nearest 8-bit value of x * 255 / 31 and x * 255 / 63.
u32 Expand5(u32 x) {
  // The two shifts stand in for a division by 31. For x = 16, t is 4096, and (4096 + 128) >> 5
  // gives 132, the rounding of 131.6.
  const u32 t = x * 255 + 16;
  return (t + (t >> 5)) >> 5;
}
u32 Expand6(u32 x) {
  const u32 t = x * 255 + 32;
  return (t + (t >> 6)) >> 6;
}

struct RGB {
  u32 r, g, b;
};

RGB Unpack565(u32 c) { return {Expand5(c >> 11), Expand6((c >> 5) & 63), Expand5(c & 31)}; }

// Decodes the 8-byte colour block into the RGB bytes of a 4x4 RGBA block
// (row stride 4 pixels); alpha is the caller's.
void DecodeColourBlock(const u8* block, bool threeColourAllowed, u8* out) {
  const u32 word0 = ReadU16(block);
  const u32 word1 = ReadU16(block + 2);
  const RGB c0 = Unpack565(word0);
  const RGB c1 = Unpack565(word1);
  RGB palette[4] = {c0, c1};
  // The order of the raw 16-bit words, not of the expanded colours, picks the palette, and equal
  // words pick the three-colour one. DXT3 and DXT5 pass false, so their colour blocks use four
  // colours whatever the order.
  if (threeColourAllowed && word0 <= word1) {
    palette[2] = {(c0.r + c1.r) / 2, (c0.g + c1.g) / 2, (c0.b + c1.b) / 2};
    palette[3] = {0, 0, 0};
  } else {
    palette[2] = {(2 * c0.r + c1.r) / 3, (2 * c0.g + c1.g) / 3, (2 * c0.b + c1.b) / 3};
    palette[3] = {(c0.r + 2 * c1.r) / 3, (c0.g + 2 * c1.g) / 3, (c0.b + 2 * c1.b) / 3};
  }
  // Pixel 0 sits in the lowest two bits and pixels run row by row, so pixel i takes bits 2i and 2i
  // + 1.
  const u32 indices = ReadU32(block + 4);
  for (u32 i = 0; i < 16; ++i) {
    const RGB& c = palette[(indices >> (2 * i)) & 3];
    out[i * 4 + 0] = u8(c.r);
    out[i * 4 + 1] = u8(c.g);
    out[i * 4 + 2] = u8(c.b);
  }
}

void DecodeDXT1Block(const u8* block, u8* out) {
  DecodeColourBlock(block, true, out);
  // The black entry of the three-colour palette stays opaque.
  for (u32 i = 0; i < 16; ++i) out[i * 4 + 3] = 255;
}

void DecodeDXT3Block(const u8* block, u8* out) {
  // The first 8 bytes hold alpha and the last 8 the colours. The colour decoder leaves byte 3 of
  // each pixel unset, and the loop below fills it.
  DecodeColourBlock(block + 8, false, out);
  for (u32 i = 0; i < 16; ++i) {
    // Each byte holds two pixels, the low nibble first. Multiplying by 17 spreads 0..15 over
    // 0..255, so 8 becomes 136.
    const u32 nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
    out[i * 4 + 3] = u8(nibble * 17);
  }
}

void DecodeDXT5Block(const u8* block, u8* out) {
  DecodeColourBlock(block + 8, false, out);
  const u32 a0 = block[0];
  const u32 a1 = block[1];
  u32 alphas[8] = {a0, a1};
  // The order of the two end values selects the layout: six blends between them, or four blends
  // plus fixed 0 and 255. With a0 = 200 and a1 = 60, alphas[2] is (6 * 200 + 60) / 7 = 180.
  if (a0 > a1) {
    for (u32 i = 1; i <= 6; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (u32 i = 1; i <= 4; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    alphas[6] = 0;
    alphas[7] = 255;
  }
  u64 bits = 0;
  // Gathers the 48 index bits in 64 bits, because a 3-bit index can straddle two bytes.
  for (u32 k = 0; k < 6; ++k) bits |= u64(block[2 + k]) << (8 * k);
  for (u32 i = 0; i < 16; ++i) out[i * 4 + 3] = u8(alphas[(bits >> (3 * i)) & 7]);
}

using BlockDecoder = void (*)(const u8* block, u8* out);

}  // namespace

bool DecompressDXT(u8* destination, const u8* source, u32 code, u32 width, u32 height, bool& alpha) {
  if (!destination || !source) return false;
  BlockDecoder decode = nullptr;
  u32 blockSize = 16;
  switch (code) {
    case PixelFormat::DXT1:
      decode = DecodeDXT1Block;
      blockSize = 8;
      break;
    case PixelFormat::DXT3:
      decode = DecodeDXT3Block;
      break;
    case PixelFormat::DXT5:
      decode = DecodeDXT5Block;
      break;
    default:
      return false;
  }
  // Sides up to 4 fit one block and pass; a larger side must be a multiple of 4, so 2 passes and 6
  // is refused.
  if ((width > 4 && width % 4) || (height > 4 && height % 4)) return false;
  // Only ever raised: DXT1 leaves the caller's value as it was.
  if (code != PixelFormat::DXT1) alpha = true;

  const u32 columns = std::max(width, 4u) / 4;
  const u32 rows = std::max(height, 4u) / 4;
  u8 block[64];
  for (u32 by = 0; by < rows; ++by) {
    for (u32 bx = 0; bx < columns; ++bx) {
      decode(source, block);
      source += blockSize;
      // Only the part inside the image is copied: an image with a side below
      // 4 still has a whole block.
      const u32 visibleColumns = std::min(4u, width - std::min(width, bx * 4));
      const u32 visibleRows = std::min(4u, height - std::min(height, by * 4));
      for (u32 y = 0; y < visibleRows; ++y) {
        // Destination rows are packed at width * 4 bytes, while the decoded block has 16-byte
        // rows.
        std::memcpy(destination + ((u64(by) * 4 + y) * width + bx * 4) * 4, block + y * 16, visibleColumns * 4);
      }
    }
  }
  return true;
}

void TranscodeDXTBlockToATC(u8* block) {
  const u32 colour0 = ReadU16(block);
  // Moves colour0 from 5:6:5 to 5:5:5 by dropping green's lowest bit, which leaves bit 15 clear:
  // 0xFFFF becomes 0x7FFF. Bytes 2 and 3, colour1, keep their 5:6:5 form.
  const u32 atc0 = ((colour0 >> 1) & 0x7FE0) | (colour0 & 0x1F);
  block[0] = u8(atc0);
  block[1] = u8(atc0 >> 8);
  for (u32 k = 4; k < 8; ++k) {
    u32 remapped = 0;
    // Each byte holds four indices. 0xE4 holds 0, 1, 2, 3 from the low end and becomes 0, 3, 1, 2,
    // which is 0x9C.
    for (u32 i = 0; i < 4; ++i) remapped |= kATCIndex[(block[k] >> (2 * i)) & 3] << (2 * i);
    block[k] = u8(remapped);
  }
}

bool TranscodeDXTToATC(u8* data, u32& code, u32 width, u32 height) {
  u32 newCode = 0;
  u32 blockSize = 16;
  u32 colourOffset = 8;
  switch (code) {
    case PixelFormat::DXT1:
      newCode = PixelFormat::ATC_RGB;
      blockSize = 8;
      colourOffset = 0;
      break;
    case PixelFormat::DXT3:
      newCode = PixelFormat::ATC_EXPLICIT_ALPHA;
      break;
    case PixelFormat::DXT5:
      newCode = PixelFormat::ATC_INTERPOLATED_ALPHA;
      break;
    default:
      return false;
  }
  if (!data) return false;
  // Counted while `code` still names the DXT format. The blocks are rewritten in place at the same
  // size, and `code` changes only once they are done.
  const u32 blocks = PixelFormat::GetDataSize(code, width, height) / blockSize;
  for (u32 i = 0; i < blocks; ++i) TranscodeDXTBlockToATC(data + u64(i) * blockSize + colourOffset);
  code = newCode;
  return true;
}

}  // namespace vost
