// CPVRLoader: version-3 and legacy PVR files.

#include "render/PVRLoader.h"

#include "foundation/FourCC.h"
#include "render/ImageFileIO.h"
#include "render/PixelFormat.h"

namespace vost {

// Turns a PVR file into a CImage with its mip chain, and writes one back in the legacy layout.
// Loading takes the first 52 bytes and lets the opening word choose between two header readers,
// which fill the same small record of sides, format code and further levels. The stream is then
// read strictly forwards, top level first, so a header reader must leave it at the first pixel
// byte. The legacy format table serves both directions: a row added there makes a format readable
// and writable.
VOST_DEFINE_RTTI(CPVRLoader, "CPVRLoader", IImageLoader);

using ImageFileIO::LoadU32;
using ImageFileIO::StoreU32;

namespace {

constexpr u32 kHeaderSize = 52;
constexpr u32 kColourSpaceSRGB = 1;
constexpr u32 kChannelUnsignedByte = 0;
constexpr u32 kChannelUnsignedShort = 4;

// The code of a version-3 compressed-format index; 0 for the indices refused.
u32 CompressedCode(u32 index) {
  // RGB and RGBA PVRTC share one code, because each block's colour word itself says whether it is
  // opaque. An index with no case, such as 8 or 10, gives 0, which ReadVersion3 takes as a
  // refusal.
  switch (index) {
    case 0:  // PVRTC 2 bpp RGB
    case 1:  // and RGBA
      return PixelFormat::PVRTC2;
    case 2:  // PVRTC 4 bpp RGB
    case 3:  // and RGBA
      return PixelFormat::PVRTC4;
    case 4:
      return PixelFormat::PVRTCII2;
    case 5:
      return PixelFormat::PVRTCII4;
    case 6:
      return PixelFormat::ETC1;
    case 7:
      return PixelFormat::DXT1;
    case 9:
      return PixelFormat::DXT3;
    case 11:
      return PixelFormat::DXT5;
    case 22:
      return PixelFormat::ETC2_RGB8;
    case 23:
      return PixelFormat::ETC2_RGBA8;
    case 24:
      return PixelFormat::ETC2_RGB8A1;
    default:
      return 0;
  }
}

// A version-3 plain layout: channel names, first channel in the lowest byte
// (0 for an absent channel), and their bit widths in the same order.
constexpr u32 Widths(u32 a, u32 b, u32 c, u32 d) { return a | (b << 8) | (c << 16) | (d << 24); }

// A row matches only when channel type, names and widths all agree, since "rgba" alone could be
// RGBA8888, RGBA4444 or RGBA5551. Widths(5, 6, 5, 0) is 0x00050605.
struct SPlainLayout {
  u32 channelType;
  u32 names;
  u32 widths;
  u32 code;
};

constexpr SPlainLayout kPlainLayouts[] = {
    {kChannelUnsignedByte, FourCC("rgba"), Widths(8, 8, 8, 8), PixelFormat::RGBA8888},
    {kChannelUnsignedByte, FourCC("rgb\0"), Widths(8, 8, 8, 0), PixelFormat::RGB888},
    {kChannelUnsignedByte, FourCC("l\0\0\0"), Widths(8, 0, 0, 0), PixelFormat::L8},
    {kChannelUnsignedByte, FourCC("la\0\0"), Widths(8, 8, 0, 0), PixelFormat::LA88},
    {kChannelUnsignedShort, FourCC("rgba"), Widths(4, 4, 4, 4), PixelFormat::RGBA4444},
    {kChannelUnsignedShort, FourCC("rgba"), Widths(5, 5, 5, 1), PixelFormat::RGBA5551},
    {kChannelUnsignedShort, FourCC("rgb\0"), Widths(5, 6, 5, 0), PixelFormat::RGB565},
    {kChannelUnsignedShort, FourCC("rgb\0"), Widths(5, 5, 5, 0), PixelFormat::RGB555},
};

// Legacy pixel types and their codes; the writer names a format by the same
// table.
struct SLegacyType {
  u32 type;
  u32 code;
};

constexpr SLegacyType kLegacyTypes[] = {
    {0x10, PixelFormat::RGBA4444}, {0x11, PixelFormat::RGBA5551}, {0x12, PixelFormat::RGBA8888},
    {0x13, PixelFormat::RGB565},   {0x14, PixelFormat::RGB555},   {0x15, PixelFormat::RGB888},
    {0x16, PixelFormat::L8},       {0x17, PixelFormat::LA88},     {0x18, PixelFormat::PVRTC2},
    {0x19, PixelFormat::PVRTC4},   {0x20, PixelFormat::DXT1},     {0x22, PixelFormat::DXT3},
    {0x24, PixelFormat::DXT5},     {0x36, PixelFormat::ETC1},
};

bool IsPowerOfTwo(u32 v) { return v != 0 && (v & (v - 1)) == 0; }

// What a header says about the image: 0 for `code` when it is refused.
struct SHeaderInfo {
  u32 width = 0;
  u32 height = 0;
  u32 code = 0;
  u32 levels = 0;  // further levels after the top one
};

// The high word tells which of two meanings the format field has. Zero makes the low word a
// compressed-format index, so 7 gives DXT1; otherwise the low word holds channel names and the
// high word their widths. The channel type matters only in the second case.
u32 Version3Code(u64 pixelFormat, u32 channelType) {
  const u32 low = u32(pixelFormat);
  const u32 high = u32(pixelFormat >> 32);
  if (high == 0) return CompressedCode(low);
  for (const SPlainLayout& layout : kPlainLayouts) {
    if (layout.channelType == channelType && layout.names == low && layout.widths == high) return layout.code;
  }
  return 0;
}

// The version-3 header after its tag (`h` is the whole 52 bytes); skips the
// metadata.
bool ReadVersion3(IStream& stream, const u8* h, SHeaderInfo& info) {
  info.height = LoadU32(h + 24);
  info.width = LoadU32(h + 28);
  if (info.width == 0 || info.height == 0) return false;
  const u32 metadataSize = LoadU32(h + 48);
  // Metadata lies between the header and the top level, so without this skip Load would take it
  // for pixels.
  if (metadataSize != 0 && !stream.Skip(metadataSize)) return false;
  const u32 channelType = LoadU32(h + 20);
  if (LoadU32(h + 16) == kColourSpaceSRGB) return false;
  if (channelType != kChannelUnsignedByte && channelType != kChannelUnsignedShort) return false;
  const u64 pixelFormat = u64(LoadU32(h + 8)) | (u64(LoadU32(h + 12)) << 32);
  info.code = Version3Code(pixelFormat, channelType);
  if (info.code == 0) return false;
  // Every compressed format is held to powers of two here, while ReadLegacy asks it of PVRTC
  // alone: a 100 x 64 DXT1 image passes there but not here.
  if (PixelFormat::IsCompressed(info.code) && (!IsPowerOfTwo(info.width) || !IsPowerOfTwo(info.height))) return false;
  const u32 mipCount = LoadU32(h + 44);
  // The file's count includes the top level and `levels` does not: 5 becomes 4, and both 0 and 1
  // mean no mips.
  info.levels = mipCount > 1 ? mipCount - 1 : 0;
  return true;
}

bool ReadLegacy(const u8* h, SHeaderInfo& info) {
  if (LoadU32(h) != kHeaderSize) return false;
  info.height = LoadU32(h + 4);
  info.width = LoadU32(h + 8);
  if (info.width == 0 || info.height == 0) return false;
  // Unlike the version-3 count, this one already leaves out the top level; Save writes it the same
  // way.
  info.levels = LoadU32(h + 12);
  // Only the low byte names the format and the bits above it are ignored, so 0x8018 still selects
  // PVRTC2.
  const u32 type = LoadU32(h + 16) & 0xFF;
  for (const SLegacyType& entry : kLegacyTypes) {
    if (entry.type == type) info.code = entry.code;
  }
  if (info.code == 0) return false;
  if (PixelFormat::IsPVRTC(info.code) && (!IsPowerOfTwo(info.width) || !IsPowerOfTwo(info.height))) return false;
  return true;
}

}  // namespace

TSmartPtr<CImage> CPVRLoader::Load(IStream* stream, const String& name) {
  if (!stream) return nullptr;
  u8 header[kHeaderSize];
  if (!stream->ReadAll(header, 4) || !stream->ReadAll(header + 4, kHeaderSize - 4)) return nullptr;
  SHeaderInfo info;
  const bool known = LoadU32(header) == kVersion3 ? ReadVersion3(*stream, header, info) : ReadLegacy(header, info);
  if (!known) return nullptr;
  // A chain longer than halving allows is a damaged header, not a picture.
  if (info.levels >= CImage::GetMaxLevelCount(info.width, info.height)) return nullptr;

  TSmartPtr<CImage> image = ImageFileIO::ReadLevel(*stream, name, info.width, info.height, info.code);
  if (!image) return nullptr;
  String mipName = name;
  mipName += "_mip";
  u32 width = info.width;
  u32 height = info.height;
  // A side that reaches 1 stays there while the other keeps halving: 8 x 2 goes through 4 x 1, 2 x
  // 1 and 1 x 1. The file stores no size per level, so a wrong side here would make the next level
  // start at the wrong byte.
  for (u32 level = 0; level < info.levels; ++level) {
    if (width > 1) width /= 2;
    if (height > 1) height /= 2;
    TSmartPtr<CImage> mip = ImageFileIO::ReadLevel(*stream, mipName, width, height, info.code);
    // A level that cannot be read ends the chain; the levels before it stay.
    if (!mip || !image->AddMip(mip)) break;
  }
  return image;
}

bool CPVRLoader::Save(IStream* stream, const TSmartPtr<CImage>& image) {
  if (!stream || !image || !image->GetPixels()) return false;
  // No table row has type 0, so 0 after the search means the format has no legacy name.
  u32 type = 0;
  for (const SLegacyType& entry : kLegacyTypes) {
    if (entry.code == image->GetFormat()) type = entry.type;
  }
  if (type == 0) return false;
  // Mips are checked before the first write, so a refused image leaves the stream untouched and
  // the write loop below need not test them again.
  for (u32 i = 0; i < image->GetMipCount(); ++i) {
    const CImage* mip = image->GetMipLevel(i);
    if (!mip || !mip->GetPixels()) return false;
  }

  u8 header[kHeaderSize] = {};
  // The words at offsets 0 to 16 are the ones ReadLegacy looks at, height before width; both must
  // change together.
  StoreU32(header + 0, kHeaderSize);
  StoreU32(header + 4, image->GetHeight());
  StoreU32(header + 8, image->GetWidth());
  StoreU32(header + 12, image->GetMipCount());
  StoreU32(header + 16, type);
  StoreU32(header + 20, image->GetDataSize());
  StoreU32(header + 24, 8);
  StoreU32(header + 28, 0xFF000000u);
  StoreU32(header + 32, 0x00FF0000u);
  StoreU32(header + 36, 0x0000FF00u);
  StoreU32(header + 40, 0x000000FFu);
  StoreU32(header + 44, FourCC("PVR!"));
  StoreU32(header + 48, image->GetMipCount() + 1);
  if (!stream->WriteAll(header, kHeaderSize)) return false;
  if (!stream->WriteAll(image->GetPixels(), image->GetDataSize())) return false;
  for (u32 i = 0; i < image->GetMipCount(); ++i) {
    const CImage* mip = image->GetMipLevel(i);
    if (!stream->WriteAll(mip->GetPixels(), mip->GetDataSize())) return false;
  }
  return true;
}

}  // namespace vost
