#pragma once

// CPNGLoader: PNG files ("png"), decoded from memory through libpng's
// simplified API into RGBA8888, whatever the file's colour type, bit depth or
// interlacing. Read only. No state; counted object.
//
// The whole file is read into one buffer first, so a file is refused above
// kMaxFileSize; the decoded size is refused past CImage's limits before any
// pixel block is made.

#include "render/ImageLoader.h"

namespace vost {

class CPNGLoader : public IImageLoader {
  VOST_DECLARE_RTTI();

 public:
  /// The longest file read (10 MiB).
  static constexpr u32 kMaxFileSize = 10 * 1024 * 1024;

  /// Null for a file longer than kMaxFileSize, a short read, anything libpng
  /// refuses, or a size past CImage's limits.
  TSmartPtr<CImage> Load(IStream* stream, const String& name) override;
  /// The reason is libpng's message, or the size or memory that was refused.
  TSmartPtr<CImage> LoadExplained(IStream* stream, const String& name, String& why) override;
  /// Always false; nothing is written.
  bool Save(IStream* stream, const TSmartPtr<CImage>& image) override;
};

}  // namespace vost
