/*
 * Checks the pixel format helpers against tables worked out by hand: the numeric codes and the
 * fields read from them, the size arithmetic, the packing of single pixels, and the image-wide
 * convert, resample and copy. Single pixels pass through one 32-bit word, red in the lowest byte
 * and alpha in the highest, which UnpackPixel returns and PackPixel takes. The tests share no
 * state, so their order doesn't matter. Several output buffers are prefilled or a byte too long,
 * so that a write outside the expected pixels shows up.
 */
#include "render/PixelFormat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vost;
namespace PF = vost::PixelFormat;

TEST(PixelFormat, CodesKeepTheirStoredValues) {
  // The codes are written into image files; a changed value breaks every file.
  EXPECT_EQ(PF::RGB888, 0x05001801u);
  EXPECT_EQ(PF::RGBA8888, 0x05082001u);
  EXPECT_EQ(PF::L8, 0x05100800u);
  EXPECT_EQ(PF::LA88, 0x05181000u);
  EXPECT_EQ(PF::RGB565, 0x05201001u);
  EXPECT_EQ(PF::RGB555, 0x05201002u);
  EXPECT_EQ(PF::RGBA5551, 0x05211001u);
  EXPECT_EQ(PF::RGBA4444, 0x05241002u);
  EXPECT_EQ(PF::PVRTC2, 0x11010202u);
  EXPECT_EQ(PF::PVRTC4, 0x11040404u);
  EXPECT_EQ(PF::PVRTCII2, 0x11010208u);
  EXPECT_EQ(PF::PVRTCII4, 0x11040410u);
  EXPECT_EQ(PF::DXT1, 0x12000401u);
  EXPECT_EQ(PF::DXT3, 0x12040803u);
  EXPECT_EQ(PF::DXT5, 0x12040805u);
  EXPECT_EQ(PF::ATC_RGB, 0x13000401u);
  EXPECT_EQ(PF::ATC_EXPLICIT_ALPHA, 0x13040803u);
  EXPECT_EQ(PF::ATC_INTERPOLATED_ALPHA, 0x13040805u);
  EXPECT_EQ(PF::ETC1, 0x14000401u);
  EXPECT_EQ(PF::ETC2_RGB8, 0x15000402u);
  EXPECT_EQ(PF::ETC2_RGB8A1, 0x15010401u);
  EXPECT_EQ(PF::ETC2_RGBA8, 0x15040801u);
}

// The answers agree with the codes pinned above: the top byte separates the families, and bits 8
// to 15 hold the bit count, 0x18 for the 24 of RGB888 and 0x02 for the 2 of PVRTC2. A family code
// also passes as a class code, but CLASS_PACKED16 doesn't pass as a family.
TEST(PixelFormat, PredicatesReadTheCodeFields) {
  EXPECT_TRUE(PF::IsCompressed(PF::DXT1) && PF::IsCompressed(PF::ETC2_RGBA8));
  EXPECT_TRUE(PF::IsUncompressed(PF::RGB565) && !PF::IsCompressed(PF::RGBA8888));
  EXPECT_TRUE(PF::IsFamilyCode(PF::FAMILY_S3TC) && !PF::IsFamilyCode(PF::CLASS_PACKED16));
  EXPECT_TRUE(PF::IsClassCode(PF::CLASS_PACKED16) && PF::IsClassCode(PF::FAMILY_S3TC));
  EXPECT_FALSE(PF::IsClassCode(PF::RGB565));
  EXPECT_EQ(PF::GetFamily(PF::RGBA4444), PF::FAMILY_PLAIN);
  EXPECT_TRUE(PF::IsPVRTC(PF::PVRTCII4) && PF::IsETC1(PF::ETC1) && PF::IsETC2(PF::ETC2_RGB8));
  EXPECT_FALSE(PF::IsETC1(PF::ETC2_RGB8));
  EXPECT_TRUE(PF::HasAlpha(PF::RGBA5551) && PF::HasAlpha(PF::ETC2_RGB8A1));
  EXPECT_FALSE(PF::HasAlpha(PF::RGB888) || PF::HasAlpha(PF::DXT1));
  EXPECT_EQ(PF::GetBitsPerPixel(PF::RGB888), 24u);
  EXPECT_EQ(PF::GetBitsPerPixel(PF::PVRTC2), 2u);
}

