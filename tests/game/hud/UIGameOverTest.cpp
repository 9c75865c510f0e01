// The game-over page: the panel's timing in ticks of 1/60 s against the
// player's settled death, its buttons from "/game.ui.game_over" in the
// corner column, taps and keys (swallowed while it fades, navigation that
// wraps and skips disabled buttons, the sounds of each press, back
// swallowed), the actions ("respawn" revives, anything else runs as a
// command line), the title's and the tint's curves, and the quotes.

#include "../frontend/RecordingOperations.h"
#include "HudTestSupport.h"
#include "characters/GamePuppet.h"
#include "database/NamedTable.h"
#include "frontend/UIRating.h"
#include "hud/UIGameOver.h"

#include <cmath>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Runs the game-over page through a whole death: Tick advances the death timer and the page,
// DrawPage loads the buttons once the panel shows, and Tap and Press send input. The effects are
// read from recorders: m_Lines holds the commands that reached the console, m_Operations the
// operations run on the root, and the app the sounds played. A test that needs buttons has to draw
// first, because updates alone don't load them; ShowPanel does both.
class UIGameOverTest : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    // The death flag and its timer live on the puppet, so the player needs one before any test can
    // kill it.
    m_spPlayer->SetPuppet(new CGamePuppet());
    m_Input.AddBinding(UIGameOver::kActionPrevious, kKeyPrevious, EUIImage::BUTTON_BACK);
    m_Input.AddBinding(UIGameOver::kActionNext, kKeyNext, EUIImage::BUTTON_BACK);
    m_Input.AddBinding(kActionBack, kKeyBack, EUIImage::BUTTON_BACK);
    const CDBNodePtr buttons = m_App.Path("game.ui.game_over");
    // The two entries become the buttons in this order: respawn is index 0 and the menu index 1.
    const CDBNodePtr respawn = FindOrMakePath(buttons, "respawn");
    respawn->SetString("caption", "ui_respawn");
    respawn->SetString("action", "respawn");
    const CDBNodePtr menu = FindOrMakePath(buttons, "menu");
    menu->SetString("caption", "ui_quit_to_menu");
    menu->SetString("action", "goto_frontend");
    m_In.m_pOperations = &m_Operations;
    m_Listener.Bind(this, &UIGameOverTest::OnCommand);
    // Both names are registered so that a console line would be recorded. The restart test relies
    // on this to show that its restart didn't come by that way.
    for (const char* name : {"goto_frontend", "restart_stage"}) {
      m_App.GetDBManager()->GetCommands().Register(0, name, "", m_Listener);
    }
  }
  void TearDown() override {
    // The listener is taken off the command table before the base fixture goes down.
    m_App.GetDBManager()->GetCommands().RemoveOwner(m_Listener);
    HudFixture::TearDown();
  }
  // The first token is the command's name; arguments aren't kept.
  void OnCommand(const CDBCommandCall& call, CContext*) { m_Lines.push_back((*call.m_pTokens)[0].text.GetCStr()); }

  /// One tick: a dead player's death timer runs on, then the page updates.
  void Tick() {
    CGamePuppet* puppet = m_spPlayer->GetPuppet();
    // The page doesn't advance the death time itself, so the test has to, in the same 1/60 s
    // steps.
    if (puppet->m_bDead) puppet->m_fDeathTime += kHudStep;
    m_spPage->Update(m_Tick);
  }
  /// Dead, the panel fully shown and drawn once (its buttons loaded).
  void ShowPanel() {
    m_spPlayer->GetPuppet()->m_bDead = true;
    while (m_spPage->GetPanel().m_fAlpha < 1.0f) Tick();
    // The buttons are read from the database on a draw, not on an update.
    DrawPage();
    // Drops the sounds recorded so far, so that a test sees those of its own presses.
    m_App.Played();
  }
  void DrawPage() {
    Quads([&] { m_spPage->Draw(m_Draw); });
  }
  bool Tap(const Vec2& at) {
    CTrackedTouch touch = Touch(at, at);
    m_In.m_pTouch = &touch;
    const bool taken = m_spPage->OnTap(m_In);
    // The touch is a local variable, so the pointer to it is cleared before it goes out of scope.
    m_In.m_pTouch = nullptr;
    return taken;
  }
  bool Press(u16 key) { return m_spPage->OnAction(Key(key), m_In); }

  static constexpr u16 kKeyPrevious = 219;
  static constexpr u16 kKeyNext = 220;
  static constexpr u16 kKeyBack = 206;
  static constexpr u32 kActionBack = 6;

  // Made before SetUp adds the bindings and button entries, which works because the page reads its
  // buttons later, when drawn.
  TSmartPtr<UIGameOver> m_spPage = UIGameOver::Create(m_App);
  CDBCommandListener m_Listener;
  std::vector<std::string> m_Lines;
  CRecordingOperations m_Operations;
};

