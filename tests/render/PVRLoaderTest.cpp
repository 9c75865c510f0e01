// PVR files: version-3 and legacy headers, mip chains, the legacy writer.

#include "ImageTestSupport.h"

#include "render/ImageFileIO.h"
#include "render/PVRLoader.h"
#include "render/PixelFormat.h"

using namespace vost;
using namespace vost::test;
using ImageFileIO::LoadU32;
using ImageFileIO::StoreU32;

namespace {

// Feeds PVR files to CPVRLoader from memory, some from fixtures and some built or patched word by
// word, and checks what it accepts, how it splits the data into levels and what it writes back.
// LoadPVR does the reading; Version3File makes a minimal header that the tests then alter with
// StoreU32 at byte offsets. The two header kinds are both 52 bytes long but lay out their fields
// differently, so an offset means something only together with its version. Saving uses the legacy
// header, and the writer test loads its own output again to show that both directions agree.
TSmartPtr<CImage> LoadPVR(std::vector<u8>& bytes) {
  CPVRLoader loader;
  return LoadFrom(loader, bytes, "textures/a.pvr");
}

// A version-3 header without metadata, followed by `dataSize` bytes.
std::vector<u8> Version3File(u32 width, u32 height, u64 pixelFormat, u32 channelType, u32 dataSize) {
  std::vector<u8> bytes(52 + dataSize, 0x33);
  // Pairs of byte offset and value. The 13 words cover all 52 header bytes, so none of the 0x33
  // filler is left in the header. The 64-bit pixel format is stored low half first, and height
  // comes before width.
  const u32 fields[][2] = {{0, CPVRLoader::kVersion3},
                           {4, 0},
                           {8, u32(pixelFormat)},
                           {12, u32(pixelFormat >> 32)},
                           {16, 0},
                           {20, channelType},
                           {24, height},
                           {28, width},
                           {32, 1},
                           {36, 1},
                           {40, 1},
                           {44, 1},
                           {48, 0}};
  for (const auto& f : fields) StoreU32(&bytes[f[0]], f[1]);
  return bytes;
}

}  // namespace

TEST(PVRLoader, Version3ReadsTheMipChainAfterTheMetadata) {
  std::vector<u8> bytes = ReadImageFixture("pvr3_rgba_mips.pvr");
  TSmartPtr<CImage> image = LoadPVR(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetFormat(), PixelFormat::RGBA8888);
  const u32 metadata = LoadU32(&bytes[48]);
  // The levels start after the fixed header and however many metadata bytes the word at 48
  // announces.
  size_t offset = 52 + metadata;
  EXPECT_TRUE(Pixels(*image) == std::vector<u8>(bytes.begin() + std::ptrdiff_t(offset),
                                                bytes.begin() + std::ptrdiff_t(offset + 64 * 16 * 4)));
  offset += 64 * 16 * 4;
  const u32 sizes[][2] = {{32, 8}, {16, 4}, {8, 2}};
  ASSERT_EQ(image->GetMipCount(), 3u);
  for (u32 i = 0; i < 3; ++i) {
    const CImage* mip = image->GetMipLevel(i);
    EXPECT_EQ(mip->GetWidth(), sizes[i][0]);
    EXPECT_EQ(mip->GetHeight(), sizes[i][1]);
    EXPECT_STREQ(mip->GetName().c_str(), "textures/a.pvr_mip");
    // Only the first byte of each mip is compared; the sizes and the final offset check that the
    // levels follow each other without gaps.
    EXPECT_EQ(mip->GetPixels()[0], bytes[offset]);
    offset += mip->GetDataSize();
  }
  // The four RGBA8888 levels take 4096 + 1024 + 256 + 64 = 5440 bytes and reach exactly to the end
  // of the file.
  EXPECT_EQ(offset, bytes.size());

  // The word at 44 counts the top level too, so 1 means no mips. The mip data still in the file is
  // then ignored.
  StoreU32(&bytes[44], 1);
  image = LoadPVR(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetMipCount(), 0u);
}

