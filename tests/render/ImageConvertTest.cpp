// CImage::Convert across the format families, checked against the codecs
// it is built on.

#include "ImageTestSupport.h"

#include "render/BlockCodecs.h"
#include "render/PixelFormat.h"

using namespace vost;
using namespace vost::test;

namespace {

// Runs CImage::Convert on small pictures and compares the outcome with what the block codecs and
// PixelFormat::ConvertPixels give for the same pixels, so the expected bytes are computed at run
// time and not stored. Picture supplies RGBA8888 sources, Encoded packs them with a codec
// function, and DecodedOpaque takes one through ETC1 and back to get an image marked opaque.
// Convert changes the image it is called on, so the tests take their expected bytes before the
// call. A target can be an exact format or a whole family or class, and the tests fix which format
// each request ends in. A side of 8 gives two by two blocks of 4 x 4.
constexpr u32 kSide = 8;

// An RGBA8888 picture with an alpha ramp.
TSmartPtr<CImage> Picture(u32 side = kSide) {
  TSmartPtr<CImage> image = new CImage(side, side, PixelFormat::RGBA8888, String("pic"));
  const std::vector<u8> pixels = MakeTestImage(side, side, 5, 20);
  // The copy is bounded by the vector and not by the image, so MakeTestImage must give no more
  // than the side * side * 4 bytes the image holds.
  std::copy(pixels.begin(), pixels.end(), image->GetPixels());
  return image;
}

// The picture encoded with `encode`, as an image of `format`.
TSmartPtr<CImage> Encoded(u32 format, bool (*encode)(u8*, const u8*, u32, u32, u32)) {
  TSmartPtr<CImage> source = Picture();
  TSmartPtr<CImage> image = new CImage(kSide, kSide, format, String("pic"));
  // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
  // function that returns an image.
  EXPECT_TRUE(encode(image->GetPixels(), source->GetPixels(), PixelFormat::RGBA8888, kSide, kSide));
  return image;
}

// An RGBA8888 image whose alpha mode says "decoded, opaque": an ETC1 image
// decoded.
TSmartPtr<CImage> DecodedOpaque() {
  // ETC1 stores no alpha, so the ramp of Picture is lost here and the decode can mark its result
  // opaque. Opacity is thus known from the alpha mode, while the format is RGBA8888 just as for
  // Picture.
  TSmartPtr<CImage> image = Encoded(PixelFormat::ETC1, CompressETC1);
  EXPECT_TRUE(image->Convert(PixelFormat::RGBA8888, false));
  EXPECT_EQ(image->GetAlphaMode(), kImageAlphaDecodedOpaque);
  return image;
}

// The reference decode to tightly packed RGBA8888, four bytes a pixel. What is not S3TC goes to
// the ETC1 decoder, so callers may pass images of these two families and no others.
std::vector<u8> Decode(const CImage& image) {
  std::vector<u8> rgba(size_t(image.GetWidth()) * image.GetHeight() * 4);
  bool alpha = true;
  if (PixelFormat::GetFamily(image.GetFormat()) == PixelFormat::FAMILY_S3TC) {
    EXPECT_TRUE(
        DecompressDXT(rgba.data(), image.GetPixels(), image.GetFormat(), image.GetWidth(), image.GetHeight(), alpha));
  } else {
    EXPECT_TRUE(
        DecompressETC1ToRGBA(rgba.data(), image.GetPixels(), image.GetFormat(), image.GetWidth(), image.GetHeight()));
  }
  return rgba;
}

}  // namespace

TEST(ImageConvert, AnImageThatAnswersTheRequestIsLeftAlone) {
  TSmartPtr<CImage> plain = Picture();
  TSmartPtr<CImage> dxt = Encoded(PixelFormat::DXT5, CompressDXT5);
  // The raw pointers stay valid because `plain` and `dxt` hold the images for the whole test. Each
  // image serves two rows, which works because a satisfied request changes nothing.
  const struct {
    CImage* image;
    u32 target;
  } cases[] = {{plain.Get(), PixelFormat::RGBA8888},
               {plain.Get(), PixelFormat::FAMILY_PLAIN},
               {dxt.Get(), PixelFormat::FAMILY_S3TC},
               {dxt.Get(), PixelFormat::DXT5}};
  for (const auto& c : cases) {
    const u8* pixels = c.image->GetPixels();
    const u32 format = c.image->GetFormat();
    EXPECT_TRUE(c.image->Convert(c.target, true));
    // An equal pointer shows more than equal bytes would: the buffer was not even replaced by an
    // identical copy.
    EXPECT_EQ(c.image->GetPixels(), pixels);
    EXPECT_EQ(c.image->GetFormat(), format);
  }
}

