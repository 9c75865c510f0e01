// The stage-end page driven frame by frame (a tick of 1/60 s, then a draw)
// over the real UI drawer and recording device at 1024 x 768: its timeline,
// skip and input, the stars' reports, the counting loop, the end buttons and
// the floor-complete report; sounds are counted on the UI sound bank, the
// stars' reports on a rating screen that records them.

#include "../items/ComboTestSupport.h"
#include "GlyphTextSupport.h"
#include "UIDrawSupport.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "database/NamedTable.h"
#include "draw2d/TextBuilder.h"
#include "floors/StageStats.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UIEffect.h"
#include "frontend/UIElevator.h"
#include "frontend/UILayout.h"
#include "frontend/UIRating.h"
#include "frontend/UISetup.h"
#include "frontend/UIStageEnd.h"
#include "input/GameInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// One tick of the page's clock. Thirty of them make the half second that several states last, so
// the expected tick counts below hold only for this value.
constexpr float kTick = 1.0f / 60.0f;

/// The text's characters, each below 128.
std::string Ascii(const char16_t* text) {
  // A null pointer gives an empty string, and otherwise the loop runs to the terminating zero. The
  // cast drops the upper byte, so a character above 127 would not survive it.
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

// Key codes bound to the page's actions.
constexpr u32 kKeyActivate = 101;
// SetUp binds this code and its neighbours in m_Input, and Key() sends them. They only have to
// differ from each other.
constexpr u32 kKeyPrevious = 119;
constexpr u32 kKeyNext = 120;
constexpr u32 kKeyBack = 121;

/// Logs the usage events as "NAME key=value".
class CStageEndPlatform : public CComboPlatform {
 public:
  void LogAnalyticsEvent(const String& name, const TArray<CEventParam>& params) override {
    // Each parameter adds its own leading space, so a test can search for " rating=3" without also
    // matching a longer key that ends in the same word.
    std::string line = name.GetCStr();
    for (const CEventParam& param : params)
      line += std::string(" ") + param.m_sKey.GetCStr() + "=" + param.m_sValue.GetCStr();
    m_Events.push_back(line);
  }
  std::vector<std::string> m_Events;
};

/// The application, whose challenges can be switched off.
class CStageEndApp : public CComboApp {
 public:
  using CComboApp::CComboApp;
  // The page consults this while it builds its end buttons, so a test has to clear the flag before
  // the draw that builds them.
  bool AreChallengesEnabled() override { return m_bChallenges; }
  bool m_bChallenges = true;
};

/// A rating screen that writes down what it is told.
class CRecordingRating : public UIRating {
 public:
  // The call is written down and the list is kept, so a run that starts with "fadein" begins with
  // "reset". A test that plays several runs has to clear m_Calls itself.
  void Reset() override { m_Calls.push_back("reset"); }
  void Fill(u32 index) override { m_Calls.push_back("fill " + std::to_string(index)); }
  void MarkLost(u32 index, bool now) override {
    m_Calls.push_back("lost " + std::to_string(index) + (now ? " now" : ""));
  }
  std::vector<std::string> m_Calls;
};

/// Runs the end buttons' lines ("stage_<name>") into `m_aRun` rather than
/// the game's commands, for as long as it lives.
class CButtonLines {
 public:
  // Each name gets a command "stage_<name>", and that button's "action" is pointed at it; for
  // "continue" the line is "stage_continue". The page copies the actions when it builds its
  // buttons, so an object of this class has to exist before the run whose buttons it is to catch.
  CButtonLines(CStageEndApp& app, std::initializer_list<const char*> names) : m_App(app) {
    m_Listener.Bind(this, &CButtonLines::On);
    app.GetParser()->SetConsoleMode(true);
    for (const char* name : names) {
      const std::string line = std::string("stage_") + name;
      app.GetDBManager()->GetCommands().Register(0, line.c_str(), "", m_Listener);
      app.Path("game.ui.frontend.level_end").GetOrAddChild(name)->SetString("action", line.c_str());
    }
  }
  // The listener is a member bound to this object, while the command table belongs to the
  // application, which outlives a test's local variable. Without the removal the table would keep
  // a command that calls into a destroyed object.
  ~CButtonLines() { m_App.GetDBManager()->GetCommands().RemoveOwner(m_Listener); }
  // Copying is ruled out because the listener is bound to the address of one object: a copy's
  // commands would still write into the first one's m_aRun.
  CButtonLines(const CButtonLines&) = delete;
  CButtonLines& operator=(const CButtonLines&) = delete;

  std::vector<std::string> m_aRun;

 private:
  // The first token is the command's name, so running the "continue" button leaves
  // "stage_continue" in the list.
  void On(const CDBCommandCall& call, CContext*) { m_aRun.push_back((*call.m_pTokens)[0].text.GetCStr()); }

  CStageEndApp& m_App;
  CDBCommandListener m_Listener;
};

// Drives one page through Command, Frame, Tap and Key and reads the outcome from its state, cues,
// sounds and quads. Update plays the cues that are due and Draw moves the state on, so a test that
// calls only one of the two sees half a step. The statistics are static members of CStageStats and
// outlive each test, which is why SetUp writes them afresh.
class UIStageEndTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    // Sizes are given in art pixels and halved by the 0.5 at the end: STORE_BAR's 1000 x 600
    // stands as 500 x 300 on the screen, and ICON_CURRENCY's 64 as 32. The expected rectangles in
    // the tests use the halved sizes.
    AddImages({{"STORE_BAR", 1000, 600},
               {"STORE_BRICKGLOSS", 256, 256},
               {"ICON_TRIS", 64, 64},
               {"BOX_ARROW_RIGHT", 32, 64},
               {"BOX_ARROW_DOWN", 64, 32},
               {"ICON_CURRENCY", 64, 64},
               {"ICON_CURRENCY_SMALL", 32, 32},
               {"LINE_2PX", 8, 2},
               {"ADDITIVE_SPARKLE", 256, 256},
               {"SPLASH_HIGHSCORE", 200, 200},
               {"ICON_LEADERBOARD_SMALL", 32, 32}},
              0.5f);

    for (const char* name :
         {"MENU_showline", "MENU_popup", "MENU_counterloop", "MENU_action", "MENU_navigate", "ELEVATOR_close"}) {
      // A sound takes two steps: a sample in the bank, then an entry of the same name under
      // "game.ui.sounds" that holds the sample's path, such as "/ui_samples.MENU_popup".
      m_App.Sample("ui_samples", name);
      m_App.Path("game.ui.sounds")->SetString(name, (std::string("/ui_samples.") + name).c_str());
    }
    m_App.GetContext().m_spRatingScreen = m_spRating.Get();
    m_App.GetContext().m_spElevator = UIElevator::Create(m_App);
    // These three are the buttons most tests count on. "i_challenge" is the one that drops out
    // when challenges are switched off.
    Buttons({"continue", "restart", "i_challenge"});

    m_Input.AddBinding(1, kKeyActivate, EUIImage::STORE_BAR);
    m_Input.AddBinding(19, kKeyPrevious, EUIImage::STORE_BAR);
    m_Input.AddBinding(20, kKeyNext, EUIImage::STORE_BAR);
    m_Input.AddBinding(6, kKeyBack, EUIImage::STORE_BAR);
    m_Setup.m_pInput = &m_Input;
    m_Setup.RGB_DARKBLUE = Color4{0.8f, 0.0f, 0.1f, 0.4f};
    m_Setup.RGB_LIGHTGREEN = Color4{1.0f, 0.5f, 1.0f, 0.5f};
    m_Setup.RGB_RED = Color4{1.0f, 1.0f, 0.0f, 0.0f};
    // The three contexts share one setup, so a colour or key binding changed in m_Setup reaches
    // drawing, updates and input alike.
    m_Draw.m_pSetup = m_Update.m_pSetup = m_Tap.m_pSetup = &m_Setup;
    m_Draw.m_pDraw = &Draw2D();
    m_Tap.m_pSounds = m_App.GetUISoundEvents();
    m_Update.m_fDt = kTick;

    Tracker(false, false);
    m_spPage = UIStageEnd::Create(m_App);
    ASSERT_TRUE(m_spPage);
    // Played() hands over the sounds since its last call, so calling it and dropping the result
    // empties the list. The tests do the same before a step whose sounds they compare exactly.
    m_App.Played();
  }
  void TearDown() override {
    // The page was created last, over the application and the drawer, so it is released first,
    // before the base fixture takes its own parts down.
    m_spPage.Reset();
    UIDrawFixture::TearDown();
  }

  /// "/game.ui.frontend.level_end" with these children, each with an action.
  void Buttons(std::initializer_list<const char*> names) {
    // The old children are removed first, so the list replaces the buttons instead of adding to
    // them. A page that has already built its buttons keeps them until Reset() and the next draw.
    CDBNodePtr node = m_App.Path("game.ui.frontend.level_end");
    node.RemoveChildren([](const CDBNodePtr&) { return true; });
    for (const char* name : names) {
      CDBNodePtr child = node.GetOrAddChild(name);
      child->SetString("caption", "ui_continue");
      child->SetString("action", (std::string("echo ") + name).c_str());
    }
  }

  /// 1000 kill points of three kinds at level 3; with credits from two
  /// sources and a new high score over 900 when asked.
  void Tracker(bool credits, bool highScore) {
    // The figures agree with each other: 5, 3 and 2 kills at 100 points make 500 + 300 + 200 =
    // 1000, the killstreak bonus of 200 brings 1200, and the multiplier 3/20 + 1 = 1.15 gives the
    // total of 1380. Call this before the run starts, and change single fields only after it,
    // since it overwrites them all.
    const i32 kills[CStageStats::kKindCount] = {5, 3, 2, 0, 0};
    const i32 values[CStageStats::kKindCount] = {100, 100, 100, 0, 0};
    for (i32 k = 0; k < CStageStats::kKindCount; ++k) {
      CStageStats::ms_aKills[k] = kills[k];
      CStageStats::ms_aScoreValue[k] = values[k];
      CStageStats::ms_aKindScore[k] = static_cast<u32>(kills[k] * values[k]);
    }
    CStageStats::ms_nKillstreakBonus = 200;
    CStageStats::ms_nExterminationBonus = 0;
    CStageStats::ms_fScoreMultiplier = 3.0f / 20.0f + 1.0f;
    CStageStats::ms_nTotalScore = 1380;
    CStageStats::ms_fRating = 3.0f;
    CStageStats::ms_fStarCap = 3.0f;
    CStageStats::ms_fKillRatio = 1.0f;
    CStageStats::ms_fKillstreakRatio = 0.5f;
    // With credits the two sources add up to 42 and the salary popup appears; with zeros it never
    // opens, which shortens the timeline.
    CStageStats::ms_aCredits[0] = credits ? 12 : 0;
    CStageStats::ms_aCredits[1] = credits ? 30 : 0;
    CStageStats::ms_aCredits[2] = 0;
    CStageStats::ms_bNewHighScore = highScore;
    CStageStats::ms_nPreviousBest = highScore ? 900 : 0;
  }

  /// One tick, then `draws` draws.
  void Frame(u32 draws = 1) {
    // The update comes first, so the draw shows the tick just taken. More than one draw stands for
    // a display that is faster than the ticks and must not make anything happen twice.
    m_spPage->Update(m_Update);
    for (u32 i = 0; i < draws; ++i) DrawOnce();
  }
  void DrawOnce() {
    m_Draw.m_fAlpha = 1.0f;
    Begin();
    m_spPage->Draw(m_Draw);
    End();
  }
  /// Frames until the state is `state` (at most `limit`); the frames run.
  u32 RunTo(i32 state, u32 limit = 1000) {
    // The result is the number of frames run: 0 if the page is already in that state, and `limit`
    // if it never got there. Reaching the limit raises no failure here, so the callers check the
    // count or the state afterwards.
    u32 n = 0;
    while (m_spPage->GetState() != state && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
  /// A finished run, the page shown at full fade.
  void Finish() {
    // Any change to the statistics, the buttons or the challenge flag has to come before this
    // call, because the run it plays is the one that reads them.
    m_spPage->Command(String("fadein"));
    RunTo(UIStageEnd::kFinished);
  }
  bool Tap(i32 kind, bool down, bool fresh = true) {
    // A new touch is made for each call, with start and current point the same, so it never counts
    // as a drag. Only `kind`, `down` and `fresh` tell a press, a hold and a release apart. m_Tap
    // keeps pointing at the member afterwards, so a later key press still carries the last touch.
    m_Touch = CTrackedTouch(1);
    m_Touch.m_iState = kind;
    m_Touch.m_bDown = down;
    m_Touch.m_bFresh = fresh;
    m_Touch.m_Start.m_vScreen = m_Touch.m_Current.m_vScreen = m_vTouchAt;
    m_Tap.m_pTouch = &m_Touch;
    return m_spPage->OnTap(m_Tap);
  }
  bool Key(u32 code) {
    Event_Key key{};
    key.m_uiCode = code;
    // Only the press is sent, with no release after it, so the page has to act on key down. The
    // result says whether it took the key.
    key.m_uiFlags = Event_Key::kFlagDown;
    return m_spPage->OnAction(key, m_Tap);
  }
  /// The quads of `image` among `quads`, in order.
  static std::vector<Quad> Of(const std::vector<Quad>& quads, EUIImage image) {
    return UIDrawFixture::Of(quads, UIAtlas_GetTile(image));
  }
  /// The "STORE_BAR" rectangle the page centres its popups on.
  Rect PopupBar() { return {1024 * 0.5f - 250.0f, 768 * 0.5f - 150.0f, 500.0f, 300.0f}; }
  i32 Count(const std::vector<std::string>& played, const char* name) {
    return static_cast<i32>(std::count(played.begin(), played.end(), name));
  }
  CStageEndPlatform& Platform() { return m_Platform; }

  // The platform is declared ahead of the application because the application's initializer takes
  // its address, and members are built in the order of their declaration.
  CStageEndPlatform m_Platform;
  CStageEndApp m_App{&m_Platform};
  TSmartPtr<CRecordingRating> m_spRating{new CRecordingRating()};
  CGameInput m_Input;
  UISetup m_Setup;
  SUIDrawContext m_Draw;
  SUIUpdateContext m_Update;
  SUIInputContext m_Tap;
  CTrackedTouch m_Touch;
  // This point lies outside the popups' rectangle, which starts at (162, 234), so the tests that
  // close a popup here also show that a tap anywhere will do.
  Vec2 m_vTouchAt{10, 10};
  TSmartPtr<UIStageEnd> m_spPage;
};

// The 365 ticks are 2 for state 0, 30 for state 1 and 333 for the rest. With neither credits nor a
// high score, states 11 and 12 do not hold the page up, and the cues of the two popups stay
// waiting.
TEST_F(UIStageEndTest, TheTimelineWithoutPopupsFinishesAfterTheThreeHundredAndSixtyFifthTick) {
  m_spPage->Command(String("fadein"));
  Frame();
  EXPECT_EQ(m_spPage->GetState(), 0);
  Frame();
  EXPECT_EQ(m_spPage->GetState(), 1) << "state 0 lasts one tick after fadein";
  u32 ticks = 2;
  u32 halfSecond = 0;
  while (m_spPage->GetState() == 1) {
    Frame();
    ++ticks;
    ++halfSecond;
  }
  // Thirty ticks of 1/60 s are the half second of state 1.
  EXPECT_EQ(halfSecond, 30u);
  ticks += RunTo(UIStageEnd::kFinished);
  EXPECT_EQ(ticks, 365u);
  EXPECT_FALSE(m_spPage->IsSalaryOpen());
  EXPECT_EQ(m_spPage->GetCue(0).m_iState, SStageEndCue::kWaiting) << "salary_show";
  EXPECT_EQ(m_spPage->GetCue(1).m_iState, SStageEndCue::kWaiting) << "hiscore_show";
  for (u32 i = 2; i < UIStageEnd::kCueCount; ++i) EXPECT_EQ(m_spPage->GetCue(i).m_iState, SStageEndCue::kPlayed);
  EXPECT_EQ(Count(m_App.Played(), "MENU_showline"), 4);
}

// The ticks add up as 364 to reach state 11, 1 + 29 within it and 1 + 30 within state 12, which
// makes 425. A press alone closes nothing; each release closes one popup, the high score ahead of
// the salary because it lies on top.
TEST_F(UIStageEndTest, BothPopupsGrowInAndCloseOneAtATime) {
  Tracker(true, true);
  m_spPage->Command(String("fadein"));
  EXPECT_EQ(RunTo(11), 364u);
  Frame();
  EXPECT_EQ(m_spPage->GetCue(0).m_iState, SStageEndCue::kDue) << "the salary popup grows in during state 11";
  EXPECT_EQ(RunTo(12), 29u) << "30 ticks in state 11, one of them above";
  Frame();
  EXPECT_EQ(m_spPage->GetCue(1).m_iState, SStageEndCue::kDue) << "the high-score popup during 12";
  EXPECT_EQ(RunTo(UIStageEnd::kFinished), 30u) << "9000 follows the 425th tick";
  m_App.Played();

  EXPECT_TRUE(Tap(CTrackedTouch::kHold, true));
  EXPECT_TRUE(m_spPage->IsHighScoreOpen()) << "closed on the release";
  EXPECT_TRUE(Tap(CTrackedTouch::kTap, false));
  EXPECT_FALSE(m_spPage->IsHighScoreOpen());
  EXPECT_TRUE(m_spPage->IsSalaryOpen());
  EXPECT_EQ(m_App.Played(), std::vector<std::string>{"MENU_action"});
  EXPECT_TRUE(Tap(CTrackedTouch::kTap, false));
  EXPECT_FALSE(m_spPage->IsSalaryOpen());
}

// The key takes the popups in the opposite order to a tap: the salary goes first, although the
// high score is drawn over it. No sound is played, where a tap plays "MENU_action".
TEST_F(UIStageEndTest, ActivateClosesTheSalaryPopupFirstWithoutASound) {
  Tracker(true, true);
  Finish();
  m_App.Played();
  EXPECT_TRUE(Key(kKeyActivate));
  EXPECT_FALSE(m_spPage->IsSalaryOpen());
  EXPECT_TRUE(m_spPage->IsHighScoreOpen());
  EXPECT_TRUE(m_App.Played().empty());
}

// The key is reported as taken in each of the three phases, yet it neither skips the count nor
// closes a popup nor runs a button. Two presses of activate then clear the popups, salary first,
// to reach the buttons.
TEST_F(UIStageEndTest, TheBackKeyIsSwallowedWhileCountingWithPopupsAndAtTheButtons) {
  CButtonLines lines(m_App, {"continue", "restart"});
  Tracker(true, true);
  m_spPage->Command(String("fadein"));
  RunTo(4);
  Frame();
  const i32 counting = m_spPage->GetState();
  EXPECT_TRUE(Key(kKeyBack));
  EXPECT_EQ(m_spPage->GetState(), counting) << "the count goes on";
  RunTo(UIStageEnd::kFinished);
  m_App.Played();
  EXPECT_TRUE(Key(kKeyBack));
  EXPECT_TRUE(m_spPage->IsSalaryOpen());
  EXPECT_TRUE(m_spPage->IsHighScoreOpen());
  EXPECT_TRUE(Key(kKeyActivate));
  EXPECT_TRUE(Key(kKeyActivate));
  ASSERT_FALSE(m_spPage->IsHighScoreOpen());
  const i32 selected = m_spPage->GetSelected();
  // A button has to be selected at this point, or the empty m_aRun below would prove nothing.
  ASSERT_GE(selected, 0);
  EXPECT_TRUE(Key(kKeyBack));
  EXPECT_TRUE(lines.m_aRun.empty()) << "no end button ran";
  EXPECT_EQ(m_spPage->GetSelected(), selected);
  EXPECT_TRUE(m_spPage->IsShown());
  EXPECT_TRUE(m_App.Played().empty());
}

TEST_F(UIStageEndTest, VerbsIgnoreLetterCaseAndUnknownOnesDoNothing) {
  m_spPage->Command(String("SHOW"));
  EXPECT_TRUE(m_spPage->IsShown());
  EXPECT_FLOAT_EQ(m_spPage->GetFade(), 1.0f);
  m_spPage->Command(String("dance"));
  EXPECT_TRUE(m_spPage->IsShown());
  m_spPage->Command(String("Hide"));
  EXPECT_FALSE(m_spPage->IsShown());
  EXPECT_FLOAT_EQ(m_spPage->GetFade(), 0.0f);
  // The page counts as shown at once, while its fade still stands at the 0 that "Hide" left.
  m_spPage->Command(String("FadeIn"));
  EXPECT_TRUE(m_spPage->IsShown());
  EXPECT_FLOAT_EQ(m_spPage->GetFade(), 0.0f) << "fades in from where it was";
}

TEST_F(UIStageEndTest, ShowRightAfterConstructionHoldsStateZeroForHalfASecond) {
  m_spPage->Command(String("show"));
  // The first frame's update comes before the draw that starts the clock, so it does not count: 1
  // + 30 ticks, the thirty being the half second. After "fadein" the same state is over in one
  // tick.
  EXPECT_EQ(RunTo(1), 31u) << "the clock starts at the first draw, after the first tick";
}

TEST_F(UIStageEndTest, FadeinAfterAFinishedRunPlaysEveryCueAgain) {
  Tracker(true, true);
  Finish();
  m_App.Played();
  m_spPage->Command(String("fadein"));
  // The command itself sets the cues back to waiting, before any update or draw. Without that, the
  // second run would find them already played and stay silent.
  for (u32 i = 0; i < UIStageEnd::kCueCount; ++i) EXPECT_EQ(m_spPage->GetCue(i).m_iState, SStageEndCue::kWaiting);
  RunTo(UIStageEnd::kFinished);
  const std::vector<std::string> played = m_App.Played();
  EXPECT_EQ(Count(played, "MENU_showline"), 4);
  EXPECT_EQ(Count(played, "MENU_popup"), 2);
}

// The skip takes three steps: the tap only sets kSkip, the next draw moves on to kFinished and
// makes all cues due, and the next update plays them. The sounds follow the order of the cues, so
// the two popups are heard before the four lines.
TEST_F(UIStageEndTest, ATapInStateThreeSkipsAndTheNextUpdatePlaysEveryCueInOrder) {
  Tracker(true, true);
  m_spPage->Command(String("fadein"));
  RunTo(3);
  Frame();
  m_App.Played();
  EXPECT_TRUE(Tap(CTrackedTouch::kTap, false));
  EXPECT_EQ(m_spPage->GetState(), UIStageEnd::kSkip);
  // A draw alone, without an update, stops the page between the two steps, so the cues can be seen
  // due but not yet played.
  DrawOnce();
  EXPECT_EQ(m_spPage->GetState(), UIStageEnd::kFinished);
  for (u32 i = 0; i < UIStageEnd::kCueCount; ++i) EXPECT_EQ(m_spPage->GetCue(i).m_iState, SStageEndCue::kDue) << i;
  m_spPage->Update(m_Update);
  const std::vector<std::string> played = m_App.Played();
  EXPECT_EQ(played, (std::vector<std::string>{"MENU_popup", "MENU_popup", "MENU_showline", "MENU_showline",
                                              "MENU_showline", "MENU_showline"}));
}

// A fresh touch that is down arms the skip, and the page waits for that touch to come up. The last
// three calls are one finger: pressed, held and lifted.
TEST_F(UIStageEndTest, AHeldTouchArmsTheSkipAndItsReleaseSkips) {
  m_spPage->Command(String("fadein"));
  EXPECT_TRUE(Tap(CTrackedTouch::kTap, false)) << "taps during the fade-in are swallowed";
  EXPECT_EQ(m_spPage->GetState(), 0);
  RunTo(3);
  EXPECT_TRUE(Tap(CTrackedTouch::kHold, true, true));
  EXPECT_EQ(m_spPage->GetState(), 3) << "armed, not skipped";
  EXPECT_TRUE(Tap(CTrackedTouch::kHold, true, false));
  EXPECT_EQ(m_spPage->GetState(), 3) << "still down";
  EXPECT_TRUE(Tap(CTrackedTouch::kHold, false, false));
  EXPECT_EQ(m_spPage->GetState(), UIStageEnd::kSkip);
}

TEST_F(UIStageEndTest, BackIsSwallowedWhileShownOnly) {
  // Before any command the page is hidden, so each kind of input is refused and can go on to
  // whatever lies behind it.
  EXPECT_FALSE(m_spPage->OnBack(m_Tap));
  EXPECT_FALSE(m_spPage->OnTouchDown(m_Tap));
  EXPECT_FALSE(Tap(CTrackedTouch::kTap, false));
  EXPECT_FALSE(Key(kKeyActivate));
  m_spPage->Command(String("show"));
  EXPECT_TRUE(m_spPage->OnBack(m_Tap));
  EXPECT_TRUE(m_spPage->OnTouchDown(m_Tap));
  EXPECT_EQ(m_spPage->GetState(), 0);
}

TEST_F(UIStageEndTest, OnceTheCountIsOverTheBackRequestClosesNoPopupAndRunsNoButton) {
  CButtonLines lines(m_App, {"continue"});
  Tracker(true, true);
  Finish();
  // The request is taken and changes nothing, with both popups up, with the
  // salary's alone and at the buttons.
  const auto backChangesNothing = [&] {
    // The sounds are emptied first and the state noted, then one frame runs after the request, so
    // that a reaction put off until the next update or draw would show up too.
    m_App.Played();
    const bool high = m_spPage->IsHighScoreOpen();
    const bool salary = m_spPage->IsSalaryOpen();
    const i32 selected = m_spPage->GetSelected();
    EXPECT_TRUE(m_spPage->OnBack(m_Tap));
    Frame();
    EXPECT_EQ(m_spPage->IsHighScoreOpen(), high);
    EXPECT_EQ(m_spPage->IsSalaryOpen(), salary);
    EXPECT_EQ(m_spPage->GetSelected(), selected);
    EXPECT_EQ(m_spPage->GetState(), UIStageEnd::kFinished);
    EXPECT_TRUE(m_spPage->IsShown());
    EXPECT_TRUE(m_App.Played().empty());
    EXPECT_TRUE(lines.m_aRun.empty()) << "no end button ran";
  };
  ASSERT_TRUE(m_spPage->IsHighScoreOpen() && m_spPage->IsSalaryOpen());
  backChangesNothing();
  ASSERT_TRUE(Tap(CTrackedTouch::kTap, false));
  ASSERT_TRUE(!m_spPage->IsHighScoreOpen() && m_spPage->IsSalaryOpen());
  backChangesNothing();
  ASSERT_TRUE(Tap(CTrackedTouch::kTap, false));
  ASSERT_FALSE(m_spPage->IsSalaryOpen());
  ASSERT_GE(m_spPage->GetSelected(), 0) << "at the buttons";
  backChangesNothing();
}

// With three buttons, previous from 0 goes to 2 and next from 2 returns to 0, each with a sound.
// With a single button the wrap would land on itself, so the key is taken but neither moves nor
// sounds.
TEST_F(UIStageEndTest, PreviousAndNextWrapAroundTheEndButtons) {
  Finish();
  ASSERT_EQ(m_spPage->GetButtons().GetCount(), 3u);
  EXPECT_EQ(m_spPage->GetSelected(), 0);
  m_App.Played();
  EXPECT_TRUE(Key(kKeyPrevious));
  EXPECT_EQ(m_spPage->GetSelected(), 2);
  EXPECT_TRUE(Key(kKeyNext));
  EXPECT_EQ(m_spPage->GetSelected(), 0);
  EXPECT_EQ(Count(m_App.Played(), "MENU_navigate"), 2);

  Buttons({"continue"});
  // Reset() drops the three buttons already built, and the draw after it reads the shortened list.
  m_spPage->Reset(nullptr);
  DrawOnce();
  ASSERT_EQ(m_spPage->GetButtons().GetCount(), 1u);
  EXPECT_TRUE(Key(kKeyPrevious));
  EXPECT_TRUE(Key(kKeyNext));
  EXPECT_EQ(m_spPage->GetSelected(), 0);
  EXPECT_TRUE(m_App.Played().empty()) << "one button: nothing to move to";
}

// Reset() clears the list and sets the selection to -1 together, so no index can point at a button
// that is gone. The list is filled again by drawing, not by Reset() or by the command.
TEST_F(UIStageEndTest, AfterResetActivateRunsNothingAndTheButtonsComeBackAtTheNextDraw) {
  m_spPage->Command(String("fadein"));
  RunTo(10);
  Frame();
  ASSERT_EQ(m_spPage->GetButtons().GetCount(), 3u);
  m_spPage->Reset(nullptr);
  EXPECT_EQ(m_spPage->GetButtons().GetCount(), 0u);
  EXPECT_EQ(m_spPage->GetSelected(), -1);
  m_spPage->Command(String("show"));
  m_spPage->Update(m_Update);
  DrawOnce();
  m_App.Played();
  m_Tap.m_pTouch = nullptr;
  EXPECT_TRUE(Key(kKeyActivate)) << "state 0 again: activate only skips";
  RunTo(UIStageEnd::kFinished);
  EXPECT_EQ(m_spPage->GetButtons().GetCount(), 3u) << "built again by the draw";
}

// No draw follows the Reset(), so the page is still shown but has neither buttons nor a selection.
// The key is taken all the same.
TEST_F(UIStageEndTest, ActivateWithoutASelectionRunsNothing) {
  Finish();
  m_spPage->Reset(nullptr);
  m_App.Played();
  EXPECT_TRUE(Key(kKeyActivate));
  EXPECT_TRUE(m_App.Played().empty());
}

TEST_F(UIStageEndTest, WithoutChallengesTheChallengeButtonIsLeftOutAndEveryButtonHasARectangle) {
  // The flag is cleared before the run, since the button list is built while the page draws. Of
  // the three children only "i_challenge" falls out, and the other two keep their order.
  m_App.m_bChallenges = false;
  Finish();
  const TArray<UIMenuButton>& buttons = m_spPage->GetButtons();
  ASSERT_EQ(buttons.GetCount(), 2u);
  EXPECT_EQ(buttons[0].m_sCommand, "echo continue");
  EXPECT_EQ(buttons[1].m_sCommand, "echo restart");
  for (const UIMenuButton& button : buttons) EXPECT_GT(button.m_Rect.width, 0.0f);
  EXPECT_NE(buttons[0].m_Rect.y, buttons[1].m_Rect.y);
}

TEST_F(UIStageEndTest, TheEndButtonsReachPastTheScreensRightEdgeInTheCornerColumn) {
  Finish();
  // The corner column, each button 100 units (50 at 0.5) past the edge.
  const auto& buttons = m_spPage->GetButtons();
  const TArray<Rect> column = UILayout::CornerButtonRow(Draw2D(), 3, Vec2{0.0f, 0.0f});
  ASSERT_EQ(buttons.GetCount(), 3u);
  ASSERT_EQ(column.GetCount(), 3u);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(buttons[i].m_Rect, column[i]) << i;
    EXPECT_FLOAT_EQ(buttons[i].m_Rect.x + buttons[i].m_Rect.width, 1074.0f) << i;
  }
  // The score box runs 20 units (10) past the edge too.
  const Rect score = UIStageEnd::Layout(Draw2D()).m_Score;
  float right = 0.0f;
  // Corners are picked by their top edge, from 138 up to but not including 263, where the rating
  // box begins. The statistics box starts in the same band but ends near 579, so the largest right
  // edge is the score box's: 1024 + 10 = 1034.
  for (const Quad& q : Of(Quads([&] { m_spPage->Draw(m_Draw); }), EUIImage::BOXROUND_CORNER)) {
    const Rect b = Bounds(q);
    if (b.y >= score.y && b.y < score.y + score.height) right = std::max(right, b.x + b.width);
  }
  EXPECT_FLOAT_EQ(right, 1034.0f);
}