TEST(PVRLoader, Version3HeaderChecks) {
  const u64 rgba = 0x0808080861626772ull;  // "rgba", 8 bits each
  // The low half spells the channels from its lowest byte up, and the high half gives their widths
  // in the same order: 5, 6, 5 and no fourth channel.
  const u64 rgb565 = 0x0005060500626772ull;
  // A small `pixelFormat` with an empty high half is an index of a compressed format; the others
  // spell out their channels. The same 565 layout is accepted with channel type 4 and refused with
  // 0, and a width of 200 is refused for PVRTC but fine for plain pixels.
  const struct {
    const char* what;
    u32 width, height;
    u64 pixelFormat;
    u32 channelType, colourSpace;
    u32 format;  // 0: refused
  } cases[] = {
      {"PVRTC 4 bpp 256 x 128", 256, 128, 2, 0, 0, PixelFormat::PVRTC4},
      {"PVRTC 200 wide", 200, 128, 2, 0, 0, 0},
      {"plain 200 x 100", 200, 100, rgba, 0, 0, PixelFormat::RGBA8888},
      {"sRGB", 256, 128, 2, 0, 1, 0},
      {"channel type 2", 256, 128, 2, 2, 0, 0},
      {"DXT5", 8, 8, 11, 0, 0, PixelFormat::DXT5},
      {"ETC2 RGBA", 8, 8, 23, 0, 0, PixelFormat::ETC2_RGBA8},
      {"index 8", 8, 8, 8, 0, 0, 0},
      {"index 25", 8, 8, 25, 0, 0, 0},
      {"565 as shorts", 4, 4, rgb565, 4, 0, PixelFormat::RGB565},
      {"565 as bytes", 4, 4, rgb565, 0, 0, 0},
      {"zero width", 0, 4, rgba, 0, 0, 0},
      {"past the limits", 100000, 4, rgba, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Accepted rows get exactly the bytes of their top level, so removing a single one later makes
    // the file too short.
    const u32 size = c.format ? PixelFormat::GetDataSize(c.format, c.width, c.height) : 4096;
    std::vector<u8> bytes = Version3File(c.width, c.height, c.pixelFormat, c.channelType, size);
    StoreU32(&bytes[16], c.colourSpace);
    TSmartPtr<CImage> image = LoadPVR(bytes);
    if (c.format == 0) {
      EXPECT_FALSE(image);
      continue;
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFormat(), c.format);
    EXPECT_EQ(image->GetWidth(), c.width);
    // One byte short of the top level: nothing.
    bytes.pop_back();
    EXPECT_FALSE(LoadPVR(bytes));
  }
  std::vector<u8> fixture = ReadImageFixture("pvr3_pvrtc4.pvr");
  TSmartPtr<CImage> image = LoadPVR(fixture);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetFormat(), PixelFormat::PVRTC4);
  // Half a byte a pixel: 16384 bytes.
  EXPECT_EQ(image->GetDataSize(), 256u * 128 / 2);
}

