// The platform's texture hooks: the capability word from the GL extension
// string, whether Metal is there, and the texture class and manager the
// resource factory gets.

#include "../foundation/ExternalTool.h"
#include "GLTestSupport.h"
#include "files/FactoryContext.h"
#include "gles/TextureGLES.h"
#include "metal/TextureMETAL.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/PlatformTextures.h"
#include "platform/linux/RecordingMetal.h"
#include "render/Image.h"
#include "render/PixelFormat.h"
#include "render/TextureManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace vost {
namespace {

// Checks how GL extension names become a capability word, how Metal is found to be available, and
// how both decide the texture class and manager of a new CFactoryContext. The context takes no
// arguments: it goes by the platform, the capability word and the system Metal device, so the
// tests set these before constructing it. The platforms made here keep their data and user folders
// inside a scratch folder.
SLinuxSettings SettingsIn(const test::ScratchDir& dir) {
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
  settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
  return settings;
}

TEST(PlatformTextures, ExtensionNamesGiveCapabilityBits) {
  // Bits add up over the names: ETC1 alone gives 0x2, so S3TC with ETC1 gives 0x8 | 0x2 = 0xA. The
  // two ATC names share 0x4, and a null string counts as an empty one.
  const std::pair<const char*, u32> cases[] = {
      {nullptr, 0},
      {"", 0},
      {"GL_IMG_texture_compression_pvrtc GL_EXT_bgra", 0x11},
      {"GL_OES_compressed_ETC1_RGB8_texture", 0x2},
      {"GL_AMD_compressed_ATC_texture", 0x4},
      {"GL_ATI_texture_compression_atitc", 0x4},
      {"GL_EXT_texture_compression_s3tc GL_OES_compressed_ETC1_RGB8_texture", 0xA},
      {"GL_ANGLE_texture_compression_dxt3 GL_NV_texture_compression_s3tc_update", 0x8},
  };
  for (const auto& [extensions, bits] : cases) {
    // Streaming a null char pointer is undefined, hence the substitute text.
    EXPECT_EQ(Platform::CapabilitiesFromExtensions(extensions), bits) << (extensions ? extensions : "(null)");
  }
}

class PlatformTexturesGL : public test::CGLTest {};

TEST_F(PlatformTexturesGL, CapabilitiesComeFromTheCurrentContext) {
  test::ScratchDir dir;
  CLinuxPlatform platform(SettingsIn(dir));
  // Starts with all bits set, so the 0 expected below must have come from the thread.
  u32 withoutContext = 0xFFFFFFFF;
  // A GL context is current per thread. The 0 found here is not kept: the next call, on the test's
  // own thread, finds the context's formats.
  std::thread([&] { withoutContext = platform.GetCapabilities(); }).join();
  EXPECT_EQ(withoutContext, 0u) << "no context is current on a new thread";
  EXPECT_EQ(platform.GetCapabilities(), 0xAu) << "Mesa's llvmpipe: ETC1 and S3TC";
  // 0x11 shares no bit with 0xA, so a merge of the two would show as 0x1B; the set word replaces
  // the context's.
  platform.SetCapabilities(0x11);
  EXPECT_EQ(platform.GetCapabilities(), 0x11u);
  EXPECT_FALSE(Platform::IsMetalAvailable());
}

TEST_F(PlatformTexturesGL, TheFactoryGetsTheGLTextureClassAndManager) {
  test::ScratchDir dir;
  CLinuxPlatform platform(SettingsIn(dir));
  // 0x12 is 0x10 | 0x2: ETC1 is the only compressed format of the table above in it, and 0x10 does
  // not stop IsEtc1Only. The context's own 0xA would bring S3TC too.
  platform.SetCapabilities(0x12);
  CFactoryContext context;
  EXPECT_EQ(context.m_Registry.FindByTag(FourCC("TEXT")), &CTextureGLES::ms_ClassRecord);
  CTextureManager* manager = KindCast<CTextureManager>(context.m_pTextureManager);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetMode(), 0x12u);
  EXPECT_TRUE(manager->IsEtc1Only());
}

TEST(PlatformTextures, MetalIsThereWithASystemDeviceOfTheFirstOrSecondFamily) {
  EXPECT_FALSE(Platform::IsMetalAvailable()) << "no system device";
  const struct {
    u64 sets;
    // Either of the two lowest bits is enough; 0xC has only the two above them, so it counts as no
    // Metal.
    bool available;
  } cases[] = {{0x1, true}, {0x2, true}, {0x3, true}, {0x0, false}, {0xC, false}};
  CRecordingMetal metal;
  SetSystemDefaultMetalDevice(&metal);
  EXPECT_TRUE(Platform::IsMetalAvailable()) << "the recorder has both families";
  for (const auto& c : cases) {
    metal.SetFeatureSets(c.sets);
    EXPECT_EQ(Platform::IsMetalAvailable(), c.available) << c.sets;
  }
  // The recorder is a local, so the device pointer is withdrawn before it dies.
  SetSystemDefaultMetalDevice(nullptr);
}

TEST(PlatformTextures, WhereMetalIsTheFactoryGetsTheMetalTextureClassAndManager) {
  test::ScratchDir dir;
  CLinuxPlatform platform(SettingsIn(dir));
  CRecordingMetal metal;
  SetSystemDefaultMetalDevice(&metal);
  {
    // The inner scope ends the context, image and texture data while the recorder is still the
    // system device.
    CFactoryContext context;
    EXPECT_EQ(context.m_Registry.FindByTag(FourCC("TEXT")), &CTextureMETAL::ms_ClassRecord);
    CTextureManager* manager = KindCast<CTextureManager>(context.m_pTextureManager);
    ASSERT_NE(manager, nullptr);
    TSmartPtr<CImage> image = new CImage(2, 2, PixelFormat::RGBA8888, String("two"));
    TSmartPtr<CTextureData> data = manager->CreateTextureData(image.Get(), String("two"), Rect{0, 0, 1, 1});
    // Shows that the manager itself makes Metal data, beyond the class registered under the tag.
    EXPECT_TRUE(IsKindOf<CTextureDataMETAL>(data.Get()));
  }
  SetSystemDefaultMetalDevice(nullptr);
}

}  // namespace
}  // namespace vost
