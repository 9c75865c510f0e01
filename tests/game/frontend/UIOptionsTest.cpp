// The options page over the game's own entries and groups (data/db): which
// entries get buttons and where, back and taps with the list and popups,
// the two entries the page runs itself, its fade and its rebuild.

#include "OptionsTestSupport.h"
#include "RecordingOperations.h"
#include "database/DBNode.h"
#include "frontend/UILayout.h"
#include "frontend/UIOptions.h"
#include "ui/DBPopup.h"

namespace vost::test {
namespace {

// Checks what the options page builds, answers, shows and plays when it is driven by fixed steps
// of 1/60 s, recorded draws and made-up touches and keys. The page is created and shown before
// each test, but its buttons come from a draw, so the tests that need them go through FadeIn
// first. Played hands over the sounds since its last call and empties the log, so an expectation
// on it covers only the steps just before it. Tests that edit the database's entries do so ahead
// of the draw that has to show the edit.
class UIOptionsTest : public OptionsFixture {
 protected:
  static constexpr const char* kGameData = VOST_SOURCE_DIR "/data/db";

  void SetUp() override {
    OptionsFixture::SetUp();
    Load("ui_options.hxx", kGameData);
    // The page is created over the app, so the drawer is put in place first; TearDown goes the
    // other way and lets the page go before the drawer pointer is cleared.
    m_App.m_pDraw2D = &Draw2D();
    m_spPage = UIOptions::Create(m_App, false);
    ASSERT_TRUE(m_spPage);
    m_spPage->Show(true);
    m_Update.m_fDt = 1.0f / 60.0f;
  }
  void TearDown() override {
    m_spPage.Reset();
    m_App.m_pDraw2D = nullptr;
    OptionsFixture::TearDown();
  }
  UIOptions& Page() { return *m_spPage; }
  /// One draw of the page.
  std::vector<Quad> DrawPage() {
    return Quads([&] {
      SUIDrawContext context;
      context.m_pDraw = m_Draw.m_pDraw;
      context.m_pSetup = m_Draw.m_pSetup;
      Page().Draw(context);
    });
  }
  /// Shown and faded in, its buttons built.
  void FadeIn() {
    // Fifteen steps of 1/60 s make the quarter of a second the fade needs to reach exactly 1. The
    // draw then builds the buttons, and the result of Played is dropped so that a test starts with
    // an empty sound log.
    for (int i = 0; i < 15; ++i) Page().Update(m_Update);
    DrawPage();
    Played();
  }
  std::vector<std::string> Commands() {
    std::vector<std::string> out;
    for (u32 i = 0; i < Page().GetButtonCount(); ++i) out.push_back(Page().GetButton(i).m_sCommand.GetCStr());
    return out;
  }
  // These are the live nodes the page reads, so a change made through them shows up at the next
  // build of the buttons.
  CDBNodePtr Entries() { return m_App.GetDBManager()->GetRoot().ResolveString(String(UIOptions::kEntriesPath)); }

