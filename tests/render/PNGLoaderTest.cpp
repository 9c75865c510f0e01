// The PNG loader against Pillow's decode of the same files, and its limits.

#include "ImageTestSupport.h"

#include "render/PNGLoader.h"
#include "render/PixelFormat.h"

using namespace vost;
using namespace vost::test;

namespace {

TSmartPtr<CImage> LoadPNG(std::vector<u8>& bytes) {
  CPNGLoader loader;
  return LoadFrom(loader, bytes, "textures/a.png");
}

}  // namespace

TEST(PNGLoader, DecodesEveryKindToRGBA8888AsPillowDoes) {
  // Palette with a transparent entry, grey with alpha, Adam7 interlacing,
  // and 16 bits per channel with an sRGB chunk (narrowed by rounding here and
  // by truncation in Pillow, hence the tolerance of 1).
  const struct {
    const char* file;
    int tolerance;
  } cases[] = {
      {"png_rgba.png", 0},       {"png_palette.png", 0},    {"png_grey_alpha.png", 0},
      {"png_interlaced.png", 0}, {"png_rgb16_srgb.png", 1},
  };
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& c : cases) files.emplace_back("RGBA", ImagePath(c.file));
  const std::vector<SPillowImage> expected = PillowDecode(files);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].file);
    std::vector<u8> bytes = ReadImageFixture(cases[i].file);
    TSmartPtr<CImage> image = LoadPNG(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->GetWidth(), expected[i].width);
    EXPECT_EQ(image->GetHeight(), expected[i].height);
    EXPECT_STREQ(image->GetName().c_str(), "textures/a.png");
    EXPECT_LE(MaxDifference(Pixels(*image), expected[i].pixels), cases[i].tolerance);
  }
}

TEST(PNGLoader, TakesAFileOfTenMebibytesAndNotOneByteMore) {
  // Padding after the image's end chunk: the decoder stops at that chunk.
  std::vector<u8> bytes = ReadImageFixture("png_rgba.png");
  bytes.resize(CPNGLoader::kMaxFileSize, 0);
  EXPECT_TRUE(LoadPNG(bytes));
  bytes.push_back(0);
  EXPECT_FALSE(LoadPNG(bytes));
}

TEST(PNGLoader, RefusesAHugeHeaderBeforeAllocatingForIt) {
  // 100000 x 100000 RGBA would be 40 GB: the sanitizer build aborts on such a
  // request, so getting here at all shows none was made.
  std::vector<u8> bytes = ReadImageFixture("png_huge_header.png");
  const i64 blocks = GetLiveBlockCount();
  EXPECT_FALSE(LoadPNG(bytes));
  EXPECT_EQ(GetLiveBlockCount(), blocks);
}

TEST(PNGLoader, RefusesDamagedFilesAndNeverSaves) {
  std::vector<u8> good = ReadImageFixture("png_rgba.png");
  std::vector<u8> truncated(good.begin(), good.end() - 30);
  std::vector<u8> corrupt = good;
  corrupt[40] ^= 0xFF;  // inside the compressed data: its checksum fails
  std::vector<u8> empty;
  for (std::vector<u8>* bytes : {&truncated, &corrupt, &empty}) EXPECT_FALSE(LoadPNG(*bytes));

  CPNGLoader loader;
  TSmartPtr<CImage> image = LoadPNG(good);
  CMemoryStream out;
  EXPECT_FALSE(loader.Save(&out, image));
  EXPECT_EQ(out.GetLength(), 0u);
}

TEST(PNGLoader, ReadsAStreamThatCannotTellItsLength) {
  // A compressed stream without a size claim answers kUnknownLength until its
  // end: the file is read in pieces.
  class CUnsizedStream : public CStream {
   public:
    using CStream::CStream;
    u32 GetLength() const override { return kUnknownLength; }
  };
  std::vector<u8> bytes = ReadImageFixture("png_rgba.png");
  CUnsizedStream stream(bytes.data(), u32(bytes.size()), false);
  CPNGLoader loader;
  TSmartPtr<CImage> image = loader.Load(&stream, String("unsized"));
  ASSERT_TRUE(image);
  TSmartPtr<CImage> reference = LoadPNG(bytes);
  EXPECT_EQ(Pixels(*image), Pixels(*reference));
}
