// CTGALoader: uncompressed TGA files.

#include "render/TGALoader.h"

#include "foundation/Memory.h"
#include "render/ImageFileIO.h"
#include "render/PixelFormat.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vost {

VOST_DEFINE_RTTI(CTGALoader, "CTGALoader", IImageLoader);

using ImageFileIO::LoadU16;
using ImageFileIO::StoreU16;

namespace {

constexpr u8 kTrueColour = 2;
constexpr u8 kTopFirst = 0x20;

u32 FormatOfDepth(u32 depth) {
  switch (depth) {
    case 8:
      return PixelFormat::L8;
    case 16:
      return PixelFormat::LA88;
    case 24:
      return PixelFormat::RGB888;
    case 32:
      return PixelFormat::RGBA8888;
    default:
      return 0;
  }
}

// TGA keeps 24-bit pixels as B, G, R: the same swap reads and writes them.
// `to` and `from` are the same block or do not overlap.
void SwapRedAndBlueBytes(u8* to, const u8* from, u64 pixels) {
  for (u64 i = 0; i < pixels; ++i, to += 3, from += 3) {
    const u8 first = from[0];
    to[0] = from[2];
    to[1] = from[1];
    to[2] = first;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// A byte at a pixel's first position takes the byte two on, one at its last
// position the byte two back: the source of byte j of a 48-byte run of 16
// pixels.
constexpr u32 SwapSource(u32 j) { return j % 3 == 0 ? j + 2 : j % 3 == 2 ? j - 2 : j; }

// Byte shuffles building output vector k of a run from input vector j
// (0x80: the byte comes from another input).
struct SSwapMasks {
  alignas(16) u8 m_auMask[3][3][16] = {};
  constexpr SSwapMasks() {
    for (u32 k = 0; k < 3; ++k) {
      for (u32 j = 0; j < 3; ++j) {
        for (u32 b = 0; b < 16; ++b) {
          const u32 source = SwapSource(16 * k + b);
          m_auMask[k][j][b] = source / 16 == j ? u8(source % 16) : u8(0x80);
        }
      }
    }
  }
};
constexpr SSwapMasks kSwapMasks;

// The swap 16 pixels at a time with byte shuffles, about five times the
// byte loop's speed; the pixels after the last whole run go byte by byte.
// A run is loaded whole before it is stored, so `to` may be `from`.
__attribute__((target("ssse3"))) void SwapRedAndBlueShuffled(u8* to, const u8* from, u64 pixels) {
  const auto* masks = reinterpret_cast<const __m128i*>(kSwapMasks.m_auMask);
  const __m128i m00 = _mm_load_si128(masks + 0), m01 = _mm_load_si128(masks + 1);
  const __m128i m10 = _mm_load_si128(masks + 3), m11 = _mm_load_si128(masks + 4), m12 = _mm_load_si128(masks + 5);
  const __m128i m21 = _mm_load_si128(masks + 7), m22 = _mm_load_si128(masks + 8);
  u64 i = 0;
  for (; i + 16 <= pixels; i += 16, to += 48, from += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    const __m128i o0 = _mm_or_si128(_mm_shuffle_epi8(a, m00), _mm_shuffle_epi8(b, m01));
    const __m128i o1 =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m10), _mm_shuffle_epi8(b, m11)), _mm_shuffle_epi8(c, m12));
    const __m128i o2 = _mm_or_si128(_mm_shuffle_epi8(b, m21), _mm_shuffle_epi8(c, m22));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), o0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), o1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), o2);
  }
  SwapRedAndBlueBytes(to, from, pixels - i);
}
#endif

/// The swap over `count` bytes of whole pixels.
void SwapRedAndBlue(u8* to, const u8* from, u32 count) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) return SwapRedAndBlueShuffled(to, from, count / 3);
#endif
  SwapRedAndBlueBytes(to, from, count / 3);
}

void SwapRedAndBlue(CImage& image) { SwapRedAndBlue(image.GetPixels(), image.GetPixels(), image.GetDataSize()); }

}  // namespace

TSmartPtr<CImage> CTGALoader::Load(IStream* stream, const String& name) {
  if (!stream) return nullptr;
  u8 header[kTGAHeaderSize];
  if (!stream->ReadAll(header, kTGAHeaderSize)) return nullptr;
  const u32 width = LoadU16(header + 12);
  const u32 height = LoadU16(header + 14);
  const u32 format = FormatOfDepth(header[16]);
  if (width == 0 || height == 0 || format == 0) return nullptr;
  // 24-bit pixels are swapped piece by piece as they arrive.
  if (format == PixelFormat::RGB888)
    return ImageFileIO::ReadLevel(*stream, name, width, height, format, SwapRedAndBlue);
  return ImageFileIO::ReadLevel(*stream, name, width, height, format);
}

bool CTGALoader::Save(IStream* stream, const TSmartPtr<CImage>& image) {
  if (!stream || !image || image->GetWidth() > 0xFFFF || image->GetHeight() > 0xFFFF) return false;
  TSmartPtr<CImage> copy = image->Clone(false);
  if (!copy || !copy->GetPixels()) return false;
  const u32 format = copy->GetFormat();
  if (format != PixelFormat::RGB888 && format != PixelFormat::RGBA8888 && format != PixelFormat::L8 &&
      format != PixelFormat::LA88) {
    const u32 target = PixelFormat::HasAlpha(format) ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    if (!copy->Convert(target, false)) return false;
  }
  if (copy->GetFormat() == PixelFormat::RGB888) SwapRedAndBlue(*copy);

  u8 header[kTGAHeaderSize];
  MakeTGAHeader(header, copy->GetWidth(), copy->GetHeight(), PixelFormat::GetBitsPerPixel(copy->GetFormat()), true);
  return stream->WriteAll(header, kTGAHeaderSize) && stream->WriteAll(copy->GetPixels(), copy->GetDataSize());
}

void MakeTGAHeader(u8 (&header)[kTGAHeaderSize], u32 width, u32 height, u32 bitsPerPixel, bool topFirst) {
  for (u8& byte : header) byte = 0;
  header[2] = kTrueColour;
  StoreU16(header + 12, width);
  StoreU16(header + 14, height);
  header[16] = u8(bitsPerPixel);
  header[17] = topFirst ? kTopFirst : 0;
}

bool WriteCaptureTGA(IStream* stream, u32 width, u32 height, const SCapturedPixels& pixels) {
  if (!stream || !pixels.m_pPixels || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return false;
  auto* row = static_cast<u8*>(Alloc(size_t(width) * 3));
  if (!row) return false;
  u8 header[kTGAHeaderSize];
  MakeTGAHeader(header, width, height, 24, false);
  bool written = stream->WriteAll(header, kTGAHeaderSize);
  const u32 red = pixels.m_bBlueFirst ? 2 : 0, blue = 2 - red;
  for (u32 y = 0; written && y < height; ++y) {
    const u32 source = pixels.m_bTopRowFirst ? height - 1 - y : y;
    const u8* from = pixels.m_pPixels + size_t(source) * width * 4;
    for (u32 x = 0; x < width; ++x, from += 4) {
      row[x * 3] = from[blue];
      row[x * 3 + 1] = from[1];
      row[x * 3 + 2] = from[red];
    }
    written = stream->WriteAll(row, width * 3);
  }
  Free(row);
  return written;
}

}  // namespace vost
