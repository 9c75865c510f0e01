// The weapon lamp's two textures in data.bar: the spot the lighting projects
// ("data/textures/projector_spotlight.pvr") and the beam's smoke
// ("data/textures/Laser_smoke.pvr"). Both are drawn here from integer
// arithmetic and written by the engine's PVR writer as uncompressed RGBA8888;
// the test checks that the committed files are exactly that and read back as
// drawn (VOST_UPDATE_CONTENT=1 writes them again).

#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "render/Image.h"
#include "render/PVRLoader.h"
#include "render/PixelFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vost {
namespace {

using Bytes = std::vector<u8>;

const std::string kFolder = std::string(VOST_SOURCE_DIR) + "/data/archives/data/";
constexpr u32 kSide = 64;

/// White fading to black as (1 - r^2)^2, r the distance from the centre in
/// half sides; black from the inscribed circle outwards, so that the
/// projection ends in a round spot.
TSmartPtr<CImage> DrawSpot() {
  TSmartPtr<CImage> image(new CImage(kSide, kSide, PixelFormat::RGBA8888, String("projector_spotlight")));
  u8* out = image->GetPixels();
  // Distances in half pixels from the centre, which lies between pixels.
  const i64 outer = i64(kSide) * kSide;
  for (u32 y = 0; y < kSide; ++y) {
    for (u32 x = 0; x < kSide; ++x) {
      const i64 dx = 2 * i64(x) + 1 - i64(kSide);
      const i64 dy = 2 * i64(y) + 1 - i64(kSide);
      const i64 t = std::max<i64>(0, outer - (dx * dx + dy * dy));
      const u8 v = u8(t * t * 255 / (outer * outer));
      u8* pixel = out + 4 * (y * kSide + x);
      pixel[0] = pixel[1] = pixel[2] = pixel[3] = v;
    }
  }
  return image;
}

/// Value noise of two octaves on lattices of 8 and 16 cells that wrap
/// round the image, so the smoke tiles as it drifts; grey with the same
/// alpha.
TSmartPtr<CImage> DrawSmoke() {
  u32 state = 0x5EED1234u;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return u8(state >> 24);
  };
  u8 coarse[8][8];
  u8 fine[16][16];
  for (auto& row : coarse) std::generate(std::begin(row), std::end(row), next);
  for (auto& row : fine) std::generate(std::begin(row), std::end(row), next);
  // Bilinear between the four lattice values round (x, y), weights in
  // `cell` steps.
  auto sample = [](const auto& lattice, u32 cells, u32 x, u32 y) {
    const u32 cell = kSide / cells;
    const u32 x0 = x / cell, y0 = y / cell;
    const u32 x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
    const u32 fx = x % cell, fy = y % cell;
    const u32 top = lattice[y0][x0] * (cell - fx) + lattice[y0][x1] * fx;
    const u32 bottom = lattice[y1][x0] * (cell - fx) + lattice[y1][x1] * fx;
    return (top * (cell - fy) + bottom * fy) / (cell * cell);
  };
  TSmartPtr<CImage> image(new CImage(kSide, kSide, PixelFormat::RGBA8888, String("Laser_smoke")));
  u8* out = image->GetPixels();
  for (u32 y = 0; y < kSide; ++y) {
    for (u32 x = 0; x < kSide; ++x) {
      const u8 v = u8((2 * sample(coarse, 8, x, y) + sample(fine, 16, x, y)) / 3);
      u8* pixel = out + 4 * (y * kSide + x);
      pixel[0] = pixel[1] = pixel[2] = pixel[3] = v;
    }
  }
  return image;
}

Bytes Encode(const TSmartPtr<CImage>& image) {
  CMemoryStream stream(1024);
  EXPECT_TRUE(CPVRLoader().Save(&stream, image));
  return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/// The committed file equals what the writer makes of `image` (written
/// first under VOST_UPDATE_CONTENT) and reads back as the same pixels.
TSmartPtr<CImage> CheckContent(const char* name, const TSmartPtr<CImage>& image) {
  const std::string path = kFolder + name;
  const Bytes bytes = Encode(image);
  if (std::getenv("VOST_UPDATE_CONTENT")) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  Bytes file = ReadBytes(path);
  EXPECT_EQ(file, bytes) << path << " is not what the writer makes; VOST_UPDATE_CONTENT=1 rewrites it";
  CStream stream(file.data(), u32(file.size()), false);
  TSmartPtr<CImage> read = CPVRLoader().Load(&stream, String(name));
  if (!read) {
    ADD_FAILURE() << path << " does not read back";
    return read;
  }
  EXPECT_EQ(read->GetFormat(), PixelFormat::RGBA8888);
  EXPECT_EQ(read->GetWidth(), kSide);
  EXPECT_EQ(read->GetHeight(), kSide);
  EXPECT_TRUE(read->GetDataSize() == image->GetDataSize() &&
              std::equal(read->GetPixels(), read->GetPixels() + read->GetDataSize(), image->GetPixels()));
  return read;
}

u8 Value(const CImage& image, u32 x, u32 y) { return image.GetPixels()[4 * (y * image.GetWidth() + x)]; }

TEST(LampTextures, TheSpotIsWhiteInTheMiddleAndBlackOutsideItsCircle) {
  TSmartPtr<CImage> spot = CheckContent("data/textures/projector_spotlight.pvr", DrawSpot());
  ASSERT_TRUE(spot);
  EXPECT_GE(Value(*spot, 31, 31), 254);
  EXPECT_GE(Value(*spot, 32, 32), 254);
  for (u32 i = 0; i < kSide; ++i) {
    EXPECT_EQ(Value(*spot, i, 0), 0) << i;
    EXPECT_EQ(Value(*spot, 0, i), 0) << i;
  }
  // Round: the same a quarter of the way along either axis and mirrored.
  EXPECT_EQ(Value(*spot, 16, 32), Value(*spot, 32, 16));
  EXPECT_EQ(Value(*spot, 16, 32), Value(*spot, 47, 32));
  EXPECT_GT(Value(*spot, 32, 32), Value(*spot, 16, 32));
  EXPECT_GT(Value(*spot, 16, 32), 0);
}

TEST(LampTextures, TheSmokeVariesAndTilesAcrossItsEdges) {
  TSmartPtr<CImage> smoke = CheckContent("data/textures/Laser_smoke.pvr", DrawSmoke());
  ASSERT_TRUE(smoke);
  u32 lowest = 255, highest = 0, seam = 0, inside = 0;
  for (u32 y = 0; y < kSide; ++y) {
    for (u32 x = 0; x < kSide; ++x) {
      lowest = std::min<u32>(lowest, Value(*smoke, x, y));
      highest = std::max<u32>(highest, Value(*smoke, x, y));
    }
    // Across the wrap the steps are no larger than inside the image.
    seam = std::max<u32>(seam, u32(std::abs(Value(*smoke, kSide - 1, y) - Value(*smoke, 0, y))));
    seam = std::max<u32>(seam, u32(std::abs(Value(*smoke, y, kSide - 1) - Value(*smoke, y, 0))));
    for (u32 x = 1; x < kSide; ++x) {
      inside = std::max<u32>(inside, u32(std::abs(Value(*smoke, x, y) - Value(*smoke, x - 1, y))));
    }
  }
  EXPECT_GT(highest - lowest, 64u) << "smoke, not a flat grey";
  EXPECT_LE(seam, inside);
}

}  // namespace
}  // namespace vost
