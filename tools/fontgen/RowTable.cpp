#include "RowTable.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace fontgen {

std::string RowTablePath(const std::string& dir, const std::string& className) {
  return dir + "/" + className + "_Rows.inc";
}

bool WriteRowTable(const std::string& path, const SFaceLayout& layout, const std::vector<SRow>& rows) {
  std::ofstream out(path);
  if (!out) return false;
  out << "// Glyph rows of " << layout.className << ", written by tools/fontgen; do not edit.\n"
      << "// code point, width, height, x-offset, y-offset, advance (pixels)\n";
  char line[96];
  for (const SRow& row : rows) {
    std::snprintf(line, sizeof line, "{0x%04X, %d, %d, %d, %d, %d},\n", row.code, row.width, row.height, row.offsetX,
                  row.offsetY, row.advance);
    out << line;
  }
  return static_cast<bool>(out);
}

bool ReadRowTable(const std::string& path, std::vector<SRow>& rows) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != '{') continue;
    SRow row;
    if (std::sscanf(line.c_str(), "{0x%X, %d, %d, %d, %d, %d}", reinterpret_cast<unsigned*>(&row.code), &row.width,
                    &row.height, &row.offsetX, &row.offsetY, &row.advance) != 6) {
      return false;
    }
    rows.push_back(row);
  }
  return true;
}

bool ReadCoverage(const std::string& path, std::vector<int>& codes) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    codes.push_back(static_cast<int>(std::stoul(line, nullptr, 16)));
  }
  return true;
}

bool WriteTilePng(const std::string& path, const std::vector<unsigned char>& alpha, int width, int height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> line(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &line[static_cast<size_t>(x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace fontgen
