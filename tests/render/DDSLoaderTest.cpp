// DDS files: masks and codes, mip chains, and files Pillow reads back.

#include "ImageTestSupport.h"

#include "render/DDSLoader.h"
#include "render/ImageFileIO.h"
#include "render/PixelFormat.h"

#include <cstring>

using namespace vost;
using namespace vost::test;

namespace {

// Pillow widens the 5- and 6-bit colour fields by repeating their top bits;
// the decoder here rounds x * 255 / 31 (or 63) exactly. The two differ by at
// most 1 in a few values.
constexpr int kPillowRounding = 1;

// Gives null when the loader refuses the file, which the tests of damaged files rely on. The name
// passed here is the one the mip levels are later expected to carry.
TSmartPtr<CImage> LoadDDS(std::vector<u8>& bytes) {
  CDDSLoader loader;
  return LoadFrom(loader, bytes, "a.dds");
}

// A header of `width` x `height` with `mips` levels and the given RGB masks,
// followed by `dataSize` bytes of pixels.
std::vector<u8> MaskedFile(u32 bits, u32 red, u32 green, u32 blue, u32 alpha, u32 dataSize, u32 mips = 1) {
  std::vector<u8> bytes(128 + dataSize, 0x5A);
  std::fill(bytes.begin(), bytes.begin() + 128, 0);
  // Pairs of byte offset and value, the offsets counted from the start of the file, magic
  // included. Height (12) and width (16) are both 4, so callers pass 16 pixels' worth of data: 32
  // bytes at 16 bits, 48 at 24, 64 at 32. Fields not listed stay zero, the compression code at 84
  // among them.
  const u32 fields[][2] = {{0, CDDSLoader::kMagic},
                           {4, 124},
                           {12, 4},
                           {16, 4},
                           {28, mips},
                           {80, 0x40},
                           {88, bits},
                           {92, red},
                           {96, green},
                           {100, blue},
                           {104, alpha}};
  for (const auto& f : fields) ImageFileIO::StoreU32(&bytes[f[0]], f[1]);
  return bytes;
}

}  // namespace

TEST(DDSLoader, MasksChooseTheFormat) {
  // A format of 0 marks a file the loader must refuse. The masks have to match a known row as a
  // whole, together with the bit count; fitting masks taken from two different rows are not
  // enough.
  const struct {
    u32 bits, red, green, blue, alpha, format;
  } cases[] = {
      {16, 0x0F00, 0x00F0, 0x000F, 0xF000, PixelFormat::RGBA4444},
      {16, 0xF800, 0x07E0, 0x001F, 0, PixelFormat::RGB565},
      {16, 0x7C00, 0x03E0, 0x001F, 0x8000, PixelFormat::RGBA5551},
      {24, 0xFF, 0xFF00, 0xFF0000, 0, PixelFormat::RGB888},
      {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, PixelFormat::RGBA8888},
      // The saver's own rows.
      {16, 0x7C00, 0x03E0, 0x001F, 0, PixelFormat::RGB555},
      {16, 0xF800, 0x07C0, 0x003E, 0x0001, PixelFormat::RGBA5551},
      {16, 0xF000, 0x0F00, 0x00F0, 0x000F, PixelFormat::RGBA4444},
      {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0},  // BGRA
      {16, 0x7C00, 0x03E0, 0x001F, 0x0001, 0},      // a mix of two rows
      {32, 0xF000, 0x0F00, 0x00F0, 0x000F, 0},      // a row at another bit count
  };
  for (const auto& c : cases) {
    std::vector<u8> bytes = MaskedFile(c.bits, c.red, c.green, c.blue, c.alpha, 4 * 4 * c.bits / 8);
    TSmartPtr<CImage> image = LoadDDS(bytes);
    SCOPED_TRACE(c.red);
    if (c.format == 0) {
      EXPECT_FALSE(image);
      continue;
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFormat(), c.format);
    // The pixel bytes arrive as they were stored. That holds for both mask orders of RGBA4444 and
    // RGBA5551 too: the masks pick the format, and no channel is moved.
    EXPECT_TRUE(Pixels(*image) == std::vector<u8>(bytes.begin() + 128, bytes.end()));
  }
  // The RGB flag is tested first: a file with both flags is read by its masks.
  std::vector<u8> both = MaskedFile(24, 0xFF, 0xFF00, 0xFF0000, 0, 48);
  // 0x44 is the RGB flag 0x40 together with the compression code flag 0x04. The 48 bytes of data
  // are also enough for a 4 x 4 DXT1 picture, which takes 8, so the format checked below tells
  // which flag won.
  ImageFileIO::StoreU32(&both[80], 0x44);
  ImageFileIO::StoreU32(&both[84], 0x31545844);  // "DXT1"
  TSmartPtr<CImage> image = LoadDDS(both);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetFormat(), PixelFormat::RGB888);
}

