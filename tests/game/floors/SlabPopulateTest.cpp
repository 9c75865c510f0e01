// What a slab brings into the world: its instances moved onto its place and
// turn, creature locators sorted into objective creatures and spawn points,
// the population of a share of the spawn points, and the objectives with
// their once-only scripts.

#include "../gameworld/LevelTestSupport.h"
#include "GeneratorTestSupport.h"
#include "floors/DBGameSlabDef.h"
#include "flow/FlowControl.h"
#include "flow/FlowObjectives.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameLights.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameTriggers.h"
#include "gameworld/LocatorContainer.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

/// A generator whose creature choice, spot draws and kind-A fall-back the
/// test scripts; every call is counted as a draw.
class ScriptedGenerator : public TestGenerator {
 public:
  static TSmartPtr<ScriptedGenerator> Make() { return TSmartPtr<ScriptedGenerator>(new ScriptedGenerator()); }
  // The slab passed in is ignored, so one scripted choice serves every placement. m_Creature
  // starts out empty, which stands for a generator that found nothing to place.
  CDBNodePtr PickCreature(CGameSlab*) override {
    ++m_iDraws;
    return m_Creature;
  }
  // The remainder keeps the scripted index inside a list that shrinks as points are used up: with
  // m_iSpot at 2 it gives 2 while three points are left and 0 with two left. The list size is
  // noted on each draw, so a test can read back both the number of draws and how the list shrank.
  // n must not be zero.
  i32 Random(i32 n) override {
    ++m_iDraws;
    m_aSpotCounts.push_back(n);
    return m_iSpot % n;
  }
  // Notes the kind asked for, so a test can tell that the fall-back was taken, and how often, as
  // well as where its result ended up.
  CDBNodePtr PickActorOfKind(i32 kind) override {
    ++m_iDraws;
    m_aKinds.push_back(kind);
    return m_Fallback;
  }
  // Notes the number and passes the call on to the base class, which makes the real draw. The
  // generator's random state therefore still moves when a draw happens, and a test can compare it
  // before and after.
  void SwitchOnRandomChannel(CGameSlab* slab, i32 n) override {
    m_aChannels.push_back(n);
    TestGenerator::SwitchOnRandomChannel(slab, n);
  }

  CDBNodePtr m_Creature;
  CDBNodePtr m_Fallback;
  i32 m_iSpot = 0;
  i32 m_iDraws = 0;
  std::vector<i32> m_aSpotCounts;
  std::vector<i32> m_aKinds;
  std::vector<i32> m_aChannels;
};

// Holds one slab definition, "kit", and one slab of it in a test world, placed by `spawn`. The
// helpers write into the slab's own data under "Slabs.kit", Apply() carries that data into
// "world", and Placed() and Spawned() look at what arrived. A test has to write its locators and
// triggers before Apply(), which works on what is there when it runs.
class SlabPopulateTest : public ::testing::Test {
 protected:
  SlabPopulateTest() {
    // The world's containers get the same nodes that World() and Placed() read by path, so
    // whatever the slab merges in can be found again there.
    world->m_WorldNode = app.Path("world");
    world->m_spLocators->SetSourceNode(app.Path("world.locators"));
    world->m_spLights->SetSourceNode(app.Path("world.lights"));
    world->m_spTriggers->SetSourceNode(app.Path("world.triggers"));
    slabDef = KindCast<CDBGameSlabDef>(app.Path("game.slabs").FindOrCreateChild("game_slab_def", "kit").GetNode());
    slabDef->SetVec3("ext", Vec3{});
    slabDef->SetReal("health", 0.0f);
    // This text comes back as the "display" of the objectives the slab creates.
    slabDef->SetString("description", "OBJ_KIT");
    slab = new CGameSlab();
    EXPECT_TRUE(slab->Setup(CDBNodePtr(slabDef), 50, world.Get()));
    // The slab turned a quarter: local x runs along world z, local z
    // against world x.
    spawn.m_Transform[0] = Vec3{0, 0, 1};
    spawn.m_Transform[1] = Vec3{0, 1, 0};
    spawn.m_Transform[2] = Vec3{-1, 0, 0};
    // A local point lands at x * row 0 + y * row 1 + z * row 2 + this row. All values are whole or
    // halves, so the sums are exact in floating point, and a result on the edge between two cells,
    // such as 35.0, cannot slip into the cell before it.
    spawn.m_Transform[3] = Vec3{40.5f, 0, 60.5f};
    spawn.m_Def = app.Path("world.placement").FindOrCreateChild("gloc", "kit");
    creature = Creature("gorran_A");
  }
  ~SlabPopulateTest() override {
    // The slab leaves the world while both still exist. The members are destroyed afterwards in
    // reverse order of declaration: the slab reference first, then the world, the app and the
    // platform.
    TSmartPtr<CWorldObject> gone(slab.Get());
    world->Remove(gone);
  }

