// The slab object in a game world: spawned from a slab locator, it writes
// its tiles turned by the placement, takes the entry and exit roles from its
// name, keeps its channels, leaves the world clearing its cells and the
// instances in its square, and tests spawn spots for free steps.

#include "LevelTestSupport.h"
#include "files/DBBlob.h"
#include "files/FileDevice.h"
#include "floors/DBGameSlabDef.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/LocatorContainer.h"
#include "scenegraph/SGAnimation.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

constexpr u8 kSlabSurface = 7;

class GameSlabTest : public ::testing::Test {
 protected:
  GameSlabTest() { world->m_spLocators->SetSourceNode(app.Path("world.locators")); }

  /// A slab definition that stamps no footprint and cannot break.
  CDBGameSlabDef* Def(const char* name) {
    CDBNode* node = app.Path("game.slabs").FindOrCreateChild("game_slab_def", name).GetNode();
    CDBGameSlabDef* def = KindCast<CDBGameSlabDef>(node);
    EXPECT_NE(def, nullptr);
    if (!def) return nullptr;
    def->SetVec3("ext", Vec3{});
    def->SetReal("health", 0.0f);
    return def;
  }
  /// The slab's data as the level generator loads it: 400 tiles of floor 1
  /// and surface kSlabSurface, in the tile blob's layout.
  void PutTiles(const char* name) {
    CDBNodePtr tiles = app.Path((std::string("Slabs.") + name + ".tiles").c_str());
    tiles->SetI32("version", CWorldGrid::kTileVersion);
    CDBBlob* blob = KindCast<CDBBlob>(tiles.FindOrCreateChild("blob", "data").Get());
    ASSERT_NE(blob, nullptr);
    std::vector<u32> words = {CWorldGrid::kTileTag, CWorldGrid::kTileChunkVersion};
    for (int tile = 0; tile < 400; ++tile) words.insert(words.end(), {256u, 0u, kSlabSurface, 0u});
    ASSERT_EQ(words.size() * 4, 6408u);
    blob->m_Payload.Write(words.data(), static_cast<u32>(words.size() * 4));
  }
  /// The slab the locators container spawns for a placement on cell (x, z)
  /// facing cell (fx, fz).
  CGameSlab* Spawn(const char* name, i32 x, i32 z, i32 fx, i32 fz) {
    SSlabPlacement placement;
    placement.m_sPath = String("/game.slabs.") + name;
    placement.m_uOriginCell = CWorldGrid::MakeKey(x, z);
    placement.m_uFacingCell = CWorldGrid::MakeKey(fx, fz);
    CDBGameLocator* locator = KindCast<CDBGameLocator>(world->m_spLocators->CreateInstance(placement).Get());
    return locator ? KindCast<CGameSlab>(locator->m_SpawnedObject.Get()) : nullptr;
  }
  /// The cells of the box [x0, x1] x [z0, z1] whose surface is the slab's,
  /// and those outside it.
  void CountSlabCells(i32& inside, i32& outside) {
    inside = outside = 0;
    for (i32 x = 30; x < 70; ++x) {
      for (i32 z = 50; z < 90; ++z) {
        if (world->m_Grid.FindCell(CWorldGrid::MakeKey(x, z)).m_uSurface != kSlabSurface) continue;
        (x >= 40 && x <= 59 && z >= 60 && z <= 79 ? inside : outside)++;
      }
    }
  }
  /// A locator under the locators' node, not spawned.
  CDBGameLocator* Marker(const char* name, float x, float z, const char* def) {
    CDBNodePtr node = app.Path("world.locators").FindOrCreateChild("gloc", name);
    CDBGameLocator* locator = KindCast<CDBGameLocator>(node.Get());
    EXPECT_NE(locator, nullptr);
    locator->SetPosition(Vec3{x, 0, z});
    if (def) locator->SetDef(app.Path(def));
    return locator;
  }
  bool HasLocator(const char* name) { return app.Path("world.locators").ResolveChild(name).IsValid(); }

  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
  TSmartPtr<CLevelTestWorld> world{new CLevelTestWorld(*app.GetDBManager(), app.m_Services)};
};