TEST(PVRLoader, LegacyFilesKeepTheLevelsBeforeAShortOne) {
  std::vector<u8> bytes = ReadImageFixture("pvr2_rgb565_short_mip.pvr");
  TSmartPtr<CImage> image = LoadPVR(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetFormat(), PixelFormat::RGB565);
  EXPECT_EQ(image->GetWidth(), 32u);
  EXPECT_EQ(image->GetHeight(), 8u);
  ASSERT_EQ(image->GetMipCount(), 2u);  // three claimed, the last cut short
  // The chain halves from 32 x 8 to 16 x 4 and 8 x 2. A mip cut short only ends the chain, whereas
  // a short top level fails the whole load.
  EXPECT_EQ(image->GetMipLevel(1)->GetWidth(), 8u);
  EXPECT_EQ(image->GetMipLevel(1)->GetHeight(), 2u);

  // Each row spoils one header word. The word at 12 counts the levels below the top one, unlike
  // the version-3 count, so 5 would be the most for 32 x 8: widths 16, 8, 4, 2 and 1.
  const struct {
    size_t offset;
    u32 value;
  } refusals[] = {
      {0, 51},     // header size
      {4, 0},      // height
      {16, 0x1A},  // pixel type
      {12, 6},     // a 32 x 8 chain has 5 further levels at most
  };
  for (const auto& r : refusals) {
    // A new copy for each row, so a refusal comes from that one word.
    std::vector<u8> patched = bytes;
    StoreU32(&patched[r.offset], r.value);
    EXPECT_FALSE(LoadPVR(patched)) << "offset " << r.offset;
  }
  // The tag is never looked at; the type's upper flag bits are ignored.
  std::vector<u8> patched = bytes;
  StoreU32(&patched[44], 0);
  // The low byte 0x13 is the pixel type of RGB565, the fixture's own format; 0x8000 is a flag bit
  // above it.
  StoreU32(&patched[16], 0x8013);
  EXPECT_TRUE(LoadPVR(patched));
}

TEST(PVRLoader, LegacyWriterRoundTripsAndNamesTheFormat) {
  std::vector<u8> bytes = ReadImageFixture("pvr2_rgb565_short_mip.pvr");
  TSmartPtr<CImage> image = LoadPVR(bytes);
  CPVRLoader loader;
  std::vector<u8> saved = SaveWith(loader, image);
  ASSERT_FALSE(saved.empty());
  // Offset and expected value. The word at 12 is 2, the mips the image really holds and not the
  // three its file claimed. The 512 at 20 is the top level alone, 32 * 8 * 2 bytes.
  const u32 header[][2] = {{0, 52},   {4, 8},  {8, 32},          {12, 2},          {16, 0x13},
                           {20, 512}, {24, 8}, {28, 0xFF000000}, {44, 0x21525650}, {48, 3}};
  for (const auto& h : header) EXPECT_EQ(LoadU32(&saved[h[0]]), h[1]) << "offset " << h[0];
  TSmartPtr<CImage> again = LoadPVR(saved);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetFormat(), image->GetFormat());
  EXPECT_TRUE(Pixels(*again) == Pixels(*image));
  ASSERT_EQ(again->GetMipCount(), 2u);
  for (u32 i = 0; i < 2; ++i) EXPECT_TRUE(Pixels(*again->GetMipLevel(i)) == Pixels(*image->GetMipLevel(i)));

  // Every format the reader names is written with its own pixel type.
  const u32 types[][2] = {{PixelFormat::RGB888, 0x15},
                          {PixelFormat::RGBA4444, 0x10},
                          {PixelFormat::L8, 0x16},
                          {PixelFormat::DXT5, 0x24},
                          {PixelFormat::ETC1, 0x36}};
  for (const auto& t : types) {
    // The new image is owned by the smart pointer made for the argument and is released when the
    // call ends. A size of 4 x 4 is one whole block for DXT5 and ETC1.
    saved = SaveWith(loader, new CImage(4, 4, t[0], String("t")));
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(LoadU32(&saved[16]), t[1]);
    TSmartPtr<CImage> back = LoadPVR(saved);
    ASSERT_TRUE(back);
    // Reading the file back shows that the reader maps the pixel type to the format the writer
    // took it from.
    EXPECT_EQ(back->GetFormat(), t[0]);
  }
  // These formats have no pixel type to be written with, so nothing may come out, not even a
  // header.
  for (u32 format : {PixelFormat::ATC_RGB, PixelFormat::ETC2_RGB8, PixelFormat::PVRTCII4}) {
    EXPECT_TRUE(SaveWith(loader, new CImage(8, 8, format, String("none"))).empty()) << format;
  }
  EXPECT_TRUE(SaveWith(loader, nullptr).empty());
}
