/*
 * Tests the DXT decoder, the DXT-to-ATC transcoder and the block encoders against results worked
 * out apart from them. Decoded pixels must equal those of DecodeByDefinition, which builds its
 * colours through PaletteByDefinition, and come within one of the nvdecompress tool. The
 * transcoder is pinned by hand-worked bytes, then its blocks are read back with
 * DecodeATCColourBlock and compared with the DXT colours. Encoder output must match direct stb_dxt
 * calls; for the ATC encoders the expected block is first passed through TranscodeDXTBlockToATC,
 * so those checks rest on the transcoder goldens.
 */
#include "CodecTestSupport.h"

#include "render/BlockCodecs.h"
#include "render/PixelFormat.h"

#include <gtest/gtest.h>

#include <stb/stb_dxt.h>

#include <cstring>
#include <vector>

using namespace vost;
using namespace vost::test;
namespace PF = vost::PixelFormat;

namespace {

// Low byte first, so the result depends neither on the host's byte order nor on the alignment of
// p.
u32 Word16(const u8* p) { return u32(p[0] | (p[1] << 8)); }

// The S3TC palette as the engine defines it: fields widened by the integer
// forms of x * 255 / 31 and x * 255 / 63 below (which miss the nearest value
// by one at four inputs; the engine keeps them), thirds and halves rounding
// down.
u32 Widen5(u32 x) {
  // Adding t >> 5 before the final shift stands in for a division by 31. Full scale is kept: x =
  // 31 gives t = 7921, plus 247 is 8168, and 8168 >> 5 is 255.
  const u32 t = x * 255 + 16;
  return (t + (t >> 5)) >> 5;
}
u32 Widen6(u32 x) {
  // The same scheme for a division by 63: x = 63 gives t = 16097, plus 251 is 16348, and 16348 >>
  // 6 is 255.
  const u32 t = x * 255 + 32;
  return (t + (t >> 6)) >> 6;
}

// Takes the 8-byte colour half of a block and fills four RGB entries. Entries 2 and 3 are mixed
// from the already widened endpoints, so the order of widening and mixing affects the rounding.
void PaletteByDefinition(const u8* colourBlock, bool dxt1, u32 palette[4][3]) {
  const u32 words[2] = {Word16(colourBlock), Word16(colourBlock + 2)};
  for (int i = 0; i < 2; ++i) {
    palette[i][0] = Widen5(words[i] >> 11);
    palette[i][1] = Widen6((words[i] >> 5) & 63);
    palette[i][2] = Widen5(words[i] & 31);
  }
  for (int c = 0; c < 3; ++c) {
    // The order of the two words selects the palette in DXT1 only, and equal words count as the
    // three-colour case.
    if (dxt1 && words[0] <= words[1]) {
      palette[2][c] = (palette[0][c] + palette[1][c]) / 2;
      palette[3][c] = 0;
    } else {
      palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
      palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
    }
  }
}

// Returns tightly packed RGBA. Width and height must be multiples of 4, because the block counts
// round down and a partial block would be left as zeros.
std::vector<u8> DecodeByDefinition(const std::vector<u8>& blocks, u32 code, u32 width, u32 height) {
  const u32 blockSize = code == PF::DXT1 ? 8 : 16;
  std::vector<u8> out(size_t(width) * height * 4);
  for (u32 by = 0; by < height / 4; ++by) {
    for (u32 bx = 0; bx < width / 4; ++bx) {
      const u8* block = &blocks[(by * (width / 4) + bx) * blockSize];
      // The colour half is the last 8 bytes of a block; for DXT1 this is the block's start.
      const u8* colour = block + blockSize - 8;
      u32 palette[4][3];
      PaletteByDefinition(colour, code == PF::DXT1, palette);
      // Filled for every code but read only for DXT5; in the other formats these two bytes are not
      // alpha endpoints.
      u32 alphas[8] = {block[0], block[1]};
      for (int i = 1; i <= 6; ++i) alphas[i + 1] = ((7 - i) * block[0] + i * block[1]) / 7;
      // Overwrites entries 2 to 7 with four steps in fifths and the two fixed values. Endpoints 0
      // and 100 give 20, 40, 60, 80, then 0 and 255.
      if (block[0] <= block[1]) {
        for (int i = 1; i <= 4; ++i) alphas[i + 1] = ((5 - i) * block[0] + i * block[1]) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
      }
      for (u32 i = 0; i < 16; ++i) {
        // With a width of 16, pixel 5 of the block at bx = 1, by = 0 lies in row 1, column 5,
        // which is byte (16 + 5) * 4 = 84.
        u8* p = &out[((by * 4 + i / 4) * width + bx * 4 + i % 4) * 4];
        // One byte per row of the block, with the leftmost pixel in the lowest two bits.
        const u32 index = (colour[4 + i / 4] >> (2 * (i % 4))) & 3;
        for (int c = 0; c < 3; ++c) p[c] = u8(palette[index][c]);
        if (code == PF::DXT1) {
          p[3] = 255;
        } else if (code == PF::DXT3) {
          // Even pixels sit in the low nibble. Multiplying by 17 takes 0..15 onto 0..255 exactly.
          p[3] = u8(((block[i / 2] >> (4 * (i % 2))) & 15) * 17);
        } else {
          // The 3-bit indices follow the two endpoint bytes and may straddle a byte: pixel 2
          // starts at bit 22, so it needs bytes 2 and 3. Pixel 15 starts at bit 61 and also reads
          // byte 8, still inside the block, whose bits the mask drops.
          const u32 bit = 16 + 3 * i;
          const u32 threeBits = u32((block[bit / 8] | (block[bit / 8 + 1] << 8)) >> (bit % 8)) & 7;
          p[3] = u8(alphas[threeBits]);
        }
      }
    }
  }
  return out;
}

struct Fixture {
  const char* file;
  u32 code;
};
const Fixture kFixtures[] = {{"dxt1.dds", PF::DXT1}, {"dxt3.dds", PF::DXT3}, {"dxt5.dds", PF::DXT5}};

// AMD's ATC colour block, written from the format's description: colour0 is
// RGB555 with bit 15 choosing the method (0 here, as the transcode leaves it),
// colour1 RGB565, both widened by repeating their top bits; indices 0 and 3
// are the two colours and 1 and 2 lie between them at 3/8 and 5/8 of the way.
void DecodeATCColourBlock(const u8* block, u8 out[16][3]) {
  const u32 c0 = Word16(block);
  const u32 c1 = Word16(block + 2);
  EXPECT_EQ(c0 & 0x8000, 0u);
  // Bit repetition differs slightly from Widen5: 20 becomes 165 here and 164 there.
  auto widen5 = [](u32 x) { return int((x << 3) | (x >> 2)); };
  auto widen6 = [](u32 x) { return int((x << 2) | (x >> 4)); };
  const int e0[3] = {widen5((c0 >> 10) & 31), widen5((c0 >> 5) & 31), widen5(c0 & 31)};
  const int e1[3] = {widen5(c1 >> 11), widen6((c1 >> 5) & 63), widen5(c1 & 31)};
  for (u32 i = 0; i < 16; ++i) {
    const u32 index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
    for (int c = 0; c < 3; ++c) {
      // Endpoints 255 and 0 give 255, 159, 95, 0, with the second colour at index 3 rather than at
      // index 1 as in DXT.
      const int value[4] = {e0[c], (5 * e0[c] + 3 * e1[c]) / 8, (3 * e0[c] + 5 * e1[c]) / 8, e1[c]};
      out[i][c] = u8(value[index]);
    }
  }
}

}  // namespace

