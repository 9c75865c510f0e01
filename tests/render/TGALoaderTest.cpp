// TGA files: Pillow's files read, ours read back by Pillow.

#include "ImageTestSupport.h"

#include "files/StdFileStream.h"
#include "render/BlockCodecs.h"
#include "render/ImageFileIO.h"
#include "render/PixelFormat.h"
#include "render/TGALoader.h"

#include <cstdio>

using namespace vost;
using namespace vost::test;

namespace {

// Checks the TGA loader and saver against Pillow, which decodes the same fixtures and reads back
// what the saver wrote. The loading tests go through this helper, which makes a fresh loader each
// time, so no state passes from one load to the next. Refused input shows as a null image on
// loading and as empty bytes on saving. Other cases build headers and pixels by hand to reach bad
// fields, reads split into pieces and reading from a real file. The last test covers the separate
// capture writer, which takes raw four-byte pixels instead of an image.
TSmartPtr<CImage> LoadTGA(std::vector<u8>& bytes) {
  CTGALoader loader;
  return LoadFrom(loader, bytes, "a.tga");
}

// Works on its own copy, so the caller's pixels keep their order. The bound i + 3 stops before an
// incomplete last pixel: with 6 bytes only the first four are touched.
std::vector<u8> SwapRB(std::vector<u8> rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  return rgba;
}

}  // namespace

TEST(TGALoader, ReadsPillowsFilesOfEveryDepth) {
  // The 32-bit file's bytes are taken as they are: its B, G, R, A reach the
  // image unswapped, unlike the 24-bit file's.
  const struct {
    const char* file;
    const char* mode;
    u32 format;
    bool swapped;
  } cases[] = {
      {"tga_8.tga", "L", PixelFormat::L8, false},
      {"tga_16.tga", "LA", PixelFormat::LA88, false},
      {"tga_24.tga", "RGB", PixelFormat::RGB888, false},
      {"tga_32.tga", "RGBA", PixelFormat::RGBA8888, true},
  };
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& c : cases) files.emplace_back(c.mode, ImagePath(c.file));
  // One call decodes all the files, and the results come back in the order asked, so pillow[i]
  // belongs to cases[i] below.
  const std::vector<SPillowImage> pillow = PillowDecode(files);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.file);
    std::vector<u8> bytes = ReadImageFixture(c.file);
    TSmartPtr<CImage> image = LoadTGA(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFormat(), c.format);
    EXPECT_EQ(image->GetWidth(), pillow[i].width);
    EXPECT_EQ(image->GetHeight(), pillow[i].height);
    EXPECT_TRUE(Pixels(*image) == (c.swapped ? SwapRB(pillow[i].pixels) : pillow[i].pixels));
  }
}

TEST(TGALoader, PixelsStartAfterTheHeaderWhateverTheIdentifierLength) {
  std::vector<u8> bytes = ReadImageFixture("tga_24.tga");
  const std::vector<u8> plain = Pixels(*LoadTGA(bytes));
  // Byte 0 of a TGA header is the length of the identifier. It is raised to 5 without inserting
  // any bytes, so equal pixels show that reading still starts at byte 18.
  bytes[0] = 5;
  TSmartPtr<CImage> image = LoadTGA(bytes);
  ASSERT_TRUE(image);
  EXPECT_TRUE(Pixels(*image) == plain);
}

TEST(TGALoader, RefusesBadHeadersAndShortData) {
  const std::vector<u8> good = ReadImageFixture("tga_24.tga");
  const struct {
    size_t offset;
    u32 value;
  } patches[] = {{12, 0}, {14, 0}, {16, 15}, {16, 0}};  // width, height, depth
  for (const auto& p : patches) {
    std::vector<u8> bytes = good;
    // The depth is a single byte. A 16-bit store here would also overwrite byte 17, the
    // descriptor, and the refusal could then have another cause.
    if (p.offset == 16) {
      bytes[16] = u8(p.value);
    } else {
      ImageFileIO::StoreU16(&bytes[p.offset], p.value);
    }
    EXPECT_FALSE(LoadTGA(bytes)) << "offset " << p.offset << " = " << p.value;
  }
  // Pillow's files end in a footer after the pixels: cut into the pixels.
  std::vector<u8> shortData(good.begin(), good.begin() + 18 + 13 * 7 * 3 - 1);
  // One byte less than the 18-byte header, so not even the fields can be read in full.
  std::vector<u8> shortHeader(good.begin(), good.begin() + 17);
  // 13 x 7 pixels of 3 bytes need 273 bytes. The cut leaves 290 in all, which is the header and
  // 272 pixel bytes, so one missing byte must be enough for a refusal.
  EXPECT_FALSE(LoadTGA(shortData));
  EXPECT_FALSE(LoadTGA(shortHeader));
}

