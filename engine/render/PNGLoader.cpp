// CPNGLoader: PNG decoding through libpng's simplified API.

#include "render/PNGLoader.h"

#include "render/ImageFileIO.h"
#include "render/PixelFormat.h"

#include <png.h>

#include <cstring>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CPNGLoader, "CPNGLoader", IImageLoader);

TSmartPtr<CImage> CPNGLoader::Load(IStream* stream, const String& name) {
  String why;
  return LoadExplained(stream, name, why);
}

TSmartPtr<CImage> CPNGLoader::LoadExplained(IStream* stream, const String& name, String& why) {
  if (!stream) return nullptr;
  TArray<u8> file;
  if (!ImageFileIO::ReadWhole(*stream, kMaxFileSize, file)) {
    why = "the file cannot be read whole (or is larger than the PNG reader takes)";
    return nullptr;
  }

  png_image png;
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  const auto fail = [&png, &why](const char* own) -> TSmartPtr<CImage> {
    why.Format("libpng: %s", own ? own : png.message);
    png_image_free(&png);  // a no-op once libpng has cleaned up itself
    return nullptr;
  };
  if (!png_image_begin_read_from_memory(&png, file.GetData(), file.GetCount())) return fail(nullptr);
  // From here libpng holds memory of its own until a finish read, or the free.
  png.format = PNG_FORMAT_RGBA;
  if (!CImage::IsSizeAccepted(png.width, png.height)) {
    why.Format("its size %ux%u is refused", png.width, png.height);
    png_image_free(&png);
    return nullptr;
  }
  TSmartPtr<CImage> image = new (std::nothrow) CImage(name);
  // libpng writes every byte of every row: the block is not zeroed first.
  if (image) image->ResetForOverwrite(png.width, png.height, PixelFormat::RGBA8888);
  // Within the limits the size cannot overflow libpng's 32-bit arithmetic.
  if (!image || !image->GetPixels() || image->GetDataSize() != PNG_IMAGE_SIZE(png)) {
    why = "out of memory for its pixels";
    png_image_free(&png);
    return nullptr;
  }
  if (!png_image_finish_read(&png, nullptr, image->GetPixels(), 0, nullptr)) return fail(nullptr);
  return image;
}

bool CPNGLoader::Save(IStream*, const TSmartPtr<CImage>&) { return false; }

}  // namespace vost
