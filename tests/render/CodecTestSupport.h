#pragma once

// Fixture files, the reference tools' outputs and small image helpers for the
// block codec tests.

#include "../foundation/ExternalTool.h"

#include "foundation/Types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vost::test {

inline std::string CodecDataPath(const std::string& name) { return std::string(VOST_TEST_DATA_DIR) + "/" + name; }

inline std::vector<u8> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The blocks of a DXT fixture: a DDS file without its 128-byte header.
inline std::vector<u8> ReadDDSBlocks(const std::string& name) {
  std::vector<u8> bytes = ReadBytes(CodecDataPath(name));
  if (bytes.size() < 128) return {};
  return std::vector<u8>(bytes.begin() + 128, bytes.end());
}

/// An uncompressed 32-bit TGA (as nvdecompress writes it) as RGBA8888 rows,
/// top row first.
inline std::vector<u8> ReadTGA32(const std::string& path, u32& width, u32& height) {
  const std::vector<u8> bytes = ReadBytes(path);
  width = height = 0;
  if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 32) {
    ADD_FAILURE() << "not an uncompressed 32-bit TGA: " << path;
    return {};
  }
  width = u32(bytes[12] | (bytes[13] << 8));
  height = u32(bytes[14] | (bytes[15] << 8));
  const bool topFirst = (bytes[17] & 0x20) != 0;
  const size_t start = 18 + bytes[0];
  if (bytes.size() < start + size_t(width) * height * 4) {
    ADD_FAILURE() << "short TGA: " << path;
    return {};
  }
  std::vector<u8> rgba(size_t(width) * height * 4);
  for (u32 y = 0; y < height; ++y) {
    const u8* row = &bytes[start + size_t(topFirst ? y : height - 1 - y) * width * 4];
    for (u32 x = 0; x < width; ++x) {
      rgba[(size_t(y) * width + x) * 4 + 0] = row[x * 4 + 2];
      rgba[(size_t(y) * width + x) * 4 + 1] = row[x * 4 + 1];
      rgba[(size_t(y) * width + x) * 4 + 2] = row[x * 4 + 0];
      rgba[(size_t(y) * width + x) * 4 + 3] = row[x * 4 + 3];
    }
  }
  return rgba;
}

/// RGBA8888 noise over smooth gradients: blocks that are neither flat nor
/// pure noise, as pictures are.
inline std::vector<u8> MakeTestImage(u32 width, u32 height, unsigned seed, int noise) {
  std::mt19937 engine(seed);
  std::uniform_int_distribution<int> jitter(-noise, noise);
  std::vector<u8> image(size_t(width) * height * 4);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      u8* p = &image[(size_t(y) * width + x) * 4];
      const int base[3] = {int(x * 255 / width), int(y * 255 / height), int((x + y) * 7 % 256)};
      for (int c = 0; c < 3; ++c) p[c] = u8(std::clamp(base[c] + jitter(engine), 0, 255));
      p[3] = u8(engine() >> 24);
    }
  }
  return image;
}

/// Peak signal-to-noise ratio in dB over the RGB channels of two images with
/// `stride`-byte pixels (the first three bytes compared).
inline double PsnrRGB(const u8* a, u32 strideA, const u8* b, u32 strideB, size_t pixels) {
  double sum = 0;
  for (size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) {
      const double d = double(a[i * strideA + c]) - double(b[i * strideB + c]);
      sum += d * d;
    }
  }
  if (sum == 0) return 1000;
  const double mse = sum / double(pixels * 3);
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace vost::test
