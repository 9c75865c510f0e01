// The main menu page: its layout at the fade and screen shapes, the cursor
// table, taps and confirm running the buttons' commands through the
// console, the challenge flag the play button clears, and back.

#include "OptionsTestSupport.h"
#include "database/DBNode.h"
#include "frontend/UIMainMenu.h"

#include <cmath>

namespace vost::test {
namespace {

using M = UIMainMenu;

class UIMainMenuTest : public OptionsFixture {
 protected:
  void SetUp() override {
    OptionsFixture::SetUp();
    m_spPage = UIMainMenu::Create();
    ASSERT_TRUE(m_spPage);
    m_Update.m_fDt = 1.0f / 60.0f;
  }
  void TearDown() override {
    m_spPage.Reset();
    OptionsFixture::TearDown();
  }
  UIMainMenu& Page() { return *m_spPage; }
  /// Faded in and drawn once, so laid out at rest.
  void FadeIn() {
    for (int i = 0; i < 20; ++i) Page().Update(m_Update);
    Page().Draw(m_Draw);
    Played();
  }
  void TapAt(const Rect& r) {
    const Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    Touch(c, c, false);
    EXPECT_TRUE(Page().OnTap(m_Context));
  }
  bool Challenge() { return CDBNode::GetBoolByURL(m_App.Path("game.ui"), CDBURL("is_challenge"), false); }

