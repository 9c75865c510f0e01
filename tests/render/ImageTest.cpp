// CImage: sizes and limits, mips, clones, and the power-of-two resizing.

#include "ImageTestSupport.h"

#include "render/Image.h"
#include "render/PixelFormat.h"

using namespace vost;
using namespace vost::test;

namespace {

// An L8 image whose pixel (x, y) holds (x + 3y) mod 251.
TSmartPtr<CImage> Ramp(u32 width, u32 height) {
  TSmartPtr<CImage> image = new CImage(width, height, PixelFormat::L8, String("ramp"));
  for (u32 y = 0; y < height; ++y) {
    // L8 takes one byte a pixel and rows have no padding, so y * width + x is the byte offset.
    // Pixel (99, 63) holds (99 + 189) mod 251 = 37.
    for (u32 x = 0; x < width; ++x) image->GetPixels()[y * width + x] = u8((x + 3 * y) % 251);
  }
  return image;
}

}  // namespace

TEST(Image, ANamedImageIsEmptyReadyAndCountsAsPowerOfTwo) {
  CImage image(String("textures/a.png"));
  EXPECT_EQ(image.GetFormat(), 0u);
  EXPECT_EQ(image.GetWidth(), 0u);
  EXPECT_EQ(image.GetAlphaMode(), kImageAlphaUnknown);
  EXPECT_EQ(image.GetPixels(), nullptr);
  // Asking for a level that does not exist gives null and is no error.
  EXPECT_EQ(image.GetMipLevel(0), nullptr);
  EXPECT_TRUE(image.IsReady());
  EXPECT_TRUE(image.IsPowerOfTwo());
  EXPECT_STREQ(image.GetName().c_str(), "textures/a.png");
}

TEST(Image, ResetSizesThePixelsAndSetsAlphaFromTheFormat) {
  // A `size` of 0 marks a Reset that must fail and leave no pixels. Otherwise it is the byte
  // count: 3 * 5 * 3 = 45 for RGB888, and one whole block of 8 bytes for a single DXT1 pixel.
  const struct {
    u32 width, height, format, size;
    i32 alpha;
  } cases[] = {
      {3, 5, PixelFormat::RGB888, 45, kImageAlphaNone},
      {3, 5, PixelFormat::RGBA8888, 60, kImageAlphaChannel},
      {1, 1, PixelFormat::DXT1, 8, kImageAlphaNone},
      {2, 2, PixelFormat::DXT5, 16, kImageAlphaChannel},
      {8, 8, PixelFormat::PVRTC2, 32, kImageAlphaChannel},
      {4, 4, 0, 0, kImageAlphaNone},                         // no format: no pixels
      {4, 4, PixelFormat::FAMILY_S3TC, 0, kImageAlphaNone},  // a request, not a format
      {0, 4, PixelFormat::L8, 0, kImageAlphaNone},
      {16385, 1, PixelFormat::L8, 0, kImageAlphaNone},    // a side past the limit
      {4097, 4097, PixelFormat::L8, 0, kImageAlphaNone},  // too many pixels
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " " << std::hex << c.format);
    CImage image(String("i"));
    // Cleared first, so that the check below proves Reset sets the flag again, on failure too.
    image.ClearReady();
    EXPECT_EQ(image.Reset(c.width, c.height, c.format), c.size != 0);
    EXPECT_EQ(image.GetDataSize(), c.size);
    EXPECT_EQ(image.GetPixels() != nullptr, c.size != 0);
    EXPECT_EQ(image.GetAlphaMode(), c.alpha);
    EXPECT_TRUE(image.IsReady());
  }
  // 16384 * 1024 is 16777216 pixels, the same as 4096 x 4096, and is accepted. One more row is too
  // many, although both sides are within the side limit.
  EXPECT_TRUE(CImage::IsSizeAccepted(16384, 1024));
  EXPECT_FALSE(CImage::IsSizeAccepted(16384, 1025));
  // The count includes the top level and follows the longer side: 64, 32, 16, 8, 4, 2, 1 makes 7.
  EXPECT_EQ(CImage::GetMaxLevelCount(64, 16), 7u);
  EXPECT_EQ(CImage::GetMaxLevelCount(1, 1), 1u);
}

