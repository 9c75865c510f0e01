// Metal textures: the levels and row pitches an upload writes, the formats
// refused (white instead), the sampler an image without mips gets, the
// manager's RGBA8888 conversion, uploads put off while the manager says no,
// and the stored class.

#include "MetalTestSupport.h"
#include "foundation/FourCC.h"
#include "metal/FrameStateMETAL.h"
#include "metal/TextureMETAL.h"
#include "render/Image.h"
#include "render/PixelFormat.h"
#include "render/TextureManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vost::test {
namespace {

// Builds textures from small images and checks what the Metal back end uploaded and bound: levels,
// row pitches, bytes, samplers and handles. FromImage goes through m_Manager, HandleOf gives the
// Metal handle, 0 while nothing is uploaded, and Desc and GetWrites look that handle up in
// m_Metal. Two tests fill a CTextureDataMETAL themselves, because the manager turns RGB888 into
// RGBA8888 before an upload could refuse it. Tests that bind a texture begin a frame first and end
// with DrawView.
class TextureMETAL : public CMetalDeviceTest {
 protected:
  /// A texture over an image of the manager's making, not cached.
  TSmartPtr<CTexture> FromImage(CImage* image, u32 flags = 0) {
    return m_Manager.CreateTextureFromImage(image, String("image"), Rect{0, 0, 1, 1}, flags);
  }
  // The cast is unchecked. It holds for textures from m_Manager, because that manager is given the
  // Metal back end.
  static MetalHandle HandleOf(const TSmartPtr<CTexture>& texture) {
    return static_cast<CTextureMETAL*>(texture.Get())->GetMetalTexture();
  }
  SMetalTextureDesc Desc(MetalHandle texture) {
    SMetalTextureDesc desc;
    EXPECT_TRUE(m_Metal.GetTextureDesc(texture, desc));
    return desc;
  }

  CTextureManager m_Manager{0x1, &CTextureBackEndMETAL::Get()};
};

TEST_F(TextureMETAL, EveryMipLevelIsWrittenWithItsRowPitch) {
  TSmartPtr<CImage> image = new CImage(256, 128, PixelFormat::RGBA8888, String("mips"));
  // Eight images, from 128x64 down to 1x1. Height reaches 1 at width 2 and is held there, since
  // halving it again would give 0; width does go to 0, which ends the loop.
  for (u32 w = 128, h = 64; w >= 1; w /= 2, h = h > 1 ? h / 2 : 1) {
    ASSERT_TRUE(image->AddMip(new CImage(w, h, PixelFormat::RGBA8888, String("mip"))));
  }
  ASSERT_EQ(image->GetMipCount(), 8u);
  TSmartPtr<CTexture> texture = FromImage(image.Get(), kTextureMipFilter | kTextureLinear);
  const MetalHandle handle = HandleOf(texture);
  ASSERT_NE(handle, 0u);
  // GetMipCount leaves out the base image, so 8 mips make 9 levels.
  EXPECT_EQ(Desc(handle).m_uMipmapLevels, 9u);
  const TArray<SRecordedWrite>& writes = *m_Metal.GetWrites(handle);
  ASSERT_EQ(writes.GetCount(), 9u) << "levels 0 to 8";
  // 256 pixels of 4 bytes each; level 1 below has half of that, 512.
  EXPECT_EQ(writes[0].m_uBytesPerRow, 1024u);
  EXPECT_EQ(writes[1].m_uLevel, 1u);
  EXPECT_EQ(writes[1].m_uBytesPerRow, 128u * 4);
  EXPECT_EQ(writes[8].m_Region.width, 1u);
  const SMetalSamplerDesc& sampler =
      m_Metal.GetSamplerDescs()[static_cast<CTextureMETAL*>(texture.Get())->GetSamplerState() - 1];
  EXPECT_EQ(sampler.m_uMipFilter, u64(kMTLMipLinear));
  EXPECT_EQ(image->GetPixels() != nullptr, true) << "the caller's image; the data let its reference go";
}

TEST_F(TextureMETAL, FormatsAndTheirPitches) {
  struct Case {
    u32 engine;
    u32 metal;  // 0: not uploaded
    u32 pitch;
  };
  // For RGBA4444, 8 pixels of 2 bytes make a pitch of 16. PVRTC is compressed in blocks, and Metal
  // expects a row pitch of 0 for it.
  const Case cases[] = {{PixelFormat::RGBA4444, kMTLPixelABGR4, 16},
                        {PixelFormat::PVRTC4, kMTLPixelPVRTC4, 0},
                        {PixelFormat::RGB888, 0, 0},
                        {PixelFormat::DXT1, 0, 0}};
  for (const Case& c : cases) {
    TSmartPtr<CImage> image = new CImage(8, 8, c.engine, String("image"));
    CTextureDataMETAL data;
    data.SetImage(image.Get(), String("image"), Rect{0, 0, 1, 1});
    EXPECT_EQ(data.Upload(&m_Manager, 0), c.metal != 0) << std::hex << c.engine;
    if (c.metal == 0) {
      // A refusal leaves the data as it was, with no handle and the image still held, whereas a
      // successful upload lets its image go.
      EXPECT_EQ(data.GetMetalTexture(), 0u);
      EXPECT_TRUE(data.m_spImage) << "the image stays";
      continue;
    }
    EXPECT_EQ(Desc(data.GetMetalTexture()).m_uPixelFormat, c.metal);
    EXPECT_EQ((*m_Metal.GetWrites(data.GetMetalTexture()))[0].m_uBytesPerRow, c.pitch);
  }
}

TEST_F(TextureMETAL, AnImageTheUploadRefusesBindsWhite) {
  TSmartPtr<CImage> image = new CImage(4, 4, PixelFormat::RGB888, String("rgb"));
  CTextureDataMETAL* data = static_cast<CTextureDataMETAL*>(CTextureBackEndMETAL::Get().CreateTextureData());
  data->SetImage(image.Get(), String("rgb"), Rect{0, 0, 1, 1});
  data->AddRef();
  TSmartPtr<CTexture> texture = new CTextureMETAL(&m_Manager, data, 0);
  EXPECT_FALSE(texture->IsValid());
  Device().BeginFrame();
  const u32 mark = Mark();
  // Unit 0 still gets a texture, the frame state's white one, instead of keeping whatever was
  // bound there before.
  Device().SetTexture(0, texture.Get());
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdFragmentTexture}),
            (Lines{"enc1 texture " + std::to_string(CMetalFrameState::Get().GetWhiteTexture()) + " 0"}));
  m_spView->DrawView();
}

