// PVRTC version 1 decoding (2 and 4 bits per pixel).
//
// Each 64-bit block (a modulation word, then a colour word, both
// little-endian) covers 4 x 4 pixels (4-bit mode) or 8 x 4 (2-bit mode); the
// blocks lie in twiddled order over the grid. The colour word holds
// one texel of each of two low-resolution images A and B; both are upscaled
// bilinearly, each texel sitting at its block's centre and the image wrapping
// at its edges, and every pixel blends A and B by its modulation weight.

#include "render/BlockCodecs.h"
#include "render/PixelFormat.h"

#include "foundation/Memory.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vost {

namespace {

// Modulation weights in eighths.
constexpr u32 kStandardWeights[4] = {0, 3, 5, 8};
constexpr u32 kPunchThroughWeights[4] = {0, 4, 4, 8};
constexpr u32 kPunchThroughCode = 2;  // its weight is 1/2 and its alpha 0

struct SColour {
  i32 r, g, b, a;  // 5-bit colour, 4-bit alpha
};

u32 ReadU32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

i32 Widen4To5(u32 x) { return i32((x << 1) | (x >> 3)); }
i32 Widen3To5(u32 x) { return i32((x << 2) | (x >> 1)); }

// Colour A: bits 1-15 of the colour word, bit 15 set for opaque RGB 5-5-4,
// clear for translucent ARGB 3-4-4-3.
SColour ColourA(u32 word) {
  if (word & 0x8000) {
    return {i32((word >> 10) & 31), i32((word >> 5) & 31), Widen4To5((word >> 1) & 15), 15};
  }
  return {Widen4To5((word >> 8) & 15), Widen4To5((word >> 4) & 15), Widen3To5((word >> 1) & 7),
          i32(((word >> 12) & 7) << 1)};
}

// Colour B: bits 16-31, bit 31 set for opaque RGB 5-5-5, clear for
// translucent ARGB 3-4-4-4.
SColour ColourB(u32 word) {
  if (word & 0x80000000u) {
    return {i32((word >> 26) & 31), i32((word >> 21) & 31), i32((word >> 16) & 31), 15};
  }
  return {Widen4To5((word >> 24) & 15), Widen4To5((word >> 20) & 15), Widen4To5((word >> 16) & 15),
          i32(((word >> 28) & 7) << 1)};
}

bool IsPowerOfTwo(u32 v) { return v && !(v & (v - 1)); }

// The bits of the low 16 bits of v moved to the even positions.
u32 SpreadBits(u32 v) {
  v &= 0xFFFF;
  v = (v | (v << 8)) & 0x00FF00FFu;
  v = (v | (v << 4)) & 0x0F0F0F0Fu;
  v = (v | (v << 2)) & 0x33333333u;
  return (v | (v << 1)) & 0x55555555u;
}

// Morton order over the grid: y takes the lower bit of each pair, over the
// bits of the shorter side; the longer side's remaining high bits follow.
// Sides are at most 16384 / 4, so the interleaved part has at most 12 bits a
// side.
u32 Twiddle(u32 x, u32 y, u32 columns, u32 rows) {
  const u32 shortest = std::min(columns, rows);
  const u32 shift = u32(std::countr_zero(shortest));
  const u32 low = shortest - 1;
  const u32 result = SpreadBits(y & low) | (SpreadBits(x & low) << 1);
  const u32 rest = (rows < columns ? x : y) >> shift;
  return result | (rest << (2 * shift));
}

// Whether the twiddled order keeps to the grid's blocks. It does over a
// grid of powers of two; over another only when its shorter side is a power
// of two (whose bits are interleaved) and the last run along the longer
// side addresses no block past the last (20 x 16 pixels in 4-bit mode, 5 x 4
// blocks, would read block 21 of 20).
bool TwiddleKeepsToGrid(u32 columns, u32 rows) {
  const u32 shortest = std::min(columns, rows);
  const u32 longest = std::max(columns, rows);
  if (!IsPowerOfTwo(shortest)) return false;
  const u64 blocks = u64(columns) * rows;
  for (u32 along = (longest - 1) & ~(shortest - 1); along < longest; ++along) {
    for (u32 across = 0; across < shortest; ++across) {
      const u32 x = columns >= rows ? along : across;
      const u32 y = columns >= rows ? across : along;
      if (Twiddle(x, y, columns, rows) >= blocks) return false;
    }
  }
  return true;
}

class CPVRTCImage {
 public:
  CPVRTCImage(const u8* source, bool twoBitMode, u32 width, u32 height)
      : m_source(source),
        m_bTwoBit(twoBitMode),
        m_blockWidth(twoBitMode ? 8 : 4),
        m_blockShift(twoBitMode ? 3 : 2),
        m_columns(width / m_blockWidth),
        m_rows(height / 4),
        m_width(width),
        m_height(height) {}

