#pragma once

// CDDSLoader: DDS files ("dds") with RGB masks or the DXT1, DXT3 and DXT5
// codes, read with their mip chains and written without them. No state;
// counted object.
//
// The reader tests the RGB flag before the code flag and takes the mask
// layouts of other programs' files: RGBA4444, RGB565 and RGBA5551 in 16 bits
// (the words as they are, so the first and last are read in the engine's own
// layouts), RGB888 and RGBA8888; and the saver's own 16-bit layouts (RGB555,
// RGBA5551, RGBA4444), so a file it writes loads back with the same pixels.
// Mips carry the image's own name.

#include "render/ImageLoader.h"

namespace vost {

class CDDSLoader : public IImageLoader {
  VOST_DECLARE_RTTI();

 public:
  /// The file's first four bytes, "DDS ".
  static constexpr u32 kMagic = 0x20534444;

  /// Null for a missing magic, a short header, a format the tables do not
  /// take, a size past CImage's limits, more mip levels than the size allows,
  /// or any short level. A level that gets no pixel block ends the chain.
  TSmartPtr<CImage> Load(IStream* stream, const String& name) override;
  /// Writes the header and the top level. False for a null image, one
  /// without pixels, a format other than RGB888, RGBA8888, RGB565, RGB555,
  /// RGBA5551, RGBA4444 and DXT1/3/5, or a short write.
  bool Save(IStream* stream, const TSmartPtr<CImage>& image) override;
};

}  // namespace vost