TEST_F(GameSlabTest, TilesLandOnTheSameCellsUnturnedAndTurnedByHalf) {
  Def("plain");
  PutTiles("plain");
  // {origin, facing cell}: unturned at (40, 60), half a turn at (59, 79).
  const struct {
    i32 x, z, fx, fz;
    CWorldGrid::SStep xAxis, zAxis;
  } cases[] = {{40, 60, 40, 61, {1, 0}, {0, 1}}, {59, 79, 59, 78, {-1, 0}, {0, -1}}};
  for (const auto& c : cases) {
    world->m_Grid.Clear();
    CGameSlab* slab = Spawn("plain", c.x, c.z, c.fx, c.fz);
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(slab->m_XAxis.m_iX, c.xAxis.m_iX);
    EXPECT_EQ(slab->m_XAxis.m_iZ, c.xAxis.m_iZ);
    EXPECT_EQ(slab->m_ZAxis.m_iX, c.zAxis.m_iX);
    EXPECT_EQ(slab->m_ZAxis.m_iZ, c.zAxis.m_iZ);
    i32 inside = 0, outside = 0;
    CountSlabCells(inside, outside);
    EXPECT_EQ(inside, 400) << c.x;
    EXPECT_EQ(outside, 0) << c.x;
  }
  // One data node for both: the slab file is read once per name.
  EXPECT_EQ(app.Path("Slabs").GetChildCount(), 1u);
}

// The committed "sample" file is slabbuild's output for its folder
// (SlabBuildTest): read back by the slab, each map character lands on its
// cell, column along the slab's x axis and row along its z axis.
TEST_F(GameSlabTest, ASlabbuildFileStampsTheCellsItsMapGives) {
  Def("sample");
  CFileDevice device(VOST_SOURCE_DIR "/tests/game/gameworld/data/app", nullptr);
  app.GetDBManager()->SetFileSystem(&device);
  // {column, row, floor, occupant, +x edge, +z edge, surface, occupant code, flags}
  const struct {
    i32 i, j;
    float floor, occupant, edgeX, edgeZ;
    u8 surface, occupantCode;
    u32 flags;
  } tiles[] = {
      {3, 5, -1.5f, 0.5f, 2.0f, 127.0f, 77, 5, 1},  // "E"
      {19, 0, 1.0f, 0, 1.25f, 0, 3, 0, 0},          // "w"
      {0, 19, 0.5f, 0, 0, -1.0f, 1, 0, 1},          // "z"
      {0, 12, 0, 3.0f, 0, 0, 0, 2, 0},              // "#"
      {10, 12, 0, 0, 0, 0, 0, 0, 0},                // "."
  };
  const struct { i32 x, z, fx, fz; } placements[] = {{40, 60, 40, 61}, {59, 79, 59, 78}};
  for (const auto& at : placements) {
    world->m_Grid.Clear();
    CGameSlab* slab = Spawn("sample", at.x, at.z, at.fx, at.fz);
    ASSERT_NE(slab, nullptr);
    for (const auto& t : tiles) {
      const i32 x = at.x + t.i * slab->m_XAxis.m_iX + t.j * slab->m_ZAxis.m_iX;
      const i32 z = at.z + t.i * slab->m_XAxis.m_iZ + t.j * slab->m_ZAxis.m_iZ;
      const u32 key = CWorldGrid::MakeKey(x, z);
      const CWorldGrid::SGridCell& cell = world->m_Grid.FindCell(key);
      EXPECT_EQ(cell.m_iFloor / 256.0f, t.floor) << x << "," << z;
      EXPECT_EQ(cell.m_iOccupantHeight / 256.0f, t.occupant) << x << "," << z;
      EXPECT_EQ(world->m_Grid.GetEdgeHeight(key, slab->m_XAxis), t.edgeX) << x << "," << z;
      EXPECT_EQ(world->m_Grid.GetEdgeHeight(key, slab->m_ZAxis), t.edgeZ) << x << "," << z;
      EXPECT_EQ(cell.m_uSurface, t.surface) << x << "," << z;
      EXPECT_EQ(cell.m_uOccupantSurface, t.occupantCode) << x << "," << z;
      EXPECT_EQ(cell.m_uFlags, t.flags) << x << "," << z;
    }
  }
  app.GetDBManager()->SetFileSystem(nullptr);
}

TEST_F(GameSlabTest, RolesComeFromTheDefinitionsNameCaseSensitively) {
  const struct {
    const char* name;
    bool entry, exit;
  } cases[] = {{"slab_Entry", false, false}, {"entry_exit", true, true}, {"exit_1", false, true}};
  i32 x = 0;
  for (const auto& c : cases) {
    Def(c.name);
    CGameSlab* slab = Spawn(c.name, x, 0, x, 1);
    x += 20;
    ASSERT_NE(slab, nullptr) << c.name;
    EXPECT_EQ(slab->IsEntry(), c.entry) << c.name;
    EXPECT_EQ(slab->IsExit(), c.exit) << c.name;
  }
}