  /// A creature definition the object factory makes a game object of.
  CDBNodePtr Creature(const char* name) {
    // The node is found again when the name is already taken, so two calls with one name share a
    // definition. The "ai" flag is what makes an objective of it a creature to be killed; Prop()
    // leaves that flag unset.
    CDBNodePtr def = app.Path("game.actor").FindOrCreateChild("game_obj_def", name);
    def->SetString("type", "game_obj");
    def->SetBool("ai", true);
    return def;
  }
  CDBNodePtr Prop(const char* name, const char* flag) {
    // The flag decides which kind of objective the prop can be: "is_breakable", "is_interact" or
    // "is_pickup". With a null flag the definition has no kind at all, which the tests use for
    // objectives that must not be counted.
    CDBNodePtr def = app.Def((std::string("game.props.") + name).c_str(), "nullpoint");
    if (flag) def->SetBool(flag, true);
    return def;
  }
  /// A locator of the slab's data at local cell (x, z).
  CDBGameLocator* Locator(const char* name, i32 x, i32 z, const CDBNodePtr& def) {
    CDBNodePtr node = app.Path("Slabs.kit.locators").FindOrCreateChild("gloc", name);
    CDBGameLocator* locator = KindCast<CDBGameLocator>(node.Get());
    EXPECT_NE(locator, nullptr);
    // Half a cell is added so that the point lies in the middle of its cell. The look-at point is
    // three cells further along local z, which lets a test see the turn as well as the move.
    locator->SetPosition(Vec3{x + 0.5f, 0, z + 0.5f});
    locator->SetLookAt(Vec3{x + 0.5f, 0, z + 3.5f});
    if (def) locator->SetDef(def);
    return locator;
  }
  CDBGameTrigger* Trigger(const char* name, i32 x, i32 z) {
    CDBNodePtr node = app.Path("Slabs.kit.triggers").FindOrCreateChild("gtrigger", name);
    // A trigger keeps its cells as child nodes, each with a packed cell key in "a". One cell is
    // enough for these tests, and they read it back as child 0.
    node.FindOrCreateChild("node", "c0")->SetUI32("a", CWorldGrid::MakeKey(x, z));
    return KindCast<CDBGameTrigger>(node.Get());
  }
  void Light(const char* name, i32 channel) {
    app.Path("Slabs.kit.lights").FindOrCreateChild("glight", name)->SetI32("channel", channel);
  }
  void Apply() { slab->ApplyInstance(&spawn); }
  CDBNodePtr World(const char* path) { return app.Path((std::string("world.") + path).c_str()); }
  // Looks the locator up by the name it has in the world, which for an objective includes the
  // number added to it. The tests compare the result with null before relying on it.
  CDBGameLocator* Placed(const char* name) {
    return KindCast<CDBGameLocator>(app.Path("world.locators").ResolveChild(name).Get());
  }
  // Searches the create calls the test world has recorded. A locator can be placed without being
  // spawned, so this is asked separately from Placed().
  bool Spawned(const char* name) {
    for (const SCreateCall& call : world->m_aCalls) {
      if (call.m_Name == name) return true;
    }
    return false;
  }

