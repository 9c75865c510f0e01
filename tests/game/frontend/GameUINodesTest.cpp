// The game's registration of the node kinds its screens, progress and
// profile use, and the UI data kinds as dbtool compiles them.

#include "../../foundation/ExternalTool.h"
#include "analytics/SocialNodes.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "draw2d/DBAnimation.h"
#include "files/FileDevice.h"
#include "frontend/DBProfilingWindow.h"
#include "frontend/GameUINodes.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"
#include "progress/GameDefs.h"
#include "progress/ProfileNodes.h"
#include "ui/DBMenuTransition.h"
#include "ui/DBPopup.h"
#include "ui/UIItemData.h"
#include "ui/UILayout.h"

#include <fstream>
#include <iterator>
#include <string>

namespace vost::test {
namespace {

// Checks that registering the game's node kinds adds one record per kind, that a kind's name
// creates a node of the right class, and that a file compiled by dbtool loads back into those
// classes. The first test runs over the two tables of names and RTTI pointers; the second searches
// the compiled bytes for kind tags, then resolves a few nodes by path. Both register the engine's
// kinds before making a CDBManager, and clear the shared CDBKindRegistry once that manager is
// gone, so neither test hands its registrations to the next.
struct SKind {
  const char* kind;
  const CRTTI* type;
};

// The table's kinds whose classes exist, in its order.
const SKind kGameKinds[] = {
    {"chapter_def", &CDB_chapter_def::ms_RTTI},
    {"sg_StageDef", &CDB_stage_def::ms_RTTI},
    {"sg_Loadout", &CDB_loadout::ms_RTTI},
    {"profiling_window", &CDB_profiling_window::ms_RTTI},
    {"sg_ProfileDef", &CDB_profile::ms_RTTI},
    {"sg_ProfileStats", &CDB_profile_stats::ms_RTTI},
    {"gr_ChapterStats", &CDB_chapter_stats::ms_RTTI},
    {"gr_FloorStats", &CDB_floor_stats::ms_RTTI},
    {"ui_Popup", &CDB_popup::ms_RTTI},
    {"ui_data", &CUI_item_data::ms_RTTI},
    {"ui_rect", &CUI_rect::ms_RTTI},
    {"ui_layout", &CUI_layout::ms_RTTI},
    {"ui_align_ItemH_Split", &CUI_layout_ItemH_Split::ms_RTTI},
    {"lb_score", &CDBLeaderboardScore::ms_RTTI},
    {"lb_challenge", &CDBChallenge::ms_RTTI},
    {"lb_friend", &CDBFriend::ms_RTTI},
};
// The UI animation kinds of the table, which every database has already.
const SKind kEngineKinds[] = {
    {"keyframe", &CDB_keyframe::ms_RTTI},
    {"anim_channel", &CDB_animchannel::ms_RTTI},
    {"ui_anim", &CDB_animation::ms_RTTI},
    {"ui_animref", &CDB_animref::ms_RTTI},
};

TEST(GameUINodesTest, EveryKindOfTheTableIsKnownOnce) {
  RegisterEngineDBKinds();
  {
    CDBManager database;
    // Counted after the manager is built, so only what RegisterGameUINodes adds shows: with
    // sixteen entries in kGameKinds the count must rise by exactly 16, and an engine kind recorded
    // a second time would make it 17.
    const u32 before = database.GetRegistry().GetChangeCount();
    RegisterGameUINodes(database);
    // One record each, and none of the engine's again.
    EXPECT_EQ(database.GetRegistry().GetChangeCount(), before + std::size(kGameKinds));
    for (const SKind& k : kGameKinds) {
      const CDBNodePtr node(database.CreateNode(k.kind, false));
      // RTTI is compared by address, so a node of a derived class fails here too.
      EXPECT_TRUE(node.IsValid() && node->GetRTTI() == k.type) << k.kind;
      EXPECT_EQ(node->GetClassRecord()->m_uRegistryId, CDBManager::kGameRegistryId) << k.kind;
    }
    for (const SKind& k : kEngineKinds) {
      const CDBNodePtr node(database.CreateNode(k.kind, false));
      EXPECT_TRUE(node.IsValid() && node->GetRTTI() == k.type) << k.kind;
    }
    // IsKindOf also accepts derived classes, unlike the address checks above: a "ui_layout" node
    // passes as a CUI_rect.
    EXPECT_TRUE(IsKindOf<CUI_rect>(database.CreateNode("ui_layout", false).Get()));
  }
  CDBKindRegistry::Clear();
}

TEST(GameUINodesTest, DbtoolStoresTheUIKindsUnderTheirTags) {
  ScratchDir scratch;
  const std::string out = (scratch.GetPath() / "ui.qvb").string();
  // The UI library's test source: every one of the twelve kinds.
  RunTool("cd '" VOST_SOURCE_DIR "/tests/ui' && '" VOST_DBTOOL "' compile data -o '" + out + "'");
  // Binary mode keeps the bytes as dbtool wrote them, with no line-end translation to disturb the
  // tag search.
  std::ifstream file(out, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The tag of each kind is stored as its four characters in order.
  for (const char* tag :
       {"uiPU", "uiID", "uiRC", "uiLY", "lySH", "bmtB", "bmtX", "bmtY", "bmtA", "bmtF", "bmaN", "bmaI"}) {
    EXPECT_NE(bytes.find(tag), std::string::npos) << tag;
  }

  RegisterEngineDBKinds();
  {
    CDBManager database;
    RegisterGameKinds(database);
    CFileDevice device(scratch.GetPath().c_str(), nullptr);
    database.SetFileSystem(&device);
    ASSERT_TRUE(database.LoadFile("ui.qvb", database.GetRoot()));
    // The device is declared after the database and so is destroyed first; resetting the pointer
    // keeps the database from holding a dead one.
    database.SetFileSystem(nullptr);
    const CDBNodePtr popup = database.GetRoot().ResolveString(String("/ui.popups.two_marked"));
    ASSERT_TRUE(IsKindOf<CDB_popup>(popup.Get()));
    // Starts at a value the test does not expect, so the 2 checked below must have been written by
    // ReadButtons.
    i32 selection = -1;
    EXPECT_EQ(CDB_popup::ReadButtons(popup, selection).GetCount(), 3u);
    EXPECT_EQ(selection, 2);
    const auto* split =
        KindCast<CUI_layout_ItemH_Split>(database.GetRoot().ResolveString(String("/ui.layouts.columns")).GetNode());
    // KindCast gives null for a node of another class, so the test stops here before reading its
    // fields.
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->m_vSize, (Vec2{300, 40}));
    const auto* item =
        KindCast<CDBMenuItemTransition>(database.GetRoot().ResolveString(String("/ui.transitions.item_set")).GetNode());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_sItem, "play");
  }
  CDBKindRegistry::Clear();
}

}  // namespace
}  // namespace vost::test