TEST_F(UIGameOverTest, ThePanelFollowsTheSettledDeathTickByTick) {
  m_spPlayer->GetPuppet()->m_bDead = true;
  // The panel waits for 2.5 s of death, nominally 150 ticks. Summed in floats the steps fall just
  // short of it, so the fade starts one tick later.
  for (int i = 0; i < 150; ++i) Tick();
  EXPECT_EQ(m_spPage->GetPanel().m_fAlpha, 0.0f) << "150 steps sum to 2.4999983";
  Tick();
  EXPECT_GT(m_spPage->GetPanel().m_fAlpha, 0.0f) << "the 151st";
  // With the step above these make sixty, nominally the full second of the fade, and rounding
  // again costs one more.
  for (int i = 0; i < 59; ++i) Tick();
  EXPECT_LT(m_spPage->GetPanel().m_fAlpha, 1.0f) << "sixty steps sum to 0.9999997";
  Tick();
  EXPECT_EQ(m_spPage->GetPanel().m_fAlpha, 1.0f) << "fully shown on its 61st update";
  DrawPage();
  ASSERT_EQ(m_spPage->GetPanel().m_aButtons.GetCount(), 2u);

  // "respawn": the player lives, the panel goes within a quarter second.
  m_spPlayer->GetVitals().m_fHealth = 10.0f;
  m_HudPlatform.m_Events.clear();
  // The point lies in the middle of the respawn button: 724 + 350 / 2 = 899 across and 605.5 + 27
  // = 632.5 down.
  ASSERT_TRUE(Tap(Vec2{724 + 175, 605.5f + 27}));
  EXPECT_FALSE(m_spPlayer->GetPuppet()->m_bDead);
  EXPECT_EQ(m_spPlayer->GetVitals().m_fHealth, 100.0f);
  // No current game: no chapter, floor 0.
  EXPECT_EQ(m_HudPlatform.m_Events, std::vector<std::string>{"FLOOR_DEATH_-1_0 action=respawn dead=1"});
  EXPECT_TRUE(m_Lines.empty()) << "no command line runs for it";
  // Leaving is four times as fast as coming in. The tiny rest after fifteen steps keeps the
  // buttons for one more tick.
  for (int i = 0; i < 15; ++i) Tick();
  EXPECT_GT(m_spPage->GetPanel().m_fAlpha, 0.0f) << "fifteen steps of 4/60 leave 4.5e-8";
  EXPECT_EQ(m_spPage->GetPanel().m_aButtons.GetCount(), 2u);
  Tick();
  EXPECT_EQ(m_spPage->GetPanel().m_fAlpha, 0.0f);
  EXPECT_EQ(m_spPage->GetPanel().m_aButtons.GetCount(), 0u) << "the buttons are discarded";
  EXPECT_EQ(m_spPage->GetPanel().m_iSelected, -1);
}

TEST_F(UIGameOverTest, EverySettledUpdateShowsTheLastPendingLossOfTheRating) {
  m_App.GetContext().m_spRatingScreen = UIRating::Create(m_App);
  UIRating* rating = m_App.GetRatingScreen();
  ASSERT_NE(rating, nullptr);
  for (u32 star = 0; star < 3; ++star) rating->MarkLost(star, false);
  m_spPlayer->GetPuppet()->m_bDead = true;
  for (int i = 0; i < 150; ++i) Tick();
  EXPECT_EQ(rating->GetPendingLossCount(), 3u) << "not settled yet";
  // Once the death has settled, each update shows one loss, so three losses take three ticks.
  for (const u32 left : {2u, 1u, 0u}) {
    Tick();
    EXPECT_EQ(rating->GetPendingLossCount(), left);
  }
  Tick();
  EXPECT_EQ(rating->GetPendingLossCount(), 0u) << "nothing left to show";
  // Revived, no more losses are shown.
  rating->MarkLost(1, false);
  // With the player alive again the death time no longer counts, and the loss stays pending.
  m_spPlayer->GetPuppet()->m_bDead = false;
  Tick();
  EXPECT_EQ(rating->GetPendingLossCount(), 1u);
  m_App.GetContext().m_spRatingScreen.Reset();
}

