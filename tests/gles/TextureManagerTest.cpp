// The texture manager with the OpenGL ES back end on Mesa, reading texture
// files from a scratch data folder through the Linux platform: the cache,
// loader choice, the "/etc/" variant, device conversion, rounding up, and
// textures read from resource files.

#include "../files/FileTestSupport.h"
#include "TextureDrawSupport.h"
#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "files/ResourceList.h"
#include "foundation/MemoryStream.h"
#include "gles/TextureGLES.h"
#include "platform/linux/LinuxPlatform.h"
#include "render/BlockCodecs.h"
#include "render/PVRLoader.h"
#include "render/PixelFormat.h"
#include "render/TextureManager.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace vost {
namespace {

namespace PF = PixelFormat;
using test::Bytes;

/// A PNG of one colour (RGBA), written from the format's definition.
Bytes MakePng(u32 width, u32 height, u32 rgba) {
  // Scanlines as PNG stores them before compression: a filter byte, then four bytes a pixel with
  // the low byte of `rgba` first, so 0xFF336699 becomes 99 66 33 FF. A 4x4 image takes 4 * (1 +
  // 16) = 68 bytes.
  Bytes raw;
  for (u32 y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (u32 x = 0; x < width; ++x) {
      for (int c = 0; c < 4; ++c) raw.push_back(u8(rgba >> (8 * c)));
    }
  }
  // compressBound gives the largest size the result can have; compress writes the real one into
  // packedSize, and the resize keeps the unused tail out of the IDAT chunk.
  uLongf packedSize = compressBound(uLong(raw.size()));
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
  packed.resize(packedSize);

  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Writes one chunk: big-endian length, type, data, CRC. The length counts the data alone, while
  // the CRC also covers the four type bytes, so even the empty IEND has one to compute.
  const auto chunk = [&png](const char* type, const Bytes& data) {
    const auto big = [&png](u32 w) {
      for (int i = 3; i >= 0; --i) png.push_back(u8(w >> (8 * i)));
    };
    big(u32(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    big(u32(crc32(0, body.data(), uInt(body.size()))));
  };
  Bytes header;
  for (u32 w : {width, height}) {
    for (int i = 3; i >= 0; --i) header.push_back(u8(w >> (8 * i)));
  }
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  chunk("IHDR", header);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

Bytes MakePvr(u32 side) {
  TSmartPtr<CImage> image = new CImage(side, side, PF::RGBA8888, String("p"));
  CMemoryStream stream;
  EXPECT_TRUE(CPVRLoader().Save(&stream, image));
  return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
}

/// A version-3 PVR file of an 8x8 ETC2 RGB image, which no conversion
/// decodes; its four blocks are the same differential block.
Bytes MakeEtc2Pvr() {
  // Thirteen little-endian words make a 52-byte header, and four blocks of 8 bytes follow. Users
  // take the blocks as the file's last 32 bytes, so nothing may come after them.
  Bytes file;
  const auto word = [&file](u32 w) {
    for (int i = 0; i < 4; ++i) file.push_back(u8(w >> (8 * i)));
  };
  for (u32 w : {0x03525650u, 0u, 22u, 0u, 0u, 0u, 8u, 8u, 1u, 1u, 1u, 1u, 0u}) word(w);
  // 0x5A has the differential bit set, and each channel starts from 11 with a step of +2, giving
  // 13. That stays within 0 to 31; an overflow would select one of the modes ETC2 adds, and an
  // ETC1 decoder would no longer agree on the block.
  file.resize(file.size() + 32, 0x5A);
  return file;
}

/// Keeps the platform's log lines.
class CLoggingPlatform : public CLinuxPlatform {
 public:
  using CLinuxPlatform::CLinuxPlatform;
  void Log(const char* text) override { m_Lines.push_back(text); }
  std::vector<std::string> m_Lines;
};

class TextureManager : public test::CTextureGLTest {
 protected:
  void SetUp() override {
    test::CTextureGLTest::SetUp();
    if (HasFatalFailure()) return;
    SLinuxSettings settings = SLinuxSettings::FromEnvironment();
    settings.m_sDataFolder = (m_Dir.GetPath() / "data").string().c_str();
    settings.m_sUserFolder = (m_Dir.GetPath() / "user").string().c_str();
    m_spPlatform = std::make_unique<CLoggingPlatform>(settings);
    Put("textures/foo.png", MakePng(4, 4, 0xFF336699));
  }
  // Undoes SetUp in reverse, so the manager goes while the platform and the GL context still
  // exist.
  void TearDown() override {
    m_spManager.reset();
    m_spPlatform.reset();
    test::CTextureGLTest::TearDown();
  }

  void Put(const std::string& name, const Bytes& bytes) { test::WriteFile(m_Dir.GetPath() / "data", name, bytes); }

  // Replaces the fixture's manager: a reference from an earlier call dangles afterwards. The new
  // manager is built before the assignment destroys the old one.
  CTextureManager& Manager(u32 capabilities = 0xA) {
    m_spManager = std::make_unique<CTextureManager>(capabilities, &CTextureBackEndGLES::Get());
    return *m_spManager;
  }

  test::ScratchDir m_Dir;
  std::unique_ptr<CLoggingPlatform> m_spPlatform;
  std::unique_ptr<CTextureManager> m_spManager;
};

TEST_F(TextureManager, OnePathOneDataUntilTheLastRelease) {
  CTextureManager& manager = Manager();
  CTextureData* first = manager.LoadTexture("textures/foo.png", 0x4);
  ASSERT_NE(first, nullptr);
  // LoadTexture hands the caller a counted reference, to be given back through ReleaseTextureData.
  EXPECT_EQ(first->m_uiRefCnt, 1u);
  const u32 name = static_cast<CTextureDataGLES*>(first)->GetGLName();
  EXPECT_TRUE(glIsTexture(name));

  // The cache key ignores case, the kind of slash and the flags: this call passes 0 where the
  // first passed 0x4, and still gets the same data.
  EXPECT_EQ(manager.LoadTexture("Textures\\Foo.PNG", 0), first);
  EXPECT_EQ(first->m_uiRefCnt, 2u);
  manager.ReleaseTextureData(first);
  // FindCached adds no reference; if it did, the release below would not be the last.
  EXPECT_EQ(manager.FindCached(String("textures/foo.png")), first);
  manager.ReleaseTextureData(first);
  EXPECT_EQ(manager.FindCached(String("textures/foo.png")), nullptr);
  EXPECT_FALSE(glIsTexture(name)) << "destroyed with its GL texture";
}

TEST_F(TextureManager, LoaderComesFromTheLastThreeCharacters) {
  // "peg" picks no loader, though the content is a JPEG, and "ab" is too short to have such an
  // ending. "PTX" is matched whatever its case, and there the content decides, here a PNG.
  Put("b.jpeg", test::ReadFile(std::string(VOST_SOURCE_DIR) + "/tests/render/data/images/jpeg_baseline.jpg"));
  Put("c.PTX", MakePng(2, 2, 0xFFFFFFFF));
  Put("ab", MakePng(2, 2, 0xFFFFFFFF));
  CTextureManager& manager = Manager();
  EXPECT_EQ(manager.LoadTexture("b.jpeg", 0), nullptr);
  EXPECT_EQ(manager.LoadTexture("ab", 0), nullptr);
  CTextureData* sniffed = manager.LoadTexture("c.PTX", 0);
  ASSERT_NE(sniffed, nullptr);
  EXPECT_EQ(sniffed->m_width, 2u);
  manager.ReleaseTextureData(sniffed);
  EXPECT_EQ(manager.LoadTexture("missing.png", 0), nullptr);
  EXPECT_EQ(manager.LoadTexture(nullptr, 0), nullptr);
}

TEST_F(TextureManager, AnImageThatDoesNotLoadIsLoggedWithItsFileAndTheDecodersReason) {
  Bytes flipped = MakePng(4, 4, 0xFF336699);
  flipped[20] ^= 0x40;  // a bit of the width: the header's CRC no longer holds
  Put("flipped.png", flipped);
  Put("huge.png", MakePng(20000, 1, 0xFF336699));
  Put("text.ptx", test::ToBytes("not an image"));
  CTextureManager& manager = Manager();
  const struct {
    const char* path;
    const char* line;
  } cases[] = {
      {"flipped.png", "texture: cannot load 'flipped.png': libpng: IHDR: CRC error"},
      {"huge.png", "texture: cannot load 'huge.png': its size 20000x1 is refused"},
      {"text.ptx", "texture: cannot load 'text.ptx': its first bytes are neither a PNG's nor a JPEG's"},
  };
  for (const auto& c : cases) {
    // The platform gathers lines over its whole life; clearing them lets the count below show that
    // one failed load logs exactly one line.
    m_spPlatform->m_Lines.clear();
    EXPECT_EQ(manager.LoadTexture(c.path, 0), nullptr) << c.path;
    ASSERT_EQ(m_spPlatform->m_Lines.size(), 1u) << c.path;
    EXPECT_EQ(m_spPlatform->m_Lines[0], c.line);
  }
}

TEST_F(TextureManager, FileSystemsAndSearchPaths) {
  CTextureManager& manager = Manager();
  manager.AddSearchPath("textures");
  // There is no art/foo.png, so the search path is joined with the file name alone, and the data
  // takes the name of the file found, not the one asked for.
  CTextureData* found = manager.LoadTexture("art/foo.png", 0);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->m_sName.GetCStr(), "textures/foo.png");
  EXPECT_EQ(manager.LoadTexture("art/foo.png", 0x200), nullptr) << "no search paths asked";
  EXPECT_EQ(manager.LoadTexture("textures/foo.png", 0x100), nullptr) << "no third file system here";
  manager.ReleaseTextureData(found);

  test::WriteFile(m_Dir.GetPath() / "user", "own.png", MakePng(2, 2, 0xFF0000FF));
  CTextureData* own = manager.LoadTexture("own.png", 0x80);
  ASSERT_NE(own, nullptr) << "read from the player's folder";
  manager.ReleaseTextureData(own);
}

TEST_F(TextureManager, Etc1OnlyDevicesPreferTheEtcFolder) {
  Put("textures/a.pvr", MakePvr(4));
  Put("textures/etc/a.pvr", MakePvr(8));
  // The two files differ in size, so the width tells which was read: 0x12 takes the 8x8 one, 0x11
  // the 4x4 one. Both times the data is cached under the path asked for.
  for (const auto& [capabilities, side] : {std::pair{0x12u, 8u}, std::pair{0x11u, 4u}}) {
    CTextureManager& manager = Manager(capabilities);
    CTextureData* data = manager.LoadTexture("textures/a.pvr", 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_width, side) << std::hex << capabilities;
    EXPECT_STREQ(data->m_sName.GetCStr(), "textures/a.pvr");
    EXPECT_EQ(manager.FindCached(String("textures/a.pvr")), data);
    manager.ReleaseTextureData(data);
  }
}

TEST_F(TextureManager, CompressedImagesTheDeviceLacksAreConverted) {
  Put("d.dds", test::ReadFile(std::string(VOST_SOURCE_DIR) + "/tests/render/data/dxt5.dds"));
  // Bit 0x8 leaves the image in DXT5; with no bits set it is converted to RGBA4444, which still
  // has alpha. The platform is given the same bits as the manager.
  for (const auto& [device, format] : {std::pair{0x8u, PF::DXT5}, std::pair{0x0u, PF::RGBA4444}}) {
    m_spPlatform->SetCapabilities(device);
    CTextureManager& manager = Manager(device);
    manager.DisableUpload();  // keeps the image to look at
    CTextureData* data = manager.LoadTexture("d.dds", 0);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->m_spImage);
    EXPECT_EQ(data->m_spImage->GetFormat(), format) << device;
    EXPECT_TRUE(data->m_spImage->IsReady());
    manager.ReleaseTextureData(data);
  }

  // A failed conversion still leaves the load's upload to try the image as
  // it is: GL takes ETC2, though the device's bits do not say so, and the
  // texture draws its blocks. With uploads off it is kept not ready, so the
  // upload on first use passes it over.
  Put("e.pvr", MakeEtc2Pvr());
  TSmartPtr<CTexture> texture = Manager(0xA).CreateTexture("e.pvr", 0);
  ASSERT_TRUE(texture);
  CTextureDataGLES* data = static_cast<CTextureGLES*>(texture.Get())->GetData();
  ASSERT_NE(data->GetGLName(), CTextureDataGLES::kNoTexture);
  EXPECT_FALSE(data->m_spImage) << "uploaded, so the image is let go";
  // The blocks are valid ETC1 blocks, which ETC2 decodes alike.
  const Bytes file = MakeEtc2Pvr();
  std::vector<u8> expected(8 * 8 * 4);
  ASSERT_EQ(DecompressETC1(file.data() + file.size() - 32, 8, 8, expected.data()), 32u);
  EXPECT_EQ(Draw(*texture, 8, 8), expected);
  // Released before the next Manager call destroys the manager that made it.
  texture.Reset();

  CTextureManager& held = Manager(0xA);
  // Turned off before the load, or the image would be sent and let go as above. Turning uploads on
  // again does not send it: IsValid finds the image not ready and leaves the data without a GL
  // name.
  held.DisableUpload();
  TSmartPtr<CTexture> kept = held.CreateTexture("e.pvr", 0);
  ASSERT_TRUE(kept);
  CTextureDataGLES* keptData = static_cast<CTextureGLES*>(kept.Get())->GetData();
  ASSERT_TRUE(keptData->m_spImage);
  EXPECT_FALSE(keptData->m_spImage->IsReady());
  held.EnableUpload();
  EXPECT_FALSE(kept->IsValid());
  EXPECT_EQ(keptData->GetGLName(), CTextureDataGLES::kNoTexture);
  kept.Reset();
}

TEST_F(TextureManager, PowerOfTwoByPaddingOrScaling) {
  Put("wide.png", MakePng(300, 200, 0xFF00FF00));
  CTextureManager& manager = Manager();
  // 300x200 is rounded up to 512x256. Padding keeps the pixels at their size, so the UV rectangle
  // ends at 300 / 512 = 0.5859375 and 200 / 256 = 0.78125; scaling, 0x1000 without 0x800, fills
  // the whole texture.
  TSmartPtr<CTexture> padded = manager.CreateTexture("wide.png", 0x1800);
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->GetWidth(), 512u);
  EXPECT_EQ(padded->GetHeight(), 256u);
  EXPECT_EQ(padded->GetUVRect(), (Rect{0, 0, 0.5859375f, 0.78125f}));
  // Without this the second call would get the padded data from the cache, whose key leaves the
  // flags out.
  padded.Reset();

  TSmartPtr<CTexture> scaled = manager.CreateTexture("wide.png", 0x1000);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->GetWidth(), 512u);
  EXPECT_EQ(scaled->GetHeight(), 256u);
  EXPECT_EQ(scaled->GetUVRect(), (Rect{0, 0, 1, 1}));
}

