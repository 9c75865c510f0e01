// ETC1 decoding.

#include "render/BlockCodecs.h"
#include "render/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace vost {

namespace {

// Row t holds the two magnitudes a, b; pixel codes 0-3 give +a, +b, -a, -b.
constexpr i32 kIntensity[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

i32 Expand4(u32 c) { return i32(c | (c << 4)); }
i32 Expand5(u32 c) { return i32((c << 3) | (c >> 2)); }

// Decodes one block into a 4x4 RGBA8888 block (row stride 4 pixels).
void DecodeETC1Block(const u8* block, u8* out) {
  const bool differential = (block[3] & 2) != 0;
  const bool flip = (block[3] & 1) != 0;
  const u32 tables[2] = {u32(block[3] >> 5), u32((block[3] >> 2) & 7)};
  i32 base[2][3];
  for (u32 c = 0; c < 3; ++c) {
    if (differential) {
      const u32 first = block[c] >> 3;
      const i32 delta = i32(block[c] & 7) - ((block[c] & 4) ? 8 : 0);
      // A sum outside 0..31 is not a valid ETC1 block; the 5-bit arithmetic
      // wraps it, as the usual decoders do, rather than reading anything more.
      base[0][c] = Expand5(first);
      base[1][c] = Expand5(u32(i32(first) + delta) & 31);
    } else {
      base[0][c] = Expand4(block[c] >> 4);
      base[1][c] = Expand4(block[c] & 15);
    }
  }
  const u32 high = (u32(block[4]) << 8) | block[5];
  const u32 low = (u32(block[6]) << 8) | block[7];
  for (u32 y = 0; y < 4; ++y) {
    for (u32 x = 0; x < 4; ++x) {
      const u32 bit = x * 4 + y;
      const u32 code = (((high >> bit) & 1) << 1) | ((low >> bit) & 1);
      const u32 half = flip ? (y >= 2) : (x >= 2);
      const i32 magnitude = kIntensity[tables[half]][code & 1];
      const i32 modifier = (code & 2) ? -magnitude : magnitude;
      u8* pixel = out + (y * 4 + x) * 4;
      for (u32 c = 0; c < 3; ++c) pixel[c] = u8(std::clamp(base[half][c] + modifier, 0, 255));
      pixel[3] = 255;
    }
  }
}

}  // namespace

u32 DecompressETC1(const u8* source, u32 width, u32 height, u8* destination) {
  if (!source || !destination) return 0;
  const u32 size = PixelFormat::GetDataSize(PixelFormat::ETC1, width, height);
  if (size == 0) return 0;
  // Whole blocks, as GetDataSize counts them; only the part of each block
  // inside the image is copied out.
  const u32 columns = (std::max(width, 4u) + 3) / 4;
  const u32 rows = (std::max(height, 4u) + 3) / 4;
  u8 block[64];
  for (u32 by = 0; by < rows; ++by) {
    for (u32 bx = 0; bx < columns; ++bx) {
      DecodeETC1Block(source, block);
      source += 8;
      const u32 visibleColumns = std::min(4u, width - std::min(width, bx * 4));
      const u32 visibleRows = std::min(4u, height - std::min(height, by * 4));
      for (u32 y = 0; y < visibleRows; ++y) {
        std::memcpy(destination + ((u64(by) * 4 + y) * width + u64(bx) * 4) * 4, block + y * 16, visibleColumns * 4);
      }
    }
  }
  return size;
}

bool DecompressETC1ToRGBA(u8* destination, const u8* source, u32 code, u32 width, u32 height) {
  if (code != PixelFormat::ETC1) return false;
  return DecompressETC1(source, width, height, destination) != 0;
}

}  // namespace vost
