// The level generator with its slabs: the cell queries over registered
// slabs, the random channel, the creature choice per slab, reading the
// chosen slab files once per name and handing the placements to the world.

#include "../gameworld/InstanceTestSupport.h"
#include "GeneratorTestSupport.h"
#include "database/DBURL.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameWorld.h"
#include "gameworld/LocatorContainer.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// A slab object standing at (x, z), in no world.
TSmartPtr<CGameSlab> SlabAt(float x, float z) {
  // The temporary pointer lets go of the node at the end of the second statement, so from then on
  // the slab alone keeps it alive for GetSpatial.
  TSmartPtr<CGameSlab> slab(new CGameSlab());
  slab->SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
  Matrix43 at = kMatrix43Identity;
  // Element 3 of the matrix is its translation, so the slab stands at height 0 with no rotation.
  at[3] = Vec3{x, 0, z};
  slab->GetSpatial()->SetLocalTransform(at);
  return slab;
}

// Cells are 20 units wide, so x = 10 lies in column 0 and x = 230 in column 11, the first and last
// that can hold a slab. The results fit a coordinate rounded down to a whole number and then
// divided with truncation: -19 / 20 gives 0 and still finds the first slab, -19.5 becomes -20 and
// gives -1, and 239.9 becomes 239 and gives 11.
TEST(LevelSlabsTest, CellQueriesFindTheRegisteredSlabs) {
  TSmartPtr<TestGenerator> generator = TestGenerator::Make();
  TSmartPtr<CGameSlab> first = SlabAt(10, 10);
  TSmartPtr<CGameSlab> last = SlabAt(230, 10);
  generator->RegisterSlab(first.Get());
  generator->RegisterSlab(last.Get());
  const struct {
    float x;
    CGameSlab* slab;
  } cases[] = {{-5, first.Get()}, {-19, first.Get()},   {-19.5f, nullptr},
               {-20, nullptr},    {239.9f, last.Get()}, {240, nullptr}};
  for (const auto& c : cases) EXPECT_EQ(generator->GetSlabAt(Vec3{c.x, 0, 5}), c.slab) << c.x;

  // Positions whose cell lies outside 0..11 register nowhere.
  TSmartPtr<CGameSlab> outside = SlabAt(-25, 10);
  // 245 / 20 is 12, one past the last column, as -25 / 20 is -1, one before the first.
  TSmartPtr<CGameSlab> beyond = SlabAt(245, 10);
  generator->RegisterSlab(outside.Get());
  generator->RegisterSlab(beyond.Get());
  generator->RegisterSlab(nullptr);
  // Had the outside positions been held to the grid, they would have replaced the slabs in columns
  // 0 and 11. The registered null must leave both alone too.
  EXPECT_EQ(generator->GetSlabAt(Vec3{5, 0, 5}), first.Get());
  EXPECT_EQ(generator->GetSlabAt(Vec3{235, 0, 5}), last.Get());

  // The checkpoint is the one population gave the slab there.
  TSmartPtr<CDBGameLocator> checkpoint(new CDBGameLocator());
  first->m_CheckpointLocator = checkpoint.Get();
  // The three queries cover a slab with a checkpoint, a slab without one, and a cell with no slab.
  // The point (15, 15) is not where the slab stands, so the match goes by cell and not by
  // position.
  EXPECT_EQ(generator->GetCheckpointAt(Vec3{15, 0, 15}), checkpoint.Get());
  EXPECT_EQ(generator->GetCheckpointAt(Vec3{230, 0, 15}), nullptr);
  EXPECT_EQ(generator->GetCheckpointAt(Vec3{100, 0, 100}), nullptr);

  // A slab that is gone reads as none.
  last.Reset();
  // The test held the last reference, so a null here shows that registering does not keep a slab
  // alive and that its cell does not keep a stale pointer.
  EXPECT_EQ(generator->GetSlabAt(Vec3{235, 0, 5}), nullptr);
}

