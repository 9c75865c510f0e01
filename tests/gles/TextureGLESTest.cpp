// OpenGL ES textures on Mesa: every engine pixel format GL takes, uploaded
// and drawn 1:1, reads back as its source (compressed ones as the public
// reference tools decode them); sampling flags, mip chains, failed uploads.

#include "../render/CodecTestSupport.h"
#include "TextureDrawSupport.h"
#include "foundation/Stream.h"
#include "gles/TextureGLES.h"
#include "render/DDSLoader.h"
#include "render/PNGLoader.h"
#include "render/PixelFormat.h"
#include "render/TextureManager.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vost {
namespace {

namespace PF = PixelFormat;
using test::ReadBytes;
using test::RunTool;
using test::ScratchDir;

const std::string kCodecData = std::string(VOST_SOURCE_DIR) + "/tests/render/data/";

// Fills all the bytes GetDataSize reports, not width * height pixels, so one helper serves the
// plain and the block-compressed formats.
TSmartPtr<CImage> Filled(u32 width, u32 height, u32 code, unsigned seed) {
  TSmartPtr<CImage> image = new CImage(width, height, code, String("t"));
  const std::vector<u8> bytes = test::RandomBytes(image->GetDataSize(), seed);
  std::copy(bytes.begin(), bytes.end(), image->GetPixels());
  return image;
}

// `rgba` holds red in its low byte and alpha in its high one: 0xFF00FF00 is opaque green and reads
// back as 0, 255, 0, 255.
TSmartPtr<CImage> Solid(u32 side, u32 rgba) {
  TSmartPtr<CImage> image = new CImage(side, side, PF::RGBA8888, String("s"));
  for (u32 i = 0; i < side * side; ++i) PF::PackPixel(PF::RGBA8888, rgba, image->GetPixels() + i * 4);
  return image;
}

/// Every pixel of `drawn` against `expected` (RGBA rows), channels within
/// `tolerance`; `skipAlpha` leaves the fourth byte out.
void ExpectPixels(const std::vector<u8>& drawn, const std::vector<u8>& expected, int tolerance, const char* what,
                  bool skipAlpha = false) {
  ASSERT_EQ(drawn.size(), expected.size()) << what;
  // Only the first largest difference is kept, so a bad image gives one failure instead of one per
  // channel. `at` is a byte offset: 30 is reported as pixel 7, channel 2.
  int worst = 0;
  size_t at = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    if (skipAlpha && i % 4 == 3) continue;
    const int d = std::abs(int(drawn[i]) - int(expected[i]));
    if (d > worst) worst = d, at = i;
  }
  EXPECT_LE(worst, tolerance) << what << ": pixel " << at / 4 << " channel " << at % 4 << " drew " << int(drawn[at])
                              << ", expected " << int(expected[at]);
}

class TextureGLES : public test::CTextureGLTest {
 protected:
  // Flags of 0 select nearest filtering, as FlagsChooseFilteringAndWrapping checks, so a 1:1 draw
  // returns texels without blending their neighbours in.
  TSmartPtr<CTexture> Make(CImage* image, u32 flags = 0) {
    return m_Manager.CreateTextureFromImage(image, String("t"), Rect{0, 0, 1, 1}, flags);
  }
  // The cast is unchecked; it holds because m_Manager is built on the OpenGL ES back end.
  static CTextureDataGLES* DataOf(const TSmartPtr<CTexture>& texture) {
    return static_cast<CTextureGLES*>(texture.Get())->GetData();
  }

  CTextureManager m_Manager{0xA, &CTextureBackEndGLES::Get()};
};

TEST_F(TextureGLES, PlainFormatsDrawAsTheirSource) {
  // The odd widths give rows that do not fill GL's default unpack alignment of four bytes: 5 RGB
  // pixels take 15 bytes, so a wrong alignment would shear the rows. The packed 16-bit formats may
  // differ by 1, because their narrow channels can be rounded differently when widened to 8 bits.
  const struct {
    const char* what;
    u32 code;
    u32 width, height;
    int tolerance;
  } cases[] = {
      {"RGB 5 wide", PF::RGB888, 5, 3, 0},
      {"RGB 7 wide", PF::RGB888, 7, 5, 0},
      {"RGBA", PF::RGBA8888, 6, 4, 0},
      {"L 5 wide", PF::L8, 5, 3, 0},
      {"LA 3 wide", PF::LA88, 3, 5, 0},
      {"RGB565 odd", PF::RGB565, 5, 3, 1},
      {"RGBA5551 odd", PF::RGBA5551, 5, 3, 1},
      {"RGBA4444 odd", PF::RGBA4444, 5, 3, 1},
      {"RGB555 through RGBA5551", PF::RGB555, 5, 3, 1},
  };
  unsigned seed = 1;
  for (const auto& c : cases) {
    TSmartPtr<CImage> image = Filled(c.width, c.height, c.code, seed++);
    std::vector<u8> expected(size_t(c.width) * c.height * 4);
    const u32 bytesPerPixel = PF::GetBitsPerPixel(c.code) / 8;
    for (u32 i = 0; i < c.width * c.height; ++i) {
      // The expected bytes come from the engine's own unpacking, so the test holds GL's reading of
      // channel order and alpha to it.
      PF::PackPixel(PF::RGBA8888, PF::UnpackPixel(c.code, image->GetPixels() + i * bytesPerPixel), &expected[i * 4]);
    }
    TSmartPtr<CTexture> texture = Make(image.Get());
    ASSERT_TRUE(texture->IsValid()) << c.what;
    ExpectPixels(Draw(*texture, c.width, c.height), expected, c.tolerance, c.what);
  }
}