TEST(DDSLoader, DXTFilesLoadWithTheirMipsAndDecodeAsPillowDoes) {
  const struct {
    const char* file;
    u32 format, levels;
  } cases[] = {
      {"dds_dxt1_mips.dds", PixelFormat::DXT1, 3},
      {"dds_dxt3_mips.dds", PixelFormat::DXT3, 5},
      {"dds_dxt5_mips.dds", PixelFormat::DXT5, 3},
  };
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& c : cases) files.emplace_back("RGBA", ImagePath(c.file));
  // One call decodes the whole list, and pillow[n] belongs to files[n], so the list must keep the
  // order of the cases.
  const std::vector<SPillowImage> pillow = PillowDecode(files);
  for (size_t n = 0; n < std::size(cases); ++n) {
    const auto& c = cases[n];
    SCOPED_TRACE(c.file);
    std::vector<u8> bytes = ReadImageFixture(c.file);
    TSmartPtr<CImage> image = LoadDDS(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFormat(), c.format);
    // The table's levels include the full picture, while GetMipCount counts only the smaller ones
    // below it: 3 levels in the file give a count of 2.
    ASSERT_EQ(image->GetMipCount(), c.levels - 1);
    for (u32 i = 0; i + 1 < c.levels; ++i) {
      // Mip level 0 is the first one below the 16-pixel picture, so the widths run 8, 4, 2, 1 for
      // the file with 5 levels.
      EXPECT_EQ(image->GetMipLevel(i)->GetWidth(), 8u >> i);
      EXPECT_STREQ(image->GetMipLevel(i)->GetName().c_str(), "a.dds");
    }
    std::vector<u8> expected = pillow[n].pixels;
    // Converts the image in place, so the checks of its stored format and mips have to come before
    // this.
    ASSERT_TRUE(image->Convert(PixelFormat::RGBA8888, false));
    std::vector<u8> decoded = Pixels(*image);
    if (c.format == PixelFormat::DXT1) {
      // Our DXT1 black entry is opaque; Pillow's is transparent. Colours only.
      for (size_t i = 3; i < decoded.size(); i += 4) decoded[i] = expected[i] = 255;
    }
    EXPECT_LE(MaxDifference(decoded, expected), kPillowRounding);
  }
}

TEST(DDSLoader, MipCountsAndDamagedChains) {
  std::vector<u8> good = ReadImageFixture("dds_dxt5_mips.dds");
  // A count of 0 and a count of 1 both mean the full picture alone. The mip data still in the file
  // is then left over and does no harm.
  for (u32 count : {0u, 1u}) {
    std::vector<u8> bytes = good;
    ImageFileIO::StoreU32(&bytes[28], count);
    TSmartPtr<CImage> image = LoadDDS(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetMipCount(), 0u);
  }
  // A 16 x 16 image has at most 5 levels.
  std::vector<u8> tooMany = good;
  ImageFileIO::StoreU32(&tooMany[28], 6);
  EXPECT_FALSE(LoadDDS(tooMany));
  // A level one byte short fails the whole file.
  std::vector<u8> cut(good.begin(), good.begin() + 128 + 256 + 64 - 1);
  EXPECT_FALSE(LoadDDS(cut));
  std::vector<u8> badMagic = good;
  badMagic[3] = 'X';
  EXPECT_FALSE(LoadDDS(badMagic));
  std::vector<u8> huge = good;
  // Offset 12 is the height. At 100000 rows the picture would need far more data than the file
  // has.
  ImageFileIO::StoreU32(&huge[12], 100000);
  EXPECT_FALSE(LoadDDS(huge));
}