// A code whose lower fields are zero acts as a wildcard on either side of the call: 0x05200000
// accepts 0x05241002, whose upper twelve bits match, while two complete codes must be equal.
TEST(PixelFormat, IsCompatibleTable) {
  struct Case {
    u32 a, b;
    bool expected;
  };
  const Case cases[] = {
      {0x05082001, 0x05000000, true},   // plain family request
      {0x05241002, 0x05200000, true},   // its class
      {0x05241002, 0x05100000, false},  // another class
      {0x05241002, 0x05201001, false},  // another code of the class
      {0x05241002, 0x05241002, true},  {0x12000401, 0x12000000, true},
      {0x12000000, 0x12040805, true},  {0x12000401, 0x13000000, false},  // another family
      {0x05200000, 0x05200000, true},  {0x05000000, 0x05200000, true},   // a family code is also a class code
      {0x05100000, 0x05200000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PF::IsCompatible(c.a, c.b), c.expected) << std::hex << c.a << " " << c.b;
  }
}

// Block formats round each side up to whole blocks, so 5 x 4 in ETC2_RGBA8 takes two blocks of 16
// bytes. Uncompressed rows are tightly packed, 3 x 3 in RGB565 giving 18 bytes, and a side of 0
// counts as 1. A result of 0 means there is no size: the code names no complete format, or the
// byte count passes 32 bits. 65536 x 16383 x 4 is 2^32 - 262144 and still fits.
TEST(PixelFormat, GetDataSizeTable) {
  struct Case {
    u32 code, width, height, expected;
  };
  const Case cases[] = {
      {PF::DXT1, 1, 1, 8},
      {PF::DXT5, 2, 2, 16},
      {PF::PVRTC2, 8, 8, 32},  // counts as 16 x 8
      {PF::PVRTC2, 32, 16, 128},
      {PF::PVRTC4, 4, 4, 32},  // counts as 8 x 8
      {PF::PVRTCII2, 4, 4, 8},
      {PF::PVRTCII4, 8, 8, 32},
      {PF::RGB888, 3, 5, 45},
      {PF::RGBA8888, 0, 0, 4},
      {PF::RGB565, 3, 3, 18},
      {PF::ETC1, 6, 6, 32},  // four whole blocks of 8
      {PF::ATC_EXPLICIT_ALPHA, 8, 4, 32},
      {PF::ETC2_RGBA8, 5, 4, 32},
      {PF::ETC2_RGB8A1, 4, 4, 8},
      {0, 16, 16, 0},
      {PF::FAMILY_S3TC, 16, 16, 0},
      {PF::CLASS_PACKED16, 16, 16, 0},
      {PF::RGBA8888, 65536, 16384, 0},  // 2^32 bytes do not fit the count
      {PF::RGBA8888, 65536, 16383, 0xFFFC0000u},
      {PF::DXT5, 0xFFFFFFFFu, 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PF::GetDataSize(c.code, c.width, c.height), c.expected)
        << std::hex << c.code << std::dec << " " << c.width << "x" << c.height;
  }
}

// Two-byte pixels are read low byte first: {0x00, 0xF8} is the word 0xF800, red alone. Narrow
// channels are widened so that their maximum becomes 255, and a format without alpha yields 0xFF
// there. RGBA5551 keeps its alpha in bit 0, so the word 1 is opaque black. Codes that can't be
// unpacked give 0.
TEST(PixelFormat, UnpackTable) {
  struct Case {
    u32 code;
    std::vector<u8> pixel;
    u32 expected;
  };
  const Case cases[] = {
      {PF::RGB888, {1, 2, 3}, 0xFF030201},
      {PF::RGBA8888, {1, 2, 3, 4}, 0x04030201},
      {PF::L8, {200}, 0xFFC8C8C8},
      {PF::LA88, {200, 7}, 0x07C8C8C8},
      {PF::RGB565, {0xFF, 0xFF}, 0xFFFFFFFF},
      {PF::RGB565, {0x21, 0x08}, 0xFF080408},  // every field 1: 8, 4, 8
      {PF::RGB565, {0x00, 0xF8}, 0xFF0000FF},
      {PF::RGB555, {0xFF, 0x7F}, 0xFFFFFFFF},
      {PF::RGB555, {0x21, 0x04}, 0xFF080808},
      {PF::RGBA5551, {0x01, 0x00}, 0xFF000000},
      {PF::RGBA5551, {0xFE, 0xFF}, 0x00FFFFFF},
      {PF::RGBA4444, {0x21, 0x43}, 0x11223344},  // R 4, G 3, B 2, A 1, each x 17
      {PF::DXT1, {1, 2, 3, 4}, 0},
      {0, {1}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PF::UnpackPixel(c.code, c.pixel.data()), c.expected) << std::hex << c.code;
  }
}

