// CTexture's stored form: flags and file name, the mip-filter flag of old
// streams, the need for a resource factory to read one, and its readiness.

#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "foundation/MemoryStream.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost {
namespace {

// Builds a texture's stored stream by hand, reads it through an object registry and compares the
// result, or what the texture writes again, with such bytes. Four little-endian words come first:
// signature, version, class tag and body size. The body of 12 bytes follows: the flags, a 16-bit
// length and the name, where the length 6 counts the closing zero of "a.png". A registry must have
// the class record inserted, and a resource factory as its context, before a read can succeed. The
// last tests need no stream and check identity and readiness on fresh textures.
std::vector<u8> TextureFile(u32 version, u32 flags) {
  std::vector<u8> bytes;
  const auto word = [&bytes](u32 w) {
    for (int i = 0; i < 4; ++i) bytes.push_back(u8(w >> (8 * i)));
  };
  word(0x1A2B3C4D);
  word(version);
  word(FourCC("TEXT"));
  word(4 + 2 + 6);
  word(flags);
  bytes.insert(bytes.end(), {6, 0, 'a', '.', 'p', 'n', 'g', 0});
  return bytes;
}

TSmartPtr<CSerializable> Read(CObjectRegistry& registry, std::vector<u8> bytes) {
  CMemoryStream stream;
  stream.WriteAll(bytes.data(), u32(bytes.size()));
  // Writing leaves the position at the end, so without this the read would find no data.
  stream.Seek(0, IStream::kSeekStart);
  return TSmartPtr<CSerializable>(CObjectStream::ReadRoot(&registry, &stream));
}

TEST(Texture, OldStreamsGetTheMipFilterAndWritesKeepTheFlags) {
  CFactoryContext context;
  context.m_Registry.Insert(&CTexture::ms_ClassRecord);
  // Versions up to 0x10011 gain the bit 0x10, so 0x5 becomes 0x15. From 0x10012 on the flags stay
  // as stored.
  const std::pair<u32, u32> cases[] = {{0x10011, 0x15}, {0x10012, 0x5}, {0x10010, 0x15}, {0x10045, 0x5}};
  for (const auto& [version, flags] : cases) {
    TSmartPtr<CSerializable> object = Read(context.m_Registry, TextureFile(version, 0x5));
    CTexture* texture = KindCast<CTexture>(object.Get());
    ASSERT_NE(texture, nullptr) << std::hex << version;
    EXPECT_EQ(texture->GetFlags(), flags) << std::hex << version;
    EXPECT_STREQ(texture->GetFileName().GetCStr(), "a.png");

    CMemoryStream out;
    CChunkWriter writer;
    writer.Attach(&out);
    ASSERT_TRUE(texture->Write(writer));
    const std::vector<u8> body(out.GetData(), out.GetData() + out.GetLength());
    // Write gives only the body, so the four header words, 16 bytes, are skipped. The flags
    // expected are those after reading: an old stream's 0x15 is written out as 0x15.
    const std::vector<u8> expected = TextureFile(version, flags);
    EXPECT_EQ(body, std::vector<u8>(expected.begin() + 16, expected.end()));
  }
}

TEST(Texture, NeedsAResourceFactoryToRead) {
  CObjectRegistry registry(0x1A2B3C4D, 0x10045, 0x10010);
  registry.Insert(&CTexture::ms_ClassRecord);
  // The class is registered and the signature matches, which leaves the context as the reason for
  // the refusal.
  IObject notAFactory;
  registry.SetContext(&notAFactory);
  EXPECT_FALSE(Read(registry, TextureFile(0x10045, 0x5)));

  // A stream that ends inside the name is refused.
  CFactoryContext context;
  context.m_Registry.Insert(&CTexture::ms_ClassRecord);
  std::vector<u8> cut = TextureFile(0x10045, 0x5);
  // Leaves three of the name's six bytes, while the length and the body size still promise all of
  // them.
  cut.resize(cut.size() - 3);
  EXPECT_FALSE(Read(context.m_Registry, cut));
}

TEST(Texture, SameObjectIsTheSame) {
  TSmartPtr<CTexture> a(new CTexture), b(new CTexture);
  EXPECT_TRUE(a->IsSame(a.Get()));
  // Both are freshly made and alike, so this shows that identity counts and not content.
  EXPECT_FALSE(a->IsSame(b.Get()));
  EXPECT_FALSE(a->IsSame(nullptr));
}

TEST(Texture, AResourceNodeFindsTheBaseTextureReady) {
  // Resource nodes see the textures they recorded only through this face.
  TSmartPtr<CTexture> texture(new CTexture);
  IResourceReadiness* asked = KindCast<IResourceReadiness>(static_cast<CSerializable*>(texture.Get()));
  // The cast starts from the serializable base and must arrive at the same object.
  ASSERT_EQ(asked, texture.Get());
  EXPECT_TRUE(asked->IsReady());
}

}  // namespace
}  // namespace vost