TEST(DDSLoader, WritesFilesPillowReadsWithTheSamePixels) {
  CDDSLoader loader;
  std::vector<u8> rgbFile = ReadImageFixture("dds_rgb888.dds");
  TSmartPtr<CImage> rgb = LoadDDS(rgbFile);
  ASSERT_TRUE(rgb);

  // RGB888 as loaded, then DXT1 and DXT5 encoded here and the DXT3 fixture
  // (DXT3 is never encoded); each decoded here after saving.
  ScratchDir scratch;
  // The source picture comes first, so the file saved for formats[i] is found at pillow[i + 1].
  std::vector<std::pair<std::string, std::string>> files = {{"RGB", ImagePath("dds_source.png")}};
  std::vector<std::vector<u8>> decoded;
  const u32 formats[] = {PixelFormat::RGB888, PixelFormat::DXT1, PixelFormat::DXT3, PixelFormat::DXT5};
  for (u32 format : formats) {
    SCOPED_TRACE(format);
    // A copy for each format, as Convert works in place and rgb is needed unchanged in the next
    // round and after the loop.
    TSmartPtr<CImage> image = rgb->Clone(false);
    if (format == PixelFormat::DXT3) {
      std::vector<u8> file = ReadImageFixture("dds_dxt3_mips.dds");
      image = LoadDDS(file);
    } else if (format != PixelFormat::RGB888) {
      ASSERT_TRUE(image->Convert(format, false));
    }
    const std::vector<u8> saved = SaveWith(loader, image);
    // The size allows for the full picture alone, which matters for the DXT3 fixture: it was
    // loaded with mips.
    ASSERT_EQ(saved.size(), 128 + image->GetDataSize());
    EXPECT_EQ(ImageFileIO::LoadU32(&saved[28]), 0u);  // mips are not written
    files.emplace_back(format == PixelFormat::RGB888 ? "RGB" : "RGBA",
                       scratch.Write(std::to_string(files.size()) + ".dds", saved));
    // Only after saving, since this replaces the compressed blocks with the decoded pixels that
    // Pillow's reading is compared with.
    ASSERT_TRUE(image->Convert(format == PixelFormat::RGB888 ? PixelFormat::RGB888 : PixelFormat::RGBA8888, false));
    decoded.push_back(Pixels(*image));
  }
  const std::vector<SPillowImage> pillow = PillowDecode(files);
  EXPECT_TRUE(Pixels(*rgb) == pillow[0].pixels);  // the fixture holds the source's pixels
  for (size_t i = 0; i < std::size(formats); ++i) {
    SCOPED_TRACE(formats[i]);
    std::vector<u8> expected = pillow[i + 1].pixels;
    if (formats[i] == PixelFormat::DXT1) {
      // Alpha is set to 255 on both sides, for the same difference in DXT1's black entry as in the
      // loading test.
      for (size_t a = 3; a < expected.size(); a += 4) decoded[i][a] = expected[a] = 255;
    }
    // RGB888 has no narrow colour fields to widen, so it must match exactly.
    EXPECT_LE(MaxDifference(decoded[i], expected), formats[i] == PixelFormat::RGB888 ? 0 : kPillowRounding);
  }

  // A format the saver has no layout for, or no image at all, gives empty output instead of a
  // header without usable pixels.
  EXPECT_TRUE(SaveWith(loader, new CImage(4, 4, PixelFormat::L8, String("l"))).empty());
  EXPECT_TRUE(SaveWith(loader, new CImage(4, 4, PixelFormat::ATC_RGB, String("atc"))).empty());
  EXPECT_TRUE(SaveWith(loader, nullptr).empty());
}

TEST(DDSLoader, WritesEachPlainFormatsMasks) {
  const struct {
    u32 format, bits, red, green, blue, alpha;
  } cases[] = {
      {PixelFormat::RGB565, 16, 0xF800, 0x07E0, 0x001F, 0},
      {PixelFormat::RGB555, 16, 0x7C00, 0x03E0, 0x001F, 0},
      {PixelFormat::RGBA5551, 16, 0xF800, 0x07C0, 0x003E, 0x0001},
      {PixelFormat::RGBA4444, 16, 0xF000, 0x0F00, 0x00F0, 0x000F},
      {PixelFormat::RGBA8888, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
  };
  CDDSLoader loader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // Width and height differ so that swapping them would show at offsets 12 and 16. Six pixels
    // make 12 bytes at 16 bits, a file of 140 in all, and 24 bytes at 32 bits, a file of 152.
    std::vector<u8> saved = SaveWith(loader, new CImage(2, 3, c.format, String("p")));
    ASSERT_EQ(saved.size(), 128u + 6 * c.bits / 8);
    // The flags 0x1007 at offset 8 say that the caps, height, width and pixel format fields are
    // filled in; 76 is the pixel format's own size, and 0x1000 at 108 marks a texture.
    const u32 expected[][2] = {{4, 124},     {8, 0x1007}, {12, 3},       {16, 2},       {76, 32},       {80, 0x40},
                               {88, c.bits}, {92, c.red}, {96, c.green}, {100, c.blue}, {104, c.alpha}, {108, 0x1000}};
    for (const auto& e : expected) EXPECT_EQ(ImageFileIO::LoadU32(&saved[e[0]]), e[1]) << "offset " << e[0];
  }
}

TEST(DDSLoader, EveryPlainFormatTheSaverWritesLoadsBackToTheSamePixels) {
  CDDSLoader loader;
  for (u32 format : {PixelFormat::RGB888, PixelFormat::RGBA8888, PixelFormat::RGB565, PixelFormat::RGB555,
                     PixelFormat::RGBA5551, PixelFormat::RGBA4444}) {
    SCOPED_TRACE(format);
    // With a width of 5, an RGB888 row is 15 bytes and a 16-bit row 10, neither a multiple of 4,
    // so padding added to rows on one side only would show.
    TSmartPtr<CImage> image = new CImage(5, 3, format, String("p"));
    std::vector<u8> pixels(image->GetDataSize());
    // The step 37 is odd, so values repeat only after 256 bytes. The largest picture here has 60,
    // so no two of its bytes are equal and any swap shows.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<u8>(i * 37 + 11);
    std::memcpy(image->GetPixels(), pixels.data(), pixels.size());
    std::vector<u8> saved = SaveWith(loader, image);
    ASSERT_FALSE(saved.empty());
    TSmartPtr<CImage> loaded = LoadDDS(saved);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetFormat(), format);
    EXPECT_EQ(loaded->GetWidth(), 5u);
    EXPECT_EQ(loaded->GetHeight(), 3u);
    EXPECT_TRUE(Pixels(*loaded) == pixels);
  }
}