TEST_F(UIStageEndTest, WithoutKillsTheCardsLiftStillBringsTheSecondLineNearer) {
  for (i32 k = 0; k < CStageStats::kKindCount; ++k) {
    CStageStats::ms_aKills[k] = 0;
    CStageStats::ms_aKindScore[k] = 0;
  }
  Finish();
  const auto lines = Of(Quads([&] { m_spPage->Draw(m_Draw); }), EUIImage::ICON_TRIS);
  ASSERT_EQ(lines.size(), 4u);
  const Rect stats = UIStageEnd::Layout(Draw2D()).m_Stats;
  const float step = 0.22f * stats.height;
  // With a statistics box of 544 x 499.2 a step is 0.22 x 499.2 = 109.82, and the cards' lift
  // takes 0.08 x 544 = 43.52 off the first gap, leaving 66.30. The other two gaps are full steps.
  const float steps[] = {step - 0.08f * stats.width, step, step};
  for (u32 i = 1; i < lines.size(); ++i) {
    EXPECT_NEAR(Bounds(lines[i]).y - Bounds(lines[i - 1]).y, steps[i - 1], 0.01f) << "line " << i;
  }
}

TEST_F(UIStageEndTest, TheFirstUpdateAfterFadeinReportsTheFloorOnce) {
  m_spPage->Command(String("fadein"));
  // One update with three draws and then a second full frame: the event must come from neither the
  // extra draws nor the later update.
  Frame(3);
  Frame();
  ASSERT_EQ(Platform().m_Events.size(), 1u);
  EXPECT_EQ(Platform().m_Events[0].rfind("FLOOR_COMPLETE_", 0), 0u) << Platform().m_Events[0];
  EXPECT_NE(Platform().m_Events[0].find(" rating=3"), std::string::npos);
}

