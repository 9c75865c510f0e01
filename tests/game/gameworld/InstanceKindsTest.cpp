// The instance kinds' class records and their registration, and the level
// fixture compiled by dbtool and read back with every bound value.

#include "InstanceTestSupport.h"
#include "foundation/MemoryStream.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePath.h"
#include "gameworld/GamePaths.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameTriggers.h"
#include "gameworld/GameWorld.h"
#include "gameworld/LocatorContainer.h"

namespace vost::test {
namespace {

// Checks how the kinds of level instances are tagged, created, written and read back. The first
// test compares class records with a database's registry, and the second shows what that
// registration means when a node is read from a stream by its tag. The last one sends a whole
// level through dbtool into an application's database, casts the loaded nodes to their kinds and
// compares their values. It then hands the same nodes to a CGameWorld's containers, which search
// them by cell and by point. The game's kinds are registered in each database before anything is
// looked up or read.
TEST(InstanceKindsTest, EachRecordCarriesItsTagAndTypeAndOnlyInstancesAreRegistered) {
  CDBManager db;
  RegisterGameKinds(db);
  struct Case {
    const CClassRecord* record;
    const CRTTI* type;
    u32 tag;
    const char* kind;
    bool registered;
  };
  const Case cases[] = {
      {&CDBGameLocator::ms_ClassRecord, &CDBGameLocator::ms_RTTI, FourCC("dbGL"), "gloc", true},
      {&CDBGamePathNode::ms_ClassRecord, &CDBGamePathNode::ms_RTTI, FourCC("dbGN"), "gpnode", true},
      {&CDBGamePath::ms_ClassRecord, &CDBGamePath::ms_RTTI, FourCC("dbGP"), "gpath", true},
      {&CDBGameTrigger::ms_ClassRecord, &CDBGameTrigger::ms_RTTI, FourCC("dbTR"), "gtrigger", true},
      {&CDBGameInstanceContainer::ms_ClassRecord, &CDBGameInstanceContainer::ms_RTTI, FourCC("dbCC"),
       "CDBGameInstanceContainer", false},
      {&CDBGameLocatorContainer::ms_ClassRecord, &CDBGameLocatorContainer::ms_RTTI, FourCC("dbLC"),
       "CDBGameLocatorContainer", false},
      {&CGamePaths::ms_ClassRecord, &CGamePaths::ms_RTTI, FourCC("dbGP"), "CGamePaths", false},
      {&CGameTriggers::ms_ClassRecord, &CGameTriggers::ms_RTTI, FourCC("dbGT"), "CGameTriggers", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.record->m_uTag, c.tag);
    EXPECT_STREQ(c.record->m_pszKindName, c.kind);
    EXPECT_EQ(c.record->m_uMinVersion, 0u);
    EXPECT_EQ(c.record->m_uMaxVersion, 0u);
    EXPECT_EQ(c.record->GetType(), c.type);
    // Being registered decides only whether the database can find a record. The containers are
    // unknown by name here, yet their records still create them on the next line.
    EXPECT_EQ(db.GetRegistry().FindByName(c.kind), c.registered ? c.record : nullptr);
    TSmartPtr<CSerializable> made(c.record->Create());
    EXPECT_TRUE(IsKindOf(made.Get(), c.type));
  }
  // One record per shared tag: the instances'.
  EXPECT_EQ(db.GetRegistry().FindByTag(FourCC("dbGL")), &CDBGameLocator::ms_ClassRecord);
  // CDBGamePath and CGamePaths both carry dbGP, and a lookup by tag gives one record. With the
  // container left unregistered, that record is the path's.
  EXPECT_EQ(db.GetRegistry().FindByTag(FourCC("dbGP")), &CDBGamePath::ms_ClassRecord);
  EXPECT_TRUE(IsKindOf<IDBGameLocator>(&*TSmartPtr<CDBGameLocator>(new CDBGameLocator())));
  EXPECT_TRUE(IsKindOf<CDBGameInstanceContainer>(&*TSmartPtr<CDBGamePath>(new CDBGamePath())));
}

TEST(InstanceKindsTest, AFileCannotMakeTheWorldsContainers) {
  CDBManager db;
  RegisterGameKinds(db);
  // Written with their own tags, a triggers container reads back as nothing
  // and a paths container as a path.
  TSmartPtr<CGameTriggers> triggers(new CGameTriggers());
  CMemoryStream stream;
  ASSERT_TRUE(db.WriteNode(&stream, CDBNodePtr(triggers.Get())));
  // Writing leaves the stream behind the node's data, so it must go back to the start before
  // ReadNode can find the node.
  ASSERT_TRUE(stream.Seek(0, IStream::kSeekStart));
  EXPECT_EQ(db.ReadNode(&stream).Get(), nullptr);

  TSmartPtr<CGamePaths> paths(new CGamePaths());
  CMemoryStream second;
  ASSERT_TRUE(db.WriteNode(&second, CDBNodePtr(paths.Get())));
  ASSERT_TRUE(second.Seek(0, IStream::kSeekStart));
  TSmartPtr<CDBNode> read = db.ReadNode(&second);
  EXPECT_TRUE(KindCast<CDBGamePath>(read.Get()));
  EXPECT_FALSE(KindCast<CGamePaths>(read.Get()));
}

TEST(InstanceKindsTest, TheLevelRoundTripsThroughDBTool) {
  ScratchDir scratch;
  CInstanceTestApp app;
  const CDBNodePtr level = LoadCompiledLevel(app.m_Database, scratch);
  ASSERT_TRUE(level.IsValid());

  const CDBNodePtr locators = level.ResolveChild("locators");
  CDBGameLocator* start = KindCast<CDBGameLocator>(locators.ResolveChild("start").Get());
  CDBGameLocator* corner = KindCast<CDBGameLocator>(locators.ResolveChild("corner").Get());
  CDBGameLocator* crate = KindCast<CDBGameLocator>(locators.ResolveChild("crate").Get());
  ASSERT_TRUE(start && corner && crate);
  EXPECT_EQ(start->m_uLookAtKey, 0xFFFFFFFFu);
  // The keys 0xFFFFFFFF and 0 are opposite corners of the grid. The values fit 16 bits an axis,
  // less 32767, plus half a cell: 65535 - 32767 + 0.5 = 32768.5 here, and 0 - 32767 + 0.5 =
  // -32766.5 for the corner locator below.
  EXPECT_EQ(start->GetLookAt(), (Vec3{32768.5f, 0.0f, 32768.5f}));
  EXPECT_EQ(start->m_sDefPath, String(""));
  EXPECT_EQ(corner->m_uPositionKey, 0u);
  EXPECT_EQ(corner->GetPosition(), (Vec3{-32766.5f, 0.0f, -32766.5f}));
  // The definition is the very node that Path finds, because the level was read into this
  // application's own database.
  EXPECT_EQ(crate->GetDef(), app.Path("defs.crate"));
  EXPECT_EQ(crate->GetPosition(), (Vec3{0.5f, 0.0f, 1.5f}));

  CDBGamePath* patrol = KindCast<CDBGamePath>(level.ResolveChild("paths").ResolveChild("patrol").Get());
  ASSERT_NE(patrol, nullptr);
  // Reals are stored as 16.16 words.
  EXPECT_NEAR(patrol->m_fSpeed, 0.3f, 1.0f / 65536);
  EXPECT_FALSE(patrol->m_bOneWay);
  ASSERT_EQ(patrol->ChildCount(), 3u);
  CDBGamePathNode* p0 = KindCast<CDBGamePathNode>(patrol->ChildAt(0));
  CDBGamePathNode* p1 = KindCast<CDBGamePathNode>(patrol->ChildAt(1));
  ASSERT_TRUE(p0 && p1);
  EXPECT_EQ(p0->m_uLookAtKey, 0xFFFFFFFFu);
  EXPECT_EQ(p0->m_fSpeedFactor, 1.0f);
  EXPECT_EQ(p0->m_fWait, 0.0f);
  EXPECT_EQ(p0->m_sText, String(""));
  EXPECT_EQ(p1->m_fWait, 2.5f);
  EXPECT_EQ(p1->m_sText, String("stop"));

  const CDBNodePtr triggers = level.ResolveChild("triggers");
  CDBGameTrigger* door = KindCast<CDBGameTrigger>(triggers.ResolveChild("door").Get());
  CDBGameTrigger* hall = KindCast<CDBGameTrigger>(triggers.ResolveChild("hall").Get());
  ASSERT_TRUE(door && hall);
  EXPECT_FALSE(door->m_bMustSneak);
  EXPECT_FALSE(door->m_bCantSneak);
  // The hall has just one of the two sneak flags set, so swapped bindings would show.
  EXPECT_TRUE(hall->m_bMustSneak);
  EXPECT_FALSE(hall->m_bCantSneak);

  // The world's containers take the level's nodes.
  TSmartPtr<CGameWorld> world(new CGameWorld());
  world->m_spLocators->SetSourceNode(locators);
  world->m_spTriggers->SetSourceNode(triggers);
  // Cell 0 is the key that the corner locator was read with above.
  EXPECT_EQ(world->m_spLocators->FindLocatorAtCell(0), corner);
  EXPECT_EQ(world->m_spTriggers->GetTriggerAt(Vec3{0.5f, 0.0f, 0.5f}, nullptr), door);
  // The second argument is the trigger to go on from: null gives the first at the point, and door
  // gives the next one there. Both cover z 0.5; at z 1.5 the door no longer does, so hall comes
  // first.
  EXPECT_EQ(world->m_spTriggers->GetTriggerAt(Vec3{0.5f, 0.0f, 0.5f}, door), hall);
  EXPECT_EQ(world->m_spTriggers->GetTriggerAt(Vec3{0.5f, 0.0f, 1.5f}, nullptr), hall);
}

}  // namespace
}  // namespace vost::test
