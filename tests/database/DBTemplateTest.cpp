// Templates as run-time node kinds and their instances.

#include "DBFixtures.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "database/DBTemplate.h"
#include "foundation/Memory.h"
#include "foundation/Stream.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;
using namespace vost::test;

namespace {

/// A template named `name` under the root with the given serial and an int
/// parameter "hp" of 10, not yet a kind.
TSmartPtr<CDBTemplate> MakeTemplate(CDBManager& db, const char* name, const char* serial) {
  TSmartPtr<CDBTemplate> tmpl(new CDBTemplate());
  AddChild(db.GetRoot(), name, tmpl.Get());
  tmpl->SetString(CDBTemplate::kSerialParam, serial);
  tmpl->SetI32("hp", 10);
  return tmpl;
}

}  // namespace

TEST(DBTemplateTest, RegistersUnderTheFirstFourCharactersOfItsSerial) {
  struct SCase {
    const char* serial;
    bool registers;
  };
  const SCase cases[] = {{"", false}, {"abc", false}, {"ABCD", true}, {"GhIjKL", true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.serial);
    CDBManager db;
    TSmartPtr<CDBTemplate> tmpl = MakeTemplate(db, "kind", c.serial);
    EXPECT_EQ(tmpl->RegisterKind(db.GetRegistry()), c.registers);
    EXPECT_EQ(tmpl->IsRegistered(), c.registers);
    // The serial parameter goes once it is the kind's tag.
    EXPECT_EQ(tmpl->Find(CDBTemplate::kSerialParam) == nullptr, c.registers);
    if (!c.registers) {
      EXPECT_EQ(tmpl->GetClassRecord()->m_uTag, 0u);
      EXPECT_EQ(db.GetRegistry().FindByName("kind"), nullptr);
      continue;
    }
    const u32 tag =
        u32(u8(c.serial[0])) | u32(u8(c.serial[1])) << 8 | u32(u8(c.serial[2])) << 16 | u32(u8(c.serial[3])) << 24;
    EXPECT_EQ(tmpl->GetClassRecord()->m_uTag, tag);
    EXPECT_EQ(db.GetRegistry().FindByTag(tag), tmpl->GetClassRecord());
    EXPECT_EQ(db.GetRegistry().FindByName("KIND"), tmpl->GetClassRecord());
    EXPECT_EQ(tmpl->GetClassRecord()->m_uRegistryId, 0u);
    // A second registration fails and changes nothing.
    EXPECT_FALSE(tmpl->RegisterKind(db.GetRegistry()));
    EXPECT_EQ(tmpl->GetClassRecord()->m_uTag, tag);
  }
}

TEST(DBTemplateTest, ASerialOfFourZeroBytesMakesNoKind) {
  // A compiled file can carry any bytes in "serial_id". Tag 0 marks a template
  // that is no kind: registered under it, the kind would be found by name only,
  // could go in twice, and would be missed when its database goes.
  TSmartPtr<CDBTemplate> tmpl(new CDBTemplate());
  {
    CDBManager db;
    AddChild(db.GetRoot(), "zero", tmpl.Get());
    const String serial("\0\0\0\0x", 5);
    tmpl->SetString(String(CDBTemplate::kSerialParam), serial, nullptr, true);
    EXPECT_FALSE(tmpl->RegisterKind(db.GetRegistry()));
    EXPECT_FALSE(tmpl->RegisterKind(db.GetRegistry()));
    EXPECT_FALSE(tmpl->IsRegistered());
    EXPECT_EQ(db.GetRegistry().FindByName("zero"), nullptr);
    EXPECT_EQ(tmpl->GetString(CDBTemplate::kSerialParam, String()).GetLength(), 5);
  }
  tmpl.Reset();  // after its database: nothing of the registry is touched
}

TEST(DBTemplateTest, RefusesATakenTagUntilItIsFree) {
  CDBManager db;
  TSmartPtr<CDBTemplate> first = MakeTemplate(db, "first", "SAME");
  TSmartPtr<CDBTemplate> second = MakeTemplate(db, "second", "SAME");
  TSmartPtr<CDBTemplate> engine = MakeTemplate(db, "engine", "DBNO");
  EXPECT_TRUE(first->RegisterKind(db.GetRegistry()));
  EXPECT_FALSE(second->RegisterKind(db.GetRegistry()));
  EXPECT_FALSE(engine->RegisterKind(db.GetRegistry()));
  EXPECT_EQ(second->GetClassRecord()->m_uTag, 0u);
  EXPECT_STREQ(second->GetString(CDBTemplate::kSerialParam, String()).GetCStr(), "SAME");

  // Destroying the first frees the tag and removes its kind.
  db.GetRoot().GetNode()->RemoveChild(CDBNodePtr(first));
  first.Reset();
  EXPECT_FALSE(db.CreateNode("first", false));
  EXPECT_TRUE(second->RegisterKind(db.GetRegistry()));
  EXPECT_EQ(db.GetRegistry().FindByTag(FourCC("SAME")), second->GetClassRecord());
}

