// The database: its registry after construction, the order of the engine's
// kinds, creating nodes by kind name, the adopt hook and object files on
// streams, and outside input cut short refused.

#include "DBFixtures.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "database/DBTemplate.h"
#include "foundation/VariantArray.h"
#include "foundation/VariantKinds.h"
#include "foundation/ZStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

CClassRecord g_gameKind = {&TClassCreators<CDBNode>::kTable, 0, 0, FourCC("gmK1"), "game_kind", 0};
CClassRecord g_valueKind = {&TClassCreators<CVariantI32>::kTable, 0, 0, FourCC("gmV1"), "game_value", 0};

/// What each filled slot saw when the database called it.
std::vector<std::string> g_slotLog;

template <EDBKindSlot kSlot>
void LogSlot(CDBManager& db) {
  const CObjectRegistry& r = db.GetRegistry();
  std::string line = std::to_string(static_cast<u32>(kSlot)) + " id" + std::to_string(db.GetRegistryId());
  line += r.FindByName("node_lesser") ? " +lesser" : "";
  line += r.FindByName("dbfactory") ? " +factory" : "";
  line += r.FindByName("template") ? " +template" : "";
  line += r.FindByName("int") ? " +int" : "";
  line += r.GetPostLoadHook() ? " +hook" : "";
  g_slotLog.push_back(line);
}

/// Fills every slot for one test and empties them again.
struct SSlotScope {
  SSlotScope() {
    g_slotLog.clear();
    CDBKindRegistry::Set(EDBKindSlot::Resources, &LogSlot<EDBKindSlot::Resources>);
    CDBKindRegistry::Set(EDBKindSlot::DrawPlates, &LogSlot<EDBKindSlot::DrawPlates>);
    CDBKindRegistry::Set(EDBKindSlot::Particles, &LogSlot<EDBKindSlot::Particles>);
    CDBKindRegistry::Set(EDBKindSlot::Box, &LogSlot<EDBKindSlot::Box>);
    CDBKindRegistry::Set(EDBKindSlot::BlendTree, &LogSlot<EDBKindSlot::BlendTree>);
    CDBKindRegistry::Set(EDBKindSlot::Blob, &LogSlot<EDBKindSlot::Blob>);
    CDBKindRegistry::Set(EDBKindSlot::MenuTransitions, &LogSlot<EDBKindSlot::MenuTransitions>);
  }
  ~SSlotScope() { CDBKindRegistry::Clear(); }
};

Bytes Written(CDBManager& db, const CDBNodePtr& node) {
  CMemoryStream stream;
  EXPECT_TRUE(db.WriteNode(&stream, node));
  return Contents(stream);
}

TSmartPtr<CDBNode> ReadBytes(CDBManager& db, Bytes bytes) {
  CStream stream(bytes.data(), u32(bytes.size()), false);
  return db.ReadNode(&stream);
}

}  // namespace

TEST(DBManagerTest, RegistryAfterConstruction) {
  CDBManager db;
  const CObjectRegistry& r = db.GetRegistry();
  EXPECT_EQ(r.GetFileTag(), 0xDA7ABA5Eu);
  EXPECT_EQ(r.GetMaxVersion(), 0x10000u);
  EXPECT_EQ(r.GetMinVersion(), 0x10000u);
  EXPECT_EQ(r.GetPostLoadHook(), &db);

  struct SKind {
    const char* name;
    const CClassRecord* record;
    u32 registryId;
  };
  const SKind kinds[] = {
      {"node", &CDBNode::ms_ClassRecord, 1},
      {"NODE_GREATER", &CDBGreaterNode::ms_ClassRecord, 1},
      {"node_lesser", &CDBLesserNode::ms_ClassRecord, 1},
      {"template", &CDBTemplate::ms_ClassRecord, 1},
      {"int", &CVariantI32::ms_ClassRecord, 0},
      {"vec3", &CVariantVec3::ms_ClassRecord, 0},
      {"stringw_array", &CVArrayStringW::ms_ClassRecord, 0},
  };
  for (const SKind& k : kinds) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(r.FindByName(k.name), k.record);
    EXPECT_EQ(r.FindByTag(k.record->m_uTag), k.record);
    EXPECT_EQ(k.record->m_uRegistryId, k.registryId);
  }
  // Resource-file value kinds are not database kinds.
  EXPECT_EQ(r.FindByName("fixed"), nullptr);

  db.RegisterClass(&g_gameKind);
  EXPECT_EQ(g_gameKind.m_uRegistryId, 2u);
  EXPECT_EQ(r.FindByName("game_kind"), &g_gameKind);
  db.UnregisterClass(&g_gameKind);
  EXPECT_EQ(r.FindByName("game_kind"), nullptr);

  const CDBNodePtr root = db.GetRoot();
  EXPECT_EQ(root.GetNode()->GetRTTI(), &CDBNode::ms_RTTI);
  EXPECT_TRUE(root.GetName().IsEmpty());
  EXPECT_EQ(root.GetDatabase(), &db);
  EXPECT_EQ(CDBNodePtr(&db), root);
}

