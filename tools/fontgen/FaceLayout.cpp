/*
 * Builds a fixed table of four font face layouts, each joining a class name, a baseline, source
 * fonts with sizes, sample glyph rows and, for two of them, advance ranges. The table is made
 * once, on the first request, and then shared read-only. The advance query works on one layout
 * passed to it and reads both its rows and its ranges, so an edit to either list changes which
 * codes count as fixed.
 */
#include "FaceLayout.h"

namespace fontgen {

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A .ttc file is a collection of several faces, so the source entry using it also names the face.
const char* const kNotoCJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

std::vector<SFaceLayout> MakeLayouts() {
  std::vector<SFaceLayout> layouts;

  SFaceLayout debug;
  debug.className = "DEBUG_FONT_34";
  debug.baseline = 28;
  debug.sources = {{kDejaVu, "", 31}};
  // In the capitals' rows the third and fifth numbers add up to the baseline: 0x41 gives 23 + 5 =
  // 28. Keep that sum when changing a row or the baseline.
  debug.tellingRows = {
      {0x20, 3, 3, -1, 26, 8},   {0x21, 6, 23, 1, 5, 8},    {0x2C, 6, 11, 1, 22, 8},  {0x30, 16, 23, 0, 5, 16},
      {0x31, 11, 23, 1, 5, 16},  {0x41, 21, 23, -1, 5, 19}, {0x4A, 15, 23, 0, 5, 16}, {0x57, 29, 23, -1, 5, 27},
      {0x67, 17, 24, 0, 10, 18}, {0x6A, 9, 29, -2, 5, 8},   {0xA0, 3, 3, -1, 26, 8},  {0xEF, 12, 23, -2, 5, 8},
      {0xFF, 19, 29, -1, 5, 16},
  };
  // Tabular figures: every digit takes one cell.
  debug.advances = {{0x30, 0x39, 16}};
  debug.maxDigitWidth = 17;
  debug.capitalsOnBaseline = true;
  layouts.push_back(debug);

  SFaceLayout large;
  large.className = "ALDRICH_48_93";
  large.baseline = 63;
  large.sources = {{kDejaVu, "", 67}};
  large.tellingRows = {
      {0x20, 1, 1, 0, 63, 23},   {0x21, 12, 49, 5, 14, 22}, {0x2C, 12, 21, 6, 53, 23}, {0x30, 43, 49, 7, 14, 56},
      {0x31, 18, 49, 2, 14, 27}, {0x41, 50, 49, 2, 14, 54}, {0x4A, 38, 49, 5, 14, 49}, {0x57, 72, 49, 2, 14, 76},
      {0x67, 36, 51, 6, 27, 48}, {0x6A, 14, 65, 0, 13, 20}, {0xA0, 1, 1, 0, 63, 23},   {0xEF, 24, 50, -1, 13, 20},
      {0xFF, 40, 65, 1, 13, 42},
  };
  // With no advance ranges here, only the codes listed in the rows are fixed: 0x31 is, 0x32 is
  // not.
  large.maxDigitWidth = 44;
  large.capitalsOnBaseline = true;
  large.hasIcons = true;
  layouts.push_back(large);

  SFaceLayout small;
  small.className = "ALDRICH_SMALL_40";
  small.baseline = 27;
  small.sources = {{kDejaVu, "", 29}};
  small.tellingRows = {
      {0x20, 1, 1, 0, 27, 10},   {0x21, 5, 21, 2, 6, 9},   {0x2C, 5, 10, 2, 22, 10}, {0x30, 19, 21, 3, 6, 24},
      {0x31, 8, 21, 1, 6, 11},   {0x41, 22, 21, 1, 6, 23}, {0x4A, 17, 21, 2, 6, 21}, {0x57, 31, 21, 1, 6, 32},
      {0x67, 15, 23, 2, 11, 20}, {0x6A, 6, 29, 0, 5, 8},   {0xA0, 1, 1, 0, 27, 10},  {0xEF, 11, 22, 0, 5, 8},
      {0xFF, 18, 29, 0, 5, 18},
  };
  small.maxDigitWidth = 19;
  small.capitalsOnBaseline = true;
  small.hasIcons = true;
  layouts.push_back(small);

  SFaceLayout fallback;
  fallback.className = "ARIAL_RUSSIA_47";
  fallback.baseline = 34;
  // Latin-script marks and Cyrillic from DejaVu; kana, ideographs, Hangul and
  // the full-width forms from the CJK face, whose em is one 35-pixel cell.
  fallback.sources = {{kDejaVu, "", 32}, {kNotoCJK, "Noto Sans CJK SC", 35}};
  fallback.tellingRows = {
      {0x0301, 7, 5, -12, 10, 0},  {0x0410, 24, 23, 0, 11, 23}, {0x042F, 23, 23, 0, 11, 25},
      {0x0430, 17, 18, 1, 16, 19}, {0x2014, 36, 3, 0, 24, 35},  {0x2116, 34, 23, 2, 11, 37},
      {0x2460, 30, 27, 2, 10, 35}, {0x3001, 9, 9, 3, 28, 35},   {0x3002, 11, 10, 3, 26, 35},
      {0x3042, 27, 27, 4, 9, 35},  {0x4E00, 27, 4, 4, 19, 35},  {0xAC00, 30, 29, 3, 7, 35},
      {0xFF1F, 17, 24, 9, 10, 35},
  };
  // Both ends of a range are included. Where a range covers a listed row, the two agree: 0x3042
  // ends in 35, as does 0x3000 to 0x30FF.
  fallback.advances = {
      {0x2014, 0x2014, 35}, {0x201C, 0x201D, 11}, {0x2460, 0x2463, 35}, {0x3000, 0x30FF, 35},
      {0x4E00, 0x9FFF, 35}, {0xAC00, 0xD7A3, 35}, {0xFF00, 0xFFEF, 35},
  };
  layouts.push_back(fallback);
  return layouts;
}

}  // namespace

const std::vector<SFaceLayout>& GetFaceLayouts() {
  // Later calls return the same vector, so references to it stay valid until the program exits.
  static const std::vector<SFaceLayout> layouts = MakeLayouts();
  return layouts;
}

// True when the code has its own row or falls in a range. For DEBUG_FONT_34, 0x35 has no row but
// lies within 0x30 to 0x39, while 0x42 matches neither and gives false.
bool IsFixedAdvance(const SFaceLayout& layout, int code) {
  for (const SRow& row : layout.tellingRows) {
    if (row.code == code) return true;
  }
  for (const SAdvanceRule& rule : layout.advances) {
    if (code >= rule.first && code <= rule.last) return true;
  }
  return false;
}

}  // namespace fontgen