TEST(Image, ClonesAreDeepAndTakeMipsOnlyWhenAsked) {
  TSmartPtr<CImage> image = Ramp(8, 4);
  image->AddMip(Ramp(4, 2));
  image->AddMip(nullptr);  // not added
  // Makes the flag differ from that of a new image, so the clone can only be not ready by copying
  // it.
  image->ClearReady();
  ASSERT_EQ(image->GetMipCount(), 1u);

  TSmartPtr<CImage> bare = image->Clone(false);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->GetMipCount(), 0u);
  EXPECT_FALSE(bare->IsReady());
  EXPECT_NE(bare->GetPixels(), image->GetPixels());
  EXPECT_TRUE(Pixels(*bare) == Pixels(*image));
  EXPECT_STREQ(bare->GetName().c_str(), "ramp");

  TSmartPtr<CImage> full = image->Clone(true);
  ASSERT_EQ(full->GetMipCount(), 1u);
  EXPECT_NE(full->GetMipLevel(0), image->GetMipLevel(0));
  EXPECT_TRUE(Pixels(*full->GetMipLevel(0)) == Pixels(*image->GetMipLevel(0)));

  // A clone that runs out of memory anywhere is no clone at all.
  bool failedOnce = false;
  // Each pass makes a later allocation fail, so the failure moves through the steps of Clone. Once
  // n is past the last of them the clone succeeds.
  for (u32 n = 1; n <= 4; ++n) {
    FailNthAllocation(n);
    TSmartPtr<CImage> copy = image->Clone(true);
    // Switched off before the checks, which allocate vectors themselves.
    FailNthAllocation(0);
    if (!copy) {
      failedOnce = true;
      continue;
    }
    // A clone that was returned has to be complete; one that lost its mip to a failed allocation
    // would be caught here.
    ASSERT_EQ(copy->GetMipCount(), 1u);
    EXPECT_TRUE(Pixels(*copy->GetMipLevel(0)) == Pixels(*image->GetMipLevel(0)));
    EXPECT_TRUE(Pixels(*copy) == Pixels(*image));
  }
  // Without this the loop would also pass if no failure ever reached Clone.
  EXPECT_TRUE(failedOnce);
}

TEST(Image, PadToPowerOfTwoCopiesIntoTheCornerAndShrinksTheUVRect) {
  TSmartPtr<CImage> image = Ramp(100, 64);
  const std::vector<u8> before = Pixels(*image);
  Rect uv{0, 0, 1, 1};
  ASSERT_TRUE(image->PadToPowerOfTwo(2048, uv));
  EXPECT_EQ(image->GetWidth(), 128u);
  EXPECT_EQ(image->GetHeight(), 64u);
  // The rectangle shrinks to the part that holds the picture: 100 / 128 = 0.78125 across, and all
  // of the height, since 64 needed no padding.
  EXPECT_FLOAT_EQ(uv.width, 0.78125f);
  EXPECT_FLOAT_EQ(uv.height, 1.0f);
  for (u32 y = 0; y < 64; ++y) {
    for (u32 x = 0; x < 128; ++x) {
      // The row stride changes from 100 to 128, so rows have to be moved one by one. The 28 new
      // columns are zero.
      ASSERT_EQ(image->GetPixels()[y * 128 + x], x < 100 ? before[y * 100 + x] : 0) << x << "," << y;
    }
  }
  // Already powers of two: nothing changes, not even the rectangle.
  uv = Rect{0, 0, 1, 1};
  // The limit of 16 is below both sides, yet the call succeeds: it does not matter when no padding
  // is needed.
  EXPECT_TRUE(image->PadToPowerOfTwo(16, uv));
  EXPECT_EQ(image->GetWidth(), 128u);
  EXPECT_EQ(uv, (Rect{0, 0, 1, 1}));
}