// Packing drops the low bits of a channel instead of rounding. The single alpha bit of RGBA5551 is
// the top bit of the 8-bit alpha, so 0x80 sets it and 0x7F clears it.
TEST(PixelFormat, PackTable) {
  struct Case {
    u32 code;
    u32 rgba;
    std::vector<u8> expected;
  };
  const Case cases[] = {
      {PF::RGB888, 0x44332211, {0x11, 0x22, 0x33}},
      {PF::RGBA8888, 0x44332211, {0x11, 0x22, 0x33, 0x44}},
      {PF::L8, 0xFF0A141E, {20}},  // (30 + 20 + 10) / 3
      {PF::LA88, 0x800A141E, {20, 0x80}},
      {PF::RGB565, 0xFFFFFFFF, {0xFF, 0xFF}},
      {PF::RGB565, 0xFF0C0408, {0x21, 0x08}},  // R 8 >> 3, G 4 >> 2, B 12 >> 3
      {PF::RGB555, 0x00FF0000, {0x1F, 0x00}},
      {PF::RGBA5551, 0x80000000, {0x01, 0x00}},
      {PF::RGBA5551, 0x7FFFFFFF, {0xFE, 0xFF}},
      {PF::RGBA4444, 0x11223344, {0x21, 0x43}},
  };
  for (const Case& c : cases) {
    // The extra byte at the end is a guard: it must still be 0xEE after the pixel is written.
    std::vector<u8> out(c.expected.size() + 1, 0xEE);
    PF::PackPixel(c.code, c.rgba, out.data());
    EXPECT_EQ(std::vector<u8>(out.begin(), out.end() - 1), c.expected) << std::hex << c.code;
    EXPECT_EQ(out.back(), 0xEE) << "wrote past the pixel";
  }
  // A block format has no single pixel to write, so PackPixel must leave the destination alone.
  u8 untouched[4] = {9, 9, 9, 9};
  PF::PackPixel(PF::DXT1, 0xFFFFFFFF, untouched);
  EXPECT_EQ(untouched[0], 9);
}

// Unpacking followed by packing must lose nothing. For L8 this holds because grey is spread over
// three equal channels, and their mean is the same grey again.
TEST(PixelFormat, PixelsSurviveTheirOwnUnpackAndPack) {
  u8 l8 = 200;
  u8 back = 0;
  PF::PackPixel(PF::L8, PF::UnpackPixel(PF::L8, &l8), &back);
  EXPECT_EQ(back, 200);
  for (const u32 code : {PF::LA88, PF::RGB565, PF::RGB555, PF::RGBA4444}) {
    // The odd step of 97 keeps the loop short, at 676 words per format, and still varies the low
    // bits as well as the high ones.
    for (u32 word = 0; word < 0x10000; word += 97) {
      const u8 pixel[2] = {u8(word), u8(word >> 8)};
      u8 out[2] = {};
      PF::PackPixel(code, PF::UnpackPixel(code, pixel), out);
      // Bit 15 belongs to no channel in RGB555, so it is left out of the comparison.
      const u32 mask = code == PF::RGB555 ? 0x7FFF : 0xFFFF;
      EXPECT_EQ((out[0] | (out[1] << 8)) & mask, word & mask) << std::hex << code << " " << word;
    }
  }
}

