// Locators: positions as cell keys, the definition resolved once, the
// locators container's placements, its refusals, and the definition
// defaults of IDBGameDef.

#include "InstanceTestSupport.h"
#include "gameworld/GameDef.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "gameworld/LocatorContainer.h"

namespace vost::test {
namespace {

TSmartPtr<CDBGameLocator> NewLocator(const char* name) {
  TSmartPtr<CDBGameLocator> locator(new CDBGameLocator());
  locator->SetName(name);
  return locator;
}

// The origin vector stays at (100, 0, 100), far from the cells the tests pass. A locator found at
// the passed cell therefore took its place from m_uOriginCell and not from the vector.
SSlabPlacement Placement(const char* path, u32 origin, u32 facing) {
  SSlabPlacement placement;
  placement.m_sPath = path;
  placement.m_vOrigin = Vec3{100.0f, 0.0f, 100.0f};
  placement.m_uOriginCell = origin;
  placement.m_uFacingCell = facing;
  return placement;
}

class LocatorTest : public ::testing::Test {
 protected:
  LocatorTest() {
    source = app.Path("world.locators");
    locators()->SetSourceNode(source);
  }
  // Goes through the world, so it cannot be used after world.Reset(); the test that drops the
  // world keeps its own pointer to the container.
  CDBGameLocatorContainer* locators() { return world->m_spLocators.Get(); }

