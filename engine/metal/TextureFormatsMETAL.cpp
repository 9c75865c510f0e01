/*
 * Looks up how an engine image format is uploaded to Metal and how many bytes a row takes. The
 * table is scanned in order, and a format it lacks gives null, which callers must check.
 */
#include "metal/TextureFormatsMETAL.h"

#include "metal/MetalInterface.h"
#include "render/PixelFormat.h"

namespace vost {

namespace {

// 16-bit RGB with an unused top bit is uploaded in the 1-bit-alpha layout.
constexpr SMetalTextureFormat kFormats[] = {
    {PixelFormat::RGBA8888, kMTLPixelRGBA8Unorm, 32}, {PixelFormat::L8, kMTLPixelR8Unorm, 8},
    {PixelFormat::LA88, kMTLPixelRG8Unorm, 16},       {PixelFormat::RGB565, kMTLPixelB5G6R5, 16},
    {PixelFormat::RGB555, kMTLPixelA1BGR5, 16},       {PixelFormat::RGBA5551, kMTLPixelA1BGR5, 16},
    {PixelFormat::RGBA4444, kMTLPixelABGR4, 16},      {PixelFormat::PVRTC2, kMTLPixelPVRTC2, 0},
    {PixelFormat::PVRTC4, kMTLPixelPVRTC4, 0},
};

}  // namespace

const SMetalTextureFormat* FindMetalTextureFormat(u32 engineFormat) {
  for (const SMetalTextureFormat& format : kFormats) {
    if (format.m_uEngineFormat == engineFormat) return &format;
  }
  return nullptr;
}

u32 MetalRowPitch(const SMetalTextureFormat& format, u32 width) {
  // Multiplied in 64 bits so a large width cannot wrap before the division. A 16-bit format 100
  // pixels wide gives 16 * 100 / 8 = 200 bytes.
  return static_cast<u32>(static_cast<u64>(format.m_uBitsPerPixel) * width / 8);
}

}  // namespace vost
