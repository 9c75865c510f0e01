// Named factories: finding and making them under "/factory", making way for
// them, copying their registries and leaving them out of object files.

#include "DBFixtures.h"
#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/DBTemplate.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;
using namespace vost::test;

namespace {

// Both records share the creators of a plain CDBNode and differ in tag and name, which is enough
// for tests that only look them up. Registries hand back the address of the record itself, so the
// records live at namespace scope and outlast every database here.
CClassRecord g_crate = {&TClassCreators<CDBNode>::kTable, 0, 0, FourCC("wCrt"), "crate", 0};
CClassRecord g_barrel = {&TClassCreators<CDBNode>::kTable, 0, 0, FourCC("wBrl"), "barrel", 0};

// Walks the tree to the factory instead of asking CDBFactory::GetRegistry, so that the tests can
// compare the two ways. The pointer returned holds no reference; the tree keeps the node alive.
CDBFactory* FactoryOf(CDBManager& db, const char* name) {
  return KindCast<CDBFactory>(db.GetRoot().ResolveChild("factory").ResolveChild(name).Get());
}

}  // namespace

TEST(DBFactoryTest, IsAnEngineKindThatIsNeverStored) {
  CDBManager db;
  EXPECT_EQ(db.GetRegistry().FindByName("dbfactory"), &CDBFactory::ms_ClassRecord);
  EXPECT_EQ(db.GetRegistry().FindByTag(FourCC("DBFA")), &CDBFactory::ms_ClassRecord);
  EXPECT_EQ(CDBFactory::ms_ClassRecord.m_uRegistryId, 1u);
  TSmartPtr<CDBNode> made = db.CreateNode("dbfactory", false);
  ASSERT_TRUE(KindCast<CDBFactory>(made.Get()));
  EXPECT_EQ(static_cast<CDBFactory*>(made.Get())->Registry().GetFileTag(), 0u);

  // A factory refuses to be written, and it must do so before the first byte: a false return with
  // part of a node in the stream would spoil the file around it.
  ByteWriter out(&db.GetRegistry());
  EXPECT_FALSE(made->Write(out.writer));
  EXPECT_TRUE(out.Written().empty());
}

TEST(DBFactoryTest, GetRegistryMakesTheFolderAndTheFactoryOnce) {
  CDBManager db;
  // Takes the first place under the root, so the folder that GetRegistry makes is expected at
  // index 1.
  AddChild(db.GetRoot(), "game");
  CObjectRegistry* registry = CDBFactory::GetRegistry(db, "worldobject");
  ASSERT_TRUE(registry);
  const CDBNodePtr folder = db.GetRoot().GetChild(1);
  EXPECT_STREQ(folder.GetName().GetCStr(), "factory");
  // Compares the exact type: the folder is a plain node, and only what lies inside it is a
  // factory.
  EXPECT_EQ(folder.GetNode()->GetRTTI(), &CDBNode::ms_RTTI);
  ASSERT_EQ(folder.GetChildCount(), 1u);
  EXPECT_EQ(&FactoryOf(db, "worldobject")->Registry(), registry);
  EXPECT_EQ(FactoryOf(db, "worldobject")->GetDatabase(), &db);

  // The record marks this registry. The calls below must find it again, also with the name in
  // another case, and add neither a second folder nor a second factory.
  registry->Insert(&g_crate);
  EXPECT_EQ(CDBFactory::GetRegistry(db, "worldobject"), registry);
  EXPECT_EQ(CDBFactory::GetRegistry(db, "WorldObject"), registry);
  EXPECT_EQ(registry->FindByName("crate"), &g_crate);
  EXPECT_EQ(db.GetRoot().GetChildCount(), 2u);
  EXPECT_EQ(folder.GetChildCount(), 1u);

  // Another family: another factory beside it.
  CObjectRegistry* players = CDBFactory::GetRegistry(db, "worldplayer");
  EXPECT_NE(players, registry);
  EXPECT_EQ(players->FindByName("crate"), nullptr);
  EXPECT_EQ(folder.GetChildCount(), 2u);
}

TEST(DBFactoryTest, ANodeInTheWayIsRenamed) {
  CDBManager db;
  const CDBNodePtr folder = AddChild(db.GetRoot(), "factory");
  const CDBNodePtr plain = AddChild(folder, "worldmsg");

  // Differs from the plain node's name only in case, which still counts as the same name. The
  // plain node is renamed and stays at index 0, and the factory is added after it, spelled as
  // asked for here.
  CObjectRegistry* registry = CDBFactory::GetRegistry(db, "WorldMsg");
  ASSERT_TRUE(registry);
  EXPECT_STREQ(plain.GetName().GetCStr(), "__invalid__");
  ASSERT_EQ(folder.GetChildCount(), 2u);
  EXPECT_STREQ(folder.GetChild(1).GetName().GetCStr(), "WorldMsg");
  EXPECT_EQ(&FactoryOf(db, "worldmsg")->Registry(), registry);

  // "__invalid__" is taken as well: the next intruder gets a number.
  const CDBNodePtr second = AddChild(folder, "worldplayer");
  // Read before the call, because the rename uses up the number. The counter is static and shared
  // by all tests in the process, so the expected name cannot be written out as a constant.
  const u32 counter = CDBNodePtr::ms_uRenameCounter;
  CObjectRegistry* players = CDBFactory::GetRegistry(db, "worldplayer");
  ASSERT_TRUE(players);
  EXPECT_EQ(second.GetName().GetCStr(), "__invalid__" + std::to_string(counter));
  EXPECT_EQ(&FactoryOf(db, "worldplayer")->Registry(), players);

  // Even the name "__invalid__" itself can be had: its holder moves on.
  const u32 next = CDBNodePtr::ms_uRenameCounter;
  // The first plain node has held this name since its own rename, so it is now renamed a second
  // time and gets a number.
  CObjectRegistry* odd = CDBFactory::GetRegistry(db, "__invalid__");
  ASSERT_TRUE(odd);
  EXPECT_EQ(&FactoryOf(db, "__invalid__")->Registry(), odd);
  EXPECT_EQ(plain.GetName().GetCStr(), "__invalid__" + std::to_string(next));
}