TEST_F(GameSlabTest, OnlyALocatorSetsTheSlabUp) {
  CDBGameSlabDef* def = Def("plain");
  PutTiles("plain");
  TSmartPtr<CGameSlab> slab(new CGameSlab());
  ASSERT_TRUE(slab->Setup(CDBNodePtr(def), 9, world.Get()));
  CWorldLocator spawn;
  spawn.m_Transform[3] = Vec3{40.5f, 0, 60.5f};
  spawn.m_Def = app.Path("world.not_a_locator");
  slab->ApplyInstance(&spawn);
  EXPECT_FALSE(slab->m_bPlaced);
  EXPECT_EQ(slab->GetPosition(), Vec3{});
  EXPECT_TRUE(world->m_Grid.GetChunkKeys().IsEmpty());
  TSmartPtr<CWorldObject> gone(slab.Get());
  world->Remove(gone);
}

TEST_F(GameSlabTest, SetUpResetsTheSlabsOwnStateAndFailsWithItsBase) {
  CDBGameSlabDef* def = Def("plain");
  TSmartPtr<CGameSlab> slab(new CGameSlab());
  slab->SetChannel(5, 1.0f);
  slab->m_auCounts[CGameSlab::CountB] = 3;
  slab->m_bHasObjectives = slab->m_bDPlaced = slab->m_bNestPlaced = true;
  slab->m_iArriveClip = slab->m_iDepartClip = slab->m_iSurfaceClip = 4;
  ASSERT_TRUE(slab->Setup(CDBNodePtr(def), 9, world.Get()));
  EXPECT_EQ(slab->GetChannel(5), 0.0f);
  EXPECT_EQ(slab->m_auCounts[CGameSlab::CountB], 0u);
  EXPECT_FALSE(slab->m_bHasObjectives || slab->m_bDPlaced || slab->m_bNestPlaced);
  EXPECT_EQ(slab->m_iArriveClip, -1);
  EXPECT_EQ(slab->m_iDepartClip, -1);
  EXPECT_EQ(slab->m_iSurfaceClip, -1);

  // A definition the game object refuses makes the slab refuse it too.
  TSmartPtr<CGameSlab> other(new CGameSlab());
  EXPECT_FALSE(other->Setup(app.Path("game.plain_node"), 10, world.Get()));
}

TEST_F(GameSlabTest, ASlabFileThatDoesNotLoadLeavesAnEmptyNodeAndTheGridAlone) {
  Def("missing");
  // The database has no file system: the file cannot load.
  CGameSlab* slab = Spawn("missing", 40, 60, 40, 61);
  ASSERT_NE(slab, nullptr);
  const CDBNodePtr data = app.Root().ResolveChild("Slabs").ResolveChild("missing");
  ASSERT_TRUE(data.IsValid());
  EXPECT_EQ(data.GetChildCount(), 0u);
  EXPECT_TRUE(world->m_Grid.GetChunkKeys().IsEmpty());
}

TEST_F(GameSlabTest, ChannelsAreNumberedOneTo255) {
  TSmartPtr<CGameSlab> slab(new CGameSlab());
  const struct {
    i32 index;
    bool kept;
  } cases[] = {{0, false}, {1, true}, {128, true}, {255, true}, {256, false}, {-1, false}};
  for (const auto& c : cases) {
    slab->SetChannel(c.index, 0.75f);
    EXPECT_EQ(slab->GetChannel(c.index), c.kept ? 0.75f : 0.0f) << c.index;
  }
  // Nothing written at 0 or 256 reached a neighbour.
  EXPECT_EQ(slab->GetChannel(2), 0.0f);
  EXPECT_EQ(slab->GetChannel(254), 0.0f);
}

TEST_F(GameSlabTest, TheSquareTakesInTruncatedCoordinatesFromItsCornerOn) {
  Def("plain");
  CGameSlab* slab = Spawn("plain", 40, 60, 40, 61);
  ASSERT_NE(slab, nullptr);
  const struct {
    float x, z;
    bool inside;
  } cases[] = {{40.0f, 60.0f, true},  {60.9f, 80.9f, true},  {39.9f, 70.0f, false},
               {50.0f, 59.9f, false}, {61.0f, 70.0f, false}, {50.0f, 81.0f, false}};
  for (const auto& c : cases) EXPECT_EQ(slab->IsInsideSquare(c.x, c.z), c.inside) << c.x << ", " << c.z;

  Def("other");
  app.Def("game.props.crate", "prop");
  Marker("crate_in", 45.5f, 65.5f, "game.props.crate");
  Marker("slab_in", 50.5f, 70.5f, "game.slabs.other");
  Marker("crate_out", 61.5f, 65.5f, "game.props.crate");
  Marker("bare_in", 41.5f, 61.5f, nullptr);
  slab->RemoveInstancesInside(world->m_spLocators.Get());
  EXPECT_FALSE(HasLocator("crate_in"));
  EXPECT_FALSE(HasLocator("bare_in"));
  EXPECT_TRUE(HasLocator("slab_in"));
  EXPECT_TRUE(HasLocator("crate_out"));
  EXPECT_TRUE(HasLocator("plain"));  // the slab's own locator
}

