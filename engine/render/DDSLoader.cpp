// CDDSLoader: DDS files with RGB masks or DXT codes.

#include "render/DDSLoader.h"

#include "foundation/FourCC.h"
#include "render/ImageFileIO.h"
#include "render/PixelFormat.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDDSLoader, "CDDSLoader", IImageLoader);

using ImageFileIO::LoadU32;
using ImageFileIO::StoreU32;

namespace {

// The header after the magic; offsets below are the file's.
constexpr u32 kHeaderSize = 124;
constexpr u32 kHeaderFlags = 0x1007;  // caps, height, width, pixel format
constexpr u32 kPixelFormatSize = 32;
constexpr u32 kFlagFourCC = 0x4;
constexpr u32 kFlagRGB = 0x40;
constexpr u32 kCapsTexture = 0x1000;

// One uncompressed layout: bits per pixel, the mask of each channel within the pixel, and the
// matching PixelFormat code. An alpha mask of 0 means the layout has no alpha.
struct SMasks {
  u32 bits, red, green, blue, alpha, code;
};

// A header must match a row in its bit count and all four masks. The alpha mask counts too: it
// alone separates RGB555 (0) from the RGBA5551 row with 0x8000. A new row needs a combination not
// listed yet, since the first match wins.
constexpr SMasks kReadMasks[] = {
    {16, 0x0F00, 0x00F0, 0x000F, 0xF000, PixelFormat::RGBA4444},
    {16, 0xF800, 0x07E0, 0x001F, 0, PixelFormat::RGB565},
    {16, 0x7C00, 0x03E0, 0x001F, 0x8000, PixelFormat::RGBA5551},
    {24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0, PixelFormat::RGB888},
    {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, PixelFormat::RGBA8888},
    // The saver's own 16-bit rows, so every file it writes loads back.
    {16, 0x7C00, 0x03E0, 0x001F, 0, PixelFormat::RGB555},
    {16, 0xF800, 0x07C0, 0x003E, 0x0001, PixelFormat::RGBA5551},
    {16, 0xF000, 0x0F00, 0x00F0, 0x000F, PixelFormat::RGBA4444},
};

// Holds each format once, because Save looks up by code, whereas the read table may list several
// layouts for one code. A row added here needs its twin in kReadMasks, or the saved file will not
// load.
constexpr SMasks kWriteMasks[] = {
    {24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0, PixelFormat::RGB888},
    {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, PixelFormat::RGBA8888},
    {16, 0xF800, 0x07E0, 0x001F, 0, PixelFormat::RGB565},
    {16, 0x7C00, 0x03E0, 0x001F, 0, PixelFormat::RGB555},
    {16, 0xF800, 0x07C0, 0x003E, 0x0001, PixelFormat::RGBA5551},
    {16, 0xF000, 0x0F00, 0x00F0, 0x000F, PixelFormat::RGBA4444},
};

struct SCode {
  u32 fourCC, code;
};

constexpr SCode kCodes[] = {
    {FourCC("DXT1"), PixelFormat::DXT1},
    {FourCC("DXT3"), PixelFormat::DXT3},
    {FourCC("DXT5"), PixelFormat::DXT5},
};

// `p` is the whole file header: the magic, then the 124 bytes.
u32 FormatOfHeader(const u8* p) {
  const u32 flags = LoadU32(p + 80);
  // The RGB flag takes precedence: when it is set and no row matches, the result is 0 and the
  // FourCC is not looked at.
  if (flags & kFlagRGB) {
    const u32 bits = LoadU32(p + 88);
    for (const SMasks& m : kReadMasks) {
      if (m.bits == bits && m.red == LoadU32(p + 92) && m.green == LoadU32(p + 96) && m.blue == LoadU32(p + 100) &&
          m.alpha == LoadU32(p + 104)) {
        return m.code;
      }
    }
    return 0;
  }
  if (flags & kFlagFourCC) {
    for (const SCode& c : kCodes) {
      if (c.fourCC == LoadU32(p + 84)) return c.code;
    }
  }
  return 0;
}

}  // namespace