TEST(Image, PaddingNeverShrinks) {
  TSmartPtr<CImage> image = Ramp(3000, 10);
  const std::vector<u8> before = Pixels(*image);
  Rect uv{0, 0, 1, 1};
  // The next power of two is 4096, past the limit of 2048, and padding to 2048 would cut the
  // picture.
  EXPECT_FALSE(image->PadToPowerOfTwo(2048, uv));
  EXPECT_EQ(uv, (Rect{0, 0, 1, 1}));
  EXPECT_FALSE(image->Pad(2999, 16));
  // One side that is too small is enough to refuse, even when the other would grow.
  EXPECT_FALSE(image->Pad(4096, 9));
  EXPECT_EQ(image->GetWidth(), 3000u);
  EXPECT_TRUE(Pixels(*image) == before);
}

TEST(Image, ScaleToPowerOfTwoResamplesWithinTheLimit) {
  TSmartPtr<CImage> image = Ramp(3000, 1000);
  ASSERT_TRUE(image->ScaleToPowerOfTwo(2048));
  // 3000 ends at the limit of 2048, while 1000 goes up to 1024, so the proportions are not kept.
  EXPECT_EQ(image->GetWidth(), 2048u);
  EXPECT_EQ(image->GetHeight(), 1024u);
  EXPECT_EQ(image->GetFormat(), PixelFormat::L8);
  EXPECT_EQ(image->GetDataSize(), 2048u * 1024);
  EXPECT_EQ(image->GetPixels()[0], 0);

  // Scaling keeps the format and takes the alpha mode from it.
  TSmartPtr<CImage> small = new CImage(2, 1, PixelFormat::RGBA8888, String("s"));
  const u8 pixels[] = {0, 0, 0, 0, 200, 100, 50, 250};
  std::copy(pixels, pixels + 8, small->GetPixels());
  small->AddMip(Ramp(1, 1));
  ASSERT_TRUE(small->Scale(4, 1));
  EXPECT_EQ(small->GetFormat(), PixelFormat::RGBA8888);
  EXPECT_EQ(small->GetAlphaMode(), kImageAlphaChannel);
  const std::vector<u8> after = Pixels(*small);
  EXPECT_TRUE(std::equal(pixels, pixels + 4, after.begin()));
  // Pixels 0, 2 and 3 of the four must equal source pixels 0, 1 and 1. Pixel 1 falls between the
  // two source pixels and is not checked.
  EXPECT_TRUE(std::equal(pixels + 4, pixels + 8, after.begin() + 8));
  EXPECT_TRUE(std::equal(pixels + 4, pixels + 8, after.begin() + 12));
  EXPECT_EQ(small->GetMipLevel(0)->GetWidth(), 1u);  // mips are not touched
}

TEST(Image, BlockImagesAreNeitherScaledNorPadded) {
  // A width of 12 is not a power of two, so the calls below have real work to refuse. The target
  // of 16 x 8 is whole blocks, which leaves the format as the reason.
  TSmartPtr<CImage> image = new CImage(12, 8, PixelFormat::DXT1, String("d"));
  const std::vector<u8> before = Pixels(*image);
  Rect uv{0, 0, 1, 1};
  EXPECT_FALSE(image->Scale(16, 8));
  EXPECT_FALSE(image->Pad(16, 8));
  EXPECT_FALSE(image->PadToPowerOfTwo(2048, uv));
  EXPECT_FALSE(image->ScaleToPowerOfTwo(2048));
  EXPECT_EQ(image->GetWidth(), 12u);
  EXPECT_EQ(image->GetFormat(), PixelFormat::DXT1);
  EXPECT_EQ(uv, (Rect{0, 0, 1, 1}));
}