TEST(DXTCodec, DecodesTheFixturesAsTheFormatDefines) {
  for (const Fixture& f : kFixtures) {
    const std::vector<u8> blocks = ReadDDSBlocks(f.file);
    // Must hold before decoding, since DecodeByDefinition indexes the blocks without a bounds
    // check.
    ASSERT_EQ(blocks.size(), PF::GetDataSize(f.code, 16, 16)) << f.file;
    std::vector<u8> decoded(16 * 16 * 4);
    bool alpha = false;
    ASSERT_TRUE(DecompressDXT(decoded.data(), blocks.data(), f.code, 16, 16, alpha));
    EXPECT_EQ(alpha, f.code != PF::DXT1) << f.file;
    const std::vector<u8> expected = DecodeByDefinition(blocks, f.code, 16, 16);
    for (size_t i = 0; i < decoded.size(); ++i) {
      ASSERT_EQ(decoded[i], expected[i]) << f.file << " pixel " << i / 4 << " channel " << i % 4;
    }
  }
}

TEST(DXTCodec, WideningKeepsItsIntegerForm) {
  // Red 20, green 53 and blue 25 are inputs where the integer form is one
  // below the nearest value (165, 215, 206).
  const u32 colour = (20u << 11) | (53u << 5) | 25u;
  // The index bytes are zero, so pixel 0 is colour0 itself with no mixing. For red, t = 5116, plus
  // 159 is 5275, and 5275 >> 5 is 164.
  const u8 block[8] = {u8(colour), u8(colour >> 8), 0, 0, 0, 0, 0, 0};
  u8 out[16 * 4];
  bool alpha = false;
  ASSERT_TRUE(DecompressDXT(out, block, PF::DXT1, 4, 4, alpha));
  EXPECT_EQ(std::vector<u8>(out, out + 4), (std::vector<u8>{164, 214, 205, 255}));
}