// The cases cover ticks that outnumber draws and draws that outnumber ticks. A star whose moment
// falls between two draws must still be reported, and one drawn twice at the same time must not be
// reported again.
TEST_F(UIStageEndTest, EachStarIsReportedOnceHoweverTicksAndDrawsInterleave) {
  struct Case {
    u32 ticks, draws;
  } cases[] = {{1, 1}, {2, 1}, {3, 1}, {1, 2}};
  for (const Case& c : cases) {
    m_spRating->m_Calls.clear();
    m_spPage->Command(String("fadein"));
    while (m_spPage->GetState() != UIStageEnd::kFinished) {
      // Frame() brings an update of its own, so this loop adds only the remaining c.ticks - 1.
      for (u32 i = 1; i < c.ticks; ++i) m_spPage->Update(m_Update);
      Frame(c.draws);
    }
    Frame();
    EXPECT_EQ(m_spRating->m_Calls, (std::vector<std::string>{"reset", "fill 0", "fill 1", "fill 2"}))
        << c.ticks << " ticks, " << c.draws << " draws a frame";
  }
}

TEST_F(UIStageEndTest, StarsAboveTheCapAreReportedLostOnce) {
  // The rating stays at 3 while the cap is 1, so star 0 still fills and stars 1 and 2 are marked
  // lost at once, without being filled first.
  CStageStats::ms_fStarCap = 1.0f;
  m_spPage->Command(String("fadein"));
  RunTo(UIStageEnd::kFinished);
  Frame();
  EXPECT_EQ(m_spRating->m_Calls, (std::vector<std::string>{"reset", "fill 0", "lost 1 now", "lost 2 now"}));
}