  TSmartPtr<UIMainMenu> m_spPage;
  SUIUpdateContext m_Update;
};

TEST_F(UIMainMenuTest, ColumnsSlideInMirroredAndRestAtTheMargin) {
  struct Case {
    float w, h, fade, left, right, width;
  } cases[] = {
      {1024, 768, 0.5f, -167.04f, 781.44f, 409.6f},
      {1024, 768, 1.0f, 50.176f, 564.224f, 409.6f},
      {1334, 750, 1.0f, 130.732f, 736.368f, 466.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " fade " << c.fade);
    const Rect view{0, 0, c.w, c.h};
    Page().SetFade(c.fade);
    Page().Layout(view, c.w * 10.0f > c.h * 16.0f);
    const Rect& left = Page().GetButton(M::kLeaderboard).m_Rect;
    const Rect& right = Page().GetCell(M::kRightColumn);
    EXPECT_NEAR(left.x, c.left, 1e-3f);
    EXPECT_NEAR(right.x, c.right, 1e-3f);
    EXPECT_NEAR(left.width, c.width, 1e-3f);
    EXPECT_NEAR(left.y, 0.3f * c.h, 1e-3f);
    EXPECT_NEAR(left.height, 0.6f * c.h, 1e-3f);
    EXPECT_EQ(right.y, left.y);
    EXPECT_NEAR(c.w - (right.x + right.width), left.x, 1e-3f) << "mirror images";
    EXPECT_EQ(Page().GetSelected(), M::kPlay);
    EXPECT_NE(Page().GetButton(M::kLevel).m_uFlags & M::kVisited, 0u);
    EXPECT_FALSE(Page().IsLayoutNeeded());
  }
}

TEST_F(UIMainMenuTest, CellsLieInsideTheirBlocksAndCommandsAreSetByTheLayout) {
  EXPECT_TRUE(Page().GetButton(M::kPlay).m_sCommand.IsEmpty());
  FadeIn();
  const char* commands[] = {"fe_social",      "fe_weaponselect 0", "fe_weaponselect 1", "fe_armorselect",
                            "fe_levelselect", "fe_startstage",     "fe_options"};
  for (u32 i = 0; i < M::kButtonCount; ++i) EXPECT_EQ(Page().GetButton(i).m_sCommand, commands[i]) << i;
  const auto inside = [](const Rect& in, const Rect& out) {
    return in.x >= out.x && in.y >= out.y && in.x + in.width <= out.x + out.width &&
           in.y + in.height <= out.y + out.height;
  };
  const Rect& block = Page().GetCell(M::kLoadoutBlock);
  for (u32 cell : {M::kPrimaryCell, M::kSecondaryCell, M::kArmourCell, M::kCreditsStrip})
    EXPECT_TRUE(inside(Page().GetCell(cell), block)) << cell;
  EXPECT_LT(Page().GetCell(M::kPrimaryCell).y + Page().GetCell(M::kPrimaryCell).height,
            Page().GetCell(M::kSecondaryCell).y);
  const Rect& play = Page().GetCell(M::kPlayBlock);
  EXPECT_TRUE(inside(Page().GetButton(M::kLevel).m_Rect, play));
  EXPECT_TRUE(inside(Page().GetButton(M::kPlay).m_Rect, play));
  EXPECT_LT(Page().GetButton(M::kLevel).m_Rect.x + Page().GetButton(M::kLevel).m_Rect.width,
            Page().GetButton(M::kPlay).m_Rect.x);
  const Rect& options = Page().GetButton(M::kOptions).m_Rect;
  EXPECT_EQ(options, (Rect{1024 - 75, 0, 75, 75})) << "150 units at UI scale 0.5";
}

TEST_F(UIMainMenuTest, AResetOrAFadeLaysOutAgainWithTheCursorOnPlay) {
  FadeIn();
  Page().SetSelected(M::kArmour);
  Page().Update(m_Update);
  EXPECT_FALSE(Page().IsLayoutNeeded()) << "at rest";
  Page().Reset(nullptr);
  ASSERT_TRUE(Page().IsLayoutNeeded());
  Page().Draw(m_Draw);
  EXPECT_EQ(Page().GetSelected(), M::kPlay);
  EXPECT_FLOAT_EQ(m_Draw.m_fAlpha, 1.0f);
}

TEST_F(UIMainMenuTest, TheCursorFollowsItsTableAndLeftAndRightAreLeftToThePagesBehind) {
  FadeIn();
  struct Case {
    i32 from;
    u32 action;
    i32 to;
    bool handled;
  } cases[] = {
      {M::kArmour, M::kActionUp, M::kOptions, true},
      {M::kArmour, M::kActionDown, M::kPlay, true},
      {M::kArmour, M::kActionRight, M::kArmour, false},
      {M::kLeaderboard, M::kActionUp, M::kLeaderboard, true},
      {M::kLeaderboard, M::kActionDown, M::kLeaderboard, true},
      {M::kLeaderboard, M::kActionLeft, M::kLeaderboard, false},
      {M::kLeaderboard, M::kActionRight, M::kPrimary, false},
      {M::kSecondary, M::kActionLeft, M::kLeaderboard, false},
      {M::kSecondary, M::kActionDown, M::kLevel, true},
      {M::kPlay, M::kActionLeft, M::kLevel, false},
      {M::kOptions, M::kActionDown, M::kArmour, true},
      {-1, M::kActionDown, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " action " << c.action);
    Page().SetSelected(c.from);
    EXPECT_EQ(Page().OnAction(Key(c.action), m_Context), c.handled);
    EXPECT_EQ(Page().GetSelected(), c.to);
    const std::vector<std::string> navigate = {"MENU_navigate"};
    EXPECT_EQ(Played(), c.to != c.from ? navigate : std::vector<std::string>{});
  }
}

TEST_F(UIMainMenuTest, TapsAndConfirmRunTheButtonsCommands) {
  CCommandRecorder commands(m_App, {"fe_startstage", "fe_armorselect", "fe_weaponselect", "fe_options"});
  FadeIn();
  m_App.Path("game.ui")->SetBool("is_challenge", true);

  TapAt(Rect{2, 100, 4, 4});
  EXPECT_TRUE(commands.m_aRun.empty()) << "off every button: taken, nothing run";
  EXPECT_TRUE(Played().empty());

  EXPECT_EQ(Page().GetButton(M::kSecondary).m_uFlags & M::kVisited, 0u);
  TapAt(Page().GetButton(M::kSecondary).m_Rect);
  EXPECT_NE(Page().GetButton(M::kSecondary).m_uFlags & M::kVisited, 0u);
  EXPECT_TRUE(Challenge()) << "only the play button clears it";

  TapAt(Page().GetButton(M::kPlay).m_Rect);
  EXPECT_FALSE(Challenge());
  EXPECT_EQ(commands.m_aRun, (std::vector<std::string>{"fe_weaponselect 1", "fe_startstage"}));
  EXPECT_EQ(Played(), (std::vector<std::string>{"MENU_action", "MENU_action"}));

  Page().SetSelected(M::kArmour);
  EXPECT_TRUE(Page().OnAction(Key(M::kActionConfirm), m_Context));
  Page().SetSelected(-1);
  EXPECT_TRUE(Page().OnAction(Key(M::kActionConfirm), m_Context)) << "nothing selected: handled, nothing run";
  EXPECT_EQ(commands.m_aRun.back(), "fe_armorselect");
  EXPECT_EQ(commands.m_aRun.size(), 3u);
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
}

TEST_F(UIMainMenuTest, BeforeTheFirstLayoutAButtonRunsNothing) {
  CCommandRecorder commands(m_App, {"fe_options"});
  Page().SetSelected(M::kOptions);
  EXPECT_TRUE(Page().OnAction(Key(M::kActionConfirm), m_Context));
  EXPECT_TRUE(commands.m_aRun.empty());
  EXPECT_TRUE(Played().empty());
}

TEST_F(UIMainMenuTest, AHiddenPageTakesNoInputAndBackIsTakenWhileShown) {
  FadeIn();
  EXPECT_TRUE(Page().OnBack(m_Context));
  EXPECT_TRUE(Page().OnAction(Key(M::kActionBack), m_Context));
  EXPECT_FALSE(Page().OnAction(Key(3), m_Context)) << "an action the page has no use for";
  Page().Show(false);
  Touch({2, 100}, {2, 100}, false);
  EXPECT_FALSE(Page().OnTap(m_Context));
  EXPECT_FALSE(Page().OnAction(Key(M::kActionUp), m_Context));
  EXPECT_FALSE(Page().OnBack(m_Context));
}

}  // namespace
}  // namespace vost::test