TEST(DBTemplateTest, InstancesCopyTheParametersAndKeepTheKindAlive) {
  CDBManager db;
  TSmartPtr<CDBTemplate> tmpl = MakeTemplate(db, "enemy", "ENMY");
  AddChild(CDBNodePtr(tmpl), "part");
  ASSERT_TRUE(tmpl->RegisterKind(db.GetRegistry()));
  tmpl->SetName("renamed");  // the kind keeps the name it was registered with

  TSmartPtr<CDBNode> instance = db.CreateNode("enemy", false);
  ASSERT_TRUE(KindCast<CDBTemplateInstance>(instance.Get()));
  EXPECT_EQ(static_cast<CDBTemplateInstance*>(instance.Get())->GetTemplate(), tmpl.Get());
  EXPECT_EQ(instance->GetDatabase(), &db);
  EXPECT_TRUE(instance->GetName().IsEmpty());
  EXPECT_EQ(instance->ChildCount(), 0u);
  EXPECT_EQ(instance->Count(), 1u);  // "hp" only: no serial
  EXPECT_EQ(instance->GetClassRecord(), tmpl->GetClassRecord());
  EXPECT_FALSE(db.CreateNode("renamed", false));

  // Own copies: later changes on either side stay there.
  tmpl->SetI32("hp", 99);
  EXPECT_EQ(instance->GetInt("hp", 0), 10);
  instance->SetI32("hp", 3);
  EXPECT_EQ(tmpl->GetInt("hp", 0), 99);

  // Out of the tree and unreferenced but for the instance, the template and
  // its kind live on; with the last instance they go.
  db.GetRoot().GetNode()->RemoveChild(CDBNodePtr(tmpl));
  tmpl.Reset();
  TSmartPtr<CDBNode> another = db.CreateNode("enemy", false);
  ASSERT_TRUE(another);
  EXPECT_EQ(another->GetInt("hp", 0), 99);
  another.Reset();
  instance.Reset();
  EXPECT_FALSE(db.CreateNode("enemy", false));
  db.SetDefaultKindName("node");
  instance = db.CreateNode("enemy", true);
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->GetRTTI(), &CDBNode::ms_RTTI);
}

TEST(DBTemplateTest, TextTemplatesBecomeKindsWhenTheirBlockCloses) {
  CDBManager db;
  // Made by the kind name "template", the template is adopted with an empty
  // serial: not a kind until the interpreter closes its block.
  TSmartPtr<CDBNode> made = db.CreateNode("template", false);
  CDBTemplate* tmpl = KindCast<CDBTemplate>(made.Get());
  ASSERT_TRUE(tmpl);
  EXPECT_FALSE(tmpl->IsRegistered());
  tmpl->SetName("crate");
  tmpl->SetString(CDBTemplate::kSerialParam, "CRAT");
  db.OnScopeClosed(CDBNodePtr(made));
  EXPECT_TRUE(tmpl->IsRegistered());
  EXPECT_TRUE(db.CreateNode("crate", false));

  // Any other node: nothing.
  db.OnScopeClosed(db.GetRoot());
  db.OnScopeClosed(CDBNodePtr());
}

TEST(DBTemplateTest, ClonesAreNotKinds) {
  CDBManager db;
  TSmartPtr<CDBTemplate> tmpl = MakeTemplate(db, "door", "DOOR");
  TSmartPtr<CDBNode> copy = tmpl->Clone();
  ASSERT_TRUE(tmpl->RegisterKind(db.GetRegistry()));
  ASSERT_TRUE(KindCast<CDBTemplate>(copy.Get()));
  EXPECT_EQ(copy->GetClassRecord()->m_uTag, 0u);
  copy.Reset();
  EXPECT_EQ(db.GetRegistry().FindByName("door"), tmpl->GetClassRecord());
}

TEST(DBTemplateTest, InstancesAreStoredUnderTheSerialTag) {
  CDBManager db;
  TSmartPtr<CDBTemplate> tmpl = MakeTemplate(db, "chest", "CHST");
  ASSERT_TRUE(tmpl->RegisterKind(db.GetRegistry()));
  TSmartPtr<CDBNode> instance = db.CreateNode("chest", false);
  instance->SetName("c1");
  instance->SetI32("hp", 4);

  CMemoryStream stream;
  ASSERT_TRUE(db.WriteNode(&stream, CDBNodePtr(instance)));
  const Bytes bytes = Contents(stream);
  EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 12), (Bytes{'C', 'H', 'S', 'T'}));

  CStream in(const_cast<u8*>(bytes.data()), u32(bytes.size()), false);
  TSmartPtr<CDBNode> read = db.ReadNode(&in);
  ASSERT_TRUE(KindCast<CDBTemplateInstance>(read.Get()));
  EXPECT_EQ(static_cast<CDBTemplateInstance*>(read.Get())->GetTemplate(), tmpl.Get());
  EXPECT_STREQ(read->GetName().GetCStr(), "c1");
  EXPECT_EQ(read->GetInt("hp", 0), 4);
}