// Wanting and playing are a frame apart: the first frame in state 4 asks for the loop and the next
// update starts it. "hide" and "fadeout" stop it within the command, and the ten frames afterwards
// make sure that a request left over from a draw does not start it again.
TEST_F(UIStageEndTest, TheCountingLoopPlaysWhileAValueCountsAndStopsForGood) {
  m_spPage->Command(String("fadein"));
  RunTo(4);
  Frame();
  EXPECT_TRUE(m_spPage->IsCounterLoopWanted());
  Frame();
  EXPECT_TRUE(m_spPage->IsCounterLoopPlaying());
  EXPECT_EQ(Count(m_App.Played(), "MENU_counterloop"), 1);
  for (const char* verb : {"hide", "fadeout"}) {
    m_spPage->Command(String("fadein"));
    RunTo(4);
    Frame();
    Frame();
    ASSERT_TRUE(m_spPage->IsCounterLoopPlaying()) << verb;
    m_spPage->Command(String(verb));
    EXPECT_FALSE(m_spPage->IsCounterLoopPlaying()) << verb;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(m_spPage->IsCounterLoopPlaying()) << verb << ": no later update starts it";
  }

  // The other kinds are already 0 from Tracker(), so the kill points add up to nothing and there
  // is no value to count.
  CStageStats::ms_aKindScore[0] = CStageStats::ms_aKindScore[1] = CStageStats::ms_aKindScore[2] = 0;
  m_spPage->Command(String("fadein"));
  RunTo(4);
  Frame();
  Frame();
  EXPECT_FALSE(m_spPage->IsCounterLoopPlaying()) << "nothing counts from 0";
}