  CInstanceTestApp app;
  // Needs the services of app, which is therefore declared first.
  TSmartPtr<CGameWorld> world{new CGameWorld(app.Services())};
  CDBNodePtr source;
};

TEST_F(LocatorTest, PositionsAreCellCentres) {
  TSmartPtr<CDBGameLocator> locator = NewLocator("spot");
  // Without stored keys the position is the centre of the lowest cell, -32767 on both axes, and
  // the look-at point that of the highest, 32768.
  EXPECT_EQ(locator->GetPosition(), (Vec3{-32766.5f, 0.0f, -32766.5f}));
  EXPECT_EQ(locator->GetLookAt(), (Vec3{32768.5f, 0.0f, 32768.5f}));
  locator->SetPosition(Vec3{-0.5f, 0.0f, 3.2f});
  // The upper half of the key holds z and the lower half x, each as the cell number plus 0x7FFF.
  // Here z 3.2 lies in cell 3, giving 0x8002, and x -0.5 in cell -1, giving 0x7FFE.
  EXPECT_EQ(locator->GetUI32("a", 0), 0x80027FFEu);
  EXPECT_EQ(locator->GetPosition(), (Vec3{-0.5f, 0.0f, 3.5f}));
  // The height of 9 is lost, as a key has room for x and z only; it reads back as 0.
  locator->SetLookAt(Vec3{0.25f, 9.0f, 0.75f});
  EXPECT_EQ(locator->GetUI32("la", 0), 0x7FFF7FFFu);
  EXPECT_EQ(locator->GetLookAt(), (Vec3{0.5f, 0.0f, 0.5f}));
}

TEST_F(LocatorTest, TheDefinitionIsResolvedOnceAndReplacedOnlyBySetDef) {
  const CDBNodePtr turnA = app.Path("game.slabs.turn_a");
  const CDBNodePtr turnB = app.Path("game.slabs.turn_b");
  TSmartPtr<CDBGameLocator> locator = NewLocator("spot");
  // Read into the database, as the level's locators are: the path resolves
  // there.
  locator->SetDatabase(app.GetDBManager());
  EXPECT_TRUE(locator->GetDef().IsNull());  // an empty "d" names nothing

  // A failed lookup is not remembered, so the next path written to "d" is still tried.
  locator->SetString("d", "/game.slabs.missing");
  EXPECT_TRUE(locator->GetDef().IsNull());
  // The path matches although its letter case differs. From this success on the definition is
  // kept.
  locator->SetString("d", "/GAME.slabs.turn_b");
  EXPECT_EQ(locator->GetDef(), turnB);
  // Changing the text after that has no effect on GetDef(); code that wants another definition
  // must call SetDef().
  locator->SetString("d", "/game.slabs.turn_a");
  EXPECT_EQ(locator->GetDef(), turnB);

  // SetDef() replaces the kept definition and also writes its path to "d", so the text and the
  // pointer agree again.
  locator->SetDef(turnA);
  EXPECT_EQ(locator->GetString("d", String()), String("/game.slabs.turn_a"));
  EXPECT_EQ(locator->GetDef(), turnA);
  // A null definition is ignored and does not clear the old one.
  locator->SetDef(CDBNodePtr());
  EXPECT_EQ(locator->GetDef(), turnA);
}

TEST_F(LocatorTest, APlacementMakesOneLocatorPerOriginCell) {
  CRenameCounter counter(0);
  const CDBNodePtr slab = app.Path("game.slabs.turn_a");
  // The definition's own locator is copied, with what it carries.
  const CDBNodePtr instance = slab.FindOrCreateChild("gloc", "instance");
  // A value that a newly made locator would not have. Reading 3 from the placed one below shows
  // that it was copied from this child.
  instance->SetI32("variant", 3);

  // The origin key stands for x 0 and z 1, since 0x8000 less 0x7FFF is 1. That is why the lookup
  // by position below uses (0.1, 0, 1.9), a point inside that cell.
  const CDBNodePtr first = locators()->CreateInstance(Placement("/game.slabs.turn_a", 0x80007FFFu, 0x7FFF7FFFu));
  CDBGameLocator* locator = KindCast<CDBGameLocator>(first.Get());
  ASSERT_NE(locator, nullptr);
  EXPECT_EQ(first.GetParent(), source);
  EXPECT_STREQ(first.GetName().GetCStr(), "turn_a");
  EXPECT_EQ(locator->GetInt("variant", 0), 3);
  EXPECT_EQ(locator->GetDef(), slab);
  EXPECT_EQ(locator->m_sDefPath, String("/game.slabs.turn_a"));
  EXPECT_EQ(locator->m_uPositionKey, 0x80007FFFu);
  EXPECT_EQ(locator->m_uLookAtKey, 0x7FFF7FFFu);
  EXPECT_EQ(locators()->FindLocatorAtCell(0x80007FFFu), locator);
  EXPECT_EQ(locators()->FindInstanceInCell(Vec3{0.1f, 0.0f, 1.9f}), locator);

  // A second placement on that cell makes nothing; an empty path neither.
  EXPECT_TRUE(locators()->CreateInstance(Placement("/game.slabs.turn_a", 0x80007FFFu, 0)).IsNull());
  EXPECT_TRUE(locators()->CreateInstance(Placement("", 0x12345678u, 0)).IsNull());
  // A path that names nothing gives a default locator named by kind.
  const CDBNodePtr lost = locators()->CreateInstance(Placement("/game.none", 0x7FFF7FFFu, 0));
  ASSERT_TRUE(KindCast<CDBGameLocator>(lost.Get()));
  EXPECT_STREQ(lost.GetName().GetCStr(), "locator_0");
  // The two successful placements, turn_a and locator_0; the refused ones left no node behind.
  EXPECT_EQ(source.GetChildCount(), 2u);
}

TEST_F(LocatorTest, OnlyLocatorsOfTheSourceNodeJoinAndLeave) {
  // The temporary smart pointer lasts to the end of this statement, long enough for the CDBNodePtr
  // to take hold of the new node.
  const CDBNodePtr locator(NewLocator("gate").Get());
  // A node that is not a locator is refused.
  EXPECT_FALSE(locators()->AddInstance(app.Path("plain")));
  EXPECT_TRUE(locators()->AddInstance(locator));
  EXPECT_EQ(locator.GetParent(), source);

  const CDBNodePtr elsewhere(NewLocator("far").Get());
  app.Path("other").GetNode()->AttachChild(elsewhere);
  // It is a locator, but its parent is another node. The refusal must also leave it where it is,
  // which the next line checks.
  EXPECT_FALSE(locators()->RemoveInstance(elsewhere));
  EXPECT_EQ(elsewhere.GetParent(), app.Path("other"));
  EXPECT_TRUE(locators()->RemoveInstance(locator));
  EXPECT_TRUE(locator.GetParent().IsNull());
}

TEST_F(LocatorTest, AContainerWhoseWorldIsGoneRefusesEverything) {
  // A second reference keeps the container alive when the world goes.
  TSmartPtr<CDBGameLocatorContainer> kept = world->m_spLocators;
  // Added while the world still exists, so that the later removal has a real child to refuse.
  const CDBNodePtr inside(NewLocator("inside").Get());
  ASSERT_TRUE(kept->AddInstance(inside));
  EXPECT_EQ(kept->GetWorld(), world.Get());
  world.Reset();
  EXPECT_EQ(kept->GetWorld(), nullptr);
  EXPECT_FALSE(kept->AddInstance(CDBNodePtr(NewLocator("late").Get())));
  EXPECT_FALSE(kept->RemoveInstance(inside));
  EXPECT_EQ(inside.GetParent(), source);
  // Made by its class record, a container has no world at all.
  TSmartPtr<CDBGameLocatorContainer> bare(new CDBGameLocatorContainer());
  EXPECT_FALSE(bare->AddInstance(CDBNodePtr(NewLocator("x").Get())));
}

TEST(GameDefTest, TheDefaultsAreThoseOfADefinitionWithoutABody) {
  TSmartPtr<IDBGameDef> def(new IDBGameDef());
  Matrix43 transform = kMatrix43Identity;
  // The values tell rounding down from cutting off: -0.5 must give cell -1, not 0, and 3.25 gives
  // 3. The height plays no part.
  transform.Translation() = Vec3{-0.5f, 7.0f, 3.25f};
  const IDBGameDef::SCell cell = def->GetOriginCell(transform, false);
  EXPECT_EQ(cell.m_iX, -1);
  EXPECT_EQ(cell.m_iZ, 3);
  // Far cells wrap into -32767 to 32768.
  transform.Translation() = Vec3{32768.5f, 0.0f, -32768.0f};
  // On x, 32768.5 rounds down to 32768, the highest cell, and stays. On z, -32768 is one below the
  // lowest cell, so it wraps by 65536 and also becomes 32768.
  const IDBGameDef::SCell far = def->GetOriginCell(transform, true);
  EXPECT_EQ(far.m_iX, 32768);
  EXPECT_EQ(far.m_iZ, 32768);

  EXPECT_EQ(def->GetMesh(), nullptr);
  EXPECT_EQ(def->GetBoundSphere(transform).m_fRadius, 0.0f);
  // The centre is the origin although the transform still holds the far translation, so the
  // default sphere ignores the transform.
  EXPECT_EQ(def->GetBoundSphere(transform).m_vCentre, Vec3{});
  CWorldGrid grid;
  EXPECT_FALSE(def->IsFootprintBlocked(grid, transform, 0));
  EXPECT_TRUE(def->QueryTrue());
  EXPECT_FALSE(def->QueryFalse());
}

}  // namespace
}  // namespace vost::test
