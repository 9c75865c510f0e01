// The JPEG loader against djpeg (the same library's own tool) and its limits.

#include "ImageTestSupport.h"

#include "render/JPEGLoader.h"
#include "render/PixelFormat.h"

using namespace vost;
using namespace vost::test;

namespace {

TSmartPtr<CImage> LoadJPEG(std::vector<u8>& bytes) {
  CJPEGLoader loader;
  return LoadFrom(loader, bytes, "textures/a.jpg");
}

}  // namespace

TEST(JPEGLoader, DecodesAsDjpegDoesByteForByte) {
  for (const char* file : {"jpeg_baseline.jpg", "jpeg_progressive.jpg", "jpeg_grey.jpg", "jpeg_2048.jpg"}) {
    SCOPED_TRACE(file);
    std::vector<u8> bytes = ReadImageFixture(file);
    TSmartPtr<CImage> image = LoadJPEG(bytes);
    ASSERT_TRUE(image);
    u32 width, height, components;
    const std::vector<u8> expected = DjpegPixels(ImagePath(file), width, height, components);
    EXPECT_EQ(image->GetFormat(), components == 1 ? PixelFormat::L8 : PixelFormat::RGB888);
    EXPECT_EQ(image->GetWidth(), width);
    EXPECT_EQ(image->GetHeight(), height);
    EXPECT_TRUE(Pixels(*image) == expected);
  }
}

TEST(JPEGLoader, RefusesCMYKAndSidesAbove2048) {
  for (const char* file : {"jpeg_cmyk.jpg", "jpeg_2049.jpg"}) {
    std::vector<u8> bytes = ReadImageFixture(file);
    EXPECT_FALSE(LoadJPEG(bytes)) << file;
  }
}

TEST(JPEGLoader, LibraryErrorsFailTheLoadWithoutLeaking) {
  // Each of these ends in the library's error exit, which jumps back into the
  // loader; the leak check of the sanitizer build sees what it leaves.
  std::vector<u8> good = ReadImageFixture("jpeg_baseline.jpg");
  std::vector<u8> headerOnly(good.begin(), good.begin() + 2);
  std::vector<u8> noFrame = {0xFF, 0xD8, 0xFF, 0xD9};
  std::vector<u8> noHeight = good;
  for (size_t i = 0; i + 8 < noHeight.size(); ++i) {
    if (noHeight[i] == 0xFF && noHeight[i + 1] == 0xC0) {  // the frame header: length, precision, height
      noHeight[i + 5] = noHeight[i + 6] = 0;
      break;
    }
  }
  ASSERT_NE(noHeight, good);
  std::vector<u8> empty;
  const i64 blocks = GetLiveBlockCount();
  for (std::vector<u8>* bytes : {&headerOnly, &noFrame, &noHeight, &empty}) EXPECT_FALSE(LoadJPEG(*bytes));
  EXPECT_EQ(GetLiveBlockCount(), blocks);
}

TEST(JPEGLoader, ATruncatedScanStillDecodesAsTheLibraryDoes) {
  // Running out of data mid-scan is a warning: the rest is filled in, as
  // djpeg does it.
  std::vector<u8> good = ReadImageFixture("jpeg_baseline.jpg");
  std::vector<u8> cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() * 2 / 3));
  TSmartPtr<CImage> image = LoadJPEG(cut);
  ASSERT_TRUE(image);
  ScratchDir scratch;
  u32 width, height, components;
  EXPECT_TRUE(Pixels(*image) == DjpegPixels(scratch.Write("cut.jpg", cut), width, height, components));
}

TEST(JPEGLoader, TakesAFileOfFiveMebibytesAndNotOneByteMore) {
  std::vector<u8> bytes = ReadImageFixture("jpeg_grey.jpg");
  bytes.resize(CJPEGLoader::kMaxFileSize, 0);  // after the end marker: never read
  EXPECT_TRUE(LoadJPEG(bytes));
  bytes.push_back(0);
  EXPECT_FALSE(LoadJPEG(bytes));
}