TEST_F(TextureManager, TexturesAreListedWhereTheyWereMade) {
  CTextureManager& manager = Manager();
  CResourceList list;
  manager.SetResourceList(&list);
  TSmartPtr<CTexture> texture = manager.CreateTexture("textures/foo.png", 0x4);
  TSmartPtr<CImage> image = new CImage(2, 2, PF::RGBA8888, String("mem"));
  TSmartPtr<CTexture> fromImage = manager.CreateTextureFromImage(image.Get(), String("mem"), Rect{0, 0, 1, 1}, 0);
  // Detaches the local list, which is destroyed before the manager is, and keeps the textures made
  // further down out of it.
  manager.ClearResourceList();
  ASSERT_TRUE(texture);
  ASSERT_TRUE(fromImage);
  EXPECT_EQ(texture->GetFlags(), 0x4u);
  EXPECT_STREQ(texture->GetFileName().GetCStr(), "textures/foo.png");
  // Both textures were made while the list was set, but only the one read from a file is listed
  // here and counted by the manager.
  ASSERT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list.Get(0), texture.Get());
  ASSERT_EQ(manager.GetTextureCount(), 1u);
  EXPECT_EQ(manager.GetTexture(0), texture.Get());
  EXPECT_EQ(manager.FindCached(String("mem")), nullptr) << "images made in memory are not cached";
  // An image handed in is sent at once, ready or not.
  TSmartPtr<CImage> notReady = new CImage(2, 2, PF::RGBA8888, String("held"));
  notReady->ClearReady();
  TSmartPtr<CTexture> sent = manager.CreateTextureFromImage(notReady.Get(), String("held"), Rect{0, 0, 1, 1}, 0);
  ASSERT_TRUE(sent);
  EXPECT_NE(static_cast<CTextureGLES*>(sent.Get())->GetData()->GetGLName(), CTextureDataGLES::kNoTexture);
  EXPECT_EQ(manager.CreateTexture("missing.png", 0), nullptr);
}