TEST_F(TextureGLES, Etc1DrawsAsTheReferenceDecoderDecodes) {
  ScratchDir scratch;
  const std::string dir = scratch.GetPath().string();
  // a.png is the tool's decoding of its own a.pkm, not source.png, so the encoder's loss is on
  // both sides and the comparison can ask for a tolerance of 0.
  RunTool("cd '" + dir + "' && etc1tool '" + kCodecData + "source.png' --encode -o a.pkm >/dev/null 2>&1" +
          " && etc1tool a.pkm --decode -o a.png >/dev/null 2>&1");
  const std::vector<u8> pkm = ReadBytes(dir + "/a.pkm");
  // The blocks follow a 16-byte header, and this check keeps `size() - 16` from wrapping. The
  // equality below then bounds the copy: 16x16 pixels are 16 blocks of 8 bytes, 128 in a file of
  // 144.
  ASSERT_GT(pkm.size(), 16u);
  TSmartPtr<CImage> image = new CImage(16, 16, PF::ETC1, String("etc1"));
  ASSERT_EQ(pkm.size() - 16, image->GetDataSize());
  std::copy(pkm.begin() + 16, pkm.end(), image->GetPixels());

  std::vector<u8> png = ReadBytes(dir + "/a.png");
  CStream stream(png.data(), u32(png.size()), false);
  TSmartPtr<CImage> reference = CPNGLoader().Load(&stream, String("a.png"));
  ASSERT_TRUE(reference);
  ASSERT_EQ(reference->GetFormat(), PF::RGBA8888);
  const std::vector<u8> expected(reference->GetPixels(), reference->GetPixels() + reference->GetDataSize());

  TSmartPtr<CTexture> texture = Make(image.Get());
  ASSERT_TRUE(texture->IsValid());
  ExpectPixels(Draw(*texture, 16, 16), expected, 0, "ETC1");
}

TEST_F(TextureGLES, DxtDrawsAsTheReferenceDecoderDecodesWithinOne) {
  ScratchDir scratch;
  for (const char* name : {"dxt1.dds", "dxt3.dds", "dxt5.dds"}) {
    // Works on a copy, because the decoded file is looked for beside the .dds: dropping the last
    // four characters and adding .tga turns dxt1.dds into dxt1.tga.
    const std::string dds = scratch.Write(name, ReadBytes(kCodecData + name));
    RunTool("cd '" + scratch.GetPath().string() + "' && nvdecompress '" + dds + "' >/dev/null 2>&1");
    u32 width = 0, height = 0;
    const std::vector<u8> expected = test::ReadTGA32(dds.substr(0, dds.size() - 4) + ".tga", width, height);
    ASSERT_EQ(width, 16u);

    std::vector<u8> bytes = ReadBytes(dds);
    CStream stream(bytes.data(), u32(bytes.size()), false);
    TSmartPtr<CImage> image = CDDSLoader().Load(&stream, String(name));
    ASSERT_TRUE(image) << name;
    TSmartPtr<CTexture> texture = Make(image.Get());
    ASSERT_TRUE(texture->IsValid()) << name;
    // The tool makes the black of three-colour DXT1 blocks transparent; GL's
    // DXT1 RGB form keeps it opaque.
    const bool dxt1 = std::string(name) == "dxt1.dds";
    // The tolerance of 1 allows for decoders rounding the colours interpolated between a block's
    // two endpoints differently.
    ExpectPixels(Draw(*texture, 16, 16), expected, 1, name, dxt1);
  }
}

TEST_F(TextureGLES, PvrtcAndAtcUploadsFailAndKeepTheirImage) {
  for (const u32 code : {PF::PVRTC4, PF::PVRTC2, PF::ATC_RGB, PF::ATC_INTERPOLATED_ALPHA}) {
    // The image from Filled is a temporary that ends with this statement, so the m_spImage checked
    // below survives on the data's own reference. `code` also serves as the random seed.
    TSmartPtr<CTexture> texture = Make(Filled(16, 16, code, code).Get());
    texture->Bind();
    EXPECT_FALSE(texture->IsValid()) << std::hex << code;
    EXPECT_EQ(DataOf(texture)->GetGLName(), CTextureDataGLES::kNoTexture);
    EXPECT_TRUE(DataOf(texture)->m_spImage) << "kept for the next try";
  }
}

