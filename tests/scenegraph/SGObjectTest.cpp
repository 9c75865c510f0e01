// Scene-graph objects: the layer test, hiding, the common stored part at each
// of its version gates, and copies.

#include "SGTestSupport.h"
#include "foundation/VariantKinds.h"
#include "scenegraph/SGCullContext.h"

namespace vost {
namespace {

using test::Bytes;
using test::CBytes;
using test::SceneGraphTest;

TEST(SGObject, LayerTest) {
  struct SCase {
    u32 objectMask;
    u32 contextMask;
    bool onLayer;
  };
  const SCase cases[] = {{0, 0x1, true}, {0x2, 0x1, false}, {0x2, 0x3, true}, {0x2, 0, true}};
  for (const SCase& c : cases) {
    CSGObject object;
    object.m_uiLayerMask = c.objectMask;
    CSGCullContext context;
    context.m_uiLayerMask = c.contextMask;
    EXPECT_EQ(object.IsOnLayer(&context), c.onLayer) << c.objectMask << " against " << c.contextMask;
    EXPECT_TRUE(object.IsOnLayer(nullptr));
  }
}

TEST(SGObject, SetHiddenAnswersThePreviousBit) {
  CSGObject object;
  object.m_uiFlags = 0x8;
  EXPECT_FALSE(object.SetHidden(true));
  EXPECT_TRUE(object.SetHidden(true));
  EXPECT_EQ(object.m_uiFlags, 0x9u);
  EXPECT_TRUE(object.SetHidden(false));
  EXPECT_EQ(object.m_uiFlags, 0x8u);
}

TEST(SGObject, EveryWriterOfTheHiddenBitStepsTheHiddenStamp) {
  CSGObject object;
  CSGObject hidden;
  u64 stamp = CSGObject::GetHiddenStamp();
  hidden.SetHidden(true);
  EXPECT_NE(CSGObject::GetHiddenStamp(), stamp);
  stamp = CSGObject::GetHiddenStamp();
  object.CopyFrom(hidden, false);
  EXPECT_TRUE(object.IsHidden());
  EXPECT_NE(CSGObject::GetHiddenStamp(), stamp);
  stamp = CSGObject::GetHiddenStamp();
  object.SetHidden(false);
  EXPECT_NE(CSGObject::GetHiddenStamp(), stamp);
}

TEST_F(SceneGraphTest, ReadFlagsKeepUnsavedBits) {
  // 0xFFFFFFFF stored: only the hidden bit is taken; the visible bit that the
  // object had before stays, and nothing else appears.
  CBytes body;
  body.Common("g", 0xFFFFFFFF, 0x10045).U32(0xFFFFFFFF).U32(0);
  CBytes record;
  record.Record("SGGR", body);
  CSGGroup group;
  group.m_uiFlags = CSGObject::kFlagVisible;
  Bytes file = File(0x10045, record);
  CStream stream(file.data(), static_cast<u32>(file.size()), false);
  CChunkReader reader;
  reader.SetRegistry(&m_pFactory->m_Registry);
  reader.Begin(&stream, false);
  u32 tag, size;
  ASSERT_TRUE(reader.ReadU32(tag) && reader.ReadU32(size));
  const u64 stamp = CSGObject::GetHiddenStamp();
  ASSERT_TRUE(group.Read(reader));
  EXPECT_EQ(group.m_uiFlags, CSGObject::kFlagHidden | CSGObject::kFlagVisible);
  // A read may hide an object that a walk found shown.
  EXPECT_NE(CSGObject::GetHiddenStamp(), stamp);
}

// The property block appears above 0x10023 and the layer mask from 0x10044;
// an object read at each version must take exactly its fields and leave the
// stream on the next record.
TEST_F(SceneGraphTest, CommonPartVersionGates) {
  struct SCase {
    u32 version;
    bool properties;
    bool mask;
  };
  const SCase cases[] = {
      {0x10023, false, false}, {0x10024, true, false}, {0x10043, true, false}, {0x10044, true, true}};
  for (const SCase& c : cases) {
    CBytes entry;
    entry.U32(7);
    CBytes object;
    object.Str("obj").U32(1);
    if (c.properties) object.U32(1).Str("hp").Record("SI32", entry);
    if (c.mask) object.U32(0x30);
    CBytes group;
    group.Str("root").U32(0);
    if (c.properties) group.U32(0);
    if (c.mask) group.U32(0);
    group.U32(0xFFFFFFFF).U32(2).Record("SGOB", object).Record("SGOB", CBytes().Common("next", 0, c.version));
    CBytes record;
    record.Record("SGGR", group);

    bool failed = true;
    TSmartPtr<CSerializable> read = Read(File(c.version, record), &failed);
    CSGGroup* root = KindCast<CSGGroup>(read.Get());
    ASSERT_TRUE(root) << std::hex << c.version;
    EXPECT_FALSE(failed);
    ASSERT_EQ(root->GetChildCount(), 2u) << std::hex << c.version;
    CSGObject* first = root->GetChildObject(0);
    EXPECT_TRUE(first->IsHidden());
    EXPECT_EQ(first->GetInt("hp", -1), c.properties ? 7 : -1);
    EXPECT_EQ(first->m_uiLayerMask, c.mask ? 0x30u : 0u);
    EXPECT_EQ(root->GetChildObject(1)->m_strName, "next");
  }
}

TEST_F(SceneGraphTest, EmptyNameIsCountOneAndAZero) {
  CSGObject object;
  const Bytes file = Write(&object);
  // Header, tag, size, then the name.
  ASSERT_GE(file.size(), 19u);
  EXPECT_EQ(file[16], 1);
  EXPECT_EQ(file[17], 0);
  EXPECT_EQ(file[18], 0);
}

TEST_F(SceneGraphTest, ObjectWithoutMaskFailsFromLayerMaskVersion) {
  // At 0x10044 the mask is part of the object: a record cut before it is no
  // object; at 0x10043 the same bytes are complete.
  CBytes body;
  body.Str("x").U32(0).U32(0);
  CBytes record;
  record.Record("SGOB", body);
  EXPECT_FALSE(Read(File(0x10044, record)));
  EXPECT_TRUE(Read(File(0x10043, record)));
}

TEST(SGObject, CloneCopiesTheCommonPartDeeply) {
  TSmartPtr<CSGGroup> parent(new CSGGroup());
  TSmartPtr<CSGObject> source(new CSGObject());
  source->SetNameFromCString("door");
  source->m_uiFlags = 0x20009;
  source->m_uiLayerMask = 4;
  source->SetI32("hp", 3);
  parent->AddChild(source.Get());

  TSmartPtr<CSGObject> copy = source->Clone();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetRTTI(), &CSGObject::ms_RTTI);
  EXPECT_EQ(copy->m_strName, "door");
  EXPECT_EQ(copy->m_uiFlags, 0x20009u);
  EXPECT_EQ(copy->m_uiLayerMask, 4u);
  EXPECT_EQ(copy->GetParent(), nullptr);
  ASSERT_EQ(copy->GetInt("hp", 0), 3);
  // Deep: the values are the copy's own.
  EXPECT_NE(copy->Find("hp"), source->Find("hp"));
}

}  // namespace
}  // namespace vost