// A family leaves the choice to Convert: S3TC becomes DXT5 for a picture with alpha and DXT1 for
// an opaque one, and ATC splits the same way. An exact format wins over alpha, so DXT1 and ETC1
// are produced even from the picture with the ramp.
TEST(ImageConvert, EncodingPicksTheCodeByAlpha) {
  // Each result equals the codec's own output for the same pixels.
  const struct {
    bool opaque;
    u32 target, format;
    bool (*encode)(u8*, const u8*, u32, u32, u32);
  } cases[] = {
      {false, PixelFormat::FAMILY_S3TC, PixelFormat::DXT5, CompressDXT5},
      {true, PixelFormat::FAMILY_S3TC, PixelFormat::DXT1, CompressDXT1},
      {false, PixelFormat::DXT1, PixelFormat::DXT1, CompressDXT1},
      {false, PixelFormat::FAMILY_ATC, PixelFormat::ATC_INTERPOLATED_ALPHA, CompressATCInterpolated},
      {true, PixelFormat::FAMILY_ATC, PixelFormat::ATC_RGB, CompressATC},
      {true, PixelFormat::FAMILY_ETC1, PixelFormat::ETC1, CompressETC1},
      {false, PixelFormat::ETC1, PixelFormat::ETC1, CompressETC1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.target << (c.opaque ? " opaque" : " alpha"));
    TSmartPtr<CImage> image = c.opaque ? DecodedOpaque() : Picture();
    std::vector<u8> expected(PixelFormat::GetDataSize(c.format, kSide, kSide));
    // Encoded from the image itself, since the opaque source has been through ETC1 and no longer
    // equals Picture. This has to come before Convert, which replaces the RGBA8888 pixels.
    ASSERT_TRUE(c.encode(expected.data(), image->GetPixels(), PixelFormat::RGBA8888, kSide, kSide));
    ASSERT_TRUE(image->Convert(c.target, false));
    EXPECT_EQ(image->GetFormat(), c.format);
    EXPECT_TRUE(Pixels(*image) == expected);
  }
}