TEST(DBTemplateTest, AKindOutlivingItsDatabaseLeavesTheRegistryAlone) {
  TSmartPtr<CDBManager> db(new CDBManager());
  TSmartPtr<CDBTemplate> tmpl = MakeTemplate(*db, "ghost", "GHST");
  ASSERT_TRUE(tmpl->RegisterKind(db->GetRegistry()));
  TSmartPtr<CDBNode> instance = db->CreateNode("ghost", false);
  db.Reset();
  EXPECT_FALSE(tmpl->IsRegistered());
  tmpl.Reset();
  instance.Reset();  // the template goes here, after its registry
}

TEST(DBTemplateTest, AnInstanceIsNeverPlacedWhereItWouldKeepItsOwnTemplateAlive) {
  const i64 blocks = GetLiveBlockCount();
  {
    CDBManager db;
    TSmartPtr<CDBTemplate> outer = MakeTemplate(db, "outer", "OUTR");
    const CDBNodePtr part = AddChild(CDBNodePtr(outer), "part");
    TSmartPtr<CDBTemplate> inner = MakeTemplate(db, "inner", "INNR");
    ASSERT_TRUE(outer->RegisterKind(db.GetRegistry()));
    ASSERT_TRUE(inner->RegisterKind(db.GetRegistry()));

    // Inside the template or below it: refused, and the new node is dropped.
    EXPECT_FALSE(CDBNodePtr(outer).GetOrAddChild("outer").IsValid());
    EXPECT_FALSE(part.FindOrCreateChild("outer", "x").IsValid());
    EXPECT_EQ(outer->ChildCount(), 1u);
    EXPECT_EQ(part->GetChildCount(), 0u);
    // Through another template: an instance of "inner" inside "outer" is fine,
    // and then no instance of "outer" may go into "inner".
    ASSERT_TRUE(part.GetOrAddChild("inner").IsValid());
    TSmartPtr<CDBNode> loop = db.CreateNode("outer", false);
    CDBNodePtr(inner).GetNode()->AttachChild(CDBNodePtr(loop));
    EXPECT_EQ(loop->Parent(), nullptr);
    EXPECT_FALSE(inner->InsertChildAt(0, CDBNodePtr(loop)));
    // A subtree carrying such an instance is refused whole, and stays where
    // it was.
    const CDBNodePtr holder = AddChild(db.GetRoot(), "holder");
    holder.GetNode()->AttachChild(CDBNodePtr(loop));
    outer->AttachChild(holder);
    EXPECT_EQ(holder->GetParent(), db.GetRootNode());
    EXPECT_FALSE(CDBNodePtr::MoveInto(CDBNodePtr(outer), holder, false));
    EXPECT_EQ(holder->GetParent(), db.GetRootNode());
    // Anywhere else an instance goes in as before.
    EXPECT_TRUE(db.GetRoot().GetOrAddChild("outer").IsValid());
  }
  // Nothing kept itself alive.
  EXPECT_EQ(GetLiveBlockCount(), blocks);
}

TEST(DBTemplateTest, TextPlacingAnInstanceInsideItsTemplateFailsThatStatement) {
  CDBParser::BuildGrammar();  // shared and kept: made before counting
  const i64 blocks = GetLiveBlockCount();
  {
    // What the parser fuzz target found: the second "{" reopens the template,
    // whose block closing makes it a kind; "w" then names that kind inside it.
    CDBManager db;
    CDBParser parser(&db);
    std::string said;
    TEventListener<String> listener;
    struct SSink {
      std::string* text;
      void On(const String& line, CContext*) { *text += line.GetCStr(); }
    } sink{&said};
    listener.Bind(&sink, &SSink::On);
    parser.GetOutputEvent().Connect(listener);
    const char text[] = "template w=\"WPDF\"{{}w";
    CStream stream(const_cast<char*>(text), sizeof text - 1, false);
    parser.ParseStream(&stream, 0, String("t.hxx"));
    EXPECT_EQ(said, "t.hxx(1) : error DBCONSOLE: Failed to create node w.\r\n");
    const CDBNodePtr tmpl = db.GetRoot().ResolveChild("w");
    ASSERT_TRUE(KindCast<CDBTemplate>(tmpl.GetNode()));
    EXPECT_EQ(tmpl->GetChildCount(), 0u);
  }
  EXPECT_EQ(GetLiveBlockCount(), blocks);
}