TEST(DBManagerTest, RegistersTheFilledSlotsInOrderWithIdOne) {
  SSlotScope slots;
  CDBManager db;
  // Own kinds first, "dbfactory" between the blend tree and the blobs,
  // "template" between the blobs and the menu transitions, the hook and the
  // value kinds after every slot.
  const std::vector<std::string> expected = {
      "0 id1 +lesser",
      "1 id1 +lesser",
      "2 id1 +lesser",
      "3 id1 +lesser",
      "4 id1 +lesser",
      "5 id1 +lesser +factory",
      "6 id1 +lesser +factory +template",
  };
  EXPECT_EQ(g_slotLog, expected);
  EXPECT_EQ(db.GetRegistryId(), 2u);
}

TEST(DBManagerTest, CreatesNodesByKindName) {
  CDBManager db;
  TSmartPtr<CDBNode> node = db.CreateNode("Node_Greater", false);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->GetRTTI(), &CDBGreaterNode::ms_RTTI);
  EXPECT_EQ(node->GetDatabase(), &db);

  // A value kind is made, found not to be a node and destroyed.
  db.RegisterClass(&g_valueKind);
  EXPECT_FALSE(db.CreateNode("game_value", true));
  EXPECT_FALSE(db.CreateNode("int", false));
  EXPECT_FALSE(db.CreateNode("nope", true));

  db.SetDefaultKindName("node_lesser");
  EXPECT_FALSE(db.CreateNode("nope", false));
  node = db.CreateNode("nope", true);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->GetRTTI(), &CDBLesserNode::ms_RTTI);
  EXPECT_EQ(node->GetDatabase(), &db);
  db.UnregisterClass(&g_valueKind);
}

TEST(DBManagerTest, WritesTheSmallestDatabaseFile) {
  CDBManager db;
  const Bytes expected = {0x5E, 0xBA, 0x7A, 0xDA, 0x00, 0x00, 0x01, 0x00, 0x44, 0x42, 0x4E, 0x4F, 0x0B, 0x00,
                          0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Written(db, db.GetRoot()), expected);
  CMemoryStream stream;
  EXPECT_FALSE(db.WriteNode(&stream, CDBNodePtr()));
  EXPECT_FALSE(db.WriteNode(&stream, CDBNodePtr(new CMetaData())));
  EXPECT_EQ(stream.GetLength(), 0u);
}

TEST(DBManagerTest, ReadingLinksNodesAndMakesTemplatesKinds) {
  CDBManager db;
  // A node and its child, then the same bytes with the outer record made a
  // template: a template read with its serial becomes a kind.
  CDBNodePtr source(new CDBNode());
  source.GetNode()->SetName("weapon");
  source->SetString("serial_id", "WpNx");
  source->SetI32("damage", 5);
  AddChild(source, "inner");
  Bytes bytes = Written(db, source);

  TSmartPtr<CDBNode> read = ReadBytes(db, bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetDatabase(), &db);
  ASSERT_EQ(read->ChildCount(), 1u);
  EXPECT_EQ(read->ChildAt(0)->GetDatabase(), &db);

  ASSERT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 12), (Bytes{'D', 'B', 'N', 'O'}));
  bytes[10] = 'T';
  bytes[11] = 'E';
  read = ReadBytes(db, bytes);
  ASSERT_TRUE(KindCast<CDBTemplate>(read.Get()));
  EXPECT_EQ(db.GetRegistry().FindByName("weapon"), read->GetClassRecord());
  TSmartPtr<CDBNode> instance = db.CreateNode("weapon", false);
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->GetInt("damage", 0), 5);

  // A root that is not a node, and bytes that are no object file.
  CMemoryStream valueFile;
  TSmartPtr<CVariantI32> value(new CVariantI32());
  CObjectStream::WriteRoot(&db.GetRegistry(), value.Get(), &valueFile);
  EXPECT_FALSE(ReadBytes(db, Contents(valueFile)));
  EXPECT_FALSE(ReadBytes(db, Bytes{1, 2, 3}));
}

