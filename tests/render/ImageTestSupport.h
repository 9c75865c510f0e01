#pragma once

// Fixtures and reference decoders for the image and image file tests: the
// loaders run over in-memory streams, and their pixels are compared with
// Pillow's (through the reference interpreter the build found) and with
// libjpeg-turbo's djpeg.

#include "CodecTestSupport.h"

#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "render/Image.h"
#include "render/ImageLoader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vost::test {

inline std::string ImagePath(const std::string& name) { return CodecDataPath("images/" + name); }

inline std::vector<u8> ReadImageFixture(const std::string& name) { return ReadBytes(ImagePath(name)); }

/// The loader's image from `bytes`, read through a memory view.
inline TSmartPtr<CImage> LoadFrom(IImageLoader& loader, std::vector<u8>& bytes, const char* name = "image") {
  CStream stream(bytes.data(), u32(bytes.size()), false);
  return loader.Load(&stream, String(name));
}

/// What the loader writes for `image`; empty when Save fails.
inline std::vector<u8> SaveWith(IImageLoader& loader, const TSmartPtr<CImage>& image) {
  CMemoryStream stream;
  if (!loader.Save(&stream, image)) return {};
  return std::vector<u8>(stream.GetData(), stream.GetData() + stream.GetLength());
}

inline std::vector<u8> Pixels(const CImage& image) {
  if (!image.GetPixels()) return {};
  return std::vector<u8>(image.GetPixels(), image.GetPixels() + image.GetDataSize());
}

/// One picture as Pillow decodes it.
struct SPillowImage {
  u32 width = 0;
  u32 height = 0;
  std::vector<u8> pixels;
};

/// Pillow's decode of each file, converted to its mode ("RGBA", "RGB", "L",
/// "LA"): one run of the reference interpreter for the lot.
inline std::vector<SPillowImage> PillowDecode(const std::vector<std::pair<std::string, std::string>>& modeAndPath) {
  ScratchDir scratch;
  std::string command = std::string("'") + VOST_REFERENCE_PYTHON + "' '" + ImagePath("pillow_pixels.py") + "' '" +
                        scratch.GetPath().string() + "'";
  for (const auto& [mode, path] : modeAndPath) command += " " + mode + " '" + path + "'";
  std::istringstream sizes(RunTool(command));
  std::vector<SPillowImage> images(modeAndPath.size());
  for (size_t i = 0; i < images.size(); ++i) {
    sizes >> images[i].width >> images[i].height;
    images[i].pixels = ReadBytes((scratch.GetPath() / (std::to_string(i) + ".raw")).string());
  }
  return images;
}

/// The pixels Pillow decodes from the file at `path`, converted to `mode`.
inline std::vector<u8> PillowPixels(const std::string& path, const std::string& mode, u32& width, u32& height) {
  SPillowImage image = PillowDecode({{mode, path}})[0];
  width = image.width;
  height = image.height;
  return image.pixels;
}

/// As PillowPixels, for bytes not in a file yet.
inline std::vector<u8> PillowPixelsOf(const std::vector<u8>& file, const std::string& mode, u32& width, u32& height) {
  ScratchDir scratch;
  return PillowPixels(scratch.Write("image", file), mode, width, height);
}

/// djpeg's decode of the JPEG file at `path`: RGB or grey bytes, rows top
/// first, from its binary PNM output. A decode with warnings (exit status 2,
/// a truncated file) counts: the library's warnings are not failures.
inline std::vector<u8> DjpegPixels(const std::string& path, u32& width, u32& height, u32& components) {
  const std::string pnm = RunTool(std::string("'") + VOST_DJPEG + "' -pnm '" + path + "' 2>/dev/null || test $? -eq 2");
  std::istringstream in(pnm);
  std::string magic;
  u32 maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();  // the one whitespace byte before the samples
  components = magic == "P6" ? 3 : 1;
  EXPECT_TRUE((magic == "P5" || magic == "P6") && maxValue == 255) << "unexpected djpeg output " << magic;
  const size_t start = size_t(in.tellg());
  return std::vector<u8>(pnm.begin() + std::streamoff(start), pnm.end());
}

/// Largest difference between two byte strings of equal length; 256 when the
/// lengths differ.
inline int MaxDifference(const std::vector<u8>& a, const std::vector<u8>& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

}  // namespace vost::test