  // The order of these members matters: the app takes the platform's address and the world takes
  // the app's services, so each has to be constructed before the next.
  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
  TSmartPtr<CLevelTestWorld> world{new CLevelTestWorld(app.Services())};
  CDBGameSlabDef* slabDef = nullptr;
  TSmartPtr<CGameSlab> slab;
  CWorldLocator spawn;
  CDBNodePtr creature;
};

// Exit triggers are renamed on arrival: text around "trigger_exit" is dropped, except that a
// leading "pt_" stays. Other code can then look for a fixed name whatever the slab's data called
// it.
TEST_F(SlabPopulateTest, InstancesArriveTurnedAndMovedWhileTheSlabsListsStay) {
  Trigger("east_trigger_exit_2", 3, 5);
  Trigger("pt_trigger_exit_b", 0, 0);
  Locator("mark", 3, 5, Prop("mark", nullptr));
  Apply();

  // 3.5 R0 + 5.5 R2 + P = (35.0, 0, 64.0).
  CDBNodePtr exit = World("triggers").ResolveChild("trigger_exit");
  ASSERT_TRUE(exit.IsValid());
  EXPECT_EQ(exit.GetChild(0)->GetUI32("a", 0), CWorldGrid::MakeKey(35, 64));
  EXPECT_TRUE(World("triggers").ResolveChild("pt_trigger_exit").IsValid());
  CDBGameLocator* mark = Placed("mark");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->m_uPositionKey, CWorldGrid::MakeKey(35, 64));
  // Looking three cells along local z: three cells toward -x.
  EXPECT_EQ(mark->m_uLookAtKey, CWorldGrid::MakeKey(32, 64));

  // The slab's data is a template that may be placed again, so the turn, the move and the new name
  // may only reach the copies in the world. Written back here, a second placement would start from
  // cells already moved.
  CDBNodePtr own = app.Path("Slabs.kit.triggers");
  EXPECT_TRUE(own.ResolveChild("east_trigger_exit_2").IsValid());
  EXPECT_EQ(own.ResolveChild("east_trigger_exit_2").GetChild(0)->GetUI32("a", 0), CWorldGrid::MakeKey(3, 5));
  EXPECT_EQ(KindCast<CDBGameLocator>(app.Path("Slabs.kit.locators.mark").Get())->m_uPositionKey,
            CWorldGrid::MakeKey(3, 5));
}

// A creature on an objective locator has to exist from the start, since its death completes the
// objective. On any other locator it only marks a point that the population may fill later.
TEST_F(SlabPopulateTest, ObjectiveCreaturesSpawnAndCountWhileOthersWaitAsSpawnPoints) {
  Locator("objective_a", 2, 2, Creature("gorran_D_nest"));
  Locator("spot_1", 4, 4, creature);
  Locator("spot_2", 6, 6, creature);
  Apply();

  // The counter stands at 0, so the first objective gets number 1 added to its name.
  CDBGameLocator* objective = Placed("objective_a1");
  ASSERT_NE(objective, nullptr);
  // The default given is the opposite of the expected value, so the flag must really have been
  // written. The same holds for the spawn points below, with the values swapped.
  EXPECT_FALSE(objective->GetBool("noauto", true));
  EXPECT_TRUE(Spawned("objective_a1"));
  // The name holds both "_D" and "nest". The letter decides and the creature is counted once, as
  // kind D.
  EXPECT_EQ(slab->m_auCounts[CGameSlab::CountD], 1u);
  EXPECT_EQ(slab->m_auCounts[CGameSlab::CountNest], 0u);
  EXPECT_TRUE(slab->m_bDPlaced);
  EXPECT_FALSE(slab->m_bNestPlaced);
  for (const char* name : {"spot_1", "spot_2"}) {
    ASSERT_NE(Placed(name), nullptr) << name;
    EXPECT_TRUE(Placed(name)->GetBool("noauto", false)) << name;
    EXPECT_FALSE(Spawned(name)) << name;
  }
  // No generator with a layout: the points wait and nothing populates them.
  EXPECT_EQ(slab->m_aNodeRefs.GetCount(), 2u);
}