  TSmartPtr<UIOptions> m_spPage;
  SUIUpdateContext m_Update;
};

TEST_F(UIOptionsTest, GraphicsAndSocialGetNoButtonAndTheRestStackWithoutGaps) {
  for (bool inGame : {false, true}) {
    SCOPED_TRACE(inGame ? "in game" : "front end");
    m_spPage = UIOptions::Create(m_App, inGame);
    Page().Show(true);
    FadeIn();
    const std::vector<std::string> expected = {"language",    "sound", "controls",
                                               "achievement", "about", "reset_profile"};
    ASSERT_EQ(Commands(), expected);
    // The column is asked for six places, not one for every entry in the database. An entry
    // without a button that still held a place would shift the rectangles and fail the comparison
    // below.
    const TArray<Rect> column = UILayout::CentredColumn(Draw2D(), 6, Vec2{0.0f, 0.0f});
    for (u32 i = 0; i < 6; ++i) {
      EXPECT_EQ(Page().GetButton(i).m_Rect, column[i]) << i;
      EXPECT_NE(Page().GetButton(i).m_uFlags & UIOptionItem::kWideLayout, 0u);
    }
    EXPECT_EQ(Page().GetButton(1).m_sCaption, "ui_options_sound");
    EXPECT_EQ(Page().GetSelection(), 0);
  }
}

TEST_F(UIOptionsTest, EntriesWhoseNamesDifferInCaseShareTheLaterPlace) {
  const CDBNodePtr entries = Entries();
  const u32 about = 6;
  ASSERT_EQ(entries.GetChild(about).GetName(), "about");
  // The clone differs from "about" only in its name and caption, so the checks can tell which of
  // the two entries supplied each part of the shared button. The page has not been drawn yet, so
  // the insertion is seen when FadeIn first builds the buttons.
  TSmartPtr<CDBNode> capital = entries.GetChild(about).GetNode()->Clone();
  capital->SetName("About");
  capital->SetString("caption", "ui_capital_about");
  ASSERT_TRUE(entries.GetNode()->InsertChildAt(1, CDBNodePtr(capital.Get())));
  FadeIn();
  const std::vector<std::string> expected = {"language", "About", "sound", "controls", "achievement", "reset_profile"};
  EXPECT_EQ(Commands(), expected) << "one button for both, made by the first";
  // Seven places are laid out for six buttons. With "About" inserted at 1 the order is language,
  // About, sound, controls, achievement, about, reset_profile, so the later "about" is at 5 and
  // reset_profile at 6. The shared button keeps the first entry's command but takes the later
  // one's place and caption.
  const TArray<Rect> column = UILayout::CentredColumn(Draw2D(), 7, Vec2{0.0f, 0.0f});
  EXPECT_EQ(Page().GetButton(1).m_Rect, column[5]) << "at the later entry's place";
  EXPECT_EQ(Page().GetButton(1).m_sCaption, "ui_options_about");
  EXPECT_EQ(Page().GetButton(5).m_Rect, column[6]);
}

TEST_F(UIOptionsTest, BackClosesThePopupThenTheListThenThePage) {
  FadeIn();
  Page().OpenEntry(String("sound"), String("ui_options_sound"), m_Context);
  ASSERT_TRUE(Page().GetList().IsOpen());
  Page().OpenEntry(String("reset_profile"), String("ui_options_reset_profile"), m_Context);
  // One update lifts the popup's fade off zero. A popup whose fade is still zero does not answer
  // back, and the first OnBack below would then not close it.
  Page().Update(m_Update);
  ASSERT_TRUE(Page().GetPopups().IsShowing());

  EXPECT_TRUE(Page().OnBack(m_Context));
  EXPECT_FALSE(Page().GetPopups().IsShowing());
  EXPECT_TRUE(Page().GetList().IsOpen());
  // The log was emptied in FadeIn, so this covers opening both entries as well as closing the
  // popup: all of it is silent, unlike closing the list or the page.
  EXPECT_TRUE(Played().empty());

  EXPECT_TRUE(Page().OnBack(m_Context));
  EXPECT_FALSE(Page().GetList().IsOpen());
  EXPECT_TRUE(Page().IsShown());
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_back"});

  EXPECT_TRUE(Page().OnBack(m_Context));
  EXPECT_FALSE(Page().IsShown());
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_back"});
  EXPECT_FALSE(Page().OnBack(m_Context));
}

TEST_F(UIOptionsTest, TheShownPageTakesEveryTap) {
  FadeIn();
  // This point lies on no button. The page still takes the tap, so nothing behind it gets it, and
  // the selection is cleared from 0 to -1.
  Touch({3, 700}, {3, 700}, false);
  EXPECT_TRUE(Page().OnTap(m_Context));
  EXPECT_EQ(Page().GetSelection(), -1);
  EXPECT_TRUE(Page().IsShown());

  const Rect sound = Page().GetButton(1).m_Rect;
  const Vec2 on{sound.x + 10, sound.y + 10};
  Touch(on, on, false);
  EXPECT_TRUE(Page().OnTap(m_Context));
  EXPECT_EQ(Page().GetSelection(), 1);
  EXPECT_TRUE(Page().GetList().IsOpen());
  EXPECT_EQ(Page().GetList().GetItemCount(), 3u);
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});

