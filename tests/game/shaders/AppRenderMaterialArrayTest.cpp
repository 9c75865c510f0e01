// The game's material array ("GaRM"): its entry around the step-interval
// gate, smooth and stepped scrolling, and the records it fills.

#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/Fixed.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "render/RenderCall.h"
#include "scenegraph/SGHolders.h"
#include "shaders/AppRenderMaterialArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost {
namespace {

using Bytes = std::vector<unsigned char>;

// Appends the low byte first, whatever the host's byte order: 0x1234 becomes 34 12.
void U16(Bytes& b, u16 v) {
  b.push_back(static_cast<u8>(v));
  b.push_back(static_cast<u8>(v >> 8));
}
// The low half goes first, so 0x1A2B3C4D is stored as 4D 3C 2B 1A.
void U32(Bytes& b, u32 v) {
  U16(b, static_cast<u16>(v));
  U16(b, static_cast<u16>(v >> 16));
}
// Reals are stored as fixed-point words; 0.5 and -0.25 survive the round trip exactly, so the
// tests can compare the speeds with EXPECT_EQ.
void Real(Bytes& b, float v) { U32(b, static_cast<u32>(FloatToFixed(v))); }

/// A "GaRM" file of one entry at `version`, laid out from the tables:
/// scrolling at (0.5, -0.25), step interval 0.25 where stored.
Bytes GameArrayFile(u32 version) {
  // Built apart from the header because the header ends with the body's length in bytes.
  Bytes body;
  U32(body, 1);
  U32(body, 224);
  U32(body, 0);  // no texture
  U32(body, 0);
  U16(body, 0);
  U16(body, kMaterialScrollUV);
  for (u32 v : {0u, 1u, 2u, 3u}) U32(body, v);  // colour, values
  Real(body, 0);
  for (u32 v : {0u, 0u, 2u}) U32(body, v);  // shader, blend, colour mode
  for (int i = 0; i < 5; ++i) Real(body, 0);
  U32(body, 0);  // no properties
  if (version >= 0x10045) {
    for (u32 v : {0u, 0x7FFFFFFFu, 0u, 0u}) U32(body, v);
  }
  Real(body, 0.5f);
  Real(body, -0.25f);
  // At 0x10038 the body ends with the two speeds, four bytes shorter than it would be with the
  // interval.
  if (version >= 0x10039) Real(body, 0.25f);
  Bytes file;
  // The byte comparison with WriteFile's output holds only if this word equals
  // CFactoryContext::kFileTag.
  U32(file, 0x1A2B3C4D);
  U32(file, version);
  for (char c : {'G', 'a', 'R', 'M'}) file.push_back(static_cast<u8>(c));
  U32(file, static_cast<u32>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

class AppRenderMaterialArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The holders go in before the factory context is made, and TearDown clears them after
    // deleting it, the reverse order.
    RegisterSceneGraphFactoryHolders();
    m_pFactory = new CFactoryContext();
    CAppRenderMaterialArray::Register(*m_pFactory);
  }
  void TearDown() override {
    delete m_pFactory;
    CFactoryHolders::Clear();
  }

  TSmartPtr<CAppRenderMaterialArray> ReadFile(Bytes bytes) {
    CStream stream(bytes.data(), static_cast<u32>(bytes.size()), false);
    return TSmartPtr<CAppRenderMaterialArray>(
        KindCast<CAppRenderMaterialArray>(CObjectStream::ReadRoot(&m_pFactory->m_Registry, &stream)));
  }
  Bytes WriteFile(const CSerializable& object, u32 version) {
    CMemoryStream stream(256);
    CChunkWriter writer;
    writer.SetRegistry(&m_pFactory->m_Registry);
    writer.Begin(&stream, CFactoryContext::kFileTag, version);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must
    // return one.
    EXPECT_TRUE(CObjectStream::WriteObject(&m_pFactory->m_Registry, &object, writer));
    return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
  }

  CFactoryContext* m_pFactory = nullptr;
};

TEST_F(AppRenderMaterialArrayTest, StepIntervalFrom0x10039) {
  // The last version without a stored interval, the first with it, and one where the 0x10045 block
  // is present too.
  for (u32 version : {0x10038u, 0x10039u, 0x10045u}) {
    SCOPED_TRACE(version);
    const Bytes file = GameArrayFile(version);
    TSmartPtr<CAppRenderMaterialArray> array = ReadFile(file);
    ASSERT_TRUE(array);
    ASSERT_EQ(array->GetCount(), 1u);
    const auto& entry = static_cast<const CAppRenderMaterial&>(*array->GetEntry(0));
    EXPECT_EQ(entry.m_vUVSpeed, (Vec2{0.5f, -0.25f}));
    EXPECT_FLOAT_EQ(entry.m_fStepInterval, version >= 0x10039 ? 0.25f : 0.0f);
    EXPECT_EQ(entry.m_eColorMode, 2u);
    EXPECT_EQ(array->GetEntry(1), nullptr);
    EXPECT_EQ(WriteFile(*array, version), file);
  }
}

TEST_F(AppRenderMaterialArrayTest, SmoothScrollingWrapsAtTwo) {
  TSmartPtr<CAppRenderMaterialArray> array = ReadFile(GameArrayFile(0x10038));
  ASSERT_TRUE(array);
  auto& entry = static_cast<CAppRenderMaterial&>(*array->GetEntry(0));
  // Five updates of 1 at (0.5, -0.25) add up to (2.5, -1.25); x passes 2 and wraps, y stays within
  // range.
  for (int i = 0; i < 5; ++i) array->Update(1.0f);
  EXPECT_FLOAT_EQ(entry.m_vUVOffset.x, 0.5f);  // 2.5 wrapped
  EXPECT_FLOAT_EQ(entry.m_vUVOffset.y, -1.25f);

  CRenderCall record;
  ASSERT_TRUE(array->SetupRecord(record, entry, nullptr));
  EXPECT_TRUE(record.m_uFlags & RCF_UVANIM);
  EXPECT_EQ(record.m_vUVOffset, entry.m_vUVOffset);
  // The same record is filled again with the entry's flag cleared, so SetupRecord has to remove
  // the old flag and offset and not just skip them.
  entry.m_uFlags = 0;
  record.m_uFlags = RCF_UVANIM;
  ASSERT_TRUE(array->SetupRecord(record, entry, nullptr));
  EXPECT_FALSE(record.m_uFlags & RCF_UVANIM);
  EXPECT_EQ(record.m_vUVOffset, (Vec2{0, 0}));
}

TEST_F(AppRenderMaterialArrayTest, SteppedScrollingTakesOneStepPerUpdate) {
  TSmartPtr<CAppRenderMaterialArray> array = ReadFile(GameArrayFile(0x10045));
  ASSERT_TRUE(array);
  auto& entry = static_cast<CAppRenderMaterial&>(*array->GetEntry(0));
  // One update covers four intervals of 0.25 but takes one whole step of (0.5, -0.25) and leaves 1
  // - 0.25 = 0.75 in the timer. The next, with 0.1 added, steps again: x reaches 1.0 and 0.85 -
  // 0.25 = 0.6 remains.
  array->Update(1.0f);
  EXPECT_EQ(entry.m_vUVOffset, (Vec2{0.5f, -0.25f}));
  EXPECT_FLOAT_EQ(entry.m_fTimer, 0.75f);
  array->Update(0.1f);
  EXPECT_FLOAT_EQ(entry.m_vUVOffset.x, 1.0f);
  EXPECT_NEAR(entry.m_fTimer, 0.6f, 1e-6f);
}

}  // namespace
}  // namespace vost