TEST(DXTCodec, MatchesNvdecompressWithinOne) {
  ScratchDir scratch;
  for (const Fixture& f : kFixtures) {
    const std::string dds = scratch.Write(f.file, ReadBytes(CodecDataPath(f.file)));
    // Runs inside the scratch directory on a copy of the fixture, where the resulting .tga is then
    // looked for.
    RunTool("cd '" + scratch.GetPath().string() + "' && nvdecompress '" + dds + "' >/dev/null 2>&1");
    u32 width = 0, height = 0;
    // Dropping four characters removes ".dds", so dxt1.dds is paired with dxt1.tga.
    const std::vector<u8> reference = ReadTGA32(dds.substr(0, dds.size() - 4) + ".tga", width, height);
    ASSERT_EQ(width, 16u);
    ASSERT_EQ(height, 16u);
    std::vector<u8> decoded(16 * 16 * 4);
    bool alpha = false;
    ASSERT_TRUE(DecompressDXT(decoded.data(), ReadDDSBlocks(f.file).data(), f.code, 16, 16, alpha));
    for (size_t i = 0; i < decoded.size(); ++i) {
      // The tool makes the black entry of a three-colour DXT1 block
      // transparent; the engine keeps every DXT1 pixel opaque.
      if (f.code == PF::DXT1 && i % 4 == 3) continue;
      EXPECT_NEAR(decoded[i], reference[i], 1) << f.file << " byte " << i;
    }
  }
}

TEST(DXTCodec, EqualColoursGiveBlackOnlyInDXT1) {
  // colour0 = colour1 = pure red, every index 3.
  const u8 colour[8] = {0x00, 0xF8, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
  u8 dxt1[16 * 4];
  bool alpha = false;
  ASSERT_TRUE(DecompressDXT(dxt1, colour, PF::DXT1, 4, 4, alpha));
  EXPECT_FALSE(alpha);
  EXPECT_EQ(std::vector<u8>(dxt1, dxt1 + 4), (std::vector<u8>{0, 0, 0, 255}));

  for (const u32 code : {PF::DXT3, PF::DXT5}) {
    // Gives alpha 255 in both formats. For DXT5 both endpoints are 255 and all indices 0; for DXT3
    // the memset below makes every 4-bit value 15, and 15 * 17 is 255.
    u8 block[16] = {255, 255, 0, 0, 0, 0, 0, 0};
    if (code == PF::DXT3) std::memset(block, 0xFF, 8);
    std::memcpy(block + 8, colour, 8);
    u8 out[16 * 4];
    ASSERT_TRUE(DecompressDXT(out, block, code, 4, 4, alpha));
    EXPECT_TRUE(alpha);
    // Index 3 is (255 + 2 * 255) / 3 = 255 in red, because these codes use the four-colour palette
    // whatever the order of the words.
    EXPECT_EQ(std::vector<u8>(out, out + 4), (std::vector<u8>{255, 0, 0, 255})) << std::hex << code;
  }
}

TEST(DXTCodec, SmallImageTakesTheBlocksTopLeftCorner) {
  // Index i at pixel i: rows of the block are 0 1 2 3 / 0 1 2 3 ...; the
  // four-colour palette of white and black.
  const u8 block[8] = {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0x1B, 0xE4, 0xE4};
  // The extra byte is a guard that shows a write past the 2 x 2 image.
  u8 out[2 * 2 * 4 + 1];
  out[16] = 0xEE;
  bool alpha = true;
  ASSERT_TRUE(DecompressDXT(out, block, PF::DXT1, 2, 2, alpha));
  EXPECT_TRUE(alpha);  // left as the caller set it
  // Row 0 holds indices 0, 1 (white, black); row 1 indices 3, 2 (1/3, 2/3).
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[4], 0);
  // Byte 8 starts row 1, as output rows are packed at the image's width of 2 pixels and not the
  // block's 4.
  EXPECT_EQ(out[8], 85);
  EXPECT_EQ(out[12], 170);
  EXPECT_EQ(out[16], 0xEE);
}

