#pragma once

// What the generator knows of each glyph-font face: where its glyphs come
// from, at which pixel size, where its baseline lies, and the rows and
// advances that the engine's face classes fix whatever the typeface says.

#include <string>
#include <vector>

namespace fontgen {

/// One row of a face's table, in pixels: image size, image position from the
/// pen and from the top of the line, pen advance.
struct SRow {
  int code = 0;
  int width = 0;
  int height = 0;
  int offsetX = 0;
  int offsetY = 0;
  int advance = 0;
};

/// A typeface file and the pixel size (em) the face rasterises it at.
struct SSource {
  std::string path;
  std::string family;  // a collection's member, by family name; empty: its first face
  int pixelSize = 0;
};

struct SAdvanceRule {
  int first = 0;
  int last = 0;
  int advance = 0;
};

struct SFaceLayout {
  std::string className;
  int baseline = 0;                    // top of the line to the capitals' foot
  std::vector<SSource> sources;        // asked in order; the first that has a glyph draws it
  std::vector<SRow> tellingRows;       // rows kept exactly as given
  std::vector<SAdvanceRule> advances;  // advances fixed by code point range
  int maxDigitWidth = 0;               // 0: the digits keep their own widths
  bool capitalsOnBaseline = false;     // A to Z but Q end exactly on the baseline
  bool hasIcons = false;               // U+2460 to U+2463 are icon glyphs, not rows
};

/// The four faces, in the order the font factory knows them.
const std::vector<SFaceLayout>& GetFaceLayouts();

/// True when the row's metrics are fixed by the face's layout (telling rows
/// and advance rules) rather than taken from the typeface.
bool IsFixedAdvance(const SFaceLayout& layout, int code);

}  // namespace fontgen