TEST_F(UIStageEndTest, LayoutKillCardsPlacesOneOrTwoRows) {
  const Rect area{0, 0, 1000, 200};
  const float w = 140.0f, h = 55.0f;  // (280, 110) at scale 0.5
  const TArray<Rect> three = UIStageEnd::LayoutKillCards(area, 3);
  ASSERT_EQ(three.GetCount(), 3u);
  const float xs[] = {150, 500, 850};
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(three[i].x + 0.5f * three[i].width, xs[i]);
    EXPECT_FLOAT_EQ(three[i].y + 0.5f * three[i].height, 100.0f);
    EXPECT_FLOAT_EQ(three[i].width, w);
    EXPECT_FLOAT_EQ(three[i].height, h);
  }
  // The fourth card is centred at three quarters of the area in both directions: 0.75 x 1000 = 750
  // and 0.75 x 200 = 150. Counts of 0 and 6 give an empty list instead of cards that do not fit.
  const TArray<Rect> four = UIStageEnd::LayoutKillCards(area, 4);
  ASSERT_EQ(four.GetCount(), 4u);
  EXPECT_FLOAT_EQ(four[3].x + 0.5f * four[3].width, 750.0f);
  EXPECT_FLOAT_EQ(four[3].y + 0.5f * four[3].height, 150.0f);
  EXPECT_TRUE(UIStageEnd::LayoutKillCards(area, 6).IsEmpty());
  EXPECT_TRUE(UIStageEnd::LayoutKillCards(area, 0).IsEmpty());
}