TEST(DXTCodec, DXT5AlphaPalette) {
  // alpha0 255, alpha1 0; pixels 0-7 take indices 0-7.
  u8 block[16] = {255, 0};
  u64 bits = 0;
  // Index i goes to bit 3 * i, filling 24 bits; the rest stay zero, so pixels 8-15 use index 0.
  for (u64 i = 0; i < 8; ++i) bits |= i << (3 * i);
  for (int k = 0; k < 6; ++k) block[2 + k] = u8(bits >> (8 * k));
  u8 out[16 * 4];
  bool alpha = false;
  ASSERT_TRUE(DecompressDXT(out, block, PF::DXT5, 4, 4, alpha));
  // Entries 2 to 7 are sevenths rounded down: 6 * 255 / 7 = 218, 5 * 255 / 7 = 182, and so on.
  const u8 expected[8] = {255, 0, 218, 182, 145, 109, 72, 36};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i * 4 + 3], expected[i]) << i;

  // alpha0 <= alpha1: five steps, then 0 and 255.
  block[0] = 0;
  block[1] = 100;
  ASSERT_TRUE(DecompressDXT(out, block, PF::DXT5, 4, 4, alpha));
  const u8 sixStep[8] = {0, 100, 20, 40, 60, 80, 0, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i * 4 + 3], sixStep[i]) << i;
}

TEST(DXTCodec, RefusesOtherCodesAndPartialBlocks) {
  std::vector<u8> source(256, 0);
  std::vector<u8> out(8 * 8 * 4, 0xEE);
  bool alpha = false;
  EXPECT_FALSE(DecompressDXT(out.data(), source.data(), PF::ETC1, 8, 8, alpha));
  // 6 x 4 fails by its width and the next call by its height, although the 2 x 2 image above,
  // smaller than one block, is accepted.
  EXPECT_FALSE(DecompressDXT(out.data(), source.data(), PF::DXT1, 6, 4, alpha));
  EXPECT_FALSE(DecompressDXT(out.data(), source.data(), PF::DXT5, 4, 6, alpha));
  EXPECT_FALSE(DecompressDXT(nullptr, source.data(), PF::DXT1, 4, 4, alpha));
  EXPECT_FALSE(alpha);
  // A refused call must leave the output as it was.
  EXPECT_EQ(out, std::vector<u8>(8 * 8 * 4, 0xEE));
}

