// fontgen: rasterises the engine's four glyph-font faces with FreeType into
// one tile image per glyph and writes the row tables their classes include,
// or checks committed tables against the typefaces. See README.md.

#include "FaceLayout.h"
#include "Rasteriser.h"
#include "RowTable.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace fontgen;

// Status 2 marks a wrong command line; a face that fails makes main return 1 instead.
int Usage() {
  std::fprintf(stderr,
               "usage: fontgen generate --coverage DIR --tables DIR --tiles DIR [--face CLASS]\n"
               "       fontgen check --coverage DIR --tables DIR\n");
  return 2;
}

struct SOptions {
  std::string coverage, tables, tiles, face;
};

// Generate and Check both drop these codes from the coverage, so the table's row count and order
// agree with it only while they share this test.
bool IsIcon(const SFaceLayout& layout, int code) { return layout.hasIcons && code >= 0x2460 && code <= 0x2463; }

// The result points into the layout and is null when the code has no telling row; with duplicates
// the first one wins.
const SRow* FindTelling(const SFaceLayout& layout, int code) {
  for (const SRow& row : layout.tellingRows) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// The rules the face classes fix beyond the telling rows: ruled advances,
// capitals standing on the baseline, and a widest digit of a given width.
void ApplyRules(const SFaceLayout& layout, std::vector<SGlyphImage>& glyphs) {
  for (SGlyphImage& g : glyphs) {
    // The loop does not stop at a match, so where two ranges overlap the later rule decides.
    for (const SAdvanceRule& rule : layout.advances) {
      if (g.row.code >= rule.first && g.row.code <= rule.last) g.row.advance = rule.advance;
    }
    // Q is left out because its tail may hang below the baseline. For the others the height
    // becomes baseline minus offsetY: 20 and 6 give 14, so the image ends at row 20. The test for
    // a positive result keeps a glyph that starts at or below the baseline from getting an empty
    // height.
    const bool capital = g.row.code >= 'A' && g.row.code <= 'Z' && g.row.code != 'Q';
    if (layout.capitalsOnBaseline && capital && layout.baseline - g.row.offsetY > 0) {
      g.row.height = layout.baseline - g.row.offsetY;
    }
  }
  // Free digits are first cut to the limit; if none then reaches it, the widest free one is
  // stretched to it. With a limit of 10, widths 7, 8 and 9 become 7, 8 and 10, while 8 and 12
  // become 8 and 10.
  if (layout.maxDigitWidth > 0) {
    int widest = 0;
    SGlyphImage* widestFree = nullptr;
    for (SGlyphImage& g : glyphs) {
      if (g.row.code < '0' || g.row.code > '9') continue;
      if (!FindTelling(layout, g.row.code)) {
        if (g.row.width > layout.maxDigitWidth) g.row.width = layout.maxDigitWidth;
        if (!widestFree || g.row.width > widestFree->row.width) widestFree = &g;
      }
      // A telling digit counts with its table width, because its rendered row is replaced further
      // down.
      const SRow* telling = FindTelling(layout, g.row.code);
      widest = std::max(widest, telling ? telling->width : g.row.width);
    }
    if (widest < layout.maxDigitWidth && widestFree) widestFree->row.width = layout.maxDigitWidth;
  }
  // Telling rows go in last so that they override the rules above, and images are resampled only
  // once the final sizes are known.
  for (SGlyphImage& g : glyphs) {
    if (const SRow* telling = FindTelling(layout, g.row.code)) g.row = *telling;
    // The tile shows what the row measures.
    if (g.image.width != g.row.width || g.image.height != g.row.height) {
      g.image = Resample(g.image, g.row.width, g.row.height);
    }
  }
}

int Generate(const SOptions& options, const SFaceLayout& layout) {
  std::vector<int> codes;
  if (!ReadCoverage(options.coverage + "/" + layout.className + ".txt", codes)) {
    std::fprintf(stderr, "fontgen: no coverage for %s in %s\n", layout.className.c_str(), options.coverage.c_str());
    return 1;
  }
  CRasteriser rasteriser;
  std::string error;
  if (!rasteriser.Open(layout, error)) {
    std::fprintf(stderr, "fontgen: %s\n", error.c_str());
    return 1;
  }
  // The glyphs are collected before anything is written, because the digit rule has to see all of
  // them together.
  std::vector<SGlyphImage> glyphs;
  int missing = 0;
  for (int code : codes) {
    if (IsIcon(layout, code)) continue;
    SGlyphImage g;
    if (!rasteriser.Render(code, g)) {
      std::fprintf(stderr, "fontgen: %s: no typeface has U+%04X\n", layout.className.c_str(), code);
      ++missing;
      continue;
    }
    glyphs.push_back(g);
  }
  // The loop goes on past a missing glyph so that one run reports them all; the face then fails
  // before a tile or table is written.
  if (missing) return 1;
  ApplyRules(layout, glyphs);

  const std::string tileDir = options.tiles + "/" + layout.className;
  std::filesystem::create_directories(tileDir);
  std::vector<SRow> rows;
  for (const SGlyphImage& g : glyphs) {
    // Tile names carry the code point in decimal: 'A' ends in _65.
    const std::string name = layout.className + "_" + std::to_string(g.row.code);
    if (!WriteTilePng(tileDir + "/" + name + ".png", g.image.alpha, g.image.width, g.image.height)) {
      std::fprintf(stderr, "fontgen: cannot write %s\n", name.c_str());
      return 1;
    }
    rows.push_back(g.row);
  }
  const std::string tablePath = RowTablePath(options.tables, layout.className);
  if (!WriteRowTable(tablePath, layout, rows)) {
    std::fprintf(stderr, "fontgen: cannot write %s\n", tablePath.c_str());
    return 1;
  }
  std::printf("%s: %zu rows, tiles in %s\n", layout.className.c_str(), rows.size(), tileDir.c_str());
  return 0;
}

// The committed table must list the coverage's code points in order, and
// every row whose advance no rule fixes must advance as the typeface does at
// the face's size.
int Check(const SOptions& options, const SFaceLayout& layout) {
  std::vector<int> codes;
  std::vector<SRow> rows;
  if (!ReadCoverage(options.coverage + "/" + layout.className + ".txt", codes) ||
      !ReadRowTable(RowTablePath(options.tables, layout.className), rows)) {
    std::fprintf(stderr, "fontgen: %s: cannot read the coverage or the table\n", layout.className.c_str());
    return 1;
  }
  std::vector<int> plain;
  for (int code : codes) {
    if (!IsIcon(layout, code)) plain.push_back(code);
  }
  int bad = 0;
  // Equal counts are what allow the loop below to index both lists with the same i.
  if (plain.size() != rows.size()) {
    std::fprintf(stderr, "fontgen: %s: %zu rows for %zu code points\n", layout.className.c_str(), rows.size(),
                 plain.size());
    return 1;
  }
  CRasteriser rasteriser;
  std::string error;
  if (!rasteriser.Open(layout, error)) {
    std::fprintf(stderr, "fontgen: %s\n", error.c_str());
    return 1;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const SRow& row = rows[i];
    if (row.code != plain[i]) {
      std::fprintf(stderr, "fontgen: %s row %zu is U+%04X, coverage says U+%04X\n", layout.className.c_str(), i,
                   row.code, plain[i]);
      ++bad;
      continue;
    }
    if (const SRow* telling = FindTelling(layout, row.code)) {
      // SRow is six ints without padding, so comparing the bytes compares every field. This test
      // stands before IsFixedAdvance, which also holds for telling rows and would skip them.
      if (std::memcmp(telling, &row, sizeof row) != 0) {
        std::fprintf(stderr, "fontgen: %s: telling row U+%04X differs\n", layout.className.c_str(), row.code);
        ++bad;
      }
      continue;
    }
    if (IsFixedAdvance(layout, row.code)) continue;
    const int advance = rasteriser.Advance(row.code);
    // Only the advance is compared here, as sizes and offsets may have been changed by the rules.
    // A code that no typeface has yields -1 and so shows up as a difference.
    if (advance != row.advance) {
      std::fprintf(stderr, "fontgen: %s: U+%04X advances %d, the typeface %d\n", layout.className.c_str(), row.code,
                   row.advance, advance);
      ++bad;
    }
  }
  std::printf("%s: %zu rows checked, %d differ\n", layout.className.c_str(), rows.size(), bad);
  return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  SOptions options;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--coverage")
      options.coverage = argv[i + 1];
    else if (key == "--tables")
      options.tables = argv[i + 1];
    else if (key == "--tiles")
      options.tiles = argv[i + 1];
    else if (key == "--face")
      options.face = argv[i + 1];
    else
      return Usage();
  }
  if (options.coverage.empty() || options.tables.empty()) return Usage();
  if (mode == "generate" && options.tiles.empty()) return Usage();
  // Counts failed faces rather than stopping at the first, so one run reports on every chosen
  // face.
  int failures = 0;
  for (const SFaceLayout& layout : GetFaceLayouts()) {
    if (!options.face.empty() && options.face != layout.className) continue;
    if (mode == "generate")
      failures += Generate(options, layout);
    else if (mode == "check")
      failures += Check(options, layout);
    else
      return Usage();
  }
  return failures ? 1 : 0;
}