// Asking for the family is not the same as asking for the format. ETC1 cannot hold alpha, so the
// family request falls back to RGBA4444, while the exact PixelFormat::ETC1 in the test above
// encodes and drops it.
TEST(ImageConvert, ETC1RequestsForImagesWithAlphaGiveRGBA4444) {
  // An RGB888 image too: its RGBA8888 step has alpha mode 1, and only the
  // decoded modes carry over.
  TSmartPtr<CImage> rgb = new CImage(kSide, kSide, PixelFormat::RGB888, String("rgb"));
  // Only formats are checked in this loop, so `rgb` needs no pixel content.
  for (TSmartPtr<CImage> image : {Picture(), rgb}) {
    image->AddMip(Picture(4));
    ASSERT_TRUE(image->Convert(PixelFormat::FAMILY_ETC1, true));
    EXPECT_EQ(image->GetFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(image->GetMipLevel(0)->GetFormat(), PixelFormat::RGBA4444);
  }
}

TEST(ImageConvert, S3TCReachesATCByTranscodingInPlace) {
  // The block kind decides the ATC code, not the request.
  const struct {
    u32 format, target, result;
    bool (*encode)(u8*, const u8*, u32, u32, u32);
  } cases[] = {
      {PixelFormat::DXT1, PixelFormat::FAMILY_ATC, PixelFormat::ATC_RGB, CompressDXT1},
      {PixelFormat::DXT5, PixelFormat::ATC_RGB, PixelFormat::ATC_INTERPOLATED_ALPHA, CompressDXT5},
  };
  for (const auto& c : cases) {
    TSmartPtr<CImage> image = Encoded(c.format, c.encode);
    std::vector<u8> expected = Pixels(*image);
    u32 code = c.format;
    // Transcoding overwrites the blocks it is given, so the reference run works on a copy and the
    // image still holds its DXT blocks when Convert starts.
    ASSERT_TRUE(TranscodeDXTToATC(expected.data(), code, kSide, kSide));
    const u8* pixels = image->GetPixels();
    ASSERT_TRUE(image->Convert(c.target, false));
    // In the second row Convert succeeds with a format other than the exact one asked for: DXT5
    // blocks become ATC_INTERPOLATED_ALPHA although ATC_RGB was the target. A caller has to read
    // the format back.
    EXPECT_EQ(image->GetFormat(), c.result);
    EXPECT_EQ(image->GetPixels(), pixels);
    EXPECT_TRUE(Pixels(*image) == expected);
  }
}

TEST(ImageConvert, DecodingToPlainClassesKeepsWhatDecodingFound) {
  // `alpha` is the mode expected after the whole conversion. A decoded mode survives the step from
  // RGBA8888 to a smaller format with alpha, such as RGBA4444 or LA88, but RGB565 has no alpha and
  // ends at kImageAlphaNone.
  const struct {
    u32 format;
    bool (*encode)(u8*, const u8*, u32, u32, u32);
    u32 target, result;
    i32 alpha;
  } cases[] = {
      {PixelFormat::ETC1, CompressETC1, PixelFormat::CLASS_PACKED16, PixelFormat::RGB565, kImageAlphaNone},
      {PixelFormat::DXT1, CompressDXT1, PixelFormat::CLASS_PACKED16, PixelFormat::RGBA4444, kImageAlphaDecoded},
      {PixelFormat::DXT5, CompressDXT5, PixelFormat::CLASS_PACKED16, PixelFormat::RGBA4444, kImageAlphaDecoded},
      {PixelFormat::DXT5, CompressDXT5, PixelFormat::CLASS_LUMINANCE, PixelFormat::LA88, kImageAlphaDecoded},
      {PixelFormat::ETC1, CompressETC1, PixelFormat::RGBA8888, PixelFormat::RGBA8888, kImageAlphaDecodedOpaque},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.format << " to " << c.target);
    TSmartPtr<CImage> image = Encoded(c.format, c.encode);
    const std::vector<u8> decoded = Decode(*image);
    std::vector<u8> expected(PixelFormat::GetDataSize(c.result, kSide, kSide));
    // The expected bytes take two steps, codec to RGBA8888 and then ConvertPixels to the result
    // format. Any other route inside Convert would have to give the same bytes.
    PixelFormat::ConvertPixels(expected.data(), c.result, decoded.data(), PixelFormat::RGBA8888, kSide, kSide);
    ASSERT_TRUE(image->Convert(c.target, false));
    EXPECT_EQ(image->GetFormat(), c.result);
    EXPECT_EQ(image->GetAlphaMode(), c.alpha);
    EXPECT_TRUE(Pixels(*image) == expected);
  }
}

TEST(ImageConvert, PVRTCDecodesWithAlphaOnlyWhenTheRequestMayHaveIt) {
  std::vector<u8> file = ReadImageFixture("pvr3_pvrtc4.pvr");
  for (u32 target : {PixelFormat::RGB565, PixelFormat::CLASS_PACKED16}) {
    TSmartPtr<CImage> image = new CImage(256, 128, PixelFormat::PVRTC4, String("pvr"));
    // Skips the 52-byte version-3 header. The rest must fit the 256 * 128 / 2 = 16384 bytes of the
    // PVRTC4 image, so the fixture can have neither metadata nor mips.
    std::copy(file.begin() + 52, file.end(), image->GetPixels());
    std::vector<u8> decoded(256 * 128 * 4);
    bool alpha = false;
    // The flag is false for RGB565, which has no room for alpha, and true for the class, where
    // Convert may still pick a format with alpha.
    ASSERT_TRUE(DecompressPVRTCToRGBA(decoded.data(), image->GetPixels(), PixelFormat::PVRTC4, 256, 128,
                                      target != PixelFormat::RGB565, alpha));
    ASSERT_TRUE(image->Convert(target, false));
    const u32 result = target == PixelFormat::RGB565 ? PixelFormat::RGB565 : PixelFormat::RGBA4444;
    std::vector<u8> expected(PixelFormat::GetDataSize(result, 256, 128));
    PixelFormat::ConvertPixels(expected.data(), result, decoded.data(), PixelFormat::RGBA8888, 256, 128);
    EXPECT_EQ(image->GetFormat(), result);
    EXPECT_EQ(image->GetAlphaMode(), target == PixelFormat::RGB565 ? kImageAlphaNone : kImageAlphaDecoded);
    EXPECT_TRUE(Pixels(*image) == expected);
  }
}

