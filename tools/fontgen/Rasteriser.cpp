/*
 * Turns code points into 8-bit coverage images with pixel metrics, using FreeType. Opening a
 * layout loads its sources in order and records its baseline; rendering and advance queries then
 * walk that same face list and stop at the first face that maps the code. Opening therefore has to
 * come first, because until then the list is empty and lookups fail. Resampling stands apart from
 * this state and works on plain coverage images.
 */
#include "Rasteriser.h"

#include <freetype/freetype.h>

#include <algorithm>
#include <cmath>

namespace fontgen {

struct CRasteriser::SState {
  FT_Library library = nullptr;
  std::vector<FT_Face> faces;
};

CRasteriser::CRasteriser() : m_state(new SState) {}

CRasteriser::~CRasteriser() {
  // Faces belong to the library, so they are closed before it goes away.
  for (FT_Face face : m_state->faces) FT_Done_Face(face);
  if (m_state->library) FT_Done_FreeType(m_state->library);
}

namespace {

// A collection holds several faces; the wanted one is found by family name.
FT_Face OpenFace(FT_Library library, const SSource& source) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, source.path.c_str(), 0, &face) != 0) return nullptr;
  if (source.family.empty()) return face;
  const long count = face->num_faces;
  for (long i = 0; i < count; ++i) {
    // Member 0 is already open from the call above, so only later members are opened here; a face
    // that does not match is closed before the next one takes its place.
    if (i > 0 && FT_New_Face(library, source.path.c_str(), i, &face) != 0) return nullptr;
    if (face->family_name && source.family == face->family_name) return face;
    FT_Done_Face(face);
    face = nullptr;
  }
  return nullptr;
}

}  // namespace

bool CRasteriser::Open(const SFaceLayout& layout, std::string& error) {
  if (FT_Init_FreeType(&m_state->library) != 0) {
    error = "FreeType cannot start";
    return false;
  }
  for (const SSource& source : layout.sources) {
    FT_Face face = OpenFace(m_state->library, source);
    if (!face) {
      error = "cannot open " + source.path + (source.family.empty() ? "" : " (" + source.family + ")") +
              "; tools/fontgen/setup.sh installs the typefaces";
      return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(source.pixelSize));
    m_state->faces.push_back(face);
  }
  m_baseline = layout.baseline;
  return true;
}

bool CRasteriser::Render(int code, SGlyphImage& out) {
  for (FT_Face face : m_state->faces) {
    if (FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) == 0) continue;
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.row.code = code;
    // The advance is in 1/64 pixel; adding half a pixel before the shift rounds it: 600 (9.375)
    // gives 9, 608 (9.5) gives 10.
    out.row.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (bitmap.width == 0 || bitmap.rows == 0) {
      // Blank glyphs still get a tile: one clear pixel on the baseline.
      out.row.width = out.row.height = 1;
      out.row.offsetX = 0;
      out.row.offsetY = m_baseline;
      out.image = {1, 1, {0}};
      return true;
    }
    out.row.width = static_cast<int>(bitmap.width);
    out.row.height = static_cast<int>(bitmap.rows);
    out.row.offsetX = slot->bitmap_left;
    // bitmap_top counts up from the baseline, offsetY down from the top of the line: with a
    // baseline of 20 and a top of 14, the image starts at 6.
    out.row.offsetY = m_baseline - slot->bitmap_top;
    out.image.width = out.row.width;
    out.image.height = out.row.height;
    out.image.alpha.resize(static_cast<size_t>(out.row.width) * static_cast<size_t>(out.row.height));
    for (unsigned y = 0; y < bitmap.rows; ++y) {
      // FreeType may pad its rows, so the source steps by pitch while the copy stays tightly
      // packed.
      const unsigned char* line = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
      std::copy(line, line + bitmap.width, out.image.alpha.begin() + static_cast<long>(y) * out.row.width);
    }
    return true;
  }
  return false;
}

int CRasteriser::Advance(int code) {
  for (FT_Face face : m_state->faces) {
    if (FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) == 0) continue;
    // Only the metrics are needed, so nothing is drawn; the rounding is the one Render uses, which
    // keeps the two comparable.
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_DEFAULT) != 0) return -1;
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  return -1;
}

SImage Resample(const SImage& image, int width, int height) {
  SImage out;
  out.width = std::max(width, 1);
  out.height = std::max(height, 1);
  out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  if (image.width <= 0 || image.height <= 0) return out;
  auto at = [&](int x, int y) -> float {
    // Neighbours beyond the border repeat the edge pixel, so sampling stays inside the image.
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    return image.alpha[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
  };
  for (int y = 0; y < out.height; ++y) {
    // Maps pixel centres, not corners: shrinking 4 rows to 2, row 0 gives 0.5 * 4 / 2 - 0.5 = 0.5,
    // an even mix of source rows 0 and 1.
    const float sy =
        (static_cast<float>(y) + 0.5f) * static_cast<float>(image.height) / static_cast<float>(out.height) - 0.5f;
    const int y0 = static_cast<int>(std::floor(sy));
    const float fy = sy - static_cast<float>(y0);
    for (int x = 0; x < out.width; ++x) {
      const float sx =
          (static_cast<float>(x) + 0.5f) * static_cast<float>(image.width) / static_cast<float>(out.width) - 0.5f;
      const int x0 = static_cast<int>(std::floor(sx));
      const float fx = sx - static_cast<float>(x0);
      const float top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
      const float bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
      out.alpha[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
          static_cast<unsigned char>(std::lround(std::clamp(top * (1 - fy) + bottom * fy, 0.0f, 255.0f)));
    }
  }
  return out;
}

}  // namespace fontgen