TEST_F(UIGameOverTest, WhileItFadesInTapsAndKeysAreSwallowed) {
  // A page that isn't showing reports input as not taken, which leaves it to others.
  EXPECT_FALSE(Tap(Vec2{899, 633})) << "hidden: not taken";
  EXPECT_FALSE(m_spPage->OnBack(m_In));
  m_spPlayer->GetPuppet()->m_bDead = true;
  // Past the 2.5 s wait, so a single update starts the fade and leaves the panel barely visible.
  m_spPlayer->GetPuppet()->m_fDeathTime = 3.0f;
  m_spPage->Update(m_Tick);
  DrawPage();
  // This point is on the respawn button, so being taken without a revival shows that the fade
  // blocks it.
  EXPECT_TRUE(Tap(Vec2{899, 633}));
  EXPECT_TRUE(Press(kKeyConfirm));
  EXPECT_TRUE(Press(kKeyBack));
  EXPECT_TRUE(m_spPage->OnBack(m_In));
  EXPECT_TRUE(m_spPlayer->GetPuppet()->m_bDead) << "nothing ran";
  EXPECT_TRUE(m_App.Played().empty());

  // Without a local player the panel stands still.
  const float alpha = m_spPage->GetPanel().m_fAlpha;
  NoPlayer();
  m_spPage->Update(m_Tick);
  EXPECT_EQ(m_spPage->GetPanel().m_fAlpha, alpha);
}

TEST_F(UIGameOverTest, TheButtonsStandInTheCornerColumn) {
  ShowPanel();
  const auto& buttons = m_spPage->GetPanel().m_aButtons;
  ASSERT_EQ(buttons.GetCount(), 2u);
  EXPECT_EQ(buttons[0].m_Rect, (Rect{724, 605.5f, 350, 55}));
  // The buttons are 75 apart: 55 of height and a gap of 20.
  EXPECT_EQ(buttons[1].m_Rect, (Rect{724, 680.5f, 350, 55}));
  EXPECT_EQ(buttons[0].m_sCaption, "ui_respawn");
  EXPECT_EQ(buttons[1].m_sAction, "goto_frontend");
  EXPECT_EQ(m_spPage->GetPanel().m_iSelected, 0);

  // Reset while shown: the buttons come back on the next draw, the
  // selection kept.
  m_spPage->GetPanel().m_iSelected = 1;
  // The selection was moved off its first value of 0 beforehand, since otherwise a kept one and a
  // fresh one would look the same.
  m_spPage->Reset(nullptr);
  EXPECT_EQ(buttons.GetCount(), 0u);
  DrawPage();
  EXPECT_EQ(buttons.GetCount(), 2u);
  EXPECT_EQ(m_spPage->GetPanel().m_iSelected, 1);
}

TEST_F(UIGameOverTest, ATapOnNoButtonSelectsNothingAndActivatesNothing) {
  ShowPanel();
  EXPECT_TRUE(Tap(Vec2{10, 10}));
  // The tap is taken all the same, because the panel covers the whole page.
  EXPECT_EQ(m_spPage->GetPanel().m_iSelected, -1);
  // With nothing selected, confirming still makes its sound but runs no action.
  EXPECT_TRUE(Press(kKeyConfirm));
  EXPECT_EQ(m_App.PlayedNames(), std::vector<std::string>{"MENU_action"});
  EXPECT_TRUE(m_Lines.empty());
  EXPECT_TRUE(m_spPlayer->GetPuppet()->m_bDead);

  // 700 lies between 680.5 and 735.5, on the menu button. The tap selects and runs it in one go,
  // although nothing was selected before.
  EXPECT_TRUE(Tap(Vec2{899, 700}));
  EXPECT_EQ(m_Lines, std::vector<std::string>{"goto_frontend"}) << "menu";
}

TEST_F(UIGameOverTest, KeysWrapSkipDisabledButtonsAndSoundEachPress) {
  ShowPanel();
  UIGameOverPanel& panel = m_spPage->GetPanel();
  // The cases build on one another, starting from selection 0. The first wraps back to 1 and the
  // second forward to 0. With the second button disabled the search comes round to 0 again, and as
  // nothing moved there is no navigation sound. The last key has no part here: it is taken in
  // silence.
  struct {
    u16 key;
    bool secondEnabled;
    i32 selected;
    std::vector<std::string> sounds;
  } const cases[] = {
      {kKeyPrevious, true, 1, {"MENU_action", "MENU_navigate"}},
      {kKeyNext, true, 0, {"MENU_action", "MENU_navigate"}},
      {kKeyPrevious, false, 0, {"MENU_action"}},
      {kKeyNext, false, 0, {"MENU_action"}},
      {kKeyNext, true, 1, {"MENU_action", "MENU_navigate"}},
      {kKeyOther, true, 1, {}},
  };
  for (const auto& c : cases) {
    panel.m_aButtons[1].m_bEnabled = c.secondEnabled;
    EXPECT_TRUE(Press(c.key));
    EXPECT_EQ(panel.m_iSelected, c.selected) << c.key;
    EXPECT_EQ(m_App.PlayedNames(), c.sounds) << c.key;
  }
  EXPECT_TRUE(Press(kKeyConfirm));
  EXPECT_EQ(m_Lines, std::vector<std::string>{"goto_frontend"});
}

