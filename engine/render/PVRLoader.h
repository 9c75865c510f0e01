#pragma once

// CPVRLoader: PVR texture files ("pvr"). Reads both header generations — the
// version-3 header (52 bytes and its metadata) and the legacy 52-byte header —
// with their mip chains; writes the legacy layout. No state; counted object.
//
// A file is one header, then the top level's bytes, then each further level's,
// each exactly PixelFormat::GetDataSize of its size, every level halving the
// last one's sides (never below 1). Mips are named after the image with
// "_mip" appended.

#include "render/ImageLoader.h"

namespace vost {

class CPVRLoader : public IImageLoader {
  VOST_DECLARE_RTTI();

 public:
  /// The tag that opens a version-3 file: the bytes "PVR" and 3.
  static constexpr u32 kVersion3 = 0x03525650;
  /// The size that opens a legacy file, which is also its header's length.
  static constexpr u32 kLegacyHeaderSize = 52;

  /// Null for a short or unknown header, a zero side, a format the tables do
  /// not take, sRGB data, a non-power-of-two compressed image, a size past
  /// CImage's limits, more mip levels than the size allows or a short top
  /// level. A short further level only ends the chain.
  TSmartPtr<CImage> Load(IStream* stream, const String& name) override;
  /// Writes a legacy file: header, the top level's bytes, then each mip's.
  /// False for a null image, one without pixels or with a null mip, a format
  /// the legacy pixel types cannot name, or a short write.
  bool Save(IStream* stream, const TSmartPtr<CImage>& image) override;
};

}  // namespace vost