// Source and destination pixels differ in size, so each pointer has to advance by its own format:
// 3 bytes against 2 here, then 2 against 4 on the way back.
TEST(PixelFormat, ConvertPixelsStepsEachFormat) {
  const u8 rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  u8 packed[6] = {};
  ASSERT_TRUE(PF::ConvertPixels(packed, PF::RGB565, rgb, PF::RGB888, 3, 1));
  const u8 expected[] = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00};
  EXPECT_EQ(std::vector<u8>(packed, packed + 6), std::vector<u8>(expected, expected + 6));

  u8 rgba[12] = {};
  ASSERT_TRUE(PF::ConvertPixels(rgba, PF::RGBA8888, packed, PF::RGB565, 3, 1));
  // Bytes 0 and 5 are the red of the first pixel and the green of the second; byte 11 is the alpha
  // of the third, filled in because RGB565 has none.
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[5], 255);
  EXPECT_EQ(rgba[11], 255);

  // A compressed source or a null pointer on either side is refused, while an empty image counts
  // as success.
  EXPECT_FALSE(PF::ConvertPixels(rgba, PF::RGBA8888, packed, PF::DXT1, 1, 1));
  EXPECT_FALSE(PF::ConvertPixels(nullptr, PF::RGBA8888, packed, PF::RGB565, 1, 1));
  EXPECT_FALSE(PF::ConvertPixels(rgba, PF::RGBA8888, nullptr, PF::RGB565, 1, 1));
  EXPECT_TRUE(PF::ConvertPixels(rgba, PF::RGBA8888, packed, PF::RGB565, 0, 0));
}

TEST(PixelFormat, ResampleTwoToFourColumns) {
  const u8 source[] = {0, 100, 200, 255, 200, 0, 100, 51};
  u8 out[16] = {};
  // The source position advances by 2 / 4 = 0.5 per destination column. At 1.5 there is no pixel
  // further right to blend with, so the last one is used alone.
  PF::ResamplePixels(out, PF::RGBA8888, 4, 1, source, PF::RGBA8888, 2, 1);
  const u8 expected[] = {0,   100, 200, 255,  // x = 0: the left pixel
                         100, 50,  150, 153,  // x = 0.5: the mean
                         200, 0,   100, 51,   // x = 1 and 1.5: the right pixel
                         200, 0,   100, 51};
  EXPECT_EQ(std::vector<u8>(out, out + 16), std::vector<u8>(expected, expected + 16));
}

TEST(PixelFormat, ResampleConvertsAndShrinks) {
  // 4 x 2 L8 halved into RGB565: each destination pixel is a source pixel
  // (steps of exactly 2), so nothing is blended.
  const u8 source[] = {0, 10, 255, 20, 30, 40, 50, 60};
  u8 out[4] = {};
  // Columns 0 and 2 of the first row are taken, 0 and 255. Averaging the pairs would give 5 and
  // 137 instead, and neither packs to the expected word.
  PF::ResamplePixels(out, PF::RGB565, 2, 1, source, PF::L8, 4, 2);
  EXPECT_EQ(out[0] | (out[1] << 8), 0);
  EXPECT_EQ(out[2] | (out[3] << 8), 0xFFFF);

  // With a source width of 0 or a destination height of 0 there is nothing to sample or fill, and
  // the output must stay as it was.
  u8 untouched = 7;
  PF::ResamplePixels(&untouched, PF::L8, 1, 1, source, PF::L8, 0, 2);
  PF::ResamplePixels(&untouched, PF::L8, 1, 0, source, PF::L8, 4, 2);
  EXPECT_EQ(untouched, 7);
}

TEST(PixelFormat, CopyPixelsLandsTopLeftAndClipsToTheDestination) {
  const u8 source[] = {1, 2, 3, 4, 5, 6};  // 3 x 2 L8
  std::vector<u8> out(4 * 3, 0xEE);        // 4 x 3
  // Rows step by the width of their own image, 4 bytes in the destination and 3 in the source, so
  // the fourth column and third row keep their fill.
  PF::CopyPixels(out.data(), PF::L8, 4, 3, source, PF::L8, 3, 2);
  const std::vector<u8> expected = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(out, expected);

  // A destination smaller than the source takes only what fits.
  std::vector<u8> small(2 * 1 + 1, 0xEE);
  PF::CopyPixels(small.data(), PF::L8, 2, 1, source, PF::L8, 3, 2);
  EXPECT_EQ(small, (std::vector<u8>{1, 2, 0xEE}));

  // Copying between different formats converts each pixel; L8 has no alpha, so LA88 receives 255.
  u8 la[4] = {};
  PF::CopyPixels(la, PF::LA88, 2, 1, source, PF::L8, 2, 1);
  EXPECT_EQ(std::vector<u8>(la, la + 4), (std::vector<u8>{1, 255, 2, 255}));
}