// A draw is 15 bits wide, and a tenth of 32768 is 3276.8. The test takes the two draws on either
// side of it: 3276 must switch nothing, and 3277 must go on to a second draw that names the
// channel.
TEST(LevelSlabsTest, ARandomChannelNeedsADrawAboveATenth) {
  TSmartPtr<TestGenerator> generator = TestGenerator::Make();
  TSmartPtr<CGameSlab> slab = SlabAt(10, 10);
  generator->SetState(1234);
  // With no channels to choose from, the random state must stay as it was, so such a slab does not
  // shift the draws that come after it.
  generator->SwitchOnRandomChannel(slab.Get(), 0);
  EXPECT_EQ(generator->GetRandomState(), 1234u);

  // 3276 / 32768 is a tenth or less: one draw and nothing switched.
  generator->SetState(StateBefore(3276));
  generator->SwitchOnRandomChannel(slab.Get(), 7);
  EXPECT_EQ(generator->GetRandomState(), NextState(StateBefore(3276)));
  for (i32 channel = 1; channel <= 7; ++channel) EXPECT_EQ(slab->GetChannel(channel), 0.0f);

  // The first step from this state yields the draw 3277 that passes the threshold; the second
  // yields the channel number.
  const u32 second = NextState(NextState(StateBefore(3277)));
  // Channels count from 1, so the remainder of 0 to 6 is moved up by one: a draw of 10 leaves 3
  // and switches on channel 4.
  const i32 channel = 1 + static_cast<i32>(((second >> 16) & 0x7FFF) % 7);
  generator->SetState(StateBefore(3277));
  generator->SwitchOnRandomChannel(slab.Get(), 7);
  EXPECT_EQ(generator->GetRandomState(), second);
  EXPECT_EQ(slab->GetChannel(channel), 1.0f);
}

class PickCreatureTest : public ::testing::Test {
 protected:
  // A fatal failure in here keeps the test body from running, so the tests can rely on the layout
  // and on both positions.
  void SetUp() override {
    generator = TestGenerator::Make(app.GetDBManager());
    // PickCreature hands back database nodes, so each creature that a test expects by name needs a
    // node of that name first.
    for (const char* name : {"gorran_A", "gorran_B", "gorran_C", "gorran_D", "gorran_nest"}) {
      app.Path((std::string("game.actor.") + name).c_str());
    }
    generator->SetSeed(5);
    // 4 x 4: the entry and the exit are three cells apart.
    ASSERT_TRUE(generator->BuildLayout(4, 4, 0));
    // The low four bits of a layout cell are its links. The entry has a single link, so this value
    // is a lone bit that can be compared with each direction in turn.
    const u32 link = generator->GetLayoutCell(CLevelGenerator::PackedX(generator->GetEntryCell()),
                                              CLevelGenerator::PackedY(generator->GetEntryCell())) &
                     0xF;
    // The steps follow the order of the link bits, one cell of 20 units each: bit 0 is towards
    // lower z, bit 1 higher x, bit 2 higher z, bit 3 lower x. A link value of 2 therefore puts
    // nearEntry at entry + (20, 0, 0).
    const Vec3 steps[4] = {{0, 0, -20}, {20, 0, 0}, {0, 0, 20}, {-20, 0, 0}};
    const Vec3 entry = generator->GetEntryPosition();
    for (i32 d = 0; d < 4; ++d) {
      if (link == (1u << d)) nearEntry = entry + steps[d];
    }
    // Confirms through the generator itself that the step table and the link bits agree.
    ASSERT_TRUE(generator->AreCellsLinked(nearEntry, entry));
    // The entry cell itself is linked to neither end.
    awayFromBoth = entry;
  }
  void Tier(float a, float nest) {
    // The weights sit in a single tier, so there is no other tier for the mix to come from. They
    // are written before ChooseCreatureMixFor is called.
    CDBNodePtr tier = app.Path("game.difficulty.type_weights.only");
    CDBNode::SetRealByURL(tier, CDBURL("weight_a"), a);
    CDBNode::SetRealByURL(tier, CDBURL("weight_nest"), nest);
  }
  // Each pick also raises the slab's creature counts, so the order of calls on one slab matters.
  // Where no creature is expected, the tests call PickCreature directly and check for null.
  std::string Pick(CGameSlab& slab) { return generator->PickCreature(&slab).GetName().GetCStr(); }

