#pragma once

// CTGALoader: uncompressed TGA files ("tga"), 8, 16, 24 and 32 bits per pixel,
// read and written. No state; counted object.
//
// The reader takes an 18-byte header and one level of pixels straight after
// it: 8 bits give L8, 16 LA88 (luminance, then alpha), 24 RGB888 (the file's
// B, G, R swapped into R, G, B) and 32 RGBA8888 with the four bytes as they
// are. The identifier, the colour map, the image type, the origin and the
// descriptor are not looked at, so rows stay in file order. The writer keeps
// the same conventions and marks its rows top first.

#include "render/ImageLoader.h"

namespace vost {

class CTGALoader : public IImageLoader {
  VOST_DECLARE_RTTI();

 public:
  /// Null for a short header, a zero side, another pixel depth, a size past
  /// CImage's limits or short pixel data.
  TSmartPtr<CImage> Load(IStream* stream, const String& name) override;
  /// Writes a copy of the top level; a format other than RGB888, RGBA8888, L8
  /// and LA88 is converted first, to RGBA8888 when it has alpha and RGB888
  /// otherwise. False for a null image, a failed conversion, a side that
  /// the header's 16 bits cannot hold, or a short write.
  bool Save(IStream* stream, const TSmartPtr<CImage>& image) override;
};

}  // namespace vost
