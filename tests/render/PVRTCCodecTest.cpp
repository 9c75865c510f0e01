// PVRTC version 1 on hand-built blocks: there is no public decoder on this
// machine to compare with, so each case is worked out from the format.

#include "render/BlockCodecs.h"
#include "render/PixelFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace vost;
namespace PF = vost::PixelFormat;

namespace {

// Colour words. Opaque A: bit 15, R 10-14, G 5-9, B 1-4 (4 bits). Opaque B:
// bit 31, R 26-30, G 21-25, B 16-20. Bit 0 selects the modulation mode.
constexpr u32 kOpaqueA = 0x8000;
constexpr u32 kOpaqueB = 0x80000000u;
constexpr u32 kBlackAWhiteB = kOpaqueA | kOpaqueB | (31u << 26) | (31u << 21) | (31u << 16);
constexpr u32 kRedAOnly = kOpaqueA | (31u << 10) | kOpaqueB;
constexpr u32 kBlackABlackB = kOpaqueA | kOpaqueB;

void SetBlock(std::vector<u8>& data, u32 index, u32 modulation, u32 colour) {
  for (u32 k = 0; k < 4; ++k) {
    data[index * 8 + k] = u8(modulation >> (8 * k));
    data[index * 8 + 4 + k] = u8(colour >> (8 * k));
  }
}

std::vector<u8> Decode(const std::vector<u8>& data, u32 code, u32 width, u32 height) {
  std::vector<u8> out(size_t(width) * height * 4, 0xEE);
  bool alpha = false;
  EXPECT_TRUE(DecompressPVRTCToRGBA(out.data(), data.data(), code, width, height, true, alpha));
  return out;
}

const u8* Pixel(const std::vector<u8>& image, u32 width, u32 x, u32 y) { return &image[(size_t(y) * width + x) * 4]; }

// 255 x weight / 8 for a black A and a white B.
u8 Grey(u32 weight) { return u8(255 * weight / 8); }

}  // namespace

TEST(PVRTCCodec, FourBitModulationWeights) {
  // Every block the same, so the upscaled colours are constant: A red, B cyan.
  // Pixel (x, y) of each block has modulation code (x + y) & 3.
  u32 modulation = 0;
  for (u32 i = 0; i < 16; ++i) modulation |= (((i % 4) + (i / 4)) & 3) << (2 * i);
  const u32 colours = kOpaqueA | (31u << 10) | kOpaqueB | (31u << 21) | (31u << 16);
  struct Case {
    u32 modeBit;
    u8 expected[4][4];  // per code
  };
  const Case cases[] = {
      // Standard: weights 0, 3/8, 5/8, 1.
      {0, {{255, 0, 0, 255}, {159, 95, 95, 255}, {95, 159, 159, 255}, {0, 255, 255, 255}}},
      // Punch-through: 0, 1/2, 1/2 with alpha 0, 1.
      {1, {{255, 0, 0, 255}, {127, 127, 127, 255}, {127, 127, 127, 0}, {0, 255, 255, 255}}},
  };
  for (const Case& c : cases) {
    std::vector<u8> data(32);
    for (u32 i = 0; i < 4; ++i) SetBlock(data, i, modulation, colours | c.modeBit);
    const std::vector<u8> image = Decode(data, PF::PVRTC4, 8, 8);
    for (u32 y = 0; y < 8; ++y) {
      for (u32 x = 0; x < 8; ++x) {
        const u8* expected = c.expected[(x % 4 + y % 4) & 3];
        EXPECT_EQ(std::vector<u8>(Pixel(image, 8, x, y), Pixel(image, 8, x, y) + 4),
                  std::vector<u8>(expected, expected + 4))
            << "mode " << c.modeBit << " at " << x << "," << y;
      }
    }
  }
}

TEST(PVRTCCodec, TranslucentColours) {
  // A: alpha 5 (widened to 10 of 15), R 15, G 8, B 4 (3 bits). B: alpha 7,
  // R 0, G 15, B 1. Modulation 0 shows A, all ones shows B.
  const u32 colourA = (5u << 12) | (15u << 8) | (8u << 4) | (4u << 1);
  const u32 colourB = (7u << 28) | (0u << 24) | (15u << 20) | (1u << 16);
  struct Case {
    u32 modulation;
    u8 expected[4];
  };
  const Case cases[] = {{0, {255, 140, 148, 170}}, {0xFFFFFFFF, {0, 255, 16, 238}}};
  for (const Case& c : cases) {
    std::vector<u8> data(32);
    for (u32 i = 0; i < 4; ++i) SetBlock(data, i, c.modulation, colourA | colourB);
    const std::vector<u8> image = Decode(data, PF::PVRTC4, 8, 8);
    EXPECT_EQ(std::vector<u8>(image.begin(), image.begin() + 4), std::vector<u8>(c.expected, c.expected + 4));
  }
}

