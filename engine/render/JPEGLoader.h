#pragma once

// CJPEGLoader: JPEG files ("jpg"), baseline or progressive, decoded from
// memory through libjpeg into L8 (one component) or RGB888 (three). Read
// only. No state; counted object.
//
// The whole file is read into one buffer first, so a file is refused above
// kMaxFileSize; a side above kMaxSide is refused before decoding starts. Rows
// are decoded straight into the image. The library's errors leave its C
// frames by a long jump back into the loader, never by a C++ exception; its
// warnings (a truncated file, say) are not failures and print nothing.

#include "render/ImageLoader.h"

namespace vost {

class CJPEGLoader : public IImageLoader {
  VOST_DECLARE_RTTI();

 public:
  /// The longest file read (5 MiB).
  static constexpr u32 kMaxFileSize = 5 * 1024 * 1024;
  /// The longest side decoded.
  static constexpr u32 kMaxSide = 2048;

  /// Null for a file longer than kMaxFileSize, a short read, a stream the
  /// library cannot decode, an output of other than 1 or 3 components (CMYK)
  /// or a side above kMaxSide.
  TSmartPtr<CImage> Load(IStream* stream, const String& name) override;
  /// Always false; nothing is written.
  bool Save(IStream* stream, const TSmartPtr<CImage>& image) override;
};

}  // namespace vost