TEST(TGALoader, Saves24BitFilesThatPillowReadsAndThatReadBackTheSame) {
  std::vector<u8> bytes = ReadImageFixture("tga_24.tga");
  TSmartPtr<CImage> image = LoadTGA(bytes);
  CTGALoader loader;
  std::vector<u8> saved = SaveWith(loader, image);
  // An exact size means no identifier and no footer, so the pixels run from byte 18 to the end.
  ASSERT_EQ(saved.size(), 18 + image->GetDataSize());
  // Type 2 is uncompressed true colour.
  EXPECT_EQ(saved[2], 2);
  EXPECT_EQ(saved[16], 24);
  EXPECT_EQ(saved[17], 0x20);  // rows top first
  u32 width, height;
  // Pillow's view comes first because it is independent of the loader: a channel order wrong in
  // both saving and loading would cancel out in the read back below.
  EXPECT_TRUE(PillowPixelsOf(saved, "RGB", width, height) == Pixels(*image));
  EXPECT_EQ(width, image->GetWidth());
  TSmartPtr<CImage> again = LoadTGA(saved);
  ASSERT_TRUE(again);
  EXPECT_TRUE(Pixels(*again) == Pixels(*image));
  // The image saved is a copy: its own pixels keep their order.
  EXPECT_TRUE(Pixels(*image) == Pixels(*LoadTGA(bytes)));
}

TEST(TGALoader, OtherFormatsAreConvertedBeforeSaving) {
  // RGBA4444 has alpha and goes to 32 bits; DXT5 is decoded on the way.
  std::vector<u8> bytes = ReadImageFixture("tga_32.tga");
  TSmartPtr<CImage> rgba = LoadTGA(bytes);
  const u32 w = rgba->GetWidth(), h = rgba->GetHeight();
  TSmartPtr<CImage> packed = new CImage(w, h, PixelFormat::RGBA4444, String("p"));
  ASSERT_TRUE(PixelFormat::ConvertPixels(packed->GetPixels(), PixelFormat::RGBA4444, rgba->GetPixels(),
                                         PixelFormat::RGBA8888, w, h));
  // The expected bytes are expanded from the packed image, not taken from rgba. Four bits a
  // channel lose detail, so the original pixels could differ from a correct file.
  std::vector<u8> expected(size_t(w) * h * 4);
  PixelFormat::ConvertPixels(expected.data(), PixelFormat::RGBA8888, packed->GetPixels(), PixelFormat::RGBA4444, w, h);

  CTGALoader loader;
  std::vector<u8> saved = SaveWith(loader, packed);
  // The header byte and the begin() + 18 below need a file that is really there.
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved[16], 32);
  EXPECT_TRUE(std::vector<u8>(saved.begin() + 18, saved.end()) == expected);
  // The conversion must happen on a copy: the caller's image keeps its packed format.
  EXPECT_EQ(packed->GetFormat(), PixelFormat::RGBA4444);

  TSmartPtr<CImage> dxt = new CImage(4, 4, PixelFormat::DXT5, String("d"));
  const std::vector<u8> block = ReadDDSBlocks("images/dds_dxt5_mips.dds");
  // A 4 x 4 DXT5 image is a single block of 16 bytes, so only the fixture's first block is used.
  // It decodes to 4 * 4 * 4 = 64 bytes.
  std::copy(block.begin(), block.begin() + 16, dxt->GetPixels());
  std::vector<u8> decoded(64);
  bool alpha = false;
  ASSERT_TRUE(DecompressDXT(decoded.data(), dxt->GetPixels(), PixelFormat::DXT5, 4, 4, alpha));
  saved = SaveWith(loader, dxt);
  ASSERT_EQ(saved.size(), 18u + 64);
  EXPECT_EQ(saved[16], 32);
  EXPECT_TRUE(std::vector<u8>(saved.begin() + 18, saved.end()) == decoded);

  // No image and an image without pixels both give no output at all, not a lone header.
  EXPECT_TRUE(SaveWith(loader, nullptr).empty());
  EXPECT_TRUE(SaveWith(loader, new CImage(String("no pixels"))).empty());
}

