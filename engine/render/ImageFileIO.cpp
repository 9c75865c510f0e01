// The reading helpers that the image file formats share.

#include "render/ImageFileIO.h"

#include "foundation/Stream.h"
#include "render/PixelFormat.h"

#include <new>

namespace vost::ImageFileIO {

bool HasBytesLeft(const IStream& stream, u64 bytes) {
  const u32 length = stream.GetLength();
  if (length == IStream::kUnknownLength) return true;
  const u32 position = stream.Tell();
  return position <= length && bytes <= u64(length - position);
}

namespace {

/// An image whose pixel block the read fills whole: not zeroed first (a
/// third of a memory format's load was the zeroing). Null when it cannot be
/// made.
TSmartPtr<CImage> NewLevel(const String& name, u32 width, u32 height, u32 format) {
  TSmartPtr<CImage> image = new (std::nothrow) CImage(name);
  if (!image || !image->ResetForOverwrite(width, height, format) || !image->GetPixels()) return nullptr;
  return image;
}

}  // namespace

TSmartPtr<CImage> ReadLevel(IStream& stream, const String& name, u32 width, u32 height, u32 format) {
  if (!CImage::IsSizeAccepted(width, height)) return nullptr;
  if (!HasBytesLeft(stream, PixelFormat::GetDataSize(format, width, height))) return nullptr;
  TSmartPtr<CImage> image = NewLevel(name, width, height, format);
  if (!image) return nullptr;
  if (!stream.ReadAll(image->GetPixels(), image->GetDataSize())) return nullptr;
  return image;
}

TSmartPtr<CImage> ReadLevel(IStream& stream, const String& name, u32 width, u32 height, u32 format,
                            PixelTransform transform) {
  if (!CImage::IsSizeAccepted(width, height)) return nullptr;
  if (!HasBytesLeft(stream, PixelFormat::GetDataSize(format, width, height))) return nullptr;
  TSmartPtr<CImage> image = NewLevel(name, width, height, format);
  if (!image) return nullptr;
  u8* pixels = image->GetPixels();
  CStream* view = stream.GetMemoryView();
  for (u32 done = 0, size = image->GetDataSize(); done < size; done += kTransformPiece) {
    const u32 piece = size - done < kTransformPiece ? size - done : kTransformPiece;
    if (const u8* bytes = view ? view->TakeDirect(piece) : nullptr) {
      transform(pixels + done, bytes, piece);
    } else {
      if (!stream.ReadAll(pixels + done, piece)) return nullptr;
      transform(pixels + done, pixels + done, piece);
    }
  }
  return image;
}

bool ReadWhole(IStream& stream, u32 limit, TArray<u8>& bytes) {
  bytes.Clear();
  const u32 length = stream.GetLength();
  if (length != IStream::kUnknownLength) {
    const u32 position = stream.Tell();
    const u32 left = position < length ? length - position : 0;
    // Read over whole: not zeroed first.
    if (left > limit || !bytes.SetCountForOverwrite(left)) return false;
    return left == 0 || stream.ReadAll(bytes.GetData(), left);
  }
  // A stream that cannot tell its length yet (a compressed one) is read in
  // pieces until it ends; one byte past the limit is enough to refuse it.
  constexpr u32 kPiece = 64 * 1024;
  for (;;) {
    const u32 have = bytes.GetCount();
    const u32 want = limit - have < kPiece ? limit - have + 1 : kPiece;
    if (!bytes.SetCount(have + want)) return false;
    const i32 got = stream.Read(bytes.GetData() + have, want);
    if (got < 0) return false;
    bytes.SetCount(have + u32(got));
    if (bytes.GetCount() > limit) return false;
    if (got == 0) return true;
  }
}

}  // namespace vost::ImageFileIO