// Merging sets the checkpoint locator at each instance whose definition is of type "checkpoint",
// so the last one in child order stays. The lamp below uses that same definition but is a light
// and no locator, and the member ends up null instead of keeping "cp_2".
TEST_F(SlabPopulateTest, TheLaterCheckpointWinsAndANonLocatorClearsIt) {
  CDBNodePtr checkpoint = Prop("cp", nullptr);
  checkpoint->SetString("type", "checkpoint");
  Locator("cp_1", 1, 1, checkpoint);
  Locator("cp_2", 2, 2, checkpoint);
  ScriptedGenerator* none = nullptr;
  slab->MergeInstances(app.Path("Slabs.kit.locators"), world->m_spLocators.Get(), none);
  ASSERT_NE(slab->m_CheckpointLocator.Get(), nullptr);
  EXPECT_EQ(slab->m_CheckpointLocator->GetName(), "cp_2");

  CDBNodePtr light = app.Path("Slabs.kit.lights").FindOrCreateChild("glight", "lamp");
  KindCast<CDBGameLight>(light.Get())->SetDef(checkpoint);
  slab->MergeInstances(app.Path("Slabs.kit.lights"), world->m_spLights.Get(), none);
  EXPECT_EQ(slab->m_CheckpointLocator.Get(), nullptr);
}

// The slab hands the generator the highest light channel it merged, or -1 when there were no
// lights. Here that gives -1 for the empty folder, 0 for "dark" alone, and 4 for channels 0, 4 and
// 2, where "low" comes last to show that the highest counts and not the latest.
TEST_F(SlabPopulateTest, OnlyALitChannelAboveZeroLetsTheGeneratorDraw) {
  TSmartPtr<ScriptedGenerator> generator = ScriptedGenerator::Make();
  const u32 before = generator->GetRandomState();
  slab->MergeInstances(app.Path("Slabs.kit.lights"), world->m_spLights.Get(), generator.Get());
  Light("dark", 0);
  slab->MergeInstances(app.Path("Slabs.kit.lights"), world->m_spLights.Get(), generator.Get());
  // Both calls reached the generator but neither may draw: an extra draw would shift every later
  // random choice made from the same seed.
  EXPECT_EQ(generator->GetRandomState(), before);
  Light("lit", 4);
  Light("low", 2);
  slab->MergeInstances(app.Path("Slabs.kit.lights"), world->m_spLights.Get(), generator.Get());
  EXPECT_EQ(generator->m_aChannels, (std::vector<i32>{-1, 0, 4}));
  EXPECT_NE(generator->GetRandomState(), before);
}

// With index 1 scripted, the passes take spot_1 out of 0 1 2 3 4, spot_2 out of 0 2 3 4 and spot_3
// out of 0 3 4. This works out only if the list keeps its order when a point is removed.
TEST_F(SlabPopulateTest, PopulationFillsItsShareAndDropsTheRest) {
  for (int i = 0; i < 5; ++i) Locator(("spot_" + std::to_string(i)).c_str(), 2 + 3 * i, 10, creature);
  Apply();
  ASSERT_EQ(slab->m_aNodeRefs.GetCount(), 5u);
  TSmartPtr<ScriptedGenerator> generator = ScriptedGenerator::Make();
  generator->m_Creature = Creature("gorran_B");
  generator->m_iSpot = 1;
  // Taken after Apply() and before Populate(), so the difference checked at the end is due to the
  // population alone.
  const i32 enemies = world->m_spStageStats->GetLiveEnemyCount();
  slab->Populate(*generator, 0.5f);

  // ceil(2.5) passes, each on the second point left.
  EXPECT_EQ(generator->m_aSpotCounts, (std::vector<i32>{5, 4, 3}));
  EXPECT_TRUE(slab->m_aNodeRefs.IsEmpty());
  const char* placed[] = {"spot_1", "spot_2", "spot_3"};
  for (const char* name : placed) {
    EXPECT_TRUE(Spawned(name)) << name;
    // The generator's choice replaces the definition the locator came with, here "gorran_A".
    EXPECT_EQ(Placed(name)->GetDef(), generator->m_Creature) << name;
  }
  EXPECT_FALSE(Spawned("spot_0"));
  EXPECT_FALSE(Spawned("spot_4"));
  // Each placed creature joins the live enemies with its object.
  EXPECT_EQ(static_cast<i32>(world->m_spStageStats->GetLiveEnemyCount()), enemies + 3);
}