TEST_F(UIGameOverTest, TheBackKeyIsSwallowedAndRunsNoButton) {
  ShowPanel();
  // The menu button is selected, so a back key that acted as a confirmation would leave a line in
  // m_Lines.
  m_spPage->GetPanel().m_iSelected = 1;
  EXPECT_TRUE(Press(kKeyBack));
  EXPECT_TRUE(m_spPage->OnBack(m_In));
  EXPECT_TRUE(m_spPlayer->GetPuppet()->m_bDead) << "not respawned";
  EXPECT_TRUE(m_Lines.empty());
  EXPECT_EQ(m_spPage->GetPanel().m_iSelected, 1);
  EXPECT_TRUE(m_App.PlayedNames().empty());
}

TEST_F(UIGameOverTest, RespawnWithoutAPlayerRestartsTheStage) {
  ShowPanel();
  // The player goes after the panel is shown, because the panel needs the player's death to
  // appear. Respawn is still selected, and with nobody to revive it restarts the stage.
  NoPlayer();
  EXPECT_TRUE(Press(kKeyConfirm));
  EXPECT_EQ(m_Operations.m_aRun, std::vector<std::string>{"restart_stage"}) << "the root's operation";
  EXPECT_TRUE(m_Lines.empty()) << "not a console line";
}

TEST_F(UIGameOverTest, TheTitleSlamsInAndTheTintDeepens) {
  struct {
    float alpha, scale;
  } const titles[] = {{0.0f, 2.5f}, {1.0f / 6.0f, 2.25f}, {1.0f / 3.0f, 1.5f}, {1.0f, 1.5f}};
  for (const auto& c : titles) EXPECT_NEAR(UIGameOver::TitleScale(c.alpha), c.scale, 1e-5f) << c.alpha;
  struct {
    float alpha, factor;
  } const tints[] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.8f}, {1.0f, 1.0f}};
  for (const auto& c : tints) EXPECT_NEAR(UIGameOver::TintFactor(c.alpha), c.factor, 1e-6f) << c.alpha;
}

TEST_F(UIGameOverTest, AQuoteRisesAndFallsAsAHalfSineAndGoesAtItsEnd) {
  m_spPage->AddQuote(u"Run", Vec2{100, 100}, 1.0f, Vec2{300, 200}, 2.0f, true, 2.0f);
  m_spPage->AddQuote(u"none", Vec2{}, 1.0f, Vec2{}, 1.0f, false, 0.00005f);
  ASSERT_EQ(m_spPage->GetQuotes().GetCount(), 1u) << "a duration of 0.00005 adds nothing";
  const UIQuote& quote = m_spPage->GetQuotes()[0];
  EXPECT_EQ(quote.m_sText, StringW(u"\"Run\""));
  // Quotes run on without a player, unlike the panel, which stands still.
  NoPlayer();
  m_Tick.m_fDt = 0.5f;
  m_spPage->Update(m_Tick);
  // A quarter of the 2 s has passed. The alpha is the sine of 45 degrees, while position and scale
  // move evenly: 100 + 0.25 * 200 = 150 across, and a scale of 1 + 0.25.
  EXPECT_NEAR(quote.GetAlpha(), 0.70709f, 1e-4f);
  EXPECT_EQ(quote.GetPosition(), (Vec2{150, 125}));
  EXPECT_FLOAT_EQ(quote.GetScale(), 1.25f);
  m_spPage->Update(m_Tick);
  // Half way is the peak of the half sine.
  EXPECT_NEAR(quote.GetAlpha(), 1.0f, 1e-6f);
  m_spPage->Update(m_Tick);
  m_spPage->Update(m_Tick);
  EXPECT_EQ(m_spPage->GetQuotes().GetCount(), 0u) << "removed in the update that reaches 1";
}

}  // namespace
}  // namespace vost::test