TEST(DXTCodec, TranscodeGoldens) {
  // colour0 0xFFFF; index byte 0x1B holds 3, 2, 1, 0 from its lowest bits.
  u8 block[8] = {0xFF, 0xFF, 0x34, 0x12, 0x1B, 0x00, 0xFF, 0xE4};
  TranscodeDXTBlockToATC(block);
  // The 6-bit green shrinks to 5 bits and red moves down by one, which frees bit 15 as zero.
  EXPECT_EQ(Word16(block), 0x7FFFu);
  EXPECT_EQ(Word16(block + 2), 0x1234u);  // colour1 stays
  // Indices are renumbered 0, 1, 2, 3 to 0, 3, 1, 2, because ATC keeps colour1 at index 3. So 3,
  // 2, 1, 0 becomes 2, 1, 3, 0, which packs to 0x36.
  EXPECT_EQ(block[4], 0x36);
  EXPECT_EQ(block[5], 0x00);
  EXPECT_EQ(block[6], 0xAA);
  EXPECT_EQ(block[7], 0x9C);

  u8 green[8] = {0xE0, 0x07};  // 6-bit green 63 loses its low bit
  TranscodeDXTBlockToATC(green);
  EXPECT_EQ(Word16(green), 0x03E0u);
}

TEST(DXTCodec, TranscodeImagesChangeTheCodeAndOnlyColourHalves) {
  struct Case {
    u32 from, to, blockSize;
  };
  const Case cases[] = {
      {PF::DXT1, PF::ATC_RGB, 8}, {PF::DXT3, PF::ATC_EXPLICIT_ALPHA, 16}, {PF::DXT5, PF::ATC_INTERPOLATED_ALPHA, 16}};
  for (const Case& c : cases) {
    // 8 x 4 counts two blocks; a 6 x 4 image also has two (rounded up).
    for (const u32 width : {8u, 6u}) {
      // Four bytes beyond the two blocks serve as a guard.
      std::vector<u8> data = RandomBytes(2 * c.blockSize + 4, 11);
      const std::vector<u8> before = data;
      u32 code = c.from;
      ASSERT_TRUE(TranscodeDXTToATC(data.data(), code, width, 4));
      EXPECT_EQ(code, c.to);
      for (u32 b = 0; b < 2; ++b) {
        std::vector<u8> expected(before.begin() + b * c.blockSize, before.begin() + (b + 1) * c.blockSize);
        // Only the last 8 bytes of the expected block are transcoded, so a change to the alpha
        // half of a 16-byte block fails the comparison.
        TranscodeDXTBlockToATC(expected.data() + c.blockSize - 8);
        EXPECT_EQ(std::vector<u8>(data.begin() + b * c.blockSize, data.begin() + (b + 1) * c.blockSize), expected);
      }
      EXPECT_TRUE(std::equal(data.end() - 4, data.end(), before.end() - 4)) << "past the blocks";
    }
  }
  u32 code = PF::ETC1;
  u8 block[8] = {};
  EXPECT_FALSE(TranscodeDXTToATC(block, code, 4, 4));
  EXPECT_EQ(code, PF::ETC1);
}

TEST(DXTCodec, TranscodedBlocksDecodeNearTheirDXTColours) {
  // Random four-colour blocks (colour0 > colour1).
  std::mt19937 engine(5);
  for (int n = 0; n < 500; ++n) {
    u8 block[8];
    for (u8& b : block) b = u8(engine() >> 24);
    // Swaps both bytes of each word to put the larger colour first.
    if (Word16(block) <= Word16(block + 2)) std::swap(block[0], block[2]), std::swap(block[1], block[3]);
    // Equal words would select the three-colour palette, whose black entry has no counterpart in
    // the ATC decoding above.
    if (Word16(block) == Word16(block + 2)) continue;
    u8 dxt[16 * 4];
    bool alpha = false;
    ASSERT_TRUE(DecompressDXT(dxt, block, PF::DXT1, 4, 4, alpha));
    u8 atc[8];
    std::memcpy(atc, block, 8);
    TranscodeDXTBlockToATC(atc);
    u8 decoded[16][3];
    DecodeATCColourBlock(atc, decoded);
    for (u32 i = 0; i < 16; ++i) {
      // Taken from the original block, since the transcode has renumbered the indices in atc.
      const u32 dxtIndex = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
      // Endpoints differ by widening and by green's lost bit: green 1 is 4 in DXT1 and 0 in ATC.
      // Mixed colours also move from thirds to eighths: between 255 and 0, 170 becomes 159, a gap
      // of 11.
      const int tolerance = dxtIndex < 2 ? 4 : 12;
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(decoded[i][c], dxt[i * 4 + c], tolerance) << "block " << n << " pixel " << i;
      }
    }
  }
}