// A share of zero means no passes, so neither a creature nor a spot is drawn and the random
// sequence stays where it was. The waiting points are still cleared, as after any population. No
// create call is recorded at all, which also shows that Apply() leaves plain spawn points
// unspawned.
TEST_F(SlabPopulateTest, NoShareDrawsNothingAndAnEmptyChoiceUsesNoSpot) {
  for (int i = 0; i < 5; ++i) Locator(("spot_" + std::to_string(i)).c_str(), 2 + 3 * i, 10, creature);
  Apply();
  TSmartPtr<ScriptedGenerator> generator = ScriptedGenerator::Make();
  slab->Populate(*generator, 0.0f);
  EXPECT_EQ(generator->m_iDraws, 0);
  EXPECT_TRUE(slab->m_aNodeRefs.IsEmpty());
  EXPECT_EQ(world->m_aCalls.size(), 0u);
}

TEST_F(SlabPopulateTest, ABigCreatureWithoutRoomBecomesKindAAtTheLastSpotDrawn) {
  for (int i = 0; i < 3; ++i) Locator(("spot_" + std::to_string(i)).c_str(), 2 + 3 * i, 10, creature);
  Apply();
  // A wall on a diagonal neighbour of every spot.
  for (int i = 0; i < 3; ++i) {
    // The walls go in after Apply() because the cell keys are read from the placed locators, which
    // are already turned and moved.
    const u32 key = Placed(("spot_" + std::to_string(i)).c_str())->m_uPositionKey;
    world->m_Grid.GetCell(CWorldGrid::StepKey(key, 1, 1))->m_iFloor = 2 * 256;
  }
  TSmartPtr<ScriptedGenerator> generator = ScriptedGenerator::Make();
  generator->m_Creature = Creature("gorran_big");
  generator->m_Creature->SetBool("big_dude", true);
  generator->m_Fallback = Creature("gorran_small");
  generator->m_iSpot = 2;
  // ceil(3 * 0.1) is one pass. Every draw in it gives index 2, and a spot without room stays in
  // the list, which is why three points can serve eleven draws.
  slab->Populate(*generator, 0.1f);
  EXPECT_EQ(generator->m_aSpotCounts.size(), 11u);
  // Kind A is asked for once, after the spot draws have failed, and its creature is put on the
  // last spot drawn without another draw.
  EXPECT_EQ(generator->m_aKinds, (std::vector<i32>{CLevelGenerator::KindA}));
  ASSERT_NE(Placed("spot_2"), nullptr);
  EXPECT_EQ(Placed("spot_2")->GetDef(), generator->m_Fallback);
  EXPECT_TRUE(Spawned("spot_2"));
}

