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
//
// WriteCaptureTGA is how the render devices write what they drew: 24-bit
// pixels, bottom row first, from the four-byte pixels a device reads back.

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

/// The header of an uncompressed true-colour TGA image.
constexpr u32 kTGAHeaderSize = 18;

/// Fills `header` for an image of `bitsPerPixel`; `topFirst` marks rows
/// stored from the top, else they are stored from the bottom.
void MakeTGAHeader(u8 (&header)[kTGAHeaderSize], u32 width, u32 height, u32 bitsPerPixel, bool topFirst);

/// How a device's read-back pixels lie in memory: four bytes each, rows
/// tightly packed.
struct SCapturedPixels {
  const u8* m_pPixels = nullptr;
  /// B, G, R, A rather than R, G, B, A.
  bool m_bBlueFirst = false;
  /// The first row in memory is the image's top row.
  bool m_bTopRowFirst = false;
};

/// Writes width x height captured pixels as a 24-bit TGA, bottom row first.
/// False, with nothing written, for a null stream or pixels, a size that is
/// empty or past 65535, or when a row's memory cannot be had; false after a
/// short write.
bool WriteCaptureTGA(IStream* stream, u32 width, u32 height, const SCapturedPixels& pixels);

}  // namespace vost