TEST_F(UIStageEndTest, ThePanelsAreLaidOutFromTheEndButtonsWidth) {
  // They end at the screen's right edge.
  const UIStageEnd::SLayout layout = UIStageEnd::Layout(Draw2D());
  // Both panels end at 674 + 350 = 719 + 305 = 1024, and the rating starts where the score stops,
  // at 138 + 125 = 263.
  EXPECT_EQ(layout.m_Score, (Rect{674, 138, 350, 125}));
  EXPECT_EQ(layout.m_Rating, (Rect{719, 263, 305, 125}));
  EXPECT_FLOAT_EQ(layout.m_Stats.x, 35.0f);
  EXPECT_FLOAT_EQ(layout.m_Stats.y, 148.0f);
  EXPECT_FLOAT_EQ(layout.m_Stats.width, 544.0f);
  EXPECT_FLOAT_EQ(layout.m_Stats.height, 499.2f);
}

TEST_F(UIStageEndTest, LineValuesCountUpOrShowTwoRoundedDecimals) {
  struct Case {
    SStageEndLine line;
    float t;
    const char* text;
  } cases[] = {
      {{"kills", 1000.0f, false, 1.0f, true}, 0.5f, "838"},  // trunc(1000 x 0.8375 + 0.5)
      {{"kills", 1000.0f, false, 1.0f, true}, 0.0f, "0"},
      {{"mult", 3.0f / 20.0f + 1.0f, true, 0.0f, false}, 0.0f, "1.15"},  // truncated: "1.14"
      {{"mult", 1.0f / 20.0f + 1.0f, true, 0.0f, false}, 0.5f, "1.05"},  // truncated: "1.04"
  };
  for (const Case& c : cases) {
    // The multiplier is not counted up, so it reads the same at the start as at half time. As a
    // float 1.15 lies slightly below its decimal value, and cutting it off after two places would
    // lose a hundredth.
    EXPECT_EQ(Ascii(UIStageEnd::FormatLineValue(c.line, c.t).GetCStr()), c.text);
  }
}

