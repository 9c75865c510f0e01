// CTextureManager::ConvertForDevice: the families a block-compressed image
// becomes on devices with and without S3TC and ATC.

#include "CodecTestSupport.h"

#include "platform/Platform.h"
#include "render/BlockCodecs.h"
#include "render/PixelFormat.h"
#include "render/TextureManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vost {
namespace {

namespace PF = PixelFormat;

// Converts small block-compressed images for devices with different capability bits and checks the
// answer, the image's format afterwards and that of its mips. A platform object made by the test
// supplies the bits and has to exist before the conversion, which is not handed a device. The
// helpers build the sources: encoded test pictures with one mip, an ETC1 image whose sides are not
// multiples of four, and PVRTC without mips. The bits can be combined, so kS3TC | kATC is 0xC.
constexpr u32 kS3TC = 0x8;
constexpr u32 kATC = 0x4;

/// A platform answering a capability word of the test's choice.
class CDevicePlatform : public CPlatform {
 public:
  // Constructing the object is enough to install it, so each test keeps one in scope for as long
  // as it converts.
  explicit CDevicePlatform(u32 bits) : m_uBits(bits) { SetInstance(this); }
  u32 GetCapabilities() override { return m_uBits; }
  u32 m_uBits;
};

/// An RGBA picture with an alpha ramp, encoded by `encode` into `format`,
/// with a half-size mip encoded the same way.
TSmartPtr<CImage> Encoded(u32 format, bool (*encode)(u8*, const u8*, u32, u32, u32)) {
  TSmartPtr<CImage> image = new CImage(8, 8, format, String("t"));
  for (u32 s : {8u, 4u}) {
    const std::vector<u8> rgba = test::MakeTestImage(s, s, s, 20);
    // At size 8 the level is the image itself, so the encoder fills the base in place. At size 4
    // it is a new image, which is then added as the mip.
    TSmartPtr<CImage> level = s == 8 ? image : TSmartPtr<CImage>(new CImage(s, s, format, String("t")));
    // An ASSERT cannot be used in a function that returns a value, so a failed encode is recorded
    // and the image is still returned.
    EXPECT_TRUE(encode(level->GetPixels(), rgba.data(), PF::RGBA8888, s, s));
    if (s != 8) image->AddMip(level);
  }
  return image;
}

/// The 6x6 ETC1 fixture (etc1tool's blocks), with a 3x3 mip.
TSmartPtr<CImage> Etc1SixBySix() {
  const std::vector<u8> blocks = test::ReadBytes(test::CodecDataPath("etc1_6x6.etc1"));
  TSmartPtr<CImage> image = new CImage(6, 6, PF::ETC1, String("t"));
  EXPECT_EQ(blocks.size(), image->GetDataSize());
  // The smaller of the two sizes bounds the copy, so a fixture of the wrong length fails the check
  // above without running past either buffer.
  std::copy(blocks.begin(), blocks.begin() + std::min<size_t>(blocks.size(), image->GetDataSize()), image->GetPixels());
  TSmartPtr<CImage> mip = new CImage(3, 3, PF::ETC1, String("t"));
  const std::vector<u8> rgba = test::MakeTestImage(3, 3, 3, 20);
  EXPECT_TRUE(CompressETC1(mip->GetPixels(), rgba.data(), PF::RGBA8888, 3, 3));
  image->AddMip(mip);
  return image;
}

/// An 8x8 PVRTC 4-bit image.
TSmartPtr<CImage> Pvrtc() {
  TSmartPtr<CImage> image = new CImage(8, 8, PF::PVRTC4, String("p"));
  // The content does not matter: the tests compare formats and not pixels, and PVRTC data has no
  // invalid bit patterns.
  const std::vector<u8> blocks = test::RandomBytes(image->GetDataSize(), 4);
  std::copy(blocks.begin(), blocks.end(), image->GetPixels());
  return image;
}

// Holds a function and not an image, so each source is built fresh after its platform is
// installed, and no case sees an image that another has converted.
struct SCase {
  const char* what;
  TSmartPtr<CImage> (*make)();
  u32 device;
  bool result;
  u32 format;  // afterwards, mips too
};

TEST(TextureConvert, FamiliesByDevice) {
  const SCase cases[] = {
      {"DXT5 on S3TC stays", [] { return Encoded(PF::DXT5, CompressDXT5); }, kS3TC, true, PF::DXT5},
      {"DXT5 on ATC is transcoded", [] { return Encoded(PF::DXT5, CompressDXT5); }, kATC, true,
       PF::ATC_INTERPOLATED_ALPHA},
      {"DXT1 on neither counts as alpha", [] { return Encoded(PF::DXT1, CompressDXT1); }, 0, true, PF::RGBA4444},
      {"ETC1 on S3TC", [] { return Encoded(PF::ETC1, CompressETC1); }, kS3TC, true, PF::DXT1},
      {"ETC1 on neither", [] { return Encoded(PF::ETC1, CompressETC1); }, 0, true, PF::RGB565},
      // A PVRTC decode for a family request always keeps its alpha.
      {"PVRTC on ATC", [] { return Pvrtc(); }, kATC, true, PF::ATC_INTERPOLATED_ALPHA},
      {"PVRTC on neither", [] { return Pvrtc(); }, 0, true, PF::RGBA4444},
      {"ETC1 6x6 fails both encoders", Etc1SixBySix, kS3TC | kATC, true, PF::RGB565},
      {"ATC without ATC", [] { return Encoded(PF::ATC_RGB, CompressATC); }, kS3TC, false, PF::ATC_RGB},
      {"ATC with ATC answers", [] { return Encoded(PF::ATC_RGB, CompressATC); }, kATC, true, PF::ATC_RGB},
  };
  for (const SCase& c : cases) {
    // Made anew in each round, before the image, so that the conversion sees this case's bits.
    CDevicePlatform platform(c.device);
    TSmartPtr<CImage> image = c.make();
    EXPECT_EQ(CTextureManager::ConvertForDevice(image.Get(), String("t"), 0, 0x05200000), c.result) << c.what;
    // Checked for refusals too: ATC without the ATC bit answers false and must still be ATC_RGB,
    // not half converted.
    EXPECT_EQ(image->GetFormat(), c.format) << c.what;
    // The mips must follow the base into the same format. The PVRTC images have none, so the loop
    // does nothing for them.
    for (u32 i = 0; i < image->GetMipCount(); ++i) {
      EXPECT_EQ(image->GetMipLevel(i)->GetFormat(), c.format) << c.what << " mip " << i;
    }
  }
}

TEST(TextureConvert, Etc2FailsOnEveryDevice) {
  for (u32 device : {0u, kS3TC, kATC, kS3TC | kATC, 0x40u}) {
    CDevicePlatform platform(device);
    // The pixels are never filled in, as the refusal depends on the format alone.
    TSmartPtr<CImage> image = new CImage(8, 8, PF::ETC2_RGB8, String("e"));
    EXPECT_FALSE(CTextureManager::ConvertForDevice(image.Get(), String("e"), 0, 0x05200000)) << device;
    EXPECT_EQ(image->GetFormat(), PF::ETC2_RGB8);
  }
}

}  // namespace
}  // namespace vost