  // No update follows the hide, so the fade is still full here: input is refused from the moment
  // of hiding, not from the end of the fade-out.
  Page().Show(false);
  EXPECT_FALSE(Page().OnTap(m_Context));
  EXPECT_FALSE(Page().OnAction(Key(20), m_Context));
}

TEST_F(UIOptionsTest, KeysMoveOverTheButtonsAndOpenTheSelectedOne) {
  FadeIn();
  // Code 19 moves up, 20 moves down, 1 opens the selected button and 6 goes back. The selection
  // runs 0, 5, 0, 1, and 1 is the sound button.
  EXPECT_TRUE(Page().OnAction(Key(19), m_Context));
  EXPECT_EQ(Page().GetSelection(), 5) << "up from the first wraps to the last";
  EXPECT_TRUE(Page().OnAction(Key(20), m_Context));
  EXPECT_EQ(Page().GetSelection(), 0);
  EXPECT_EQ(Played(), (std::vector<std::string>{"MENU_navigate", "MENU_navigate"}));
  EXPECT_TRUE(Page().OnAction(Key(20), m_Context));
  EXPECT_TRUE(Page().OnAction(Key(1), m_Context));
  EXPECT_TRUE(Page().GetList().IsOpen()) << "the sound group";
  EXPECT_EQ(Page().GetList().GetGroup().GetName(), "sound");
  Played();
  EXPECT_TRUE(Page().OnAction(Key(6), m_Context)) << "the open list takes the key";
  EXPECT_FALSE(Page().GetList().IsOpen());
  EXPECT_TRUE(Page().IsShown());
  EXPECT_TRUE(Page().OnAction(Key(6), m_Context));
  EXPECT_FALSE(Page().IsShown());
  EXPECT_EQ(Played(), (std::vector<std::string>{"MENU_back", "MENU_back"}));
}

TEST_F(UIOptionsTest, AchievementsNeedASignedInPlayer) {
  CRecordingOperations operations;
  m_Context.m_pOperations = &operations;
  FadeIn();

  Page().OpenEntry(String("achievement"), String("ui_options_achievement"), m_Context);
  ASSERT_TRUE(Page().GetPopups().IsShowing());
  EXPECT_EQ(KindCast<CDBNode>(Page().GetPopups().GetPopup())->GetName(), "popup_achievement_unavailable");
  EXPECT_TRUE(operations.m_aRun.empty());
  // Closed by hand so that the last check, that no popup shows, speaks for the signed-in case
  // alone.
  Page().GetPopups().Close();

  m_OptionsPlatform.m_Network.m_bSignedIn = true;
  Page().OpenEntry(String("achievement"), String("ui_options_achievement"), m_Context);
  EXPECT_EQ(operations.m_aRun, std::vector<std::string>{"show_achievement"});
  EXPECT_FALSE(Page().GetPopups().IsShowing());
}

TEST_F(UIOptionsTest, ResettingTheProfileAsksFirst) {
  FadeIn();
  Page().OpenEntry(String("reset_profile"), String("ui_options_reset_profile"), m_Context);
  ASSERT_TRUE(Page().GetPopups().IsShowing());
  const CDBNode* popup = KindCast<CDBNode>(Page().GetPopups().GetPopup());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetName(), "confirm_reset");
  // Starts at -1 so that the 1 expected below has to be written by ReadButtons.
  i32 selection = -1;
  const TArray<SPopupButtonDef> buttons = CDB_popup::ReadButtons(CDBNodePtr(const_cast<CDBNode*>(popup)), selection);
  ASSERT_EQ(buttons.GetCount(), 2u);
  EXPECT_EQ(buttons[0].m_sAction, "reset_profile");
  EXPECT_TRUE(buttons[1].m_sAction.IsEmpty());
  EXPECT_EQ(selection, 1) << "cancel is selected first";
  EXPECT_FALSE(Page().GetList().IsOpen());
}