// Only a fraction of a full 1 earns the light green; 0.99 still fills in red. The call also moves
// the cursor down for the next line, here by 0.22 x 499.2 = 109.82.
TEST_F(UIStageEndTest, AStatLineAtHalfItsStateSwellsAndFillsInTheColourOfItsFraction) {
  const Rect box = UIStageEnd::Layout(Draw2D()).m_Stats;
  for (float fraction : {1.0f, 0.99f}) {
    Vec2 cursor{45, 168};
    const auto quads = Quads([&] {
      m_spPage->DrawStatLine(m_Draw, 0.5f, cursor, {"ui_stageend_kills", 1000.0f, false, fraction, true}, box);
    });
    EXPECT_FLOAT_EQ(cursor.y, 168.0f + 0.22f * box.height);
    // The fixture's tiles have no flat box, so the bar's rectangles draw
    // nothing; the fill's colour is the one the line leaves set.
    EXPECT_EQ(Draw2D().m_uColor0, PackColor(fraction >= 1.0f ? m_Setup.RGB_LIGHTGREEN : m_Setup.RGB_RED, 1.0f));
    EXPECT_EQ(Of(quads, EUIImage::ICON_TRIS).size(), 1u);
    EXPECT_FLOAT_EQ(Draw2D().m_fUniformScale, 1.2f) << "the label and value swell at half the state";
  }
}

TEST_F(UIStageEndTest, TheStatisticsBoxComesUpAtSeventyPercentOfItsProgress) {
  m_spPage->Command(String("fadein"));
  RunTo(4);
  // Fifteen of the state's thirty ticks bring the progress to 0.5, so the box is expected at an
  // opacity of 0.7 x 0.5 = 0.35. Its corner is the first one drawn, because the box lies under the
  // texts.
  for (int i = 0; i < 15; ++i) Frame();
  ASSERT_EQ(m_spPage->GetState(), 4);
  ASSERT_NEAR(m_spPage->GetProgress(), 0.5f, 1e-4f);
  const auto quads = Quads([&] { m_spPage->Draw(m_Draw); });
  const auto corners = Of(quads, EUIImage::BOXROUND_CORNER);
  ASSERT_FALSE(corners.empty());
  EXPECT_EQ(corners[0][0].color, PackColor(m_Setup.RGB_DARKBLUE, 0.7f * m_spPage->GetProgress()));
  EXPECT_TRUE(m_spPage->IsCounterLoopWanted());
}

TEST_F(UIStageEndTest, ThePopupsStandCentredAsTallAsTheBandAndWideEnoughForTheirLines) {
  // The popup is 700 x 300 and centred: (1024 - 700) / 2 = 162 and (768 - 300) / 2 = 234. On a
  // screen 600 wide its width is held to 600 and it starts at 0.
  EXPECT_EQ(UIStageEnd::PopupRect(Draw2D()), (Rect{162, 234, 700, 300}));
  Draw2D().SetScreenSize(Rect{0, 0, 600, 768}, false);
  EXPECT_EQ(UIStageEnd::PopupRect(Draw2D()), (Rect{0, 234, 600, 300})) << "the screen's width at most";
}

TEST_F(UIStageEndTest, ThePopupsTextsStandInsideTheGamesBandBelowItsGoldRim) {
  // The game's band is 64 x 560: at its own width a popup would be a
  // sliver its lines overrun, and its top edge holds a gold rim 3/40 of its
  // height deep that would strike through a title centred higher.
  CGlyphText glyphs;
  glyphs.Install(m_spTiles.Get(), Draw2D(),
                 [&](const char* name, const Rect& uv, u16 w, u16 h) { return AddTile(name, uv, w, h); });
  UseGameArtSize("STORE_BAR");
  Tracker(true, true);
  Finish();
  // The titles stand in the order in which the popups close under a tap. The high score lies on
  // top at first, and the tap at the end of each pass uncovers the salary for the next.
  for (const char* title : {"ui_notif_highscore", "ui_salary"}) {
    SCOPED_TRACE(title);
    const std::vector<Quad> quads = Quads([&] { m_spPage->Draw(m_Draw); });
    // The popup on top is the last band drawn; its texts follow it.
    size_t from = 0;
    // The index ends at the last band drawn, so the texts of the page and of the popup beneath,
    // which come earlier in the list, are left out of the checks.
    for (size_t i = 0; i < quads.size(); ++i) {
      if (!Of({quads[i]}, EUIImage::STORE_BAR).empty()) from = i;
    }
    const Rect band = Bounds(quads[from]);
    const std::vector<SDrawnText> texts = glyphs.Texts(std::vector<Quad>(quads.begin() + from, quads.end()));
    ASSERT_GT(texts.size(), 2u);
    for (const SDrawnText& text : texts) {
      EXPECT_GE(text.m_First.x, band.x) << Ascii(text.m_sText.c_str());
      EXPECT_LE(text.Right(), band.x + band.width) << Ascii(text.m_sText.c_str());
    }
    const SDrawnText* heading = CGlyphText::FindText(texts, std::u16string(title, title + std::strlen(title)));
    ASSERT_NE(heading, nullptr);
    EXPECT_GE(heading->m_First.y, band.y + 3.0f / 40.0f * band.height) << "below the rim";
    ASSERT_TRUE(Tap(CTrackedTouch::kTap, false));
  }
}

