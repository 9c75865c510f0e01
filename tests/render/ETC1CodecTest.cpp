#include "CodecTestSupport.h"

#include "render/BlockCodecs.h"
#include "render/ETC1Encoder.h"
#include "render/PixelFormat.h"

#include <android/ETC1/etc1.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vost;
using namespace vost::test;
namespace PF = vost::PixelFormat;

namespace {

// The reference decoder's RGB888 output widened to RGBA8888 with alpha 255.
std::vector<u8> ReferenceDecode(const std::vector<u8>& blocks, u32 width, u32 height) {
  std::vector<u8> rgb(size_t(width) * height * 3);
  EXPECT_EQ(etc1_decode_image(blocks.data(), rgb.data(), width, height, 3, width * 3), 0);
  std::vector<u8> rgba(size_t(width) * height * 4);
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    std::memcpy(&rgba[i * 4], &rgb[i * 3], 3);
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

std::vector<u8> Decode(const std::vector<u8>& blocks, u32 width, u32 height) {
  std::vector<u8> out(size_t(width) * height * 4, 0xEE);
  EXPECT_TRUE(DecompressETC1ToRGBA(out.data(), blocks.data(), PF::ETC1, width, height));
  return out;
}

// Total squared RGB error of an encoded block against its source pixels, as
// the reference decoder reads the block.
u32 BlockError(const u8* block, const u8* pixels) {
  u8 rgb[48];
  etc1_decode_block(block, rgb);
  u32 error = 0;
  for (u32 i = 0; i < 16; ++i) {
    for (u32 c = 0; c < 3; ++c) {
      const int d = int(rgb[i * 3 + c]) - int(pixels[i * 4 + c]);
      error += u32(d * d);
    }
  }
  return error;
}

u32 PackBlock(u8* out, const std::vector<u8>& pixels) {
  return ETC1Encoder::PackBlock(out, pixels.data(), ETC1Encoder::SPackParams{});
}

std::vector<u8> SolidPixels(u8 r, u8 g, u8 b) {
  std::vector<u8> pixels(64);
  for (u32 i = 0; i < 16; ++i) {
    pixels[i * 4 + 0] = r;
    pixels[i * 4 + 1] = g;
    pixels[i * 4 + 2] = b;
    pixels[i * 4 + 3] = 255;
  }
  return pixels;
}

}  // namespace

// --- Decoding ----------------------------------------------------------------

TEST(ETC1Codec, DecodesTheFixturesLikeTheReferenceDecoder) {
  struct Case {
    const char* file;
    u32 size;
  };
  // The 6 x 6 image holds four whole blocks (32 bytes).
  for (const Case& c : {Case{"etc1_16x16.etc1", 16}, Case{"etc1_6x6.etc1", 6}}) {
    const std::vector<u8> blocks = ReadBytes(CodecDataPath(c.file));
    ASSERT_EQ(blocks.size(), PF::GetDataSize(PF::ETC1, c.size, c.size)) << c.file;
    EXPECT_EQ(Decode(blocks, c.size, c.size), ReferenceDecode(blocks, c.size, c.size)) << c.file;
    std::vector<u8> out(size_t(c.size) * c.size * 4);
    EXPECT_EQ(DecompressETC1(blocks.data(), c.size, c.size, out.data()), blocks.size());
  }
}

TEST(ETC1Codec, DecodesEveryBlockLikeTheReferenceDecoder) {
  // Random bytes reach every mode, table and flip, and differential sums
  // outside 0..31. Sizes below a block and partial edge blocks included.
  for (const u32 size : {16u, 3u, 1u, 10u}) {
    const std::vector<u8> blocks = RandomBytes(PF::GetDataSize(PF::ETC1, size, size), size);
    EXPECT_EQ(Decode(blocks, size, size), ReferenceDecode(blocks, size, size)) << size;
  }
}

TEST(ETC1Codec, RefusesOtherCodes) {
  const std::vector<u8> blocks(8, 0);
  std::vector<u8> out(64, 0xEE);
  EXPECT_FALSE(DecompressETC1ToRGBA(out.data(), blocks.data(), PF::ETC2_RGB8, 4, 4));
  EXPECT_FALSE(DecompressETC1ToRGBA(out.data(), nullptr, PF::ETC1, 4, 4));
  EXPECT_EQ(out, std::vector<u8>(64, 0xEE));
}

// --- Encoder tables ---------------------------------------------------------

TEST(ETC1Encoder, InverseLookupHoldsTheNearestPackedComponent) {
  // Row mode + table * 2 + selector * 16. Differential table 0 selector 2
  // (+2): 101 is 12 exactly (99 + 2), 100 is 12 with an error of 1.
  EXPECT_EQ(ETC1Encoder::GetInverse(1 + 0 + 2 * 16, 101), 12u);
  EXPECT_EQ(ETC1Encoder::GetInverse(1 + 0 + 2 * 16, 100), 12u | (1u << 8));
  // Individual table 7 selector 0 (-183): everything up to 72 decodes to 0
  // (or less, clamped); 255 needs 15 (255 - 183 = 72), error 183.
  EXPECT_EQ(ETC1Encoder::GetInverse(0 + 14 + 0, 0), 0u);
  EXPECT_EQ(ETC1Encoder::GetInverse(0 + 14 + 0, 255), 15u | (183u << 8));
  // Ties keep the smaller packed value: differential table 0 selector 2
  // reaches 2 (from 0) and 10 (from 1); 6 lies 4 from both.
  EXPECT_EQ(ETC1Encoder::GetInverse(1 + 0 + 2 * 16, 6), 0u | (4u << 8));
}

TEST(ETC1Encoder, SolidListsHoldTheirConfigurations) {
  auto entry = [](u32 mode, u32 table, u32 selector, u32 packed) {
    return u16(mode | (table << 1) | (selector << 4) | (packed << 8));
  };
  const u16* two = ETC1Encoder::GetSolidList(2);
  const std::vector<u16> expected = {entry(0, 0, 2, 0), entry(1, 0, 2, 0), entry(1, 5, 0, 10), entry(1, 7, 1, 6),
                                     0xFFFF};
  EXPECT_EQ(std::vector<u16>(two, two + expected.size()), expected);

  for (const u32 value : {0u, 255u}) {
    const u16* list = ETC1Encoder::GetSolidList(value);
    u32 count = 0;
    while (list[count] != 0xFFFF) ++count;
    EXPECT_EQ(count, 32u) << value;
  }
  EXPECT_EQ(ETC1Encoder::GetSolidList(0)[1], entry(0, 0, 1, 0));
  // 255: individual table 0 reaches it from 15 with either +2 or +8.
  EXPECT_EQ(ETC1Encoder::GetSolidList(255)[0], entry(0, 0, 2, 15));
  EXPECT_EQ(ETC1Encoder::GetSolidList(255)[1], entry(0, 0, 3, 15));
  // Individual table 7: +183 reaches 255 from 5 (85 + 183), +47 from 13.
  EXPECT_EQ(ETC1Encoder::GetSolidList(255)[14], entry(0, 7, 3, 5));
  EXPECT_EQ(ETC1Encoder::GetSolidList(255)[15], entry(0, 7, 2, 13));

  // Every listed configuration decodes to its value, and every value has a
  // list entry within one of it, so the solid search always finds a colour.
  for (u32 value = 0; value < 256; ++value) {
    bool near = false;
    for (u32 v = value ? value - 1 : 0; v <= std::min(value + 1, 255u); ++v) {
      near = near || ETC1Encoder::GetSolidList(v)[0] != 0xFFFF;
    }
    EXPECT_TRUE(near) << value;
    for (const u16* e = ETC1Encoder::GetSolidList(value); *e != 0xFFFF; ++e) {
      const u32 packed = *e >> 8;
      const int base = (*e & 1) ? int((packed << 3) | (packed >> 2)) : int(packed * 17);
      EXPECT_EQ(std::clamp(base + ETC1Encoder::kModifiers[(*e >> 1) & 7][(*e >> 4) & 3], 0, 255), int(value));
    }
  }
}

// --- Encoder ------------------------------------------------------------------

TEST(ETC1Encoder, SolidBlackIsExact) {
  u8 block[8];
  EXPECT_EQ(PackBlock(block, SolidPixels(0, 0, 0)), 0u);
  EXPECT_EQ(BlockError(block, SolidPixels(0, 0, 0).data()), 0u);
  // Both sub-blocks share one table, flip 0.
  EXPECT_EQ((block[3] >> 5) & 7, (block[3] >> 2) & 7);
  EXPECT_EQ(block[3] & 1, 0);
}

TEST(ETC1Encoder, SolidBlocksReportSixteenTimesTheirError) {
  std::mt19937 engine(21);
  for (int n = 0; n < 300; ++n) {
    const u32 word = engine();
    const std::vector<u8> pixels = SolidPixels(u8(word), u8(word >> 8), u8(word >> 16));
    u8 block[8];
    const u32 error = PackBlock(block, pixels);
    EXPECT_EQ(error, BlockError(block, pixels.data())) << std::hex << word;
    EXPECT_EQ(error % 16, 0u);
  }
}

TEST(ETC1Encoder, BlackAndWhiteHalvesTakeIndividualMode) {
  std::vector<u8> pixels = SolidPixels(0, 0, 0);
  for (u32 y = 0; y < 4; ++y) {
    for (u32 x = 2; x < 4; ++x) std::memset(&pixels[(y * 4 + x) * 4], 255, 4);
  }
  u8 block[8];
  EXPECT_EQ(PackBlock(block, pixels), 0u);
  EXPECT_EQ(block[3] & 1, 0) << "flip 0";
  EXPECT_EQ(block[3] & 2, 0) << "individual mode";
  for (int c = 0; c < 3; ++c) EXPECT_EQ(block[c], 0x0F) << "colours 0 and 15";
  EXPECT_EQ(BlockError(block, pixels.data()), 0u);
}

TEST(ETC1Encoder, DifferentialSecondHalfStaysWithinMinusFourToThree) {
  // Eight pixels of one grey whose 5-bit coordinate is c, against a first
  // half of coordinate 10.
  auto halfOf = [](u32 coordinate) {
    const u8 grey = u8((coordinate << 3) | (coordinate >> 2));
    std::vector<u8> pixels(32);
    for (u32 k = 0; k < 8; ++k) {
      pixels[k * 4] = pixels[k * 4 + 1] = pixels[k * 4 + 2] = grey;
      pixels[k * 4 + 3] = 255;
    }
    return pixels;
  };
  const u32 constraint[3] = {10, 10, 10};
  struct Case {
    u32 coordinate;
    bool accepted;
  };
  for (const Case& c : {Case{6, true}, Case{13, true}, Case{14, false}, Case{5, false}}) {
    CETC1Optimizer optimizer;
    optimizer.Init(halfOf(c.coordinate).data(), true, constraint);
    CETC1Optimizer::SSolution solution;
    EXPECT_EQ(optimizer.Compute(solution), c.accepted) << c.coordinate;
    if (c.accepted) {
      EXPECT_EQ(solution.coordinate[0], c.coordinate);
    }
  }
}

TEST(ETC1Encoder, ReportedErrorIsTheDecodedErrorAndRepeats) {
  const std::vector<u8> image = MakeTestImage(16, 16, 77, 50);
  for (u32 b = 0; b < 16; ++b) {
    std::vector<u8> pixels(64);
    for (u32 y = 0; y < 4; ++y) {
      std::memcpy(&pixels[y * 16], &image[(((b / 4) * 4 + y) * 16 + (b % 4) * 4) * 4], 16);
    }
    u8 first[8], second[8];
    const u32 error = PackBlock(first, pixels);
    EXPECT_EQ(error, BlockError(first, pixels.data())) << b;
    EXPECT_EQ(PackBlock(second, pixels), error);
    EXPECT_EQ(0, std::memcmp(first, second, 8)) << b;
  }
}

TEST(ETC1Encoder, QualityNearTheReferenceEncoder) {
  // The low setting trades a little quality for speed; it stays within 3 dB
  // of the reference encoder, as read back by the reference decoder.
  for (const int noise : {4, 30, 128}) {
    const u32 size = 32;
    const std::vector<u8> image = MakeTestImage(size, size, unsigned(noise), noise);
    std::vector<u8> ours(PF::GetDataSize(PF::ETC1, size, size));
    ASSERT_TRUE(CompressETC1(ours.data(), image.data(), PF::RGBA8888, size, size));
    std::vector<u8> theirs(etc1_get_encoded_data_size(size, size));
    ASSERT_EQ(ours.size(), theirs.size());
    // The reference encoder takes RGB888 (or RGB565) only.
    std::vector<u8> rgb(size * size * 3);
    for (u32 i = 0; i < size * size; ++i) std::memcpy(&rgb[i * 3], &image[i * 4], 3);
    ASSERT_EQ(etc1_encode_image(rgb.data(), size, size, 3, size * 3, theirs.data()), 0);

    std::vector<u8> decodedOurs(size * size * 3), decodedTheirs(size * size * 3);
    etc1_decode_image(ours.data(), decodedOurs.data(), size, size, 3, size * 3);
    etc1_decode_image(theirs.data(), decodedTheirs.data(), size, size, 3, size * 3);
    const double psnrOurs = PsnrRGB(decodedOurs.data(), 3, image.data(), 4, size * size);
    const double psnrTheirs = PsnrRGB(decodedTheirs.data(), 3, image.data(), 4, size * size);
    EXPECT_GE(psnrOurs, psnrTheirs - 3.0) << "noise " << noise;
  }
}

TEST(ETC1Encoder, SmallImagesRepeatTheirEdges) {
  // A 2 x 1 image is packed as the block that repeats its right column and
  // its one row; alpha is ignored.
  const u8 image[8] = {200, 10, 10, 0, 10, 10, 200, 7};
  std::vector<u8> padded(64);
  for (u32 i = 0; i < 16; ++i) {
    std::memcpy(&padded[i * 4], &image[(i % 4 == 0) ? 0 : 4], 4);
    padded[i * 4 + 3] = 255;
  }
  u8 expected[8];
  PackBlock(expected, padded);
  u8 block[9];
  block[8] = 0xEE;
  ASSERT_TRUE(CompressETC1(block, image, PF::RGBA8888, 2, 1));
  EXPECT_EQ(0, std::memcmp(block, expected, 8));
  EXPECT_EQ(block[8], 0xEE);
  EXPECT_FALSE(CompressETC1(block, image, PF::RGBA8888, 6, 4));
}
