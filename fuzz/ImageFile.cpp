// Fuzz target: the image file loaders reading files they did not write.
//
// Input: one mode byte, then the file. The low three bits pick the loader
// (PVR, TGA, DDS, PNG, JPEG, "ptx"). Beyond not crashing, it checks that:
// - a loaded image and each of its mips hold exactly the bytes their format
//   and size call for, within the image limits;
// - a writable image saved and read back gives the same pixels (except where
//   the DDS writer's 16-bit masks are not the reader's);
// - a small loaded image converts to RGBA8888, or fails, without reading past
//   its pixels;
// - nothing the loaders allocate is kept.

#include "common/FuzzCheck.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "render/DDSLoader.h"
#include "render/ImageCodecSet.h"
#include "render/JPEGLoader.h"
#include "render/PNGLoader.h"
#include "render/PVRLoader.h"
#include "render/PixelFormat.h"
#include "render/TGALoader.h"

#include <cstdint>
#include <cstring>

using namespace vost;
using vost::fuzz::Check;

namespace {

// Decoding is the slow part; larger images are only loaded.
constexpr u64 kConvertPixels = 1u << 16;

void CheckLevel(const CImage& image) {
  Check(CImage::IsSizeAccepted(image.GetWidth(), image.GetHeight()));
  Check(image.GetPixels() != nullptr);
  Check(image.GetDataSize() == PixelFormat::GetDataSize(image.GetFormat(), image.GetWidth(), image.GetHeight()));
}

bool SamePixels(const CImage& a, const CImage& b) {
  return a.GetFormat() == b.GetFormat() && a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         a.GetDataSize() == b.GetDataSize() && std::memcmp(a.GetPixels(), b.GetPixels(), a.GetDataSize()) == 0;
}

// The DDS writer names RGB555, RGBA5551 and RGBA4444 with masks its reader
// does not take.
bool ReadsBack(u32 loader, u32 format) {
  return loader != 2 ||
         (format != PixelFormat::RGB555 && format != PixelFormat::RGBA5551 && format != PixelFormat::RGBA4444);
}

void RunOnce(const u8* data, u32 size, u8 mode) {
  TSmartPtr<IImageLoader> loaders[] = {new CPVRLoader(), new CTGALoader(),  new CDDSLoader(),
                                       new CPNGLoader(), new CJPEGLoader(), new CImageCodecSet()};
  const u32 which = (mode & 7) % 6;
  IImageLoader* loader = loaders[which].Get();
  CStream stream(const_cast<u8*>(data), size, false);
  TSmartPtr<CImage> image = loader->Load(&stream, String("fuzz"));
  if (!image) return;
  CheckLevel(*image);
  for (u32 i = 0; i < image->GetMipCount(); ++i) {
    const CImage* mip = image->GetMipLevel(i);
    Check(mip != nullptr && mip->GetFormat() == image->GetFormat());
    CheckLevel(*mip);
  }

  // What the loader can write, it reads back unchanged.
  CMemoryStream saved;
  if (loader->Save(&saved, image) && ReadsBack(which, image->GetFormat())) {
    saved.Seek(0, IStream::kSeekStart);
    TSmartPtr<CImage> again = loader->Load(&saved, String("again"));
    Check(again && again->GetMipCount() == (which == 2 ? 0 : image->GetMipCount()));  // DDS writes no mips
    Check(SamePixels(*again, *image));
  }

  if (u64(image->GetWidth()) * image->GetHeight() <= kConvertPixels && image->Convert(PixelFormat::RGBA8888, true)) {
    CheckLevel(*image);
    Check(image->GetFormat() == PixelFormat::RGBA8888);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const i64 blocks = GetLiveBlockCount();
  RunOnce(data + 1, static_cast<u32>(size - 1), data[0]);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