TSmartPtr<CImage> CDDSLoader::Load(IStream* stream, const String& name) {
  if (!stream) return nullptr;
  u8 header[4 + kHeaderSize];
  // The magic is read on its own, so a stream of another type is refused after four bytes; the
  // stream has still moved on by those four.
  if (!stream->ReadAll(header, 4) || LoadU32(header) != kMagic) return nullptr;
  if (!stream->ReadAll(header + 4, kHeaderSize)) return nullptr;
  const u32 height = LoadU32(header + 12);
  const u32 width = LoadU32(header + 16);
  const u32 mipCount = LoadU32(header + 28);
  const u32 format = FormatOfHeader(header);
  // Checked before any pixels are read, which also bounds the loop below by the real length of the
  // mip chain. Counts of 0 and 1 both mean the base level alone.
  if (format == 0 || mipCount > CImage::GetMaxLevelCount(width, height)) return nullptr;

  TSmartPtr<CImage> image = ImageFileIO::ReadLevel(*stream, name, width, height, format);
  if (!image) return nullptr;
  u32 levelWidth = width;
  u32 levelHeight = height;
  for (u32 level = 1; level < mipCount; ++level) {
    // Each side halves, rounding down, and stays at 1 once there: 8 x 2 with a count of 4 goes on
    // to 4 x 1, 2 x 1 and 1 x 1.
    if (levelWidth > 1) levelWidth /= 2;
    if (levelHeight > 1) levelHeight /= 2;
    // The whole file is damaged when a level it claims is cut short.
    if (!ImageFileIO::HasBytesLeft(*stream, PixelFormat::GetDataSize(format, levelWidth, levelHeight))) return nullptr;
    TSmartPtr<CImage> mip = new (std::nothrow) CImage(levelWidth, levelHeight, format, name);
    // Running out of memory for a mip is not treated as damage: the image is returned with the
    // levels read so far. The same holds when AddMip refuses one.
    if (!mip || !mip->GetPixels()) break;
    if (!stream->ReadAll(mip->GetPixels(), mip->GetDataSize())) return nullptr;
    if (!image->AddMip(mip)) break;
  }
  return image;
}

bool CDDSLoader::Save(IStream* stream, const TSmartPtr<CImage>& image) {
  if (!stream || !image || !image->GetPixels()) return false;
  const u32 format = image->GetFormat();
  // Zeroed first, so fields not stored below stay 0. That includes the mip count at offset 28,
  // which Load takes as a single level; only the base level is written.
  u8 header[4 + kHeaderSize] = {};
  StoreU32(header + 0, kMagic);
  StoreU32(header + 4, kHeaderSize);
  StoreU32(header + 8, kHeaderFlags);
  StoreU32(header + 12, image->GetHeight());
  StoreU32(header + 16, image->GetWidth());
  StoreU32(header + 76, kPixelFormatSize);
  StoreU32(header + 108, kCapsTexture);
  bool known = false;
  // No code is in both tables, so at most one of the two loops fills in the pixel format.
  for (const SCode& c : kCodes) {
    if (c.code != format) continue;
    StoreU32(header + 80, kFlagFourCC);
    StoreU32(header + 84, c.fourCC);
    known = true;
  }
  for (const SMasks& m : kWriteMasks) {
    if (m.code != format) continue;
    StoreU32(header + 80, kFlagRGB);
    StoreU32(header + 88, m.bits);
    StoreU32(header + 92, m.red);
    StoreU32(header + 96, m.green);
    StoreU32(header + 100, m.blue);
    StoreU32(header + 104, m.alpha);
    known = true;
  }
  // Nothing has gone to the stream yet, so an unsupported format leaves it untouched. A failed
  // write further down can leave a partial file behind.
  if (!known) return false;
  return stream->WriteAll(header, sizeof(header)) && stream->WriteAll(image->GetPixels(), image->GetDataSize());
}

}  // namespace vost
