// Material arrays: the "RMAR" and "LMAR" entries around every version gate,
// their limits, extra textures, and the draw records they fill.

#include "MeshTestSupport.h"
#include "render/CullContext.h"
#include "render/RenderCall.h"
#include "render/ShaderManager.h"
#include "scenegraph/SGCullContext.h"

namespace vost {
namespace {

using test::Bytes;
using test::CBytes;
using test::CNamedTexture;
using test::SEntryBytes;

class MaterialArrayTest : public test::MeshTest {
 protected:
  // Wraps `body` in one record named `tag`, puts it in a file of `version` and reads it back
  // through the normal loader. A refused file comes back as a null pointer, so callers can test
  // the result directly for both outcomes.
  TSmartPtr<CRenderMaterialArray> ReadArray(u32 version, const char* tag, const CBytes& body) {
    CBytes file;
    file.Record(tag, body);
    return TSmartPtr<CRenderMaterialArray>(KindCast<CRenderMaterialArray>(Read(File(version, file)).Get()));
  }
};

// The versions come in pairs, the last one before a gate and the first one after it, so a gate
// that moves by one fails here.
TEST_F(MaterialArrayTest, EntryFieldsAroundEachVersionGate) {
  // First value above 0x1002F, properties above 0x10037, parameters from
  // 0x10045.
  for (u32 version : {0x1002Fu, 0x10030u, 0x10037u, 0x10038u, 0x10044u, 0x10045u}) {
    SCOPED_TRACE(version);
    const CBytes body = test::MaterialArray(version);
    TSmartPtr<CRenderMaterialArray> array = ReadArray(version, "RMAR", body);
    ASSERT_TRUE(array);
    ASSERT_EQ(array->GetCount(), 1u);
    const CRenderMaterial& e = *array->GetEntry(0);
    EXPECT_EQ(e.m_uContextTexture, 3);
    EXPECT_EQ(e.m_uColor, 0x80402010u);
    EXPECT_EQ(e.m_auValues[2], 13u);
    EXPECT_FLOAT_EQ(e.m_fValue0, 1.5f);
    EXPECT_EQ(e.m_eBlendMode, 4u);
    EXPECT_EQ(e.m_eColorMode, 1u);
    // At 0x1002F the entry has no first value in the file, so the field must keep its default of
    // zero while the later values still land in their own places.
    EXPECT_FLOAT_EQ(e.m_afValues[0], version > 0x1002F ? 0.25f : 0.0f);
    EXPECT_FLOAT_EQ(e.m_afValues[4], 2.5f);
    if (version >= 0x10045) {
      EXPECT_EQ(e.m_Params.m_uOptions, 2u);
      EXPECT_EQ(e.m_Params.m_uFirst, 21u);
      EXPECT_EQ(e.m_Params.m_uSecond, 22u);
      ASSERT_EQ(e.m_Params.m_aValues.GetCount(), 2u);
      EXPECT_EQ(e.m_Params.m_aValues[1], 8u);
    } else {
      // Without a parameter block the entry keeps its default numbers, which are 0x7FFFFFFF and
      // not zero, and an empty value list.
      EXPECT_EQ(e.m_Params.m_uFirst, 0x7FFFFFFFu);
      EXPECT_TRUE(e.m_Params.m_aValues.IsEmpty());
    }

    // Written back at the same version; the first value is always written.
    SEntryBytes expected;
    // An array read at 0x1002F is written with one value more than it was read with. The expected
    // bytes are therefore built in the 0x10030 layout, with a zero where the file had nothing.
    if (version <= 0x1002F) expected.reals[0] = 0;
    EXPECT_EQ(Body(*array, version), test::MaterialArray(version > 0x1002F ? version : 0x10030, expected).Get());
  }
}

TEST_F(MaterialArrayTest, CountAndEntrySizeLimits) {
  struct SCase {
    u32 count;
    u32 size;
    bool reads;
  };
  // Each row steps over one limit or sits on it: a count of 0 or 513 is refused, and so is an
  // entry size of 51 or 2049, while 52 and 2048 are both taken.
  for (const SCase& c : {SCase{0, 200, false}, SCase{513, 200, false}, SCase{1, 51, false}, SCase{1, 2049, false},
                         SCase{1, 52, true}, SCase{1, 2048, true}}) {
    SCOPED_TRACE(c.count * 10000 + c.size);
    CBytes body;
    body.U32(c.count).U32(c.size);
    // The entry bytes are the same whatever size is declared. Since the sizes 52 and 2048 both
    // read, the size word is held to a range but does not set how far the reader steps.
    for (u32 i = 0; i < c.count && i < 2; ++i) body.Append(test::CurrentEntry(0x10045).Get());
    EXPECT_EQ(static_cast<bool>(ReadArray(0x10045, "RMAR", body)), c.reads);
  }
}

TEST_F(MaterialArrayTest, ExtraTexturesAreWrittenUpToTheLastOneUsed) {
  TSmartPtr<CRenderMaterialArray> array(new CRenderMaterialArray());
  ASSERT_TRUE(array->Resize(1));
  CRenderMaterial& entry = *array->GetEntry(0);
  entry.m_uFlags = kMaterialExtraTextures;
  // Gaps are left on purpose: 1, 3 and 4 must be written as placeholders to keep the numbering,
  // while 6 and 7, after the last one used, must not be written at all.
  entry.m_aspTextures[2] = new CNamedTexture("b.png");
  entry.m_aspTextures[5] = new CNamedTexture("e.png");

  const Bytes body = Body(*array);
  // After the fixed fields and the empty property block: n = 5, then entries
  // 1 to 5, of which 1, 3 and 4 are empty records.
  const size_t at = 8 + 8 + 4 + 16 + 4 + 12 + 20 + 4;
  CBytes expected;
  // An empty record is two zero words, a tag and a length. The first pair here is texture 1, and
  // the four zeros further down are textures 3 and 4.
  expected.U32(5).U32(0).U32(0);
  // The length 12 is a four-byte word plus eight bytes of string: two for its length, five for
  // "b.png" and one for the closing zero.
  expected.Tag("TEXT").U32(4 + 8).U32(0).Str("b.png");
  expected.U32(0).U32(0).U32(0).U32(0);
  expected.Tag("TEXT").U32(4 + 8).U32(0).Str("e.png");
  // This must stop the test before the next line, which would otherwise form iterators past the
  // end of a body that came out too short.
  ASSERT_GE(body.size(), at + expected.Size());
  EXPECT_EQ(Bytes(body.begin() + at, body.begin() + at + expected.Size()), expected.Get());

  TSmartPtr<CRenderMaterialArray> back = ReadArray(CFactoryContext::kVersion, "RMAR", CBytes().Append(body));
  ASSERT_TRUE(back);
  const CRenderMaterial& read = *back->GetEntry(0);
  // A placeholder record reads back as no texture, and the textures after it keep their numbers.
  EXPECT_FALSE(read.m_aspTextures[1]);
  ASSERT_TRUE(read.m_aspTextures[2]);
  EXPECT_STREQ(read.m_aspTextures[2]->GetFileName().GetCStr(), "b.png");
  ASSERT_TRUE(read.m_aspTextures[5]);
  EXPECT_STREQ(read.m_aspTextures[5]->GetFileName().GetCStr(), "e.png");
}

TEST_F(MaterialArrayTest, TexturesPastTheSeventhAreReadAndDropped) {
  SEntryBytes fields;
  fields.flags = kMaterialExtraTextures;
  // The entry is built at 0x10044, which ends before the parameter block, so that the texture list
  // and then the parameters can be added by hand. The file itself is read as 0x10045.
  CBytes entry = test::CurrentEntry(0x10044, fields);
  entry.U32(9);
  for (u32 i = 1; i <= 9; ++i) {
    const std::string name = "t" + std::to_string(i);
    // The record length counts the word, the string's two-byte length, the name and its closing
    // zero: for "t1" that is 4 + 2 + 2 + 1 = 9.
    entry.Tag("TEXT").U32(static_cast<u32>(4 + 2 + name.size() + 1)).U32(0).Str(name.c_str());
  }
  // The parameter block after them proves the reader stayed in step.
  entry.U32(1).U32(2).U32(3).U32(1).U32(99);
  CBytes body;
  body.U32(1).U32(200).Append(entry.Get());
  TSmartPtr<CRenderMaterialArray> array = ReadArray(0x10045, "RMAR", body);
  ASSERT_TRUE(array);
  const CRenderMaterial& e = *array->GetEntry(0);
  ASSERT_TRUE(e.m_aspTextures[7]);
  EXPECT_STREQ(e.m_aspTextures[7]->GetFileName().GetCStr(), "t7");
  // Had the reader stopped after seven textures, it would have taken the eighth record for the
  // start of the parameters, and neither this count nor the value 99 would come out.
  ASSERT_EQ(e.m_Params.m_aValues.GetCount(), 1u);
  EXPECT_EQ(e.m_Params.m_aValues[0], 99u);
}

TEST_F(MaterialArrayTest, CountsPastTheBytesLeftFailWithoutAllocating) {
  SEntryBytes many;
  many.params.clear();
  CBytes huge;
  // The last word claims 0x40000000 values with none behind it. At four bytes each that is 2^32
  // bytes, which wraps to 0 in 32 bits, so the check against the bytes left has to hold without
  // such a product.
  huge.U32(1).U32(200).Append(test::CurrentEntry(0x10044, many).Get()).U32(1).U32(2).U32(3).U32(0x40000000);
  EXPECT_FALSE(ReadArray(0x10045, "RMAR", huge));

  SEntryBytes extra;
  extra.flags = kMaterialExtraTextures;
  CBytes textures;
  // Version 0x10037 has no property block, so the texture count follows the fixed fields directly.
  textures.U32(1).U32(200).Append(test::CurrentEntry(0x10037, extra).Get()).U32(0xFFFFFFFF);
  EXPECT_FALSE(ReadArray(0x10037, "RMAR", textures));
}

TEST_F(MaterialArrayTest, LegacyEntriesAroundTheirGates) {
  struct SCase {
    u32 version;
    float bendY;
    u16 passMask;
  };
  // The bend's y value appears from 0x10013 and the pass mask from 0x10018. Before its gate each
  // field reads as zero, although the entry is built with a mask of 6 at every version.
  for (const SCase& c :
       {SCase{0x10012, 0, 0}, SCase{0x10013, 0.0625f, 0}, SCase{0x10017, 0.0625f, 0}, SCase{0x10018, 0.0625f, 6}}) {
    SCOPED_TRACE(c.version);
    CBytes body;
    // A legacy body holds two lists. Only the first carries an entry size; the second has just its
    // count. The flags differ, 0 against the scroll flag, to show which list was kept.
    body.U32(1).U32(232).Append(test::LegacyEntry(c.version, 0, 6).Get());
    body.U32(1).Append(test::LegacyEntry(c.version, kMaterialScrollUV, 6).Get());
    TSmartPtr<CRenderMaterialArray> array = ReadArray(c.version, "LMAR", body);
    ASSERT_TRUE(array);
    ASSERT_EQ(array->GetCount(), 1u);
    const CLegacyMaterial& e = static_cast<const CLegacyMaterial&>(*array->GetEntry(0));
    EXPECT_EQ(e.m_uFlags, kMaterialScrollUV);  // from the second list
    EXPECT_FLOAT_EQ(e.m_vUVSpeed.y, 0.25f);
    EXPECT_FLOAT_EQ(e.m_vBendAmplitude.y, c.bendY);
    EXPECT_EQ(e.m_eColorMode, 2u);
    EXPECT_EQ(e.m_uPassMask, c.passMask);
    // Written as the kept list twice.
    CBytes written;
    written.U32(1).U32(232).Append(test::LegacyEntry(c.version, kMaterialScrollUV, 6).Get());
    written.U32(1).Append(test::LegacyEntry(c.version, kMaterialScrollUV, 6).Get());
    EXPECT_EQ(Body(*array, c.version), written.Get());
  }
}

TEST_F(MaterialArrayTest, TheSecondLegacyListReplacesTheFirst) {
  CBytes body;
  // Three entries and then two: a result of 2 shows replacement, where 5 would mean the lists were
  // joined and 3 that the first was kept.
  body.U32(3).U32(232);
  for (int i = 0; i < 3; ++i) body.Append(test::LegacyEntry(0x10020, 0).Get());
  body.U32(2);
  for (int i = 0; i < 2; ++i) body.Append(test::LegacyEntry(0x10020, 0).Get());
  TSmartPtr<CRenderMaterialArray> array = ReadArray(0x10020, "LMAR", body);
  ASSERT_TRUE(array);
  EXPECT_EQ(array->GetCount(), 2u);
  CBytes tooMany;
  // The second count has the same upper limit as the first, so 513 fails the whole array even
  // though the first list was good.
  tooMany.U32(1).U32(232).Append(test::LegacyEntry(0x10020, 0).Get()).U32(513);
  EXPECT_FALSE(ReadArray(0x10020, "LMAR", tooMany));
}

TEST_F(MaterialArrayTest, AnEmptySecondLegacyListLeavesNoEntriesAndIsNotWrittenBack) {
  CBytes body;
  // A count of zero is accepted for the second list only, and it still replaces the entry read
  // before it.
  body.U32(1).U32(232).Append(test::LegacyEntry(0x10020, 0).Get()).U32(0);
  TSmartPtr<CRenderMaterialArray> array = ReadArray(0x10020, "LMAR", body);
  ASSERT_TRUE(array);
  EXPECT_EQ(array->GetCount(), 0u);
  EXPECT_EQ(array->GetEntry(0), nullptr);
  // Updating an array with no entries must simply do nothing.
  array->Update(0.5f);
  // Its first list would be empty, which no reader takes.
  CMemoryStream stream(256);
  CChunkWriter writer;
  writer.Begin(&stream, CFactoryContext::kFileTag, 0x10045);
  EXPECT_FALSE(array->Write(writer));
}

TEST(MaterialScroll, LegacyOffsetsWrapAtTwo) {
  CLegacyMaterialArray array;
  ASSERT_TRUE(array.Resize(1));
  CLegacyMaterial& e = static_cast<CLegacyMaterial&>(*array.GetEntry(0));
  e.m_uFlags = kMaterialScrollUV | kMaterialBend;
  e.m_vUVSpeed = {0.5f, -0.5f};
  e.m_vBend = {3, 4};
  // Five steps of 1.0 at a speed of 0.5 add up to 2.5, which wraps to 0.5. The negative direction
  // reaches -2.5 and wraps to -0.5, keeping its sign.
  for (int i = 0; i < 5; ++i) array.Update(1.0f);
  EXPECT_FLOAT_EQ(e.m_vUVOffset.x, 0.5f);
  EXPECT_FLOAT_EQ(e.m_vUVOffset.y, -0.5f);
  // No bend amplitude is set here, so the update works out a bend of zero and replaces the
  // starting (3, 4) instead of adding to it.
  EXPECT_EQ(e.m_vBend, (Vec2{0, 0}));
}

// --- Filling records --------------------------------------------------------------

/// A shader manager whose every type is one shader with chosen semantics.
class CSemanticShaders : public CShaderManager {
 public:
  // Returns the same shader for every type and notes the type asked for, so a test can check that
  // the entry's own shader type was looked up.
  CShader* GetShaderByType(u32 type) override {
    m_uLastType = type;
    return &m_Shader;
  }
  CShader m_Shader;
  u32 m_uLastType = 0;
};

class MaterialRecordTest : public test::MeshTest {
 protected:
  void SetUp() override {
    test::MeshTest::SetUp();
    CShaderManager::Set(&m_Shaders);
  }
  // The global pointer is cleared before the fixture's members are destroyed, so it never outlives
  // the manager it points to.
  void TearDown() override {
    CShaderManager::Set(nullptr);
    test::MeshTest::TearDown();
  }
  CSemanticShaders m_Shaders;
};

TEST_F(MaterialRecordTest, FlagsColourAndTexturesFollowTheEntry) {
  CRenderMaterialArray array;
  ASSERT_TRUE(array.Resize(1));
  CRenderMaterial& e = *array.GetEntry(0);
  TSmartPtr<CTexture> primary(new CNamedTexture("p"));
  TSmartPtr<CTexture> extra(new CNamedTexture("x"));
  TSmartPtr<CTexture> pass(new CNamedTexture("c"));
  e.m_spTexture = primary;
  e.m_aspTextures[0] = primary;
  e.m_aspTextures[3] = extra;
  e.m_uFlags = kMaterialUseColor | kMaterialLate | kMaterialTwoSided | kMaterialNoDepthTest | kMaterialNoDepthWrite |
               kMaterialLit | kMaterialTransparent | kMaterialOrdered;
  e.m_uColor = 0xFF3366CC;  // a 255, b 0x33, g 0x66, r 0xCC
  e.m_eBlendMode = 5;
  e.m_eColorMode = 1;
  e.m_uShaderType = 6;
  e.m_uContextTexture = 4;
  e.m_Params.m_uOptions = 1;
  // Slot 0 primary (2), 1 the primary again, 2 list entry 3 (semantic 6),
  // 3 the context texture (1), 4 nothing (0).
  const u32 semantics[8] = {2, 2, 6, 1, 0, 0, 0, 0};
  for (u32 i = 0; i < 8; ++i) m_Shaders.m_Shader.m_aeTextureSemantic[i] = semantics[i];

  CSGCullContext context;
  context.m_apTextures[4] = pass.Get();
  CRenderCall record;
  // The record starts out dirty, with a stale flag and a stale texture in slot 5. Both must be
  // gone afterwards, which is why the flags are compared as a whole.
  record.m_uFlags = RCF_UVANIM;
  record.m_apTextures[5] = primary.Get();
  ASSERT_TRUE(array.SetupRecord(record, e, &context));
  EXPECT_EQ(record.m_uFlags, RCF_LATE | RCF_TWO_SIDED | RCF_NO_DEPTH_TEST | RCF_NO_DEPTH_WRITE | RCF_LIT |
                                 RCF_TRANSPARENT | RCF_ORDERED | RCF_MATERIAL_OPTION_B);
  EXPECT_EQ(record.m_eBlendMode, 5u);
  EXPECT_EQ(record.m_eColorMode, 1u);
  EXPECT_EQ(m_Shaders.m_uLastType, 6u);
  EXPECT_FLOAT_EQ(record.m_Color.r, 0xCC / 255.0f);
  EXPECT_FLOAT_EQ(record.m_Color.g, 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(record.m_Color.b, 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(record.m_Color.a, 1.0f);
  EXPECT_EQ(record.m_apTextures[0], primary.Get());
  EXPECT_EQ(record.m_apTextures[1], primary.Get());
  EXPECT_EQ(record.m_apTextures[2], extra.Get());
  EXPECT_EQ(record.m_apTextures[3], pass.Get());
  EXPECT_EQ(record.m_apTextures[5], nullptr);
  // The record points at the entry's parameters and holds no copy, so the entry has to outlive the
  // record.
  EXPECT_EQ(record.m_pMaterialParams, &e.m_Params);

  // Without a context semantic 1 gets nothing; option bit 1 wins over bit 0;
  // no colour flag gives white.
  e.m_uFlags = 0;
  e.m_Params.m_uOptions = 3;
  // The same record is filled again, so this also shows that the flags, colour and context texture
  // of the first call do not linger.
  ASSERT_TRUE(array.SetupRecord(record, e, nullptr));
  EXPECT_EQ(record.m_uFlags, static_cast<u32>(RCF_MATERIAL_OPTION_A));
  EXPECT_EQ(record.m_Color, (Color4{1, 1, 1, 1}));
  EXPECT_EQ(record.m_apTextures[3], nullptr);
}

TEST_F(MaterialRecordTest, LegacyEntriesScrollBendAndObeyThePassMask) {
  CLegacyMaterialArray array;
  ASSERT_TRUE(array.Resize(1));
  CLegacyMaterial& e = static_cast<CLegacyMaterial&>(*array.GetEntry(0));
  TSmartPtr<CTexture> primary(new CNamedTexture("p"));
  e.m_spTexture = primary;
  e.m_uFlags = kMaterialScrollUV | kMaterialBend | kMaterialLate;
  e.m_vUVOffset = {0.25f, 0.5f};
  e.m_vBend = {1, 2};
  e.m_uPassMask = 4;
  const u32 semantics[8] = {0, 2, 3, 11, 0, 0, 0, 0};
  for (u32 i = 0; i < 8; ++i) m_Shaders.m_Shader.m_aeTextureSemantic[i] = semantics[i];

  CRenderCall record;
  // Slot 2 is filled beforehand so that finding it null later proves it was cleared: its semantic,
  // 3, has no texture in this entry.
  record.m_apTextures[2] = primary.Get();
  ASSERT_TRUE(array.SetupRecord(record, e, nullptr));
  EXPECT_EQ(record.m_uFlags, static_cast<u32>(RCF_UVANIM | RCF_BEND));  // no late queue
  EXPECT_EQ(record.m_vUVOffset, (Vec2{0.25f, 0.5f}));
  EXPECT_EQ(record.m_vUVScale, (Vec2{1, 1}));
  EXPECT_EQ(record.m_vBend, (Vec2{1, 2}));
  EXPECT_EQ(record.m_apTextures[0], nullptr);  // semantic 0: cleared by the binding
  EXPECT_EQ(record.m_apTextures[1], primary.Get());
  EXPECT_EQ(record.m_apTextures[2], nullptr);

  // The entry's mask is 4. Against a device mask of 2 they share no bit and the record is refused;
  // against 6 they share bit 4 and it is filled.
  Device().SetPassMask(2);
  EXPECT_FALSE(array.SetupRecord(record, e, nullptr));
  Device().SetPassMask(6);
  EXPECT_TRUE(array.SetupRecord(record, e, nullptr));
}

}  // namespace
}  // namespace vost