// CreateObjectives renames the instances inside the slab's own data and returns how many it
// counted, but leaves the generator's counter alone. The caller adds the result with
// AddObjectives(). Since the counter stays at 3 between the two calls, locators and triggers both
// start at 4, and a number alone does not identify an objective.
TEST_F(SlabPopulateTest, ObjectivesAreNumberedAfterTheCounterAndAgainOnReuse) {
  Locator("objective_a", 1, 1, creature);
  Locator("objective_b", 2, 2, Prop("crate", "is_breakable"));
  // The prefix is matched with its case, so this one is no objective: it keeps its name and takes
  // no number.
  Locator("OBJECTIVE_x", 3, 3, Prop("vase", "is_breakable"));
  Locator("objective_bad", 4, 4, Prop("rock", nullptr));
  Trigger("objective_c", 5, 5);
  TSmartPtr<ScriptedGenerator> generator = ScriptedGenerator::Make();
  generator->AddObjectives(3);
  const CDBNodePtr locators = app.Path("Slabs.kit.locators");
  const CDBNodePtr triggers = app.Path("Slabs.kit.triggers");
  EXPECT_EQ(slab->CreateObjectives(locators, generator.Get()), 2);
  EXPECT_EQ(slab->CreateObjectives(triggers, generator.Get()), 1);
  // One of no kind is numbered too, but not counted.
  for (const char* name : {"objective_a4", "objective_b5", "OBJECTIVE_x", "objective_bad6"}) {
    EXPECT_TRUE(locators.ResolveChild(name).IsValid()) << name;
  }
  EXPECT_TRUE(triggers.ResolveChild("objective_c4").IsValid());

  // The counter is now 6 and the names already end in a number, so the new one is appended to the
  // old: "objective_a4" becomes "objective_a47" and "objective_bad6" becomes "objective_bad69".
  generator->AddObjectives(3);
  slab->CreateObjectives(locators, generator.Get());
  slab->CreateObjectives(triggers, generator.Get());
  EXPECT_TRUE(locators.ResolveChild("objective_a47").IsValid());
  EXPECT_TRUE(locators.ResolveChild("objective_b58").IsValid());
  EXPECT_TRUE(locators.ResolveChild("objective_bad69").IsValid());
  EXPECT_TRUE(triggers.ResolveChild("objective_c47").IsValid());
}

TEST_F(SlabPopulateTest, AnObjectiveOfNoKindIsNamedInOneLineItsNameEscaped) {
  // The diagnostic's "\r\n" came as a line of its own, and the name raw.
  platform.m_Log.clear();
  Locator("objective_\x1B[31m", 1, 1, Prop("rock", nullptr));
  Locator("objective_a", 2, 2, creature);
  TSmartPtr<ScriptedGenerator> generator = ScriptedGenerator::Make();
  EXPECT_EQ(slab->CreateObjectives(app.Path("Slabs.kit.locators"), generator.Get()), 1);
  // The number is added before the line is logged, hence the 1 at the end. The escape byte appears
  // as the four characters \x1B, so a terminal showing the log does not act on it.
  EXPECT_EQ(platform.m_Log, std::vector<std::string>{"Invalid Objective sub-type: objective_\\x1B[31m1"});
  // Numbered as every objective instance is, though not counted.
  EXPECT_TRUE(app.Path("Slabs.kit.locators").ResolveChild("objective_a2").IsValid());
}

TEST_F(SlabPopulateTest, AnObjectiveOfNoKindIsNotCountedSoTheOthersOpenTheWayOut) {
  // Counted, it would hold "all_objective" at 1 once the creature is dead:
  // no script of its own counts it down, and "reach_exit" would never show.
  Locator("objective_rock", 1, 1, Prop("rock", nullptr));
  Locator("objective_a", 2, 2, creature);
  TSmartPtr<ScriptedGenerator> generator = ScriptedGenerator::Make();
  // Two instances were numbered but only one was counted, so the counter, and with it
  // "all_objective" below, is 1.
  generator->AddObjectives(slab->CreateObjectives(app.Path("Slabs.kit.locators"), generator.Get()));
  // The hidden objective has to exist before the list is read, because the script can only reveal
  // an objective the list knows.
  World("script.objectives").FindOrCreateChild("node", "reach_exit")->SetBool("hidden", true);
  ASSERT_TRUE(world->m_ObjectiveList.Read(world.Get(), World("script.objectives")));
  world->m_ScriptManager.Start(world.Get(), World("script.mission"), nullptr);
  CDBNodePtr(world->m_ScriptManager.GetVariables().Get())->SetI32("all_objective", generator->GetObjectiveCount());
  CScriptManager creatureScripts;
  // The creature runs its script in a manager of its own, yet the script counts down a variable
  // held by the world's manager. RunByName() only starts the script; Update() carries out its
  // steps, taking 1 to 0 and revealing "reach_exit".
  creatureScripts.Start(world.Get(), World("script.objective_a2"), nullptr);
  ASSERT_EQ(creatureScripts.RunByName("OnDeath"), kScriptStarted);
  creatureScripts.Update(0.0f);
  EXPECT_TRUE(world->m_ObjectiveList.Find("objective_a2")->m_bCompleted);
  EXPECT_FALSE(world->m_ObjectiveList.Find("reach_exit")->m_bHidden);
}

