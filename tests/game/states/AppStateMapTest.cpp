// The map state: its rows' bands and labels at 1024 x 768, which touches
// run a row's command, a cursor naming nothing, a row's command moving
// the cursor to the other list, and the labels in the game's debug font.

#include "StatesTestSupport.h"
#include "draw2d/UIAtlas.h"
#include "frontend/FXAtlas.h"
#include "states/AppStateMap.h"

namespace vost::test {
namespace {

// The fixture starts the application at 1024 by 768, lets it reach the menu, and gives the two
// rows of the first list commands that write to the database. The tests then touch or draw the
// state and read the same nodes back to learn whether a command ran.
class AppStateMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
    world.Node("/map_menu.first.row0")->SetString("cmd", "set /map_menu.cursor = \"/map_menu.second\"");
    world.Node("/map_menu.first.row1")->SetString("cmd", "set /map_menu.picked = \"beta\"");
    world.app->GetStates().Switch("MAP", world.Context(), false);
    world.Tick();
    ASSERT_EQ(NameOf(world.app->GetCurrentState()), "MAP");
  }
  void TearDown() override {
    UIAtlas_Clear();
    FXAtlas_Clear();
  }

  CAppStateMap& Map() { return *static_cast<CAppStateMap*>(world.app->GetStates().Find("MAP")); }
  std::vector<Quad> DrawnQuads() {
    world.device->m_aDraws.clear();
    world.Draw();
    return world.device->AllQuads();
  }
  void Touch(i32 y, u32 state = kTouchEnded) {
    STouchEvent event;
    event.m_iX = 512;
    event.m_iY = y;
    event.m_uiState = state;
    Map().OnTouch(event, nullptr);
  }
  std::string Cursor() { return world.Node("/map_menu")->GetString("cursor", String()).GetCStr(); }
  std::string Picked() { return world.Node("/map_menu")->GetString("picked", String()).GetCStr(); }

  SStatesWorld world;
};

TEST_F(AppStateMapTest, EachRowIsTwoBandsFadingFromTheCentre) {
  const std::vector<Quad> quads = DrawnQuads();
  EXPECT_EQ(world.device->m_ClearColor, (Color4{1.0f, 0.0f, 0.0f, 0.5f}));
  ASSERT_EQ(quads.size(), 8u) << "two rows of four bands; no font, no label";
  // Two black halves 63 high meet at x 512, and two white ones 61 high lie one pixel inside them,
  // reaching from 256 to 768.
  const Rect expected[] = {{512, 50, 512, 63}, {0, 50, 512, 63}, {512, 51, 256, 61}, {256, 51, 256, 61}};
  for (u32 i = 0; i < 4; ++i) {
    const Rect box = Bounds(quads[i]);
    EXPECT_FLOAT_EQ(box.x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(box.y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(box.width, expected[i].width) << i;
    EXPECT_FLOAT_EQ(box.height, expected[i].height) << i;
  }
  EXPECT_FLOAT_EQ(Bounds(quads[4]).y, 115.0f) << "the next row 65 lower";
  // Strongest at the centre: black at 127, white at 76, both to 0 outwards.
  EXPECT_EQ(EdgeColor(quads[0], false), 127u << 24);
  // The flag picks the edge: false is the left one, true the right. The right half is strongest at
  // its left edge and the left half at its right, so both peak at x 512.
  EXPECT_EQ(EdgeColor(quads[0], true), 0u);
  EXPECT_EQ(EdgeColor(quads[1], false), 0u);
  EXPECT_EQ(EdgeColor(quads[1], true), 127u << 24);
  EXPECT_EQ(EdgeColor(quads[2], false), (76u << 24) | 0xFFFFFFu);
  EXPECT_EQ(EdgeColor(quads[3], true), (76u << 24) | 0xFFFFFFu);
}

TEST_F(AppStateMapTest, AnEndingTouchRunsTheRowsCommand) {
  struct SCase {
    i32 y;
    u32 state;
    std::string picked;
  };
  // Rows are hit over their full 65 pixels, without the gap the bands leave: row 0 takes y 50 to
  // 114 and row 1 takes 115 to 179. So 49 and 180 miss.
  const SCase cases[] = {{49, kTouchEnded, ""},      {115, kTouchBegan, ""}, {115, kTouchMoved, ""},
                         {179, kTouchEnded, "beta"}, {180, kTouchEnded, ""}, {115, kTouchEnded, "beta"}};
  for (const SCase& c : cases) {
    // Emptied for each case, or the "beta" picked at y 179 would still be there when 180 is
    // checked.
    world.Node("/map_menu")->SetString("picked", "");
    Touch(c.y, c.state);
    EXPECT_EQ(Picked(), c.picked) << c.y << " " << c.state;
    EXPECT_EQ(Cursor(), "/map_menu.first");
  }
  // Comes last because it moves the cursor: with the second list showing, the cases above would no
  // longer meet row 1.
  Touch(114);
  EXPECT_EQ(Cursor(), "/map_menu.second") << "y 114 is still row 0";
}

TEST_F(AppStateMapTest, ARowsCommandShowsTheOtherListOnTheNextFrame) {
  EXPECT_EQ(DrawnQuads().size(), 8u);
  Touch(60);
  EXPECT_EQ(DrawnQuads().size(), 4u) << "the second list has one row";
  // A row without a command runs an empty line: nothing changes.
  Touch(60);
  EXPECT_EQ(Cursor(), "/map_menu.second");
  EXPECT_EQ(DrawnQuads().size(), 4u);
}

TEST_F(AppStateMapTest, ACursorNamingNothingDrawsOnlyTheClearColour) {
  world.Node("/map_menu")->SetString("cursor", "/map_menu.nowhere");
  // DrawnQuads() forgets only the draws, so the clears of earlier frames are dropped here by hand.
  world.device->m_aClears.clear();
  EXPECT_TRUE(DrawnQuads().empty());
  EXPECT_FALSE(world.device->m_aClears.empty());
  Touch(60);
  EXPECT_EQ(Cursor(), "/map_menu.nowhere");
}

TEST(AppStateMapTextTest, ALabelIsCentredInItsRowInFontEleven) {
  SStatesWorld world;
  world.UseFont();
  world.StartOn(1024.0f, 768.0f);
  ASSERT_TRUE(world.RunToMenu());
  world.app->GetStates().Switch("MAP", world.Context(), false);
  world.Tick();
  world.device->m_aDraws.clear();
  world.Draw();
  const std::vector<Quad> screen = world.device->AllQuads();
  // Draws the text alone with the same settings; the screen must contain those quads as a run. The
  // y is the middle of the 65-pixel row: 50 + 32.5 = 82.5, then 82.5 + 65 = 147.5.
  const auto label = [&](const char* text, float y) {
    return world.Reference([&](CDraw2D& draw) {
      draw.SetFont(11);
      draw.m_uColor0 = 0xFFFFFFFFu;
      draw.m_iAlign = 0x14;
      draw.GetTextBuilder().Start(text).Write(512.0f, y, 0);
    });
  };
  EXPECT_TRUE(ContainsRun(screen, label("Alpha", 82.5f)));
  EXPECT_TRUE(ContainsRun(screen, label("Beta", 147.5f)));
  UIAtlas_Clear();
  FXAtlas_Clear();
}

}  // namespace
}  // namespace vost::test