TEST(ImageConvert, MipsFollowTheCodeChosenForTheTopLevel) {
  TSmartPtr<CImage> image = Picture();
  image->AddMip(Picture(4));
  image->AddMip(Picture(2));
  ASSERT_TRUE(image->Convert(PixelFormat::FAMILY_S3TC, true));
  EXPECT_EQ(image->GetFormat(), PixelFormat::DXT5);
  // The 2 x 2 level is smaller than a block and is still encoded, as one whole DXT5 block.
  for (u32 i = 0; i < 2; ++i) EXPECT_EQ(image->GetMipLevel(i)->GetFormat(), PixelFormat::DXT5);

  TSmartPtr<CImage> untouched = Picture();
  untouched->AddMip(Picture(4));
  // With false as the second argument the mips keep their old format, so the chain is mixed
  // afterwards: RGB565 on top, RGBA8888 below.
  ASSERT_TRUE(untouched->Convert(PixelFormat::RGB565, false));
  EXPECT_EQ(untouched->GetMipLevel(0)->GetFormat(), PixelFormat::RGBA8888);
}

TEST(ImageConvert, FailuresLeaveTheImageAsTheRulesSay) {
  // Encodes that fail leave RGBA8888 behind; everything else leaves the image
  // as it was.
  const struct {
    // `after` is the format left by the failed call. Encoding goes through RGBA8888 first, so an
    // RGB888 source whose encode fails stays at that step, while a target that is refused outright
    // never gets there.
    const char* what;
    u32 format, side, target, after;
  } cases[] = {
      {"DXT3 is never encoded", PixelFormat::RGB888, 8, PixelFormat::DXT3, PixelFormat::RGBA8888},
      {"ATC explicit alpha", PixelFormat::RGB888, 8, PixelFormat::ATC_EXPLICIT_ALPHA, PixelFormat::RGBA8888},
      {"a side of 6 cannot be blocked", PixelFormat::RGB565, 6, PixelFormat::FAMILY_S3TC, PixelFormat::RGBA8888},
      {"PVRTC is never produced", PixelFormat::RGB888, 8, PixelFormat::FAMILY_PVRTC, PixelFormat::RGB888},
      {"nor ETC2", PixelFormat::RGB888, 8, PixelFormat::ETC2_RGB8, PixelFormat::RGB888},
      {"ATC is never decoded", PixelFormat::ATC_RGB, 8, PixelFormat::RGB565, PixelFormat::ATC_RGB},
      {"nor ETC2", PixelFormat::ETC2_RGBA8, 8, PixelFormat::FAMILY_PLAIN, PixelFormat::ETC2_RGBA8},
      {"no such class", PixelFormat::RGB888, 8, 0x05300000, PixelFormat::RGB888},
      {"no such plain format", PixelFormat::RGB888, 8, 0x05082002, PixelFormat::RGB888},
      {"no such family", PixelFormat::RGB888, 8, 0x06000000, PixelFormat::RGB888},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSmartPtr<CImage> image = new CImage(c.side, c.side, c.format, String("f"));
    const std::vector<u8> before = Pixels(*image);
    EXPECT_FALSE(image->Convert(c.target, false));
    EXPECT_EQ(image->GetFormat(), c.after);
    // Bytes are comparable only while the format is unchanged: an 8 x 8 RGB888 image has 192
    // bytes, its RGBA8888 form 256.
    if (c.after == c.format) {
      EXPECT_TRUE(Pixels(*image) == before);
    }
  }
  // An image with a name and no pixels has nothing to convert, so even a plain target fails.
  TSmartPtr<CImage> empty = new CImage(String("nothing"));
  EXPECT_FALSE(empty->Convert(PixelFormat::RGB565, false));
}
