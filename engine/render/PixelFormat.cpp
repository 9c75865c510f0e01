/*
 * Works out how many bytes an image of a given format takes, tests format codes against each
 * other, and converts, scales or copies plain pixels. Each conversion passes through one middle
 * form, a u32 with red in the lowest byte and alpha in the highest: UnpackPixel makes it and
 * PackPixel stores it, so a new plain format needs a case in both. The three bulk functions differ
 * in which source pixels they feed through that pair. They all take rows as tightly packed.
 */
#include "render/PixelFormat.h"

#include <algorithm>

namespace vost::PixelFormat {

namespace {

constexpr u32 kClassMask = 0x00F00000u;
constexpr u64 kMaxSize = 0xFFFFFFFFu;

// Whole 4x4 blocks: a side up to 4 is one block, a longer side is rounded up.
u64 BlockCount4x4(u32 width, u32 height) {
  // The widening to u64 comes before the + 3, which could otherwise wrap for a side near the top
  // of u32. A 10 x 3 image gives 3 x 1 blocks.
  const u64 columns = (u64(std::max(width, 4u)) + 3) / 4;
  const u64 rows = (u64(std::max(height, 4u)) + 3) / 4;
  return columns * rows;
}

u64 DataSize64(u32 code, u32 width, u32 height) {
  const u64 w = width;
  const u64 h = height;
  switch (code) {
    case PVRTC2:
      // The minimum is 2 x 2 blocks: an 8 x 8 image counts as 16 x 8 and takes 32 bytes.
      // DecompressPVRTC enlarges its grid to the same minimum; if the two disagreed, it could read
      // past the data.
      return std::max<u64>(w, 16) * std::max<u64>(h, 8) / 4;
    case PVRTC4:
      return std::max<u64>(w, 8) * std::max<u64>(h, 8) / 2;
    case PVRTCII2:
      return std::max<u64>(w, 8) * std::max<u64>(h, 4) / 4;
    case PVRTCII4:
      return std::max<u64>(w, 4) * std::max<u64>(h, 4) / 2;
    case DXT1:
    case ATC_RGB:
    case ETC1:
    case ETC2_RGB8:
    case ETC2_RGB8A1:
      return BlockCount4x4(width, height) * 8;
    case DXT3:
    case DXT5:
    case ATC_EXPLICIT_ALPHA:
    case ATC_INTERPOLATED_ALPHA:
    case ETC2_RGBA8:
      return BlockCount4x4(width, height) * 16;
    default:
      // A side of 0 counts as 1. Bits are rounded up once for the whole image, not per row: 3 x 2
      // in RGB888 is 144 bits, 18 bytes.
      return (std::max<u64>(w, 1) * GetBitsPerPixel(code) * std::max<u64>(h, 1) + 7) / 8;
  }
}

constexpr u32 Rgba(u32 r, u32 g, u32 b, u32 a) { return r | (g << 8) | (b << 16) | (a << 24); }
// Repeats the top bits below the value, so the full range is reached: 31 * 132 is 4092, and >> 4
// makes it 255. Shifting the result right by 3 gives the input back, so unpacking and repacking
// loses nothing.
constexpr u32 Expand5(u32 x) { return (x * 132) >> 4; }
constexpr u32 Expand6(u32 x) { return (x * 1040) >> 8; }
constexpr u32 Expand4(u32 x) { return x * 17; }

u32 ReadWord(const u8* pixel) { return u32(pixel[0]) | (u32(pixel[1]) << 8); }

void WriteWord(u8* pixel, u32 word) {
  pixel[0] = u8(word);
  pixel[1] = u8(word >> 8);
}

u32 BytesPerPixel(u32 code) { return GetBitsPerPixel(code) / 8; }

}  // namespace

// Family and class codes act as wildcards: a family code matches any code of its family, a class
// code any of its class, and two codes of the same rank must be equal. The order of the arguments
// does not matter.
bool IsCompatible(u32 a, u32 b) {
  if (GetFamily(a) != GetFamily(b)) return false;
  if (IsFamilyCode(a) != IsFamilyCode(b)) return true;
  if ((a & kClassMask) != (b & kClassMask)) return false;
  return IsClassCode(a) != IsClassCode(b) || a == b;
}

u32 GetDataSize(u32 code, u32 width, u32 height) {
  // The 64-bit sum lets an oversized image be seen: 40000 x 40000 in RGBA8888 is 6,400,000,000
  // bytes, which gives 0 here but would wrap to a plausible 2,105,032,704 in 32 bits.
  const u64 size = DataSize64(code, width, height);
  return size > kMaxSize ? 0 : u32(size);
}

u32 UnpackPixel(u32 code, const u8* pixel) {
  switch (code) {
    case RGB888:
      return Rgba(pixel[0], pixel[1], pixel[2], 255);
    case RGBA8888:
      return Rgba(pixel[0], pixel[1], pixel[2], pixel[3]);
    case L8:
      return Rgba(pixel[0], pixel[0], pixel[0], 255);
    case LA88:
      return Rgba(pixel[0], pixel[0], pixel[0], pixel[1]);
    case RGB565: {
      const u32 w = ReadWord(pixel);
      return Rgba(Expand5(w >> 11), Expand6((w >> 5) & 63), Expand5(w & 31), 255);
    }
    case RGB555: {
      const u32 w = ReadWord(pixel);
      return Rgba(Expand5((w >> 10) & 31), Expand5((w >> 5) & 31), Expand5(w & 31), 255);
    }
    case RGBA5551: {
      const u32 w = ReadWord(pixel);
      return Rgba(Expand5(w >> 11), Expand5((w >> 6) & 31), Expand5((w >> 1) & 31), (w & 1) ? 255 : 0);
    }
    case RGBA4444: {
      const u32 w = ReadWord(pixel);
      return Rgba(Expand4(w >> 12), Expand4((w >> 8) & 15), Expand4((w >> 4) & 15), Expand4(w & 15));
    }
    // A code without a case, compressed ones included, reads as transparent black.
    default:
      return 0;
  }
}

void PackPixel(u32 code, u32 rgba, u8* pixel) {
  const u32 r = rgba & 0xFF;
  const u32 g = (rgba >> 8) & 0xFF;
  const u32 b = (rgba >> 16) & 0xFF;
  const u32 a = rgba >> 24;
  switch (code) {
    case RGB888:
      pixel[0] = u8(r);
      pixel[1] = u8(g);
      pixel[2] = u8(b);
      break;
    case RGBA8888:
      pixel[0] = u8(r);
      pixel[1] = u8(g);
      pixel[2] = u8(b);
      pixel[3] = u8(a);
      break;
    case L8:
      // The plain mean keeps a grey pixel's value; 200, 100, 30 becomes 110.
      pixel[0] = u8((r + g + b) / 3);
      break;
    case LA88:
      pixel[0] = u8((r + g + b) / 3);
      pixel[1] = u8(a);
      break;
    case RGB565:
      WriteWord(pixel, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
      break;
    case RGB555:
      WriteWord(pixel, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      break;
    case RGBA5551:
      // Alpha keeps its top bit only: 128 and above unpacks again as 255, anything lower as 0.
      WriteWord(pixel, ((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
      break;
    case RGBA4444:
      WriteWord(pixel, ((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
      break;
    default:
      break;
  }
}

bool ConvertPixels(u8* destination, u32 destinationCode, const u8* source, u32 sourceCode, u32 width, u32 height) {
  if (!destination || !source || IsCompressed(sourceCode)) return false;
  const u32 sourceStep = BytesPerPixel(sourceCode);
  const u32 destinationStep = BytesPerPixel(destinationCode);
  const u64 count = u64(width) * height;
  for (u64 i = 0; i < count; ++i) {
    PackPixel(destinationCode, UnpackPixel(sourceCode, source), destination);
    source += sourceStep;
    destination += destinationStep;
  }
  return true;
}

void ResamplePixels(u8* destination, u32 destinationCode, u32 destinationWidth, u32 destinationHeight, const u8* source,
                    u32 sourceCode, u32 sourceWidth, u32 sourceHeight) {
  if (!destination || !source) return;
  if (destinationWidth == 0 || destinationHeight == 0 || sourceWidth == 0 || sourceHeight == 0) {
    return;
  }
  const u32 sourceStep = BytesPerPixel(sourceCode);
  const u32 destinationStep = BytesPerPixel(destinationCode);
  // Destination index times this ratio gives the source position, with no half-pixel offset.
  // Halving 4 pixels to 2 therefore reads sources 0 and 2 exactly and never blends in 1 or 3.
  const float sx = float(sourceWidth) / float(destinationWidth);
  const float sy = float(sourceHeight) / float(destinationHeight);

  auto clampIndex = [](float f, u32 size) { return std::min(u32(std::max(f, 0.0f)), size - 1); };
  auto channel = [](u32 rgba, int shift) { return float((rgba >> shift) & 0xFF) / 255.0f; };
  auto pixelAt = [&](u32 x, u32 y) {
    return UnpackPixel(sourceCode, source + (u64(y) * sourceWidth + x) * sourceStep);
  };

  for (u32 j = 0; j < destinationHeight; ++j) {
    const float fy = float(j) * sy;
    const u32 y0 = clampIndex(fy, sourceHeight);
    const u32 y1 = std::min(y0 + 1, sourceHeight - 1);
    const float ty = fy - float(y0);
    for (u32 i = 0; i < destinationWidth; ++i) {
      const float fx = float(i) * sx;
      const u32 x0 = clampIndex(fx, sourceWidth);
      // At the far edge both neighbours are the last pixel, so it repeats: widening 2 to 4 puts
      // index 3 at 1.5, between pixel 1 and itself.
      const u32 x1 = std::min(x0 + 1, sourceWidth - 1);
      const float tx = fx - float(x0);
      const u32 p00 = pixelAt(x0, y0);
      const u32 p10 = pixelAt(x1, y0);
      const u32 p01 = pixelAt(x0, y1);
      const u32 p11 = pixelAt(x1, y1);
      u32 rgba = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const float top = channel(p00, shift) + (channel(p10, shift) - channel(p00, shift)) * tx;
        const float bottom = channel(p01, shift) + (channel(p11, shift) - channel(p01, shift)) * tx;
        const float value = std::clamp(top + (bottom - top) * ty, 0.0f, 1.0f);
        // The clamp above keeps each channel within its byte, so it cannot spill into the next
        // one; the fraction is cut off, 127.5 giving 127.
        rgba |= u32(value * 255.0f) << shift;
      }
      PackPixel(destinationCode, rgba, destination + (u64(j) * destinationWidth + i) * destinationStep);
    }
  }
}

void CopyPixels(u8* destination, u32 destinationCode, u32 destinationWidth, u32 destinationHeight, const u8* source,
                u32 sourceCode, u32 sourceWidth, u32 sourceHeight) {
  if (!destination || !source || IsCompressed(sourceCode)) return;
  const u32 sourceStep = BytesPerPixel(sourceCode);
  const u32 destinationStep = BytesPerPixel(destinationCode);
  // A source larger than the destination would otherwise run past its rows
  // and its end.
  const u32 columns = std::min(sourceWidth, destinationWidth);
  const u32 rows = std::min(sourceHeight, destinationHeight);
  // Copies the shared top-left corner without scaling: 100 x 50 into 64 x 64 fills 64 columns of
  // 50 rows and leaves the last 14 rows as they were. Each row start is computed from that image's
  // own full width, as the inner loop may stop short of it.
  for (u32 y = 0; y < rows; ++y) {
    const u8* in = source + u64(y) * sourceWidth * sourceStep;
    u8* out = destination + u64(y) * destinationWidth * destinationStep;
    for (u32 x = 0; x < columns; ++x) {
      PackPixel(destinationCode, UnpackPixel(sourceCode, in), out);
      in += sourceStep;
      out += destinationStep;
    }
  }
}

}  // namespace vost::PixelFormat