TEST(DBManagerTest, ReadIntoTakesOverTheTarget) {
  CDBManager db;
  CDBNodePtr source(new CDBNode());
  source.GetNode()->SetName("saved");
  source->SetI32("level", 4);
  AddChild(source, "slot");
  const Bytes bytes = Written(db, source);

  CDBNodePtr target = AddChild(db.GetRoot(), "savegame");
  AddChild(target, "old");
  for (bool copyName : {false, true}) {
    CStream stream(const_cast<u8*>(bytes.data()), u32(bytes.size()), false);
    EXPECT_TRUE(db.ReadInto(&stream, target, copyName));
    EXPECT_STREQ(target.GetName().GetCStr(), copyName ? "saved" : "savegame");
    ASSERT_EQ(target.GetChildCount(), 1u);
    EXPECT_STREQ(target.GetChild(0).GetName().GetCStr(), "slot");
    EXPECT_EQ(target->GetInt("level", 0), 4);
  }

  // Nothing read, or no target: false, and the target stays.
  u8 junk[4] = {1, 2, 3, 4};
  CStream stream(junk, 4, false);
  EXPECT_FALSE(db.ReadInto(&stream, target, true));
  EXPECT_EQ(target.GetChildCount(), 1u);
  CStream good(const_cast<u8*>(bytes.data()), u32(bytes.size()), false);
  EXPECT_FALSE(db.ReadInto(&good, CDBNodePtr(), true));
}

TEST(DBManagerTest, OutsideInputNeverMakesTemplatesKinds) {
  CDBManager db;
  // A payload whose child "node" is a template record with a serial: read as
  // the game's own file it would shadow the plain node kind.
  CDBNodePtr source(new CDBNode());
  source.GetNode()->SetName("payload");
  AddChild(source, "a");
  CDBNodePtr evil = AddChild(source, "node");
  evil->SetString("serial_id", "EvL1");
  AddChild(evil, "inside");
  AddChild(source, "b");
  Bytes bytes = Written(db, source);
  const Bytes name = Str("node");
  const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(at, bytes.end());
  const size_t tagAt = size_t(at - bytes.begin()) - 8;
  ASSERT_EQ(Bytes(bytes.begin() + tagAt, bytes.begin() + tagAt + 4), (Bytes{'D', 'B', 'N', 'O'}));
  bytes[tagAt + 2] = 'T';
  bytes[tagAt + 3] = 'E';

  CStream stream(bytes.data(), u32(bytes.size()), false);
  TSmartPtr<CDBNode> read = db.ReadNodeUntrusted(&stream);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetDatabase(), &db);
  ASSERT_EQ(read->ChildCount(), 2u);
  EXPECT_STREQ(read->ChildAt(0)->GetName().GetCStr(), "a");
  EXPECT_STREQ(read->ChildAt(1)->GetName().GetCStr(), "b");
  EXPECT_EQ(read->ChildAt(1)->GetDatabase(), &db);
  EXPECT_EQ(db.GetRegistry().FindByName("node"), &CDBNode::ms_ClassRecord);
  EXPECT_FALSE(db.GetRegistry().FindByTag(FourCC("EvL1")));

  // ReadIntoUntrusted: a template root is refused and the target stays.
  CDBNodePtr target = AddChild(db.GetRoot(), "net");
  Bytes root = Bytes(bytes.begin(), bytes.begin() + 8);
  const Bytes rootNode =
      Cat({Record("DBTE", Cat({Str("node"), Le32(1), Str("serial_id"), Record("STRI", Str("EvL2")), Le32(0)}))});
  root.insert(root.end(), rootNode.begin(), rootNode.end());
  CStream rootStream(root.data(), u32(root.size()), false);
  EXPECT_FALSE(db.ReadIntoUntrusted(&rootStream, target, true));
  EXPECT_STREQ(target.GetName().GetCStr(), "net");
  EXPECT_FALSE(db.GetRegistry().FindByTag(FourCC("EvL2")));
  CStream payload(bytes.data(), u32(bytes.size()), false);
  EXPECT_TRUE(db.ReadIntoUntrusted(&payload, target, false));
  EXPECT_EQ(target.GetChildCount(), 2u);

  // The game's own files still make their templates kinds, and the hook is
  // back in place.
  EXPECT_EQ(db.GetRegistry().GetPostLoadHook(), &db);
  rootStream.Seek(0, IStream::kSeekStart);
  TSmartPtr<CDBNode> trusted = db.ReadNode(&rootStream);
  EXPECT_TRUE(KindCast<CDBTemplate>(trusted.Get()));
  EXPECT_TRUE(db.GetRegistry().FindByTag(FourCC("EvL2")));
}