TEST(DXTCodec, EncodersCallStbDxtBlockByBlock) {
  const std::vector<u8> image = MakeTestImage(8, 8, 3, 40);
  std::vector<u8> dxt1(4 * 8), dxt5(4 * 16), atc(4 * 8), atci(4 * 16);
  ASSERT_TRUE(CompressDXT1(dxt1.data(), image.data(), PF::RGBA8888, 8, 8));
  ASSERT_TRUE(CompressDXT5(dxt5.data(), image.data(), PF::RGBA8888, 8, 8));
  ASSERT_TRUE(CompressATC(atc.data(), image.data(), PF::RGBA8888, 8, 8));
  ASSERT_TRUE(CompressATCInterpolated(atci.data(), image.data(), PF::RGBA8888, 8, 8));
  for (u32 b = 0; b < 4; ++b) {
    u8 block[64];
    for (u32 y = 0; y < 4; ++y) {
      // Gathers block b row by row, 16 bytes each. Block 3 starts at row 4, column 4, which is
      // byte (4 * 8 + 4) * 4 = 144.
      std::memcpy(block + y * 16, &image[(((b / 2) * 4 + y) * 8 + (b % 2) * 4) * 4], 16);
    }
    u8 expected1[8], expected5[16];
    stb_compress_dxt_block(expected1, block, 0, STB_DXT_NORMAL);
    stb_compress_dxt_block(expected5, block, 1, STB_DXT_NORMAL);
    EXPECT_EQ(0, std::memcmp(&dxt1[b * 8], expected1, 8)) << b;
    EXPECT_EQ(0, std::memcmp(&dxt5[b * 16], expected5, 16)) << b;
    // Works in place, so it has to come after the DXT comparisons that use the same buffers.
    TranscodeDXTBlockToATC(expected1);
    TranscodeDXTBlockToATC(expected5 + 8);
    EXPECT_EQ(0, std::memcmp(&atc[b * 8], expected1, 8)) << b;
    EXPECT_EQ(0, std::memcmp(&atci[b * 16], expected5, 16)) << b;
  }
}

TEST(DXTCodec, EncodersRepeatEdgesOfSmallImagesAndRefusePartialBlocks) {
  // A 3 x 2 image is encoded as the block that repeats its last column and row.
  const std::vector<u8> image = MakeTestImage(3, 2, 9, 60);
  u8 padded[64];
  // Clamping sends x = 3 to column 2 and y = 2 or 3 to row 1, so the corner pixel (3, 3) copies
  // image pixel 1 * 3 + 2 = 5.
  for (u32 y = 0; y < 4; ++y) {
    for (u32 x = 0; x < 4; ++x)
      std::memcpy(padded + (y * 4 + x) * 4, &image[(std::min(y, 1u) * 3 + std::min(x, 2u)) * 4], 4);
  }
  u8 expected[16];
  stb_compress_dxt_block(expected, padded, 1, STB_DXT_NORMAL);
  u8 out[17];
  out[16] = 0xEE;
  ASSERT_TRUE(CompressDXT5(out, image.data(), PF::RGBA8888, 3, 2));
  EXPECT_EQ(0, std::memcmp(out, expected, 16));
  EXPECT_EQ(out[16], 0xEE);

  std::vector<u8> big = MakeTestImage(6, 6, 1, 10);
  std::vector<u8> sink(64, 0xEE);
  EXPECT_FALSE(CompressDXT5(sink.data(), big.data(), PF::RGBA8888, 6, 6));
  EXPECT_FALSE(CompressDXT1(sink.data(), big.data(), PF::RGB888, 4, 4));
  EXPECT_FALSE(CompressATC(nullptr, big.data(), PF::RGBA8888, 4, 4));
  // A zero height counts as success with nothing written, which the final check on sink confirms.
  EXPECT_TRUE(CompressETC1(sink.data(), big.data(), PF::RGBA8888, 4, 0));
  EXPECT_EQ(sink, std::vector<u8>(64, 0xEE));
}
