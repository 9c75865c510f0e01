// The profile's node kinds: their records and tags, every parameter's
// default in order, what a read keeps, the keep-greater merge, and a
// "/savegame" that travels through the save files unchanged.

#include "../../files/FileTestSupport.h"
#include "ProgressTestSupport.h"
#include "analytics/SocialNodes.h"
#include "database/DBManager.h"
#include "foundation/MemoryStream.h"
#include "gameapp/GameKinds.h"
#include "items/DBGameWeaponDef.h"
#include "kinds/EngineDBKinds.h"
#include "progress/ProfileNodes.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

// Gives a test a database of its own with the engine's and the game's kinds registered, without an
// application around it. Nodes come from Make by the name of their kind, and RoundTrip sends one
// through the stored form and back, so that a test can compare what was written with what a read
// restores.
struct SDatabase {
  SDatabase() {
    RegisterEngineDBKinds();
    RegisterGameKinds(db);
  }
  CDBNodePtr Make(const char* kind) { return CDBNodePtr(db.CreateNode(kind, false)); }
  /// Written and read back as a stored node.
  CDBNodePtr RoundTrip(const CDBNodePtr& node) {
    CMemoryStream stream;
    EXPECT_TRUE(db.WriteNode(&stream, node));
    // Writing leaves the position at the end of the data, so the stream has to go back to its
    // start before the read.
    EXPECT_TRUE(stream.Seek(0, IStream::kSeekStart));
    return CDBNodePtr(db.ReadNode(&stream));
  }
  CDBManager db;
};

/// "name=value" of every parameter, in order.
std::vector<std::string> Params(const CDBNodePtr& node) {
  // The order is kept, so comparing two lists also catches a parameter that moved, not only one
  // whose value changed.
  std::vector<std::string> params;
  for (u32 i = 0; i < node.GetParamCount(); ++i) {
    params.push_back(std::string(node->GetNameAt(i)) + "=" + node.GetParamTextAt(i, String("?")).GetCStr());
  }
  return params;
}