  // Members are destroyed in reverse order, so the generator goes before the app whose database
  // manager it was made with.
  CInstanceTestApp app;
  TSmartPtr<TestGenerator> generator;
  Vec3 nearEntry;
  Vec3 awayFromBoth;
};

TEST_F(PickCreatureTest, NearTheEntryTheEasiestFloorsStayEmpty) {
  generator->ChooseCreatureMixFor(0);
  TSmartPtr<CGameSlab> slab = SlabAt(nearEntry.x, nearEntry.z);
  const u32 state = generator->GetRandomState();
  // The empty result is decided before any draw, so the random state stays the same.
  EXPECT_TRUE(generator->PickCreature(slab.Get()).IsNull());
  EXPECT_EQ(generator->GetRandomState(), state);

  generator->ChooseCreatureMixFor(3);
  // The same slab now gets a creature. No weights were set, so the choice falls to kind A, and the
  // one draw spent picks the actor.
  EXPECT_EQ(Pick(*slab), "gorran_A");
  EXPECT_EQ(generator->GetRandomState(), NextState(state));
}

TEST_F(PickCreatureTest, AnObjectiveSlabTakesDThenANestThenBBeforeTheWeightedChoice) {
  generator->ChooseCreatureMixFor(20);
  TSmartPtr<CGameSlab> slab = SlabAt(awayFromBoth.x, awayFromBoth.z);
  slab->m_bHasObjectives = true;
  // Each pick reads the counts left by the ones before it: D until there are two, then a single
  // nest, then B until there are five. The ninth pick finds all three filled and reaches the
  // weighted choice, which without weights gives A.
  const std::vector<std::string> expected = {"gorran_D", "gorran_D", "gorran_nest", "gorran_B", "gorran_B",
                                             "gorran_B", "gorran_B", "gorran_B",    "gorran_A"};
  std::vector<std::string> picked;
  for (size_t i = 0; i < expected.size(); ++i) picked.push_back(Pick(*slab));
  EXPECT_EQ(picked, expected);
  EXPECT_EQ(slab->m_auCounts[CGameSlab::CountD], 2u);
  EXPECT_EQ(slab->m_auCounts[CGameSlab::CountNest], 1u);
  EXPECT_EQ(slab->m_auCounts[CGameSlab::CountB], 5u);
  EXPECT_EQ(slab->m_auCounts[CGameSlab::CountC], 0u);
}

TEST_F(PickCreatureTest, TheWeightedChoiceMakesNoNestOnTheFinalFloor) {
  // With weight 0 for A and 100 for the nest, the weighted choice can only land on the nest, so a
  // pick of A proves that the nest was refused.
  Tier(0, 100);
  generator->ChooseCreatureMixFor(20);
  TSmartPtr<CGameSlab> slab = SlabAt(awayFromBoth.x, awayFromBoth.z);
  // The flag is changed after the mix was chosen, and again below, without choosing anew: it
  // counts at the time of the pick.
  generator->SetFinalFloor(true);
  u32 state = generator->GetRandomState();
  EXPECT_EQ(Pick(*slab), "gorran_A");
  // Five tries, then the actor of kind A.
  for (int draw = 0; draw < 6; ++draw) state = NextState(state);
  EXPECT_EQ(generator->GetRandomState(), state);

  generator->SetFinalFloor(false);
  EXPECT_EQ(Pick(*slab), "gorran_nest");
  EXPECT_EQ(Pick(*slab), "gorran_A");  // one nest per slab
}

