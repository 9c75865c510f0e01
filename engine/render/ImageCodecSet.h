#pragma once

// CImageCodecSet: "ptx" files, which hold a PNG or a JPEG image; the first
// bytes of the stream choose the loader. Read only. Holds one PNG and one
// JPEG loader, made with it and released with it; counted object.

#include "render/ImageLoader.h"
#include "render/JPEGLoader.h"
#include "render/PNGLoader.h"

namespace vost {

class CImageCodecSet : public IImageLoader {
  VOST_DECLARE_RTTI();

 public:
  CImageCodecSet();

  /// Peeks at the first 8 bytes without moving the stream: the PNG signature
  /// goes to the PNG loader, 0xFF 0xD8 to the JPEG loader, from the same
  /// position. Null for a stream shorter than 8 bytes or any other start
  /// (the stream is not moved then), or the chosen loader's failure.
  TSmartPtr<CImage> Load(IStream* stream, const String& name) override;
  TSmartPtr<CImage> LoadExplained(IStream* stream, const String& name, String& why) override;
  /// Always false; nothing is written.
  bool Save(IStream* stream, const TSmartPtr<CImage>& image) override;

 private:
  TSmartPtr<CJPEGLoader> m_spJPEG;
  TSmartPtr<CPNGLoader> m_spPNG;
};

}  // namespace vost