TEST(DBManagerTest, OutsideInputCutShortIsRefusedWhereOurOwnFilesKeepTheChildrenBefore) {
  // A save cut inside its last child read as whole with the children before
  // it, and the next save wrote the loss over the good copy.
  CDBManager db;
  CDBNodePtr source(new CDBNode());
  source.GetNode()->SetName("savegame");
  source->SetI32("revision", 3);
  AddChild(source, "settings")->SetI32("volume", 50);
  CDBNodePtr tail = AddChild(source, "loadouts");
  AddChild(tail, "first")->SetString("weapon", "pistol");
  AddChild(tail, "second")->SetString("weapon", "rifle");
  const Bytes whole = Written(db, source);
  const Bytes name = Str("loadouts");
  const size_t tailAt = size_t(std::search(whole.begin(), whole.end(), name.begin(), name.end()) - whole.begin()) - 8;
  ASSERT_EQ(Bytes(whole.begin() + tailAt, whole.begin() + tailAt + 4), (Bytes{'D', 'B', 'N', 'O'}));
  // The same file with its last child of a kind nobody knows, skipped by
  // its size.
  Bytes unknown = whole;
  unknown[tailAt] = 'Z';

  // Through memory and through the compressed stream a save is read from,
  // whose end is known only once reached.
  const auto read = [&db](const Bytes& bytes, bool compressed, bool untrusted, bool* cut) {
    CStream plain(const_cast<u8*>(bytes.data()), u32(bytes.size()), false);
    CMemoryStream packed;
    CZStream zip(&packed, true, 0, 0);
    EXPECT_TRUE(zip.WriteAll(bytes.data(), u32(bytes.size())) && zip.Close());
    packed.Seek(0, IStream::kSeekStart);
    CZStream unzip(&packed, false, 0, 0);
    IStream* stream = compressed ? static_cast<IStream*>(&unzip) : &plain;
    *cut = false;
    return untrusted ? db.ReadNodeUntrusted(stream, cut) : db.ReadNode(stream);
  };
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "in memory");
    for (const Bytes* file : std::initializer_list<const Bytes*>{&whole, &unknown}) {
      SCOPED_TRACE(file == &whole ? "a node last" : "an unknown kind last");
      bool cut = true;
      TSmartPtr<CDBNode> node = read(*file, compressed, true, &cut);
      ASSERT_TRUE(node);
      EXPECT_FALSE(cut);
      EXPECT_EQ(node->ChildCount(), file == &whole ? 2u : 1u);
      // Cut at its last child's head, inside its name, inside its own last
      // child, and one byte short of the end.
      for (const size_t at : {tailAt, tailAt + 11, file->size() - 12, file->size() - 1}) {
        SCOPED_TRACE(at);
        const Bytes shorter(file->begin(), file->begin() + std::ptrdiff_t(at));
        EXPECT_FALSE(read(shorter, compressed, true, &cut));
        EXPECT_TRUE(cut);
        node = read(shorter, compressed, false, &cut);
        ASSERT_TRUE(node) << "the game's own files keep the children before the cut";
        ASSERT_GE(node->ChildCount(), 1u);
        EXPECT_EQ(node->ChildAt(0)->GetInt("volume", 0), 50);
      }
    }
  }
  // A template last is left out as ever, and nothing was cut.
  Bytes withTemplate = whole;
  withTemplate[tailAt + 2] = 'T';
  withTemplate[tailAt + 3] = 'E';
  bool cut = true;
  TSmartPtr<CDBNode> node = read(withTemplate, false, true, &cut);
  ASSERT_TRUE(node);
  EXPECT_FALSE(cut);
  EXPECT_EQ(node->ChildCount(), 1u);
}
