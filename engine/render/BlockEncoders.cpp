// Encoding RGBA8888 into DXT1, DXT5, ATC and ETC1 blocks.

#include "render/BlockCodecs.h"
#include "render/ETC1Encoder.h"
#include "render/PixelFormat.h"

#include <stb/stb_dxt.h>

#include <algorithm>

namespace vost {

namespace {

// Copies the 4x4 block at block column bx, row by into `block` (RGBA8888, row
// stride 4). Coordinates past the image repeat its last column and row, so an
// image with a side below 4 is never read past its end.
void GatherBlock(const u8* source, u32 width, u32 height, u32 bx, u32 by, u8* block) {
  for (u32 y = 0; y < 4; ++y) {
    const u32 sy = std::min(by * 4 + y, height - 1);
    for (u32 x = 0; x < 4; ++x) {
      const u32 sx = std::min(bx * 4 + x, width - 1);
      const u8* pixel = source + (u64(sy) * width + sx) * 4;
      std::copy(pixel, pixel + 4, block + (y * 4 + x) * 4);
    }
  }
}

void EncodeDXT1(u8* out, u8* block) { stb_compress_dxt_block(out, block, 0, STB_DXT_NORMAL); }

void EncodeDXT5(u8* out, u8* block) { stb_compress_dxt_block(out, block, 1, STB_DXT_NORMAL); }

void EncodeATC(u8* out, u8* block) {
  EncodeDXT1(out, block);
  TranscodeDXTBlockToATC(out);
}

void EncodeATCInterpolated(u8* out, u8* block) {
  EncodeDXT5(out, block);
  TranscodeDXTBlockToATC(out + 8);
}

void EncodeETC1(u8* out, u8* block) {
  for (u32 i = 0; i < 16; ++i) block[i * 4 + 3] = 255;
  ETC1Encoder::PackBlock(out, block, ETC1Encoder::SPackParams{});
}

using BlockEncoder = void (*)(u8* out, u8* block);

bool CompressBlocks(u8* destination, const u8* source, u32 sourceCode, u32 width, u32 height, u32 blockSize,
                    BlockEncoder encode) {
  if (!destination || !source || sourceCode != PixelFormat::RGBA8888) return false;
  if ((width > 4 && width % 4) || (height > 4 && height % 4)) return false;
  // No pixels to gather: nothing is written.
  if (width == 0 || height == 0) return true;
  const u32 columns = std::max(width, 4u) / 4;
  const u32 rows = std::max(height, 4u) / 4;
  u8 block[64];
  for (u32 by = 0; by < rows; ++by) {
    for (u32 bx = 0; bx < columns; ++bx) {
      GatherBlock(source, width, height, bx, by, block);
      encode(destination, block);
      destination += blockSize;
    }
  }
  return true;
}

}  // namespace

bool CompressDXT1(u8* destination, const u8* source, u32 sourceCode, u32 width, u32 height) {
  return CompressBlocks(destination, source, sourceCode, width, height, 8, EncodeDXT1);
}

bool CompressDXT5(u8* destination, const u8* source, u32 sourceCode, u32 width, u32 height) {
  return CompressBlocks(destination, source, sourceCode, width, height, 16, EncodeDXT5);
}

bool CompressATC(u8* destination, const u8* source, u32 sourceCode, u32 width, u32 height) {
  return CompressBlocks(destination, source, sourceCode, width, height, 8, EncodeATC);
}

bool CompressATCInterpolated(u8* destination, const u8* source, u32 sourceCode, u32 width, u32 height) {
  return CompressBlocks(destination, source, sourceCode, width, height, 16, EncodeATCInterpolated);
}

bool CompressETC1(u8* destination, const u8* source, u32 sourceCode, u32 width, u32 height) {
  ETC1Encoder::Init();
  return CompressBlocks(destination, source, sourceCode, width, height, 8, EncodeETC1);
}

}  // namespace vost