  void Decode(u8* destination) const {
    for (u32 y = 0; y < m_height; ++y) {
      for (u32 x = 0; x < m_width; ++x) DecodePixel(x, y, destination + (u64(y) * m_width + x) * 4);
    }
  }

 private:
  const u8* Block(u32 column, u32 row) const { return m_source + u64(Twiddle(column, row, m_columns, m_rows)) * 8; }
  u32 ModulationWord(u32 column, u32 row) const { return ReadU32(Block(column, row)); }
  u32 ColourWord(u32 column, u32 row) const { return ReadU32(Block(column, row) + 4); }

  // The bilinear weights of pixel (x, y) between the four block texels
  // around it: the texel of block i sits at pixel i * size + size / 2.
  void Neighbourhood(u32 x, u32 y, u32 columns[2], u32 rows[2], i32& fx, i32& fy) const {
    // Shifted by a whole image so the left and top edges wrap without going
    // negative; the sides are multiples of the block size.
    const u32 px = x + m_width - m_blockWidth / 2;
    const u32 py = y + m_height - 2;
    columns[0] = (px >> m_blockShift) % m_columns;
    rows[0] = (py >> 2) % m_rows;
    columns[1] = (columns[0] + 1) % m_columns;
    rows[1] = (rows[0] + 1) % m_rows;
    fx = i32(px & (m_blockWidth - 1));
    fy = i32(py & 3);
  }

  void DecodePixel(u32 x, u32 y, u8* out) const {
    u32 columns[2], rows[2];
    i32 fx, fy;
    Neighbourhood(x, y, columns, rows, fx, fy);
    const i32 w = i32(m_blockWidth);
    const i32 weights[4] = {(w - fx) * (4 - fy), fx * (4 - fy), (w - fx) * fy, fx * fy};
    i32 a[4] = {0, 0, 0, 0};
    i32 b[4] = {0, 0, 0, 0};
    for (u32 n = 0; n < 4; ++n) {
      const u32 word = ColourWord(columns[n & 1], rows[n >> 1]);
      const SColour ca = ColourA(word);
      const SColour cb = ColourB(word);
      a[0] += ca.r * weights[n], a[1] += ca.g * weights[n], a[2] += ca.b * weights[n];
      a[3] += ca.a * weights[n];
      b[0] += cb.r * weights[n], b[1] += cb.g * weights[n], b[2] += cb.b * weights[n];
      b[3] += cb.a * weights[n];
    }
    bool punchThrough = false;
    const u32 weight = ModulationWeight(x, y, punchThrough);
    for (u32 c = 0; c < 4; ++c) {
      const i32 from = To8Bit(a[c], c == 3);
      const i32 to = To8Bit(b[c], c == 3);
      out[c] = u8((from * i32(8 - weight) + to * i32(weight)) / 8);
    }
    if (punchThrough) out[3] = 0;
  }

  // A sum weighted by 16 (4-bit mode) or 32 (2-bit mode) of 5-bit colour or
  // 4-bit alpha values, widened to 8 bits.
  i32 To8Bit(i32 sum, bool alpha) const {
    if (m_bTwoBit) return alpha ? (sum >> 5) + (sum >> 1) : (sum >> 7) + (sum >> 2);
    return alpha ? (sum >> 4) + sum : (sum >> 6) + (sum >> 1);
  }