// Both the kind and the name count: the first trigger has another name, and the locator has the
// name but is no trigger.
TEST_F(SlabPopulateTest, TheExitTriggerIsATriggerNamedAsOne) {
  // What the load checks an exit slab for: a trigger whose name holds
  // "trigger_exit".
  const CDBNodePtr locators = app.Path("Slabs.kit.locators");
  const CDBNodePtr triggers = app.Path("Slabs.kit.triggers");
  Trigger("objective_c", 5, 5);
  EXPECT_FALSE(CGameSlab::HasExitTrigger(triggers));
  Locator("trigger_exit", 6, 6, nullptr);
  EXPECT_FALSE(CGameSlab::HasExitTrigger(locators)) << "a locator of that name";
  Trigger("east_trigger_exit_2", 7, 7);
  EXPECT_TRUE(CGameSlab::HasExitTrigger(triggers));
}

TEST_F(SlabPopulateTest, EachKindGetsItsNodeAndScriptInItsFolder) {
  // This one is breakable and a creature at once. "ai" takes precedence, so it gets an OnDeath
  // script in its own folder and none for breaking.
  CDBNodePtr both = Prop("brute", "is_breakable");
  both->SetBool("ai", true);
  Locator("objective_a", 1, 1, both);
  Locator("objective_d", 2, 2, Prop("lever", "is_interact"));
  Locator("objective_e", 3, 3, Prop("disk", "is_pickup"));
  Trigger("objective_c", 5, 5);
  TSmartPtr<ScriptedGenerator> generator = ScriptedGenerator::Make();
  generator->AddObjectives(3);
  slab->CreateObjectives(app.Path("Slabs.kit.locators"), generator.Get());
  slab->CreateObjectives(app.Path("Slabs.kit.triggers"), generator.Get());

  const struct {
    const char* script;
    const char* obj;
  } cases[] = {{"script.objective_a4.OnDeath", "objective_a4"},
               {"script.mission.OnInteract_objective_d5", "objective_d5"},
               {"script.local_actor.OnPickup_objective_e6", "objective_e6"},
               {"script.local_actor.OnEnter_objective_c4", "objective_c4"}};
  // The three steps must stand in this order: complete the objective, take 1 off "all_objective",
  // then test it. With the test before the subtraction, the last objective would still see 1 and
  // the exit would stay hidden.
  for (const auto& c : cases) {
    const CDBNodePtr script = World(c.script);
    ASSERT_EQ(script.GetChildCount(), 3u) << c.script;
    // An event such as entering a trigger can happen again. Without "once" each repeat would take
    // another 1 off the count and reveal the exit early.
    EXPECT_TRUE(script->GetBool("once", false)) << c.script;
    const CDBNodePtr complete = script.GetChild(0);
    EXPECT_NE(KindCast<CDBFlowObjectiveComplete>(complete.Get()), nullptr);
    EXPECT_EQ(complete->GetString("obj", String()), c.obj) << c.script;
    const CDBNodePtr set = script.GetChild(1);
    EXPECT_NE(KindCast<CDBFlowSet>(set.Get()), nullptr);
    EXPECT_EQ(set->GetString("a", String()), "all_objective");
    EXPECT_EQ(set->GetString("b", String()), "all_objective");
    EXPECT_EQ(set->GetString("op", String()), "-");
    EXPECT_EQ(set->GetString("c", String()), "1");
    const CDBNodePtr test = script.GetChild(2);
    EXPECT_NE(KindCast<CDBFlowIf>(test.Get()), nullptr);
    EXPECT_EQ(test->GetString("a", String()), "all_objective");
    EXPECT_EQ(test->GetString("op", String()), "<=");
    EXPECT_EQ(test->GetString("b", String()), "0");
    ASSERT_EQ(test.GetChildCount(), 1u);
    EXPECT_NE(KindCast<CDBFlowObjectiveNew>(test.GetChild(0).Get()), nullptr);
    EXPECT_EQ(test.GetChild(0)->GetString("obj", String()), "reach_exit");

    const CDBNodePtr node = World("script.objectives").ResolveChild(c.obj);
    ASSERT_TRUE(node.IsValid()) << c.obj;
    EXPECT_EQ(node->GetString("display", String()), "OBJ_KIT");
    // The waypoint is the objective's own numbered name, which is also the name of the instance it
    // leads to.
    EXPECT_EQ(node->GetString("waypoint", String()), c.obj);
    EXPECT_FALSE(node->GetBool("hidden", true));
  }
}