TEST_F(TextureMETAL, AnImageWithoutMipsSamplesWithoutThem) {
  TSmartPtr<CTexture> texture =
      FromImage(new CImage(4, 4, PixelFormat::RGBA8888, String("flat")), kTextureMipFilter | kTextureClampU);
  // The texture asked for mip filtering, but with a single level the sampler drops it. The clamp
  // on U is not affected and stays.
  const SMetalSamplerDesc& sampler =
      m_Metal.GetSamplerDescs()[static_cast<CTextureMETAL*>(texture.Get())->GetSamplerState() - 1];
  EXPECT_EQ(sampler.m_uMipFilter, u64(kMTLMipNotMipmapped));
  EXPECT_EQ(sampler.m_uAddressS, u64(kMTLAddressClampToEdge));
  EXPECT_EQ(Desc(HandleOf(texture)).m_uMipmapLevels, 1u);
}

TEST_F(TextureMETAL, TheManagerMakesRGBAOfRGBLuminanceAndLuminanceAlpha) {
  struct Case {
    u32 format;
    std::vector<u8> pixel, rgba;
  };
  // Missing alpha becomes 255, and luminance is repeated into red, green and blue: the LA88 pixel
  // {50, 60} comes out as {50, 50, 50, 60}.
  const Case cases[] = {{PixelFormat::RGB888, {10, 20, 30}, {10, 20, 30, 255}},
                        {PixelFormat::L8, {40}, {40, 40, 40, 255}},
                        {PixelFormat::LA88, {50, 60}, {50, 50, 50, 60}}};
  for (const Case& c : cases) {
    TSmartPtr<CImage> image = new CImage(1, 1, c.format, String("pixel"));
    // The image is a single pixel, so the 3, 1 or 2 bytes of the row's format fill it completely.
    std::memcpy(image->GetPixels(), c.pixel.data(), c.pixel.size());
    TSmartPtr<CTexture> texture = FromImage(image.Get());
    const MetalHandle handle = HandleOf(texture);
    ASSERT_NE(handle, 0u) << std::hex << c.format;
    EXPECT_EQ(Desc(handle).m_uPixelFormat, u32(kMTLPixelRGBA8Unorm));
    const TArray<u8>& bytes = (*m_Metal.GetWrites(handle))[0].m_Bytes;
    EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.end()), c.rgba) << std::hex << c.format;
  }
}

TEST_F(TextureMETAL, AnUploadPutOffWhileTheManagerSaysNoHappensAtTheFirstBind) {
  // While uploads are disabled the texture is made with a handle of 0. After they are enabled
  // again SetTexture has to upload before it binds, or unit 1 would be given that 0.
  m_Manager.DisableUpload();
  TSmartPtr<CTexture> texture = FromImage(new CImage(2, 2, PixelFormat::RGBA8888, String("late")));
  EXPECT_EQ(HandleOf(texture), 0u);
  m_Manager.EnableUpload();
  Device().BeginFrame();
  Device().SetTexture(1, texture.Get());
  EXPECT_NE(HandleOf(texture), 0u);
  // The window opens two commands back from the end of the recording, not at a mark taken before
  // the bind, and the filter then leaves just the texture line.
  EXPECT_EQ(Transcript(m_Metal, Mark() - 2, {kCmdFragmentTexture}),
            (Lines{"enc1 texture " + std::to_string(HandleOf(texture)) + " 1"}));
  m_spView->DrawView();
}

TEST_F(TextureMETAL, ResourceFilesReadItAsTEXT) {
  EXPECT_EQ(CTextureMETAL::ms_ClassRecord.m_uTag, FourCC("TEXT"));
  // Makes the object through the class record's own creator function, with no mention of the
  // constructor, and the smart pointer takes charge of the result.
  TSmartPtr<CSerializable> made(CTextureMETAL::ms_ClassRecord.m_pCreators->m_pfnCreate(CTextureMETAL::ms_ClassRecord));
  EXPECT_TRUE(IsKindOf<CTextureMETAL>(made.Get()));
}

}  // namespace
}  // namespace vost::test