TEST(ProfileNodesTest, EachKindHasItsRecordTagAndDefaults) {
  SDatabase data;
  struct Case {
    const char* kind;
    // The four characters as one number, the first in the lowest byte: 's' is 0x73, the last two
    // digits of 0x58506773.
    u32 tag;
    const CRTTI* type;
    std::vector<std::string> params;
  };
  const Case cases[] = {
      {"sg_ProfileDef",
       0x58506773,  // "sgPX": 73 67 50 58
       &CDB_profile::ms_RTTI,
       {"display_name=", "active_loadout=", "active_home=Gorran_TestLevel_A", "active_home_index=0"}},
      {"sg_ProfileStats",
       0x5A506773,
       &CDB_profile_stats::ms_RTTI,
       {"gorran_kills=0", "credits=0", "best_score=0", "missions_complete=0", "shafts_complete=0",
        "objectives_complete=0", "credit_pickups=0", "weapon_pickups=0", "selected_floor=0", "selected_chapter=0",
        "rating_total=0"}},
      {"gr_ChapterStats",
       0x53437267,
       &CDB_chapter_stats::ms_RTTI,
       {"completed=false", "best_score=0", "total_score=0", "floors_completed=0", "rating_total=0"}},
      {"gr_FloorStats", 0x53467267, &CDB_floor_stats::ms_RTTI, {"best_score=0", "best_rating=0", "started=false"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const CDBNodePtr node = data.Make(c.kind);
    ASSERT_TRUE(node.IsValid());
    EXPECT_TRUE(IsKindOf(node.Get(), c.type));
    // The four profile kinds share this base, whose merge keeps the greater value, as
    // AMergeKeepsTheGreaterValue shows.
    EXPECT_TRUE(IsKindOf<CDBGreaterNode>(node.Get()));
    const CClassRecord* record = node->GetClassRecord();
    EXPECT_EQ(record->m_uTag, c.tag);
    EXPECT_EQ(record->m_uMinVersion, 0u);
    EXPECT_EQ(record->m_uMaxVersion, 0u);
    // The lookup by tag must lead back to the same record; two kinds with one tag could not both
    // pass.
    EXPECT_EQ(data.db.GetRegistry().FindByTag(c.tag), record);
    EXPECT_EQ(Params(node), c.params);
  }
}

TEST(ProfileNodesTest, TheDefinitionKindsAreTheirClasses) {
  SDatabase data;
  struct Case {
    const char* kind;
    u32 tag;
    const CRTTI* type;
    // Only the number of parameters is compared here, so adding one to a kind means changing its
    // count in the table.
    u32 params;
  };
  const Case cases[] = {
      {"chapter_def", FourCC("sgCD"), &CDB_chapter_def::ms_RTTI, 8},
      {"sg_StageDef", FourCC("sgMD"), &CDB_stage_def::ms_RTTI, 26},
      {"sg_Loadout", FourCC("sgLO"), &CDB_loadout::ms_RTTI, 2},
      {"lb_challenge", FourCC("bLBC"), &CDBChallenge::ms_RTTI, 8},
      {"game_loadout", FourCC("dbLO"), &CDBGameLoadout::ms_RTTI, 10},
      // The item definition's "type", "fx_pickup" and "stars", then six more;
      // a weapon adds eight handling keys.
      {"game_equip_def", FourCC("dbEQ"), &CDBGameEquipmentDef::ms_RTTI, 9},
      {"game_weapon_def", FourCC("dbWP"), &CDBGameWeaponDef::ms_RTTI, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const CDBNodePtr node = data.Make(c.kind);
    ASSERT_TRUE(node.IsValid());
    // The exact class is compared, where the test above accepts a derived one. A kind that was
    // created as its base class would fail.
    EXPECT_EQ(node.GetNode()->GetRTTI(), c.type);
    EXPECT_EQ(node->GetClassRecord()->m_uTag, c.tag);
    EXPECT_EQ(node.GetParamCount(), c.params);
  }
  // A weapon is equipment; its world object is its own.
  const CDBNodePtr weapon = data.Make("game_weapon_def");
  EXPECT_TRUE(IsKindOf<CDBGameEquipmentDef>(weapon.Get()));
  EXPECT_EQ(weapon->GetString("type", String()), String("game_weapon"));
  EXPECT_EQ(data.Make("game_equip_def")->GetString("mesh_attach", String()), String("weapon"));
  EXPECT_EQ(data.Make("game_loadout")->GetString("display_name", String()), String("<default>"));
}

TEST(ProfileNodesTest, AReadKeepsTheDefaultOfAMissingParameterAndAnExtraOne) {
  SDatabase data;
  const CDBNodePtr profile = data.Make("sg_ProfileDef");
  // Removed before the write, so the stored form lacks it and the read has to supply the default.
  profile->Remove("active_home");
  profile->SetI32("active_home_index", 4);
  // The kind has no such parameter; it must survive the trip beside the declared ones.
  profile->SetI32("extra", 9);
  const CDBNodePtr read = data.RoundTrip(profile);
  const CDB_profile* copy = KindCast<CDB_profile>(read.Get());
  ASSERT_NE(copy, nullptr);
  // The default is checked twice, in the typed field and through the parameter's name below, since
  // callers use both ways.
  EXPECT_EQ(copy->m_sActiveHome, String(CDB_profile::kDefaultHome));
  EXPECT_EQ(copy->m_iActiveHomeIndex, 4);
  EXPECT_EQ(read->GetInt("extra", 0), 9);
  EXPECT_EQ(read->GetString("active_home", String()), String(CDB_profile::kDefaultHome));
}

TEST(ProfileNodesTest, AMergeKeepsTheGreaterValue) {
  SDatabase data;
  struct Case {
    i32 present, incoming, merged;
  };
  // 500 arriving at 700 leaves 700, while 900 replaces it. The values are set by parameter name
  // and read back through the typed field.
  for (const Case& c : {Case{700, 500, 700}, Case{700, 900, 900}}) {
    const CDBNodePtr mine = data.Make("gr_FloorStats");
    const CDBNodePtr other = data.Make("gr_FloorStats");
    mine->SetI32("best_score", c.present);
    other->SetI32("best_score", c.incoming);
    EXPECT_EQ(mine.GetNode()->Merge(other.GetNode()), CDBNode::kMergeDone);
    EXPECT_EQ(KindCast<CDB_floor_stats>(mine.Get())->m_iBestScore, c.merged) << c.incoming;
  }
}

TEST(ProfileNodesTest, MergingNothingChangesNothing) {
  SDatabase data;
  for (const char* kind : {"sg_ProfileDef", "sg_ProfileStats", "gr_ChapterStats", "gr_FloorStats"}) {
    const CDBNodePtr node = data.Make(kind);
    const std::vector<std::string> before = Params(node);
    // Merging null is allowed and reports kMergeNothing; comparing the parameters before and after
    // shows that it had no side effect.
    EXPECT_EQ(node.GetNode()->Merge(nullptr), CDBNode::kMergeNothing) << kind;
    EXPECT_EQ(Params(node), before) << kind;
  }
}

// Writes the "savegame" node as text, so two databases can be compared as two strings and a
// failure can print what was saved.
std::string SaveGameText(CDBManager& db) {
  CRecordLog log;
  CDBNode::WriteText(db.GetRoot().ResolveChild("savegame"), &log, true, 0, false);
  return log.m_Text;
}

TEST_F(ProgressTest, TheSaveGameComesBackFromItsSaveFileEqual) {
  ASSERT_FALSE(App().StartSaveLoad());
  App().ResolveSave();
  const TSmartPtr<CDB_profile> profile = ActiveProfile();
  // The changes up to the unlock have to come first, because the unlock is what writes the save; a
  // change made after it would be missing from the file.
  profile->m_iActiveHomeIndex = 3;
  Stats()->m_iCredits = 250;
  GetFloorStats(profile.Get(), Chapter(1).Get(), 2)->m_iBestRating = 2;
  Profile::UnlockItem(&App(), profile.Get(), String("/game.weapon1h.pistol"));
  // Nothing in this test calls SaveGame, so a revision of 1 means that the unlock saved, and did
  // so once.
  ASSERT_EQ(App().GetSave()->GetRevision(), 1u);

  // Another database of the game's kinds loads what was saved.
  TSmartPtr<CDBManager> db(new CDBManager());
  RegisterGameKinds(*db);
  TSmartPtr<CAppSave> save(new CAppSave(db.Get()));
  save->SetIntegrityKey(m_World.platform->GetDeviceUniqueId());
  ASSERT_EQ(save->LoadLocal(), 0u);
  save->Resolve();
  EXPECT_EQ(SaveGameText(*db), SaveGameText(*App().GetDBManager()));
  // Two empty texts would be equal as well, so one of the values set above has to be found in the
  // loaded text.
  EXPECT_NE(SaveGameText(*db).find("int credits = 250"), std::string::npos) << SaveGameText(*db);
}

TEST_F(ProgressTest, EveryFloorOfChaptersOfTheMostFloorsFitsInTheSave) {
  // The profile keeps every floor's statistics; a chapter's floor count is
  // held to what a save the loader takes (below 40960 bytes) can carry.
  ASSERT_FALSE(App().StartSaveLoad());
  App().ResolveSave();
  const TSmartPtr<CDB_profile> profile = ActiveProfile();
  const u32 chapters = GetChaptersNode().GetChildCount();
  // The size check means little with too few chapters, so the data must hold at least two.
  ASSERT_GE(chapters, 2u);
  for (u32 c = 0; c < chapters; ++c) {
    const TSmartPtr<CDB_chapter_def> chapter = Chapter(c);
    chapter->m_iStageCount = CDB_chapter_def::kMaxStageCount;
    for (i32 floor = 0; floor < chapter->GetStageCount(); ++floor) {
      const TSmartPtr<CDB_floor_stats> stats = GetFloorStats(profile.Get(), chapter.Get(), floor);
      // The scores are near the top of an i32 and differ from floor to floor: 2147483647 for floor
      // 0, 2147483646 for floor 1.
      stats->m_iBestScore = 0x7FFFFFFF - floor;
      stats->m_iBestRating = 3;
      stats->m_bStarted = true;
    }
  }
  // A result of 0 means the save was written. Raising kMaxStageCount or adding to the floor
  // statistics makes this save larger, and this is where it would show.
  EXPECT_EQ(App().GetSave()->Save(0), 0u);
}

}  // namespace
}  // namespace vost::test