TEST_F(SlabPopulateTest, TheGeneratedScriptsAcquireTheExitWithTheLastObjective) {
  Locator("objective_a", 1, 1, creature);
  Locator("objective_b", 2, 2, Prop("crate", "is_breakable"));
  Trigger("objective_c", 5, 5);
  TSmartPtr<ScriptedGenerator> generator = ScriptedGenerator::Make();
  generator->AddObjectives(3);
  slab->CreateObjectives(app.Path("Slabs.kit.locators"), generator.Get());
  slab->CreateObjectives(app.Path("Slabs.kit.triggers"), generator.Get());
  World("script.objectives").FindOrCreateChild("node", "reach_exit")->SetBool("hidden", true);
  // Where each event runs its script: the creature's own folder, the
  // world's mission folder and the player's folder.
  const struct {
    const char* folder;
    const char* script;
  } kEvents[] = {
      {"objective_a4", "OnDeath"}, {"mission", "OnBreak_objective_b5"}, {"local_actor", "OnEnter_objective_c4"}};
  // All six orders are tried, since whichever objective comes last has to reveal the exit, no
  // matter which folder its script runs from.
  const u32 kOrders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& order : kOrders) {
    SCOPED_TRACE(order[0] * 100 + order[1] * 10 + order[2]);
    // Reading the list and starting the managers again for each order brings back the hidden flag
    // and clears the marks of scripts that have run once.
    ASSERT_TRUE(world->m_ObjectiveList.Read(world.Get(), World("script.objectives")));
    world->m_ScriptManager.Start(world.Get(), World("script.mission"), nullptr);
    CDBNodePtr globals(world->m_ScriptManager.GetVariables().Get());
    globals->SetI32("all_objective", 3);
    CScriptManager managers[3];
    for (u32 i = 0; i < 3; ++i) {
      // The mission folder belongs to the world's own manager, which also holds the variables, so
      // event 1 uses that one and managers[1] stays idle.
      CScriptManager& manager = i == 1 ? world->m_ScriptManager : managers[i];
      if (i != 1) manager.Start(world.Get(), World("script").ResolveChild(kEvents[i].folder), nullptr);
    }
    for (u32 step = 0; step < 3; ++step) {
      const u32 i = order[step];
      CScriptManager& manager = i == 1 ? world->m_ScriptManager : managers[i];
      ASSERT_EQ(manager.RunByName(kEvents[i].script), kScriptStarted) << kEvents[i].script;
      manager.Update(0.0f);
      // The trigger's script counts only the first entry.
      if (i == 2) {
        EXPECT_EQ(manager.RunByName(kEvents[i].script), kScriptRanOnce);
      }
      manager.Update(0.0f);
      // The count goes 2, 1, 0 over the three steps. The default of -9 would show up if the
      // variable were gone.
      EXPECT_EQ(globals->GetInt("all_objective", -9), 2 - static_cast<i32>(step));
      EXPECT_EQ(world->m_ObjectiveList.Find("reach_exit")->m_bHidden, step < 2) << step;
    }
    for (const char* name : {"objective_a4", "objective_b5", "objective_c4"})
      EXPECT_TRUE(world->m_ObjectiveList.Find(name)->m_bCompleted) << name;
  }
}

}  // namespace
}  // namespace vost::test