TEST_F(TextureGLES, MipChainsAreSampledByLevel) {
  // Each level has its own colour, down to the 1x1 that ES 2 needs for a complete chain. Drawing 8
  // texels over 4 pixels is a scale of 2, and log2(2) is level 1, the green one.
  TSmartPtr<CImage> image = Solid(8, 0xFF0000FF);
  image->AddMip(Solid(4, 0xFF00FF00));
  image->AddMip(Solid(2, 0xFFFF0000));
  image->AddMip(Solid(1, 0xFFFFFFFF));
  TSmartPtr<CTexture> texture = Make(image.Get());
  ASSERT_TRUE(texture->IsValid());
  // Drawn at half size, nearest-mip sampling reads level 1 only.
  const std::vector<u8> drawn = Draw(*texture, 4, 4);
  for (size_t i = 0; i < drawn.size(); i += 4) {
    ASSERT_EQ(std::vector<u8>(drawn.begin() + i, drawn.begin() + i + 4), (std::vector<u8>{0, 255, 0, 255}));
  }
  EXPECT_FALSE(DataOf(texture)->m_spImage) << "the pixels are let go once uploaded";
}

TEST_F(TextureGLES, FlagsChooseFilteringAndWrapping) {
  // Bit 0x4 asks for linear filtering, 0x1 clamps S and 0x2 clamps T. The mipmap forms of the
  // minifying filter come from the image having mips, not from a flag.
  const struct {
    u32 flags;
    bool mips;
    GLint min, mag, wrapS, wrapT;
  } cases[] = {
      {0x4, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT},
      {0x4, false, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT},
      {0x0, true, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT},
      {0x0, false, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT},
      {0x1, false, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_REPEAT},
      {0x2, false, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_CLAMP_TO_EDGE},
  };
  for (const auto& c : cases) {
    TSmartPtr<CImage> image = Solid(4, 0xFFFFFFFF);
    if (c.mips) image->AddMip(Solid(2, 0xFFFFFFFF));
    TSmartPtr<CTexture> texture = Make(image.Get(), c.flags);
    ASSERT_TRUE(texture->IsValid());
    // glGetTexParameteriv reads the texture bound to the active unit, so the unit is chosen before
    // Bind.
    GLState::ActiveTexture(GL_TEXTURE0);
    texture->Bind();
    GLint min = 0, mag = 0, s = 0, t = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
    EXPECT_EQ((std::vector<GLint>{min, mag, s, t}), (std::vector<GLint>{c.min, c.mag, c.wrapS, c.wrapT}))
        << "flags " << c.flags << (c.mips ? " with mips" : "");
  }
}

TEST_F(TextureGLES, UploadWaitsForReadyImagesAndEnabledUploads) {
  // Has to come before Make, which otherwise uploads at once and lets the image go.
  m_Manager.DisableUpload();
  TSmartPtr<CTexture> texture = Make(Solid(4, 0xFF102030).Get());
  EXPECT_FALSE(texture->IsValid()) << "uploads are off";
  m_Manager.EnableUpload();
  // Done before the next Bind or IsValid, since either would now upload. m_spImage can be used
  // here only because no upload has let it go.
  DataOf(texture)->m_spImage->ClearReady();
  texture->Bind();
  EXPECT_EQ(DataOf(texture)->GetGLName(), CTextureDataGLES::kNoTexture) << "an image not ready is not sent";
  DataOf(texture)->m_spImage->SetReady();
  EXPECT_TRUE(texture->IsValid());
  const u32 name = DataOf(texture)->GetGLName();
  EXPECT_TRUE(texture->IsValid());
  EXPECT_EQ(DataOf(texture)->GetGLName(), name) << "uploaded once";

  // The data deletes its GL texture with the last texture over it.
  texture.Reset();
  EXPECT_FALSE(glIsTexture(name));
}

// Equal pixels are not enough: a and b each have data of their own, which is what IsSame goes by.
TEST_F(TextureGLES, SameDataIsTheSameTexture) {
  TSmartPtr<CTexture> a = Make(Solid(2, 0xFFFFFFFF).Get());
  TSmartPtr<CTexture> b = Make(Solid(2, 0xFFFFFFFF).Get());
  EXPECT_TRUE(a->IsSame(a.Get()));
  EXPECT_FALSE(a->IsSame(b.Get()));
  EXPECT_FALSE(a->IsSame(nullptr));
}

}  // namespace
}  // namespace vost