  u32 ModulationWeight(u32 x, u32 y, bool& punchThrough) const {
    const u32 column = x >> m_blockShift;
    const u32 row = y >> 2;
    const u32 lx = x & (m_blockWidth - 1);
    const u32 ly = y & 3;
    const bool modeBit = ColourWord(column, row) & 1;
    const u32 bits = ModulationWord(column, row);
    if (!m_bTwoBit) {
      const u32 code = (bits >> (2 * (ly * 4 + lx))) & 3;
      if (!modeBit) return kStandardWeights[code];
      punchThrough = code == kPunchThroughCode;
      return kPunchThroughWeights[code];
    }
    if (!modeBit) return ((bits >> (ly * 8 + lx)) & 1) ? 8 : 0;
    if (((lx ^ ly) & 1) == 0) return StoredWeight(x, y);
    // The pixels between the stored ones take the rounded mean of their
    // stored neighbours: all four, or the two across or the two above and
    // below as the block's mode says.
    const u32 left = StoredWeight((x + m_width - 1) % m_width, y);
    const u32 right = StoredWeight((x + 1) % m_width, y);
    const u32 up = StoredWeight(x, (y + m_height - 1) % m_height);
    const u32 down = StoredWeight(x, (y + 1) % m_height);
    if (!(bits & 1)) return (left + right + up + down + 2) / 4;
    if (bits & (1u << 20)) return (up + down + 1) / 2;
    return (left + right + 1) / 2;
  }

  // The weight stored for pixel (x, y) of a 2-bit block: one bit per pixel in
  // the direct mode, two bits for every other pixel in the interpolated mode.
  u32 StoredWeight(u32 x, u32 y) const {
    const u32 column = x >> m_blockShift;
    const u32 row = y >> 2;
    const u32 lx = x & (m_blockWidth - 1);
    const u32 ly = y & 3;
    u32 bits = ModulationWord(column, row);
    if (!(ColourWord(column, row) & 1)) return ((bits >> (ly * 8 + lx)) & 1) ? 8 : 0;
    // Bit 0 (and, in the one-direction modes, bit 20) tells the mode, so the
    // first pixel's and the centre pixel's values repeat their high bit.
    if (bits & 1) bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
    bits = (bits & ~1u) | ((bits >> 1) & 1);
    return kStandardWeights[(bits >> (2 * (ly * 4 + lx / 2))) & 3];
  }

  const u8* m_source;
  bool m_bTwoBit;
  u32 m_blockWidth;
  u32 m_blockShift;
  u32 m_columns;
  u32 m_rows;
  u32 m_width;
  u32 m_height;
};

}  // namespace

u32 DecompressPVRTC(const u8* source, bool twoBitMode, u32 width, u32 height, u8* destination) {
  if (!source || !destination) return 0;
  const u32 blockWidth = twoBitMode ? 8 : 4;
  const u32 gridWidth = std::max(width, 2 * blockWidth);
  const u32 gridHeight = std::max(height, 8u);
  // A grid the twiddled order does not keep to would be read past the data.
  if (gridWidth % blockWidth || gridHeight % 4) return 0;
  if (!TwiddleKeepsToGrid(gridWidth / blockWidth, gridHeight / 4)) return 0;
  const u64 used = u64(gridWidth) * gridHeight / (twoBitMode ? 4 : 2);
  if (used > 0xFFFFFFFFu) return 0;

  const CPVRTCImage image(source, twoBitMode, gridWidth, gridHeight);
  if (gridWidth == width && gridHeight == height) {
    image.Decode(destination);
    return u32(used);
  }
  // Below the minimum grid: decode the whole grid, keep the top-left corner.
  u8* temporary = static_cast<u8*>(Alloc(size_t(gridWidth) * gridHeight * 4));
  if (!temporary) return 0;
  image.Decode(temporary);
  for (u32 y = 0; y < height; ++y) {
    std::memcpy(destination + u64(y) * width * 4, temporary + u64(y) * gridWidth * 4, size_t(width) * 4);
  }
  Free(temporary);
  return u32(used);
}

bool DecompressPVRTCToRGBA(u8* destination, const u8* source, u32 code, u32 width, u32 height, bool alphaRequested,
                           bool& alpha) {
  if (!destination || !source || !PixelFormat::IsPVRTC(code)) return false;
  // Version 2 blocks are laid out differently; decoding them as version 1
  // would report garbage as a picture.
  if (code == PixelFormat::PVRTCII2 || code == PixelFormat::PVRTCII4) return false;
  if (DecompressPVRTC(source, code == PixelFormat::PVRTC2, width, height, destination) == 0) {
    return false;
  }
  alpha = alphaRequested;
  return true;
}

}  // namespace vost
