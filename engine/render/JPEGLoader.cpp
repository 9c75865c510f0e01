// CJPEGLoader: JPEG decoding through libjpeg.

#include "render/JPEGLoader.h"

#include "render/ImageFileIO.h"
#include "render/PixelFormat.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

namespace vost {

VOST_DEFINE_RTTI(CJPEGLoader, "CJPEGLoader", IImageLoader);

namespace {

// The library's standard error manager with a way back out of it.
struct SErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

// Called by the library for a fatal error: back to the setjmp in Decode,
// past the library's own C frames only.
[[noreturn]] void LeaveByJump(j_common_ptr info) { std::longjmp(reinterpret_cast<SErrorExit*>(info->err)->back, 1); }

// Warnings and traces go nowhere: loaders report nothing.
void KeepQuiet(j_common_ptr) {}

// Everything that must survive a long jump lives here, in the caller's frame,
// so Decode keeps no object of its own across one.
struct SDecode {
  jpeg_decompress_struct info;
  SErrorExit errors;
  TSmartPtr<CImage> image;
};

// Decodes `size` bytes at `data` into decode.image. No automatic object with
// a destructor lives in this function, as the long jump would skip it.
bool Decode(SDecode& decode, const u8* data, u32 size, const String& name) {
  decode.info.err = jpeg_std_error(&decode.errors.manager);
  decode.errors.manager.error_exit = LeaveByJump;
  decode.errors.manager.output_message = KeepQuiet;
  if (setjmp(decode.errors.back)) {
    jpeg_destroy_decompress(&decode.info);
    decode.image.Reset();
    return false;
  }
  jpeg_create_decompress(&decode.info);
  jpeg_mem_src(&decode.info, data, size);
  if (jpeg_read_header(&decode.info, FALSE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&decode.info);
    return false;
  }
  // The output's size and components are known before decoding begins; a
  // refused image is turned away before the library allocates for it.
  jpeg_calc_output_dimensions(&decode.info);
  const u32 components = u32(decode.info.output_components);
  const u32 width = decode.info.output_width;
  const u32 height = decode.info.output_height;
  if ((components != 1 && components != 3) || width > CJPEGLoader::kMaxSide || height > CJPEGLoader::kMaxSide) {
    jpeg_destroy_decompress(&decode.info);
    return false;
  }
  jpeg_start_decompress(&decode.info);
  decode.image =
      new (std::nothrow) CImage(width, height, components == 1 ? PixelFormat::L8 : PixelFormat::RGB888, name);
  if (!decode.image || !decode.image->GetPixels() || decode.info.output_width != width ||
      decode.info.output_height != height || u32(decode.info.output_components) != components) {
    jpeg_destroy_decompress(&decode.info);
    decode.image.Reset();
    return false;
  }
  const u32 rowSize = width * components;
  while (decode.info.output_scanline < height) {
    JSAMPROW row = decode.image->GetPixels() + u64(decode.info.output_scanline) * rowSize;
    // Memory input never suspends; no row back means no progress, not a wait.
    if (jpeg_read_scanlines(&decode.info, &row, 1) != 1) {
      jpeg_destroy_decompress(&decode.info);
      decode.image.Reset();
      return false;
    }
  }
  jpeg_finish_decompress(&decode.info);
  jpeg_destroy_decompress(&decode.info);
  return true;
}

}  // namespace

TSmartPtr<CImage> CJPEGLoader::Load(IStream* stream, const String& name) {
  if (!stream) return nullptr;
  TArray<u8> file;
  if (!ImageFileIO::ReadWhole(*stream, kMaxFileSize, file)) return nullptr;
  SDecode decode{};
  if (!Decode(decode, file.GetData(), file.GetCount(), name)) return nullptr;
  return decode.image;
}

bool CJPEGLoader::Save(IStream*, const TSmartPtr<CImage>&) { return false; }

}  // namespace vost
