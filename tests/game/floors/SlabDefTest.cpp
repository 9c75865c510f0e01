// The slab definition kind: made by its kind name through the game's kinds,
// an object definition by its type record, with the slab defaults, and its
// keys bound so that setting them fills the members; and the level
// generator's catalogue of those definitions.

#include "../gameworld/InstanceTestSupport.h"
#include "files/FileDevice.h"
#include "floors/DBGameSlabDef.h"
#include "floors/LevelGenerator.h"

#include <fstream>
#include <iterator>
#include <string>

namespace vost::test {
namespace {

TEST(SlabDefTest, KindDefaultsAndBoundKeys) {
  CInstanceTestApp app;
  // The kind name decides which class is made, so the cast below gives null if the name is not
  // registered or makes another class.
  CDBNode* node = app.Path("game.slabs").FindOrCreateChild("game_slab_def", "turn_1").GetNode();
  CDBGameSlabDef* def = KindCast<CDBGameSlabDef>(node);
  ASSERT_NE(def, nullptr);
  // The same node must also pass as an object definition, so code that handles those accepts
  // slabs.
  EXPECT_NE(KindCast<CDBGameObjectDef>(node), nullptr);
  EXPECT_EQ(def->GetString("type", String()), String("game_slab"));
  EXPECT_TRUE(def->m_bActiveVis);
  EXPECT_TRUE(def->m_sSlabType.IsEmpty());
  EXPECT_TRUE(def->m_sSlabSpecial.IsEmpty());
  EXPECT_EQ(def->m_iFirstShaft, 0);
  EXPECT_EQ(def->m_iLastShaft, 2);
  EXPECT_FALSE(def->m_bFinalFloorOnly);
  // The inherited keys keep their own defaults.
  EXPECT_EQ(def->m_fHealth, 100.0f);

  // The values are set by key and read from the members with no call in between, which is how the
  // binding shows.
  def->SetString("slab_type", "turn");
  def->SetString("slab_special", "objective");
  def->SetI32("last_shaft", 1);
  def->SetBool("final_floor_only", true);
  EXPECT_EQ(def->m_sSlabType, String("turn"));
  EXPECT_EQ(def->m_sSlabSpecial, String("objective"));
  EXPECT_EQ(def->m_iLastShaft, 1);
  EXPECT_TRUE(def->m_bFinalFloorOnly);

  // A copy made through the kind is a slab definition too.
  TSmartPtr<CDBNode> copy = def->Allocate();
  EXPECT_NE(KindCast<CDBGameSlabDef>(copy.Get()), nullptr);
}

// The definition belongs to the database tree. It is returned so that a caller can set further
// keys on it.
CDBGameSlabDef* AddSlab(CInstanceTestApp& app, const char* name, const char* type, const char* special) {
  CDBNode* node = app.Path("game.slabs").FindOrCreateChild("game_slab_def", name).GetNode();
  CDBGameSlabDef* def = KindCast<CDBGameSlabDef>(node);
  def->SetString("slab_type", type);
  def->SetString("slab_special", special);
  return def;
}

/// The names in a group's bucket, joined by spaces.
std::string Bucket(CLevelGenerator& generator, CLevelGenerator::EGroup group, i32 type) {
  std::string names;
  for (const String& name : generator.GetSlabGroup(group).m_Buckets[type]) {
    // The separator is left out before the first name, so an empty bucket gives an empty string.
    // The names keep the bucket's order, which the comparisons below depend on.
    names += (names.empty() ? "" : " ") + std::string(name.GetCStr());
  }
  return names;
}

TEST(SlabDefTest, CatalogueSortsSlabsBySetTypeShaftAndLastFloor) {
  CInstanceTestApp app;
  AddSlab(app, "turn_a", "turn", "");
  AddSlab(app, "turn_b", "turn", "weird");  // an unknown special is ordinary
  AddSlab(app, "start", "dead_end", "entry");
  AddSlab(app, "finish", "dead_end", "exit");
  AddSlab(app, "goal", "turn", "objective");
  AddSlab(app, "goal_last", "split", "objective")->SetBool("final_floor_only", true);
  AddSlab(app, "void", "cross", "nothing");
  AddSlab(app, "odd", "Turn", "");  // types match exactly
  // A range from 1 to 1 keeps this slab out of the first catalogue, built for 0, and lets it into
  // the second, built for 1.
  CDBGameSlabDef* second = AddSlab(app, "second_only", "straight", "");
  second->SetI32("first_shaft", 1);
  second->SetI32("last_shaft", 1);
  // A child of another kind in the same branch must be passed over.
  app.Path("game.slabs").FindOrCreateChild("game_obj_def", "prop");

  TSmartPtr<CLevelGenerator> generator = CLevelGenerator::Create(app.GetDBManager());
  ASSERT_TRUE(generator);
  generator->BuildSlabCatalogueFor(0);
  EXPECT_EQ(Bucket(*generator, CLevelGenerator::GroupOrdinary, CLevelGenerator::SlabTurn), "turn_a turn_b");
  EXPECT_EQ(Bucket(*generator, CLevelGenerator::GroupEntry, CLevelGenerator::SlabDeadEnd), "start");
  EXPECT_EQ(Bucket(*generator, CLevelGenerator::GroupExit, CLevelGenerator::SlabDeadEnd), "finish");
  EXPECT_EQ(Bucket(*generator, CLevelGenerator::GroupObjective, CLevelGenerator::SlabTurn), "goal");
  // The slab marked for the final floor is held back here, since the flag is not yet set.
  EXPECT_EQ(Bucket(*generator, CLevelGenerator::GroupObjective, CLevelGenerator::SlabSplit), "");
  EXPECT_EQ(Bucket(*generator, CLevelGenerator::GroupOrdinary, CLevelGenerator::SlabStraight), "");
  // A slab marked "nothing" must not fall back to the ordinary group as an unknown special does.
  EXPECT_EQ(Bucket(*generator, CLevelGenerator::GroupOrdinary, CLevelGenerator::SlabCross), "");
  EXPECT_TRUE(generator->GetSlabGroup(CLevelGenerator::GroupObjective).m_bHasSlab[CLevelGenerator::SlabTurn]);
  EXPECT_FALSE(generator->GetSlabGroup(CLevelGenerator::GroupObjective).m_bHasSlab[CLevelGenerator::SlabSplit]);

  generator->SetFinalFloor(true);
  generator->BuildSlabCatalogueFor(1);
  // The default range of 0 to 2 covers 1, so the ordinary objective slab is left out because of
  // the final floor. Its absence also shows that building again replaces the earlier catalogue.
  EXPECT_EQ(Bucket(*generator, CLevelGenerator::GroupObjective, CLevelGenerator::SlabTurn), "");
  EXPECT_EQ(Bucket(*generator, CLevelGenerator::GroupObjective, CLevelGenerator::SlabSplit), "goal_last");
  // This slab is not marked for the final floor and still appears: the restriction does not touch
  // the ordinary group.
  EXPECT_EQ(Bucket(*generator, CLevelGenerator::GroupOrdinary, CLevelGenerator::SlabStraight), "second_only");
}

TEST(SlabDefTest, TheShippedObjectiveSlabsNameTheirTaskLineInTheLocale) {
  // Their objectives' task line is the description's localised text.
  CInstanceTestApp app;
  CFileDevice device(VOST_SOURCE_DIR "/data/db", nullptr);
  app.m_Database.SetFileSystem(&device);
  ASSERT_TRUE(app.m_Database.LoadFile("slabs.hxx", app.Root()));
  // The device is local and is destroyed before the app, so the database lets go of it once the
  // file is loaded.
  app.m_Database.SetFileSystem(nullptr);
  std::ifstream file(VOST_SOURCE_DIR "/data/locale/en.hxx");
  // The extra parentheses around the first argument keep the line from being read as a function
  // declaration.
  const std::string texts((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const CDBNodePtr slabs = app.Path("game.slabs");
  u32 objective = 0;
  for (u32 i = 0; i < slabs.GetChildCount(); ++i) {
    const CDBGameSlabDef* def = KindCast<CDBGameSlabDef>(slabs.GetChild(i).GetNode());
    // The cast gives null for children of other kinds, which are skipped along with slabs that
    // have no objective.
    if (!def || !(def->m_sSlabSpecial == "objective")) continue;
    ++objective;
    // The closing quote is part of the search, so an id such as "goal" is not satisfied by a
    // longer one such as "goal_last".
    const std::string key = std::string("string id = \"") + def->GetString("description", String()).GetCStr() + "\"";
    EXPECT_NE(texts.find(key), std::string::npos) << slabs.GetChild(i).GetName().GetCStr();
  }
  // The exact count keeps the test from passing when the loop found nothing to check, and has to
  // change with the number of objective slabs in the data.
  EXPECT_EQ(objective, 6u);
}

}  // namespace
}  // namespace vost::test