TEST(DBFactoryTest, AKindNamedFactoryDoesNotHideTheFolder) {
  // Content may declare a template named "factory": the folder is still the
  // child of that name, not a new unnamed node of the kind on every call.
  CDBManager db;
  CObjectRegistry* registry = CDBFactory::GetRegistry(db, "worldobject");
  ASSERT_TRUE(registry);
  registry->Insert(&g_crate);

  const CDBNodePtr building = AddChild(AddChild(db.GetRoot(), "templates"), "factory", new CDBTemplate());
  building->SetString(CDBTemplate::kSerialParam, "gFAC");
  ASSERT_TRUE(static_cast<CDBTemplate*>(building.GetNode())->RegisterKind(db.GetRegistry()));
  // Makes sure that a kind named "factory" can really be created by now; otherwise the checks
  // below would prove nothing.
  ASSERT_TRUE(db.CreateNode("factory", false));

  // Counted after "templates" was added, so any further child would come from the GetRegistry
  // calls that follow.
  const u32 children = db.GetRoot().GetChildCount();
  EXPECT_EQ(CDBFactory::GetRegistry(db, "worldobject"), registry);
  EXPECT_EQ(CDBFactory::GetRegistry(db, "worldobject")->FindByName("crate"), &g_crate);
  EXPECT_EQ(db.GetRoot().GetChildCount(), children);
}

TEST(DBFactoryTest, AssignCopiesTheRegistryOnlyFromAFactory) {
  CDBManager db;
  CDBFactory::GetRegistry(db, "worldobject")->Insert(&g_crate);
  CDBFactory* source = FactoryOf(db, "worldobject");
  source->SetI32("n", 1);

  TSmartPtr<CDBFactory> target(new CDBFactory());
  // An entry the source lacks: it must be gone after Assign, which shows that the registry is
  // replaced and not merged.
  target->Registry().Insert(&g_barrel);
  target->Assign(source);
  EXPECT_EQ(target->Registry().FindByName("crate"), &g_crate);
  EXPECT_EQ(target->Registry().FindByName("barrel"), nullptr);
  EXPECT_EQ(target->GetInt("n", 0), 1);

  TSmartPtr<CDBNode> clone = source->Clone();
  ASSERT_TRUE(KindCast<CDBFactory>(clone.Get()));
  EXPECT_EQ(static_cast<CDBFactory*>(clone.Get())->Registry().FindByName("crate"), &g_crate);

  CDBNode plain;
  plain.SetName("plain");
  plain.SetI32("m", 2);
  // A plain node has no registry to give. Its name and parameters are taken over, while the
  // registry copied from the factory before stays as it was.
  target->Assign(&plain);
  EXPECT_STREQ(target->GetName().GetCStr(), "plain");
  EXPECT_EQ(target->GetInt("m", 0), 2);
  EXPECT_EQ(target->Registry().FindByName("crate"), &g_crate);
}

TEST(DBFactoryTest, ObjectFilesLeaveFactoriesOut) {
  CDBManager db;
  db.GetRoot()->SetI32("version", 3);
  CDBFactory::GetRegistry(db, "worldobject");
  CDBFactory::GetRegistry(db, "worldmsg");
  // A parameter on the folder itself, to tell that the plain folder is stored even though both
  // factories inside it are left out.
  db.GetRoot().ResolveChild("factory")->SetI32("kept", 1);

  CMemoryStream stream;
  ASSERT_TRUE(db.WriteNode(&stream, db.GetRoot()));
  // Writing leaves the position at the end of the stream, so it is rewound before reading. A
  // second manager reads it, so that nothing in the result can come from the tree of the first.
  stream.Seek(0, IStream::kSeekStart);
  CDBManager other;
  TSmartPtr<CDBNode> read = other.ReadNode(&stream);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->ChildCount(), 1u);
  const CDBNode* folder = read->ChildAt(0);
  EXPECT_STREQ(folder->GetName().GetCStr(), "factory");
  EXPECT_EQ(folder->GetInt("kept", 0), 1);
  EXPECT_EQ(folder->ChildCount(), 0u);
}