/// A file device that counts the database files asked for, by path.
class CCountingDevice : public CFileDevice {
 public:
  // Only the first root is given, the one read from; the writer in the test below gets only the
  // second.
  explicit CCountingDevice(const char* root) : CFileDevice(root, nullptr) {}
  TSmartPtr<IFile> OpenDB(const char* path) override {
    // The count goes up before the file is opened, so a request for a missing file counts as well.
    ++m_Opened[path];
    return CFileDevice::OpenDB(path);
  }
  std::map<std::string, int> m_Opened;
};

// The test writes one slab file, searches for a layout that uses it more than once, then loads
// twice and compares the requests seen by the device with the children made under "Slabs".
TEST(LevelSlabsTest, EachSlabFileIsReadOnceIntoOneSlabsChild) {
  CInstanceTestApp app;
  ScratchDir dir;
  CCountingDevice device(dir.GetPath().c_str());
  CFileDevice writer(nullptr, dir.GetPath().c_str());
  writer.SetRootKind(CFileDevice::kRootDocuments);
  std::filesystem::create_directories(dir.GetPath() / "data" / "slabs");
  {
    // The inner block drops the file at its end, so it is no longer held for writing when the
    // counting device reads it.
    TSmartPtr<IFile> file = writer.DeviceOpenDBWrite("data/slabs/plain");
    ASSERT_TRUE(file);
    const CDBNodePtr content = app.Path("written.content");
    // This child is the mark by which the loaded copy is recognised later.
    app.Path("written.content.locators");
    ASSERT_TRUE(app.m_Database.WriteNode(file->GetStream(), content));
  }
  app.m_Database.SetFileSystem(&device);

  TSmartPtr<TestGenerator> generator = TestGenerator::Make(app.GetDBManager());
  // One ordinary slab for every type: every ordinary cell uses "plain".
  // The first seed whose layout has an empty cell and uses "plain" twice.
  bool found = false;
  for (u32 seed = 0; seed < 100 && !found; ++seed) {
    for (i32 type = CLevelGenerator::SlabDeadEnd; type <= CLevelGenerator::SlabCross; ++type) {
      // A later round appends the same name again, which cannot change what is drawn from the
      // bucket.
      generator->GetSlabGroup(CLevelGenerator::GroupOrdinary).m_Buckets[type].Append(String("plain"));
    }
    // No file is written under this name, so the entry cell covers the missing file.
    generator->GetSlabGroup(CLevelGenerator::GroupEntry).m_Buckets[CLevelGenerator::SlabDeadEnd].Append(String("in"));
    generator->SetSeed(seed);
    ASSERT_TRUE(generator->BuildLayout(4, 4, 0));
    generator->AssignSlabsFor(0);
    int empty = 0, plain = 0;
    for (i32 x = 0; x < generator->GetWidth(); ++x) {
      for (i32 y = 0; y < generator->GetHeight(); ++y) {
        const String& path = generator->GetPlacement(x, y).m_sPath;
        empty += path.IsEmpty() ? 1 : 0;
        plain += path == String("/game.slabs.plain") ? 1 : 0;
      }
    }
    // Two cells with the same slab are needed to see that a name is read once, and an empty cell
    // to see that an empty path makes no child.
    found = empty > 0 && plain >= 2;
  }
  ASSERT_TRUE(found);

  generator->LoadSlabs(app.GetFactoryContext());
  // The second call must find the children already there: the counts below stay at 1.
  generator->LoadSlabs(app.GetFactoryContext());
  const CDBNodePtr slabs = app.Root().ResolveChild("Slabs");
  EXPECT_EQ(slabs.GetChildCount(), 2u);  // "plain" and "in"; no child for an empty path
  EXPECT_EQ(device.m_Opened["data/slabs/plain"], 1);
  EXPECT_EQ(device.m_Opened["data/slabs/in"], 1);  // missing: an empty child
  EXPECT_EQ(device.m_Opened.size(), 2u);
  EXPECT_TRUE(slabs.ResolveChild("plain").ResolveChild("locators").IsValid());
  EXPECT_EQ(slabs.ResolveChild("in").GetChildCount(), 0u);

  // Without a layout nothing is read.
  generator->Reset();
  device.m_Opened.clear();
  // Taking the old branch out makes the child count at the end speak for the third call alone.
  CDBNodePtr loaded = slabs;
  CDBNodePtr::RemoveFromParent(loaded);
  generator->LoadSlabs(app.GetFactoryContext());
  EXPECT_TRUE(device.m_Opened.empty());
  EXPECT_EQ(app.Root().ResolveChild("Slabs").GetChildCount(), 0u);
  // The device is declared after the app and so is destroyed before it; the database must not be
  // left pointing at it.
  app.m_Database.SetFileSystem(nullptr);
}

