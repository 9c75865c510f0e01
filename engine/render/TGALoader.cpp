// CTGALoader: uncompressed TGA files.

#include "render/TGALoader.h"

#include "render/ImageFileIO.h"
#include "render/PixelFormat.h"

namespace vost {

VOST_DEFINE_RTTI(CTGALoader, "CTGALoader", IImageLoader);

using ImageFileIO::LoadU16;
using ImageFileIO::StoreU16;

namespace {

constexpr u32 kHeaderSize = 18;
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
void SwapRedAndBlue(CImage& image) {
  u8* p = image.GetPixels();
  const u64 pixels = u64(image.GetWidth()) * image.GetHeight();
  for (u64 i = 0; i < pixels; ++i, p += 3) {
    const u8 first = p[0];
    p[0] = p[2];
    p[2] = first;
  }
}

}  // namespace

TSmartPtr<CImage> CTGALoader::Load(IStream* stream, const String& name) {
  if (!stream) return nullptr;
  u8 header[kHeaderSize];
  if (!stream->ReadAll(header, kHeaderSize)) return nullptr;
  const u32 width = LoadU16(header + 12);
  const u32 height = LoadU16(header + 14);
  const u32 format = FormatOfDepth(header[16]);
  if (width == 0 || height == 0 || format == 0) return nullptr;
  TSmartPtr<CImage> image = ImageFileIO::ReadLevel(*stream, name, width, height, format);
  if (image && format == PixelFormat::RGB888) SwapRedAndBlue(*image);
  return image;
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

  u8 header[kHeaderSize] = {};
  header[2] = kTrueColour;
  StoreU16(header + 12, copy->GetWidth());
  StoreU16(header + 14, copy->GetHeight());
  header[16] = u8(PixelFormat::GetBitsPerPixel(copy->GetFormat()));
  header[17] = kTopFirst;
  return stream->WriteAll(header, kHeaderSize) && stream->WriteAll(copy->GetPixels(), copy->GetDataSize());
}

}  // namespace vost
