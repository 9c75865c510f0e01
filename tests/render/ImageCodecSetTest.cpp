// "ptx" files: PNG or JPEG by their first bytes.

#include "ImageTestSupport.h"

#include "render/ImageCodecSet.h"
#include "render/JPEGLoader.h"
#include "render/PNGLoader.h"

using namespace vost;
using namespace vost::test;

// Loads each fixture through the set and again through the loader its contents call for; equal
// format and pixels show that the set picked the right one. Both get the name a.ptx, so the
// extension gives no hint.
TEST(ImageCodecSet, ChoosesTheDecoderByTheFirstBytes) {
  const struct {
    const char* file;
    bool png;
  } cases[] = {{"png_palette.png", true}, {"jpeg_progressive.jpg", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<u8> bytes = ReadImageFixture(c.file);
    CImageCodecSet set;
    TSmartPtr<CImage> image = LoadFrom(set, bytes, "a.ptx");
    ASSERT_TRUE(image);
    CPNGLoader png;
    CJPEGLoader jpeg;
    TSmartPtr<CImage> direct = c.png ? LoadFrom(png, bytes) : LoadFrom(jpeg, bytes);
    EXPECT_EQ(image->GetFormat(), direct->GetFormat());
    EXPECT_TRUE(Pixels(*image) == Pixels(*direct));
    EXPECT_STREQ(image->GetName().c_str(), "a.ptx");
  }
}

// A failed load must leave the position at 0, so that the same stream can still be read from its
// start. One input has an unsupported signature, the other starts like a JPEG but is too short.
TEST(ImageCodecSet, AnythingElseFailsWithoutMovingTheStream) {
  std::vector<u8> tga = ReadImageFixture("tga_24.tga");
  std::vector<u8> shortJPEG = {0xFF, 0xD8, 0xFF};  // fewer than the 8 bytes looked at
  CImageCodecSet set;
  for (std::vector<u8>* bytes : {&tga, &shortJPEG}) {
    CStream stream(bytes->data(), u32(bytes->size()), false);
    ASSERT_TRUE(stream.Seek(0, IStream::kSeekStart));
    EXPECT_FALSE(set.Load(&stream, String("x.ptx")));
    EXPECT_EQ(stream.Tell(), 0u);
  }
  std::vector<u8> png = ReadImageFixture("png_rgba.png");
  EXPECT_FALSE(set.Save(nullptr, LoadFrom(set, png)));
}