TEST_F(UIOptionsTest, TheResetPopupDrawsItsButtonsAndATapPicksOne) {
  TSmartPtr<CCommandRecorder> recorder(new CCommandRecorder(m_App, {"reset_profile"}));
  FadeIn();
  CPlateTile* grey = Tile(EUIImage::POPUP_BUTTON_GRAY);
  ASSERT_TRUE(Of(DrawPage(), grey).empty()) << "the page's own buttons are not the popup's";
  for (const char* pick : {"cancel", "reset"}) {
    SCOPED_TRACE(pick);
    Page().OpenEntry(String("reset_profile"), String("ui_options_reset_profile"), m_Context);
    // The popup is faded in by the page's own updates, and its button rectangles exist only after
    // the draw that follows.
    for (int i = 0; i < 15; ++i) Page().Update(m_Update);
    const std::vector<Quad> quads = DrawPage();
    const TArray<UIMenuButton>& buttons = Page().GetPopups().GetButtons();
    ASSERT_EQ(buttons.GetCount(), 2u);
    EXPECT_FALSE(Of(quads, grey).empty()) << "the buttons are drawn";
    const Rect r = buttons[std::string(pick) == "reset" ? 0 : 1].m_Rect;
    const Vec2 on{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    Touch(on, on, false);
    EXPECT_TRUE(Page().OnTap(m_Context));
    EXPECT_FALSE(Page().GetPopups().IsShowing());
  }
  // The loop cancels first and resets second, so a single entry means that cancel ran nothing and
  // reset ran once.
  EXPECT_EQ(recorder->m_aRun, std::vector<std::string>{"reset_profile"});
}

TEST_F(UIOptionsTest, TheFadeTakesAQuarterOfASecondEachWay) {
  m_spPage = UIOptions::Create(m_App, false);
  Page().Show(true);
  // The expected fade is added up with the same float steps and the same clamp at 1, which is why
  // it can be compared exactly.
  const float d = m_Update.m_fDt * UIOptions::kFadeRate;
  float expected = 0.0f;
  for (int i = 1; i <= 15; ++i) {
    Page().Update(m_Update);
    expected = std::min(expected + d, 1.0f);
    EXPECT_EQ(Page().GetFade(), expected) << i;
  }
  EXPECT_EQ(Page().GetFade(), 1.0f);
  Page().Show(false);
  int updates = 0;
  while (Page().GetFade() > 0.0f && updates < 100) {
    Page().Update(m_Update);
    ++updates;
  }
  // Fifteen steps of a fifteenth would reach zero on paper, but float rounding leaves a sliver
  // above it and a sixteenth step is needed. The loop repeats the subtraction to show that the
  // extra update comes from the arithmetic. On the way up the clamp at 1 hides this.
  int reference = 0;
  for (float f = 1.0f; f > 0.0f; f -= d) ++reference;
  EXPECT_EQ(updates, reference);
  EXPECT_EQ(updates, 16);
  EXPECT_TRUE(DrawPage().empty()) << "nothing drawn once faded out";
}

TEST_F(UIOptionsTest, ResetRebuildsTheButtonsAtTheNextDraw) {
  FadeIn();
  ASSERT_EQ(Page().GetButtonCount(), 6u);
  Entries().ResolveChild("sound")->SetString("caption", "ui_options_sound_renamed");
  // Reset only drops the buttons. The count stays at zero until a draw reads the entries again,
  // and the edited caption proves that they were read afresh.
  Page().Reset(nullptr);
  EXPECT_EQ(Page().GetButtonCount(), 0u);
  DrawPage();
  ASSERT_EQ(Page().GetButtonCount(), 6u);
  EXPECT_EQ(Page().GetButton(1).m_sCaption, "ui_options_sound_renamed");
}

}  // namespace
}  // namespace vost::test