TEST(PVRTCCodec, BlocksLieInTwiddledOrder) {
  // Black everywhere except the block at one data index, whose modulation
  // picks white B; y takes the lower bit of each pair, and the longer side's
  // remaining bits follow.
  struct Case {
    u32 width, height, dataIndex, blockX, blockY;
  };
  // 24 x 8 is a grid of 6 x 2 blocks: no power of two along, but its order
  // still keeps to the 12 blocks.
  const Case cases[] = {
      {8, 8, 1, 0, 1}, {8, 8, 2, 1, 0}, {16, 8, 4, 2, 0}, {16, 8, 5, 2, 1}, {8, 16, 4, 0, 2}, {24, 8, 11, 5, 1},
  };
  for (const Case& c : cases) {
    const u32 blocks = (c.width / 4) * (c.height / 4);
    std::vector<u8> data(blocks * 8);
    for (u32 i = 0; i < blocks; ++i) SetBlock(data, i, i == c.dataIndex ? 0xFFFFFFFF : 0, kBlackAWhiteB);
    const std::vector<u8> image = Decode(data, PF::PVRTC4, c.width, c.height);
    for (u32 y = 0; y < c.height; ++y) {
      for (u32 x = 0; x < c.width; ++x) {
        const bool inside = x / 4 == c.blockX && y / 4 == c.blockY;
        ASSERT_EQ(Pixel(image, c.width, x, y)[0], inside ? 255 : 0)
            << c.width << "x" << c.height << " index " << c.dataIndex << " at " << x << "," << y;
      }
    }
  }
}

TEST(PVRTCCodec, ColoursWrapAroundTheEdges) {
  // Only block (0, 0) has a red A; its texel sits at pixel (2, 2). Pixels past
  // the last block's centre blend with it across the edge.
  std::vector<u8> data(32);
  SetBlock(data, 0, 0, kRedAOnly);
  for (u32 i = 1; i < 4; ++i) SetBlock(data, i, 0, kBlackABlackB);
  const std::vector<u8> image = Decode(data, PF::PVRTC4, 8, 8);
  struct Case {
    u32 x, y;
    u8 red;
  };
  // Weights out of 16 on the red texel: 16, 4, 1 (both sides wrapped), 2, 0, 1.
  const Case cases[] = {{2, 2, 255}, {0, 0, 63}, {7, 7, 15}, {0, 7, 31}, {6, 6, 0}, {5, 5, 15}};
  for (const Case& c : cases) EXPECT_EQ(Pixel(image, 8, c.x, c.y)[0], c.red) << c.x << "," << c.y;

  // The same over 6 x 2 blocks: the third block's texel is black, and the
  // last column takes a quarter of the first block's red across the edge.
  std::vector<u8> wide(96);
  SetBlock(wide, 0, 0, kRedAOnly);
  for (u32 i = 1; i < 12; ++i) SetBlock(wide, i, 0, kBlackABlackB);
  const std::vector<u8> wideImage = Decode(wide, PF::PVRTC4, 24, 8);
  const Case wideCases[] = {{2, 2, 255}, {10, 2, 0}, {23, 2, 63}};
  for (const Case& c : wideCases) EXPECT_EQ(Pixel(wideImage, 24, c.x, c.y)[0], c.red) << c.x << "," << c.y;
}