// Both popups start at 5 % of the bar's size and grow by the remaining 95 % along the curve: 25 of
// 500 units at first, and 490.5 at the end, where the size is 0.981 and not 1. They differ in the
// fade: at a quarter of the time the salary is half opaque, the high score fully.
TEST_F(UIStageEndTest, ThePopupsGrowWithTheSlamCurveAndFadeIn) {
  m_spPage->Command(String("show"));
  const Rect bar = PopupBar();
  struct Case {
    bool salary;
    float t;
    float size, alpha;
  } cases[] = {
      {true, 0.0f, 0.05f, 0.0f},
      {true, 0.25f, 0.05f + 0.95f * CUIEffect_Slam().Curve(0.25f), 0.5f},
      {false, 0.25f, 0.05f + 0.95f * CUIEffect_Slam().Curve(0.25f), 1.0f},
      {true, 1.0f, 0.981f, 1.0f},
  };
  for (const Case& c : cases) {
    const auto quads = Quads([&] {
      if (c.salary) {
        m_spPage->DrawSalaryPopup(m_Draw, c.t, bar, 0.0f);
      } else {
        m_spPage->DrawHighScorePopup(m_Draw, c.t, bar, 0.0f);
      }
    });
    const auto frame = Of(quads, EUIImage::STORE_BAR);
    ASSERT_EQ(frame.size(), 1u);
    const Rect r = Bounds(frame[0]);
    EXPECT_NEAR(r.width, c.size * bar.width, 1e-2f) << c.t;
    EXPECT_NEAR(r.x + 0.5f * r.width, bar.x + 0.5f * bar.width, 1e-3f) << "grows about the centre";
    // The opacity sits in the top byte of the packed colour and is cut off, not rounded: 0.5 x 255
    // = 127.5 becomes 127.
    EXPECT_EQ(frame[0][0].color >> 24, static_cast<u32>(c.alpha * 255.0f)) << c.t;
  }
}

TEST_F(UIStageEndTest, TheGlossSweepsFromTheRightEdgeOfTheInnerArea) {
  m_spPage->Command(String("show"));
  const Rect bar = PopupBar();
  const float k = 0.981f;
  const float w = k * bar.width;
  // The grown band stays centred on the bar, so its left edge moves in by half of what is missing:
  // 262 + 500 x 0.019 / 2 = 266.75, with a width of 490.5.
  const float x = bar.x + bar.width * (1.0f - k) * 0.5f;
  for (float gloss : {1.0f, 0.5f, 0.0f}) {
    const auto sweep =
        Of(Quads([&] { m_spPage->DrawSalaryPopup(m_Draw, 1.0f, bar, gloss); }), EUIImage::STORE_BRICKGLOSS);
    if (gloss == 0.0f) {
      EXPECT_TRUE(sweep.empty());
      continue;
    }
    ASSERT_EQ(sweep.size(), 1u);
    const Rect r = Bounds(sweep[0]);
    // At 1 the gloss starts at the band's right edge, 266.75 + 490.5 = 757.25; at 0.5 its left
    // side has come to 15 % of the width, 340.33. At 0 the sweep is over and nothing is drawn.
    const float left = gloss == 1.0f ? x + w : x + 0.15f * w;
    EXPECT_NEAR(r.x + 0.5f * r.width, left + 0.5f * w, 0.05f) << gloss;
  }
}

TEST_F(UIStageEndTest, CreditLinesKeepToTheTopThirdUnlessThereAreThree) {
  const Rect list{100, 200, 600, 300};
  for (i32 sources : {1, 3}) {
    // Sources without credits get no line, so the number of icons equals the number of sources
    // that are not zero.
    for (i32 i = 0; i < CStageStats::kCreditSourceCount; ++i) CStageStats::ms_aCredits[i] = i < sources ? 10 : 0;
    const auto icons = Of(Quads([&] { m_spPage->DrawCreditLines(m_Draw, 1.0f, list); }), EUIImage::ICON_CURRENCY_SMALL);
    ASSERT_EQ(icons.size(), static_cast<size_t>(sources));
    for (i32 i = 0; i < sources; ++i) {
      const Rect r = Bounds(icons[i]);
      // The list is cut into three rows of 100 whatever the count, with centres at 250, 350 and
      // 450. A single source therefore stands at 250 and not in the middle of the list.
      EXPECT_NEAR(r.y + 0.5f * r.height, list.y + (static_cast<float>(i) + 0.5f) * list.height / 3.0f, 1e-3f);
    }
  }
}

TEST_F(UIStageEndTest, TheCreditTotalCentresTheIconAndNumberTogether) {
  // The other two sources are 0 from Tracker(), so this one is the whole total.
  CStageStats::ms_aCredits[0] = 12345;
  const Rect band{100, 400, 600, 60};
  const auto quads = Quads([&] { m_spPage->DrawCreditTotal(m_Draw, 1.0f, band); });
  const auto icon = Of(quads, EUIImage::ICON_CURRENCY);
  ASSERT_EQ(icon.size(), 1u);
  EXPECT_FLOAT_EQ(Bounds(icon[0]).width, 0.8f * 32.0f) << "at 80 % of its size";
  const auto rule = Of(quads, EUIImage::LINE_2PX);
  ASSERT_EQ(rule.size(), 1u);
  const Rect line = Bounds(rule[0]);
  // The rule is inset by 10 units at both ends of the band: 100 + 10 = 110, and 600 - 20 = 580.
  EXPECT_FLOAT_EQ(line.x, 110.0f);
  EXPECT_FLOAT_EQ(line.width, 580.0f);
  EXPECT_NEAR(line.y + line.height, 461.5f, 1.0f) << "along the band's lower edge";
  CTextBuilder grouped;
  grouped.AppendNumber(12345, 0, false);
  EXPECT_EQ(Ascii(grouped.GetText()), "12,345");
}

}  // namespace
}  // namespace vost::test