/// A locators container that notes the placements handed to it.
class CRecordingLocators : public CDBGameLocatorContainer {
 public:
  explicit CRecordingLocators(CGameWorld* world) : CDBGameLocatorContainer(world) {}
  // The empty node means that no instance is made, so SpawnSlabs is tested without slab content.
  // Path and origin are added together and stay matched by index.
  CDBNodePtr CreateInstance(const SSlabPlacement& placement) override {
    m_Paths.push_back(placement.m_sPath.GetCStr());
    m_Origins.push_back(placement.m_uOriginCell);
    return CDBNodePtr();
  }
  std::vector<std::string> m_Paths;
  std::vector<u32> m_Origins;
};

TEST(LevelSlabsTest, SpawningHandsOverEveryCellXMajorAndPublishesTheObjectives) {
  CInstanceTestApp app;
  TSmartPtr<CGameWorld> world(new CGameWorld());
  world->m_ScriptManager.Start(world.Get(), CDBNodePtr(), nullptr);
  TSmartPtr<CRecordingLocators> locators(new CRecordingLocators(world.Get()));
  // SpawnSlabs reaches the container through the world, so the recording one has to be in place
  // before the call.
  world->m_spLocators = locators.Get();

  TSmartPtr<TestGenerator> generator = TestGenerator::Make(app.GetDBManager());
  for (i32 type = CLevelGenerator::SlabDeadEnd; type <= CLevelGenerator::SlabCross; ++type) {
    generator->GetSlabGroup(CLevelGenerator::GroupOrdinary).m_Buckets[type].Append(String("plain"));
  }
  generator->SetSeed(3);
  ASSERT_TRUE(generator->BuildLayout(3, 4, 0));
  generator->AssignSlabsFor(0);
  generator->AddObjectives(3);
  generator->SpawnSlabs(world.Get());
  std::vector<std::string> paths;
  std::vector<u32> origins;
  // The expected lists are built with x outside and y inside. Comparing them in order checks the
  // sequence as well as the contents, and the 3 x 4 layout gives 12 placements, cells with an
  // empty path included.
  for (i32 x = 0; x < generator->GetWidth(); ++x) {
    for (i32 y = 0; y < generator->GetHeight(); ++y) {
      paths.push_back(generator->GetPlacement(x, y).m_sPath.GetCStr());
      origins.push_back(generator->GetPlacement(x, y).m_uOriginCell);
    }
  }
  EXPECT_EQ(locators->m_Paths, paths);
  EXPECT_EQ(locators->m_Origins, origins);
  EXPECT_EQ(locators->m_Paths.size(), 12u);
  const TSmartPtr<CDBNode>& variables = world->m_ScriptManager.GetVariables();
  ASSERT_TRUE(variables);
  EXPECT_EQ(variables->GetInt("all_objective", -1), 3);

  generator->Reset();
  locators->m_Paths.clear();
  generator->SpawnSlabs(world.Get());
  EXPECT_TRUE(locators->m_Paths.empty());
  // Without a layout no cell is handed over, yet the variable is still written: the 3 from the
  // earlier floor must not linger.
  EXPECT_EQ(variables->GetInt("all_objective", -1), 0);
  world->m_ScriptManager.Clear();
}

}  // namespace
}  // namespace vost::test
