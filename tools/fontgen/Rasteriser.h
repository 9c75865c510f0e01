#pragma once

// FreeType behind a small face: load the typefaces a face layout names and
// render one code point into an 8-bit coverage image with its metrics.

#include "FaceLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace fontgen {

/// An 8-bit coverage image, rows top to bottom.
struct SImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> alpha;
};

struct SGlyphImage {
  SRow row;
  SImage image;
};

class CRasteriser {
 public:
  CRasteriser();
  ~CRasteriser();
  CRasteriser(const CRasteriser&) = delete;
  CRasteriser& operator=(const CRasteriser&) = delete;

  /// Opens the layout's typefaces at their sizes; false with `error` set when
  /// one cannot be opened.
  bool Open(const SFaceLayout& layout, std::string& error);

  /// Renders `code` with the first typeface that has it: the row holds the
  /// typeface's own metrics placed on the layout's baseline. False when no
  /// typeface has the code point.
  bool Render(int code, SGlyphImage& out);

  /// The typeface's own rounded advance of `code` (the first typeface that
  /// has it); -1 when none has it.
  int Advance(int code);

 private:
  struct SState;
  std::unique_ptr<SState> m_state;
  int m_baseline = 0;
};

/// Resamples the image to the given size (bilinear over coverage).
SImage Resample(const SImage& image, int width, int height);

}  // namespace fontgen