TEST(TGALoader, Swaps24BitPixelsOverSeveralReadPiecesFromMemoryAndFromAFile) {
  // 151 x 119 pixels: 53907 bytes, more than one piece of the swapping read,
  // the last piece ending inside a run of 16 pixels.
  const u32 width = 151, height = 119;
  // Width and height are below 256, so their low bytes at 12 and 14 are enough and the high bytes
  // stay zero.
  std::vector<u8> file(18, 0);
  file[2] = 2;
  file[12] = u8(width);
  file[14] = u8(height);
  file[16] = 24;
  std::vector<u8> expected;
  for (u32 i = 0; i < width * height; ++i) {
    // The channels step differently so that a missed swap shows: pixel 2 is b 14, g 7, r 12. Blue
    // and red agree only at pixel 1 and every 128 pixels after it.
    const u8 b = u8(i * 7), g = u8(i * 3 + 1), r = u8(i * 5 + 2);
    file.insert(file.end(), {b, g, r});
    expected.insert(expected.end(), {r, g, b});
  }
  // If the piece size ever grows past this picture, the read is no longer split and the test loses
  // its point, so it fails here instead.
  ASSERT_GT(expected.size(), ImageFileIO::kTransformPiece);

  TSmartPtr<CImage> fromMemory = LoadTGA(file);
  ASSERT_TRUE(fromMemory);
  EXPECT_TRUE(Pixels(*fromMemory) == expected);

  ScratchDir scratch;
  FILE* handle = std::fopen(scratch.Write("a.tga", file).c_str(), "rb");
  ASSERT_TRUE(handle);
  CStdFileStream stream;
  stream.Attach(handle, true, false);
  CTGALoader loader;
  TSmartPtr<CImage> fromFile = loader.Load(&stream, String("a.tga"));
  // The test closes the handle itself, before the assertions, so a failed load does not leave it
  // open. The image must not need the stream any more.
  std::fclose(handle);
  ASSERT_TRUE(fromFile);
  EXPECT_TRUE(Pixels(*fromFile) == expected);
}

TEST(TGALoader, CapturesOfEveryPixelLayoutWriteTheSameBottomUpFile) {
  // 3 x 2, top row red, green, blue; bottom row white, black, grey; as RGB.
  const std::vector<u8> picture = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  // The picture as four-byte pixels in the given channel and row order.
  const auto layout = [&picture](bool blueFirst, bool topRowFirst) {
    std::vector<u8> pixels;
    for (u32 row = 0; row < 2; ++row) {
      // Each picture row is 9 bytes. With the bottom row first, row 0 starts at offset 9, the
      // white pixel, and row 1 at offset 0.
      const u8* rgb = picture.data() + (topRowFirst ? row : 1 - row) * 9;
      for (u32 x = 0; x < 3; ++x, rgb += 3) {
        // Red comes out as 255, 0, 0, 255, or as 0, 0, 255, 255 with blue first. Green and the
        // opaque alpha keep their places.
        pixels.insert(pixels.end(), {blueFirst ? rgb[2] : rgb[0], rgb[1], blueFirst ? rgb[0] : rgb[2], 255});
      }
    }
    return pixels;
  };
  std::vector<u8> first;
  for (const bool blueFirst : {false, true}) {
    for (const bool topRowFirst : {false, true}) {
      SCOPED_TRACE(std::to_string(blueFirst) + " " + std::to_string(topRowFirst));
      const std::vector<u8> pixels = layout(blueFirst, topRowFirst);
      CMemoryStream stream;
      ASSERT_TRUE(WriteCaptureTGA(&stream, 3, 2, {pixels.data(), blueFirst, topRowFirst}));
      const std::vector<u8> file(stream.GetData(), stream.GetData() + stream.GetLength());
      ASSERT_EQ(file.size(), 18u + 3 * 2 * 3);
      EXPECT_EQ(file[17], 0) << "rows bottom first";
      // Only the first layout is checked by Pillow. The other three must match its file byte for
      // byte, which makes them right as well.
      if (first.empty()) {
        first = file;
        u32 width = 0, height = 0;
        EXPECT_EQ(PillowPixelsOf(file, "RGB", width, height), picture);
        EXPECT_EQ(width, 3u);
        EXPECT_EQ(height, 2u);
      } else {
        EXPECT_EQ(file, first);
      }
    }
  }

  const std::vector<u8> pixel(4, 0);
  // Sizes are 16-bit fields in the header: 0x10000 is the first value that no longer fits and
  // would be stored as 0.
  for (const auto& [width, height] : {std::pair<u32, u32>{0, 1}, {1, 0}, {0x10000, 1}, {1, 0x10000}}) {
    CMemoryStream stream;
    EXPECT_FALSE(WriteCaptureTGA(&stream, width, height, {pixel.data(), false, false})) << width << " x " << height;
    // The refusal must come before anything is written. It must also come before the pixels are
    // read, as the buffer holds a single pixel whatever size is claimed.
    EXPECT_EQ(stream.GetLength(), 0u);
  }
  EXPECT_FALSE(WriteCaptureTGA(nullptr, 1, 1, {pixel.data(), false, false}));
}