TEST(PVRTCCodec, TwoBitModulationModes) {
  // A 16 x 8 image, four 8 x 4 blocks, black A and white B everywhere. Block
  // (0, 0) carries the modulation under test; the other three are in the
  // interpolated mode with every stored value 0.
  struct Pixel2 {
    u32 x, y;
    u32 weight;
  };
  struct Case {
    const char* name;
    u32 modulation;
    u32 modeBit;
    std::vector<Pixel2> pixels;
  };
  const Case cases[] = {
      // One bit per pixel, set at odd columns.
      {"direct", 0xAAAAAAAA, 0, {{0, 0, 0}, {1, 0, 8}, {7, 3, 8}, {6, 3, 0}}},
      // Bit 0 clear: horizontal and vertical. Stored pixels ((x ^ y) even)
      // are 3 (bit 0 repeats bit 1); the others average four neighbours,
      // across block edges and around the image.
      {"both", 0xFFFFFFFE, 1, {{0, 0, 8}, {2, 1, 8}, {1, 0, 6}, {7, 0, 4}, {8, 0, 0}, {15, 0, 2}}},
      // In the two-way mode bit 20 is the centre pixel's low bit like any other.
      {"both, centre", 0xFFEFFFFE, 1, {{4, 2, 5}}},
      // Bit 0 set, bit 20 clear: horizontal only; the centre pixel's value
      // repeats bit 21.
      {"horizontal", 0xFFEFFFFF, 1, {{1, 0, 8}, {7, 0, 4}, {4, 2, 8}}},
      {"horizontal, centre 0", 0xFFCFFFFF, 1, {{4, 2, 0}, {3, 2, 4}, {5, 2, 4}}},
      // Bit 20 set: vertical only.
      {"vertical", 0xFFFFFFFF, 1, {{1, 0, 4}, {7, 0, 4}, {2, 1, 8}, {1, 2, 8}}},
  };
  for (const Case& c : cases) {
    std::vector<u8> data(32);
    // Grid 2 x 2: block (0, 0) is data index 0.
    SetBlock(data, 0, c.modulation, kBlackAWhiteB | c.modeBit);
    for (u32 i = 1; i < 4; ++i) SetBlock(data, i, 0, kBlackAWhiteB | 1);
    const std::vector<u8> image = Decode(data, PF::PVRTC2, 16, 8);
    for (const Pixel2& p : c.pixels) {
      EXPECT_EQ(Pixel(image, 16, p.x, p.y)[0], Grey(p.weight)) << c.name << " at " << p.x << "," << p.y;
    }
  }
}

TEST(PVRTCCodec, SmallImagesDecodeThroughTheMinimumGrid) {
  // 8 x 8 at 2 bits per pixel is decoded as 16 x 8 and its left half kept.
  std::vector<u8> data(32);
  for (u32 i = 0; i < 4; ++i) SetBlock(data, i, 0x12345678u * (i + 1), kBlackAWhiteB | (i & 1));
  const std::vector<u8> full = Decode(data, PF::PVRTC2, 16, 8);
  std::vector<u8> small(8 * 8 * 4 + 1, 0xEE);
  EXPECT_EQ(DecompressPVRTC(data.data(), true, 8, 8, small.data()), 32u);
  for (u32 y = 0; y < 8; ++y) {
    EXPECT_TRUE(std::equal(&small[y * 32], &small[y * 32 + 32], &full[y * 64])) << y;
  }
  EXPECT_EQ(small.back(), 0xEE);

  std::vector<u8> four(32 * 16 * 4);
  std::vector<u8> source(256);
  EXPECT_EQ(DecompressPVRTC(source.data(), false, 4, 4, four.data()), 32u);
  EXPECT_EQ(DecompressPVRTC(source.data(), true, 32, 16, four.data()), 128u);
}

TEST(PVRTCCodec, AlphaFlagFollowsTheRequest) {
  std::vector<u8> data(32);
  std::vector<u8> out(8 * 8 * 4);
  for (const bool request : {false, true}) {
    bool alpha = !request;
    ASSERT_TRUE(DecompressPVRTCToRGBA(out.data(), data.data(), PF::PVRTC4, 8, 8, request, alpha));
    EXPECT_EQ(alpha, request);
  }
}

TEST(PVRTCCodec, RefusesWhatItCannotDecode) {
  std::vector<u8> data(512);
  std::vector<u8> out(24 * 8 * 4, 0xEE);
  bool alpha = false;
  for (const u32 code : {PF::PVRTCII2, PF::PVRTCII4, PF::DXT1}) {
    EXPECT_FALSE(DecompressPVRTCToRGBA(out.data(), data.data(), code, 8, 8, true, alpha)) << code;
  }
  EXPECT_FALSE(DecompressPVRTCToRGBA(out.data(), nullptr, PF::PVRTC4, 8, 8, true, alpha));
  EXPECT_FALSE(alpha);
  EXPECT_EQ(out, std::vector<u8>(24 * 8 * 4, 0xEE));

  // Grids whose twiddled order runs past their blocks, the data exactly as
  // long as the blocks on the heap (the address sanitizer's bounds): 5 x 4
  // blocks would read block 21 of 20, 3 x 4 (a shorter side of 3) block 15
  // of 12.
  for (const auto& [width, height] : {std::pair{20u, 16u}, std::pair{12u, 16u}}) {
    const std::unique_ptr<u8[]> exact(new u8[width * height / 2]());
    std::vector<u8> image(size_t(width) * height * 4, 0xEE);
    EXPECT_FALSE(DecompressPVRTCToRGBA(image.data(), exact.get(), PF::PVRTC4, width, height, true, alpha))
        << width << "x" << height;
    EXPECT_EQ(image, std::vector<u8>(size_t(width) * height * 4, 0xEE));
  }
}