TEST_F(GameSlabTest, LeavingClearsCellsWithDataAndTheInstancesInside) {
  Def("plain");
  PutTiles("plain");
  CGameSlab* slab = Spawn("plain", 40, 60, 40, 61);
  ASSERT_NE(slab, nullptr);
  // A cell of the slab whose data words are all zero keeps what it holds.
  CWorldGrid::SGridCell* zero = world->m_Grid.GetCell(CWorldGrid::MakeKey(45, 65));
  zero->m_iFloor = 0;
  zero->m_uSurface = 0;
  zero->m_Occupant = slab;
  app.Def("game.props.crate", "prop");
  Marker("crate_in", 45.5f, 65.5f, "game.props.crate");
  TSmartPtr<CSGAnimation> live(new CSGAnimation());
  world->m_aSceneAnimations.Append(TWeakPtr<CSGAnimation>(live.Get()));
  {
    TSmartPtr<CSGAnimation> dead(new CSGAnimation());
    world->m_aSceneAnimations.Append(TWeakPtr<CSGAnimation>(dead.Get()));
  }

  TSmartPtr<CWorldObject> gone(slab);
  world->Remove(gone);
  const CWorldGrid::SGridCell& cleared = world->m_Grid.FindCell(CWorldGrid::MakeKey(40, 60));
  EXPECT_EQ(cleared.m_uSurface, CWorldGrid::kNoTile);
  EXPECT_EQ(cleared.m_iFloor, 0);
  EXPECT_EQ(zero->m_uSurface, 0);
  EXPECT_EQ(zero->m_Occupant.Get(), gone.Get());
  EXPECT_FALSE(HasLocator("crate_in"));
  ASSERT_EQ(world->m_aSceneAnimations.GetCount(), 1u);
  EXPECT_EQ(world->m_aSceneAnimations[0].Get(), live.Get());
}

TEST_F(GameSlabTest, WithoutALocatorOnItsCellALeavingSlabTouchesNothing) {
  Def("plain");
  PutTiles("plain");
  CGameSlab* slab = Spawn("plain", 40, 60, 40, 61);
  ASSERT_NE(slab, nullptr);
  app.Def("game.props.crate", "prop");
  Marker("crate_in", 45.5f, 65.5f, "game.props.crate");
  CDBNodePtr own = app.Path("world.locators").ResolveChild("plain");
  CDBNodePtr::RemoveFromParent(own);

  TSmartPtr<CWorldObject> gone(slab);
  world->Remove(gone);
  EXPECT_EQ(world->m_Grid.FindCell(CWorldGrid::MakeKey(40, 60)).m_uSurface, kSlabSurface);
  EXPECT_TRUE(HasLocator("crate_in"));
}

TEST_F(GameSlabTest, ASpawnSpotIsBlockedByAWallAroundItOrByFacingNowhere) {
  Def("plain");
  CGameSlab* slab = Spawn("plain", 40, 60, 40, 61);
  ASSERT_NE(slab, nullptr);
  CDBGameLocator* spot = Marker("spot", 45.5f, 65.5f, nullptr);
  spot->SetLookAt(Vec3{45.5f, 0, 68.5f});
  EXPECT_FALSE(slab->IsSpawnSpotBlocked(spot, false));
  EXPECT_FALSE(slab->IsSpawnSpotBlocked(spot, true));

  // Facing its own cell, the first step aims nowhere and fails.
  spot->SetLookAt(Vec3{45.5f, 0, 65.5f});
  EXPECT_FALSE(slab->IsSpawnSpotBlocked(spot, false));
  EXPECT_TRUE(slab->IsSpawnSpotBlocked(spot, true));

  // A wall two units high on a diagonal neighbour.
  spot->SetLookAt(Vec3{45.5f, 0, 68.5f});
  world->m_Grid.GetCell(CWorldGrid::MakeKey(44, 66))->m_iFloor = 2 * 256;
  EXPECT_TRUE(slab->IsSpawnSpotBlocked(spot, false));
}

}  // namespace
}  // namespace vost::test