TEST_F(TextureManager, ResourceFilesMakeGLTexturesThroughTheFactory) {
  CFactoryContext context;  // hooks handed in by the platform
  CTextureManager* manager = KindCast<CTextureManager>(context.m_pTextureManager);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetMode(), 0xAu) << "Mesa's llvmpipe: ETC1 and S3TC";

  Bytes file;
  const auto word = [&file](u32 w) {
    for (int i = 0; i < 4; ++i) file.push_back(u8(w >> (8 * i)));
  };
  // Two header words come first, then one record: its tag, the size of its payload and the
  // payload.
  word(0x1A2B3C4D);
  word(0x10011);
  word(FourCC("TEXT"));
  // A 4-byte flags word, a 2-byte length and 17 bytes of text: the path's 16 characters and its
  // closing zero. Another path would change both this sum and the length bytes below.
  word(4 + 2 + 17);
  word(0x5);
  file.insert(file.end(), {17, 0});
  for (char c : std::string("textures/foo.png")) file.push_back(u8(c));
  file.push_back(0);
  Put("scene.res", file);

  TSmartPtr<CSerializable> object(context.LoadFile("scene.res"));
  CTextureGLES* texture = KindCast<CTextureGLES>(object.Get());
  ASSERT_NE(texture, nullptr);
  // Loading adds 0x10 to the flags in the file: 0x5 | 0x10 = 0x15.
  EXPECT_EQ(texture->GetFlags(), 0x15u);
  EXPECT_EQ(texture->GetWidth(), 4u);
  ASSERT_NE(texture->GetData(), nullptr);
  EXPECT_TRUE(texture->IsValid());
  ASSERT_EQ(manager->GetTextureCount(), 1u);
  EXPECT_EQ(manager->GetTexture(0), texture);
  // `object` holds the last reference; `texture` is only borrowed from it and must not be used
  // after this.
  object.Reset();
  EXPECT_EQ(manager->FindCached(String("textures/foo.png")), nullptr) << "its data went with it";
}

}  // namespace
}  // namespace vost
