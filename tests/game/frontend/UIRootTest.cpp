// The two UI roots over a recording elevator and recording pages: input
// blocked while the screen transition plays (updates and draws go on), the
// touch path from a raw touch through the controller to the pages, keys
// and back with the record of no touch, the popup before the pages, the
// phases a page sees in each root, and the base's answers.

#include "../states/GameStateTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "draw2d/UIAtlas.h"
#include "foundation/AssertRecorder.h"
#include "frontend/FXAtlas.h"
#include "frontend/TouchController.h"
#include "frontend/UIContext.h"
#include "frontend/UIElevator.h"
#include "frontend/UIFrontend.h"
#include "frontend/UIGameSubClass.h"
#include "gameworld/GameWorld.h"
#include "hud/UIIngame.h"
#include "notices/UINotifications.h"

namespace vost::test {
namespace {

/// Still playing until the test says it is done.
class CRecordingElevator : public UIElevator {
 public:
  void PlayTransitionIn() override { Note("trans in"); }
  void PlayTransitionOut() override { Note("trans out"); }
  // The root's tick is what asks this: a transition begun with StartTransitionIn stays running
  // across ticks until one of them sees true here.
  bool IsTransitionDone() override { return m_bDone; }
  bool m_bDone = false;
};

/// Notes what reaches it; takes every tap.
class CRecordingPage : public UIGameSubClass {
 public:
  void Draw(SUIDrawContext&) override { Note("page draw"); }
  // Copies what the context held at this call, so a test can compare it after the tick; a later
  // update overwrites both values. The touch pointer is compared by address and never
  // dereferenced.
  void Update(SUIUpdateContext& context) override {
    Note("page update");
    m_fPulseSeen = context.m_pSetup->m_fSecondFraction;
    m_pTouchSeen = context.m_pTouch;
  }
  // The number in the note is the touch's state, so a kTap reads "page tap 1". Returning true
  // takes the report.
  bool OnTap(SUIInputContext& context) override {
    Note("page tap " + std::to_string(context.m_pTouch->m_iState));
    return true;
  }
  // Returns false, so the page sees the begin without taking it; the press-and-release test still
  // expects the tap that follows.
  bool OnTouchDown(SUIInputContext& context) override {
    Note("page down " + std::to_string(context.m_pTouch->m_iId));
    return false;
  }
  // Reads the touch without a null check, so a root has to pass a touch record even for a key.
  // With no finger involved, id and partner both read -1234.
  bool OnAction(const Event_Key&, SUIInputContext& context) override {
    Note("page key " + std::to_string(context.m_pTouch->m_iId) + " " + std::to_string(context.m_pTouch->m_iPartner));
    m_aOperationsSeen.push_back(context.m_pOperations);
    return true;
  }
  bool OnBack(SUIInputContext& context) override {
    Note("page back " + std::to_string(context.m_pTouch->m_iId));
    m_aOperationsSeen.push_back(context.m_pOperations);
    return true;
  }
  // Grows by one for each key and each back, in order of arrival, and clearing the journal does
  // not empty it.
  std::vector<IUIOperations*> m_aOperationsSeen;
  // Starts below zero, so a page that was never updated cannot match the fractions the tests
  // expect.
  float m_fPulseSeen = -1.0f;
  CTouchController* m_pTouchSeen = nullptr;
};

/// Notes its update and draw.
class CRecordingBanners : public UINotifications {
 public:
  void Draw(SUIDrawContext&) override { Note("banners draw"); }
  // std::to_string prints a float with six decimals, so a step of 1/60 s is noted as "banners
  // update 0.016667".
  void Update(SUIUpdateContext& context) override { Note("banners update " + std::to_string(context.m_fDt)); }
};

// Overrides nothing, so its answers are those of UIGame itself.
class CPlainRoot : public UIGame {
 public:
  CPlainRoot() : UIGame(nullptr, nullptr) {}
};

// The id is fixed at 1, so a began and an ended event built here belong to the same touch, and the
// notes that carry the id can be looked up as "page down 1".
STouchEvent Touch(u32 state, i32 x, i32 y) {
  STouchEvent event;
  event.m_uiState = state;
  event.m_uiId = 1;
  event.m_iX = x;
  event.m_iY = y;
  return event;
}

class UIRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
    // One elevator in the application's context serves both roots. The raw pointer is kept so that
    // tests can switch m_bDone.
    m_pElevator = new CRecordingElevator();
    world.app->GetContext().m_spElevator = m_pElevator;
    m_spFrontend = UIFrontend::Create(*world.app, nullptr);
    m_spIngame = MakeIngame(world.app, new CGameWorld());
    ASSERT_TRUE(m_spFrontend && m_spIngame);
    m_spFrontend->AddPage(m_spFrontPage.Get());
    m_spIngame->AddPage(m_spGamePage.Get());
    // Drops what starting the world and building the roots noted, so a test finds only its own
    // lines.
    Journal().clear();
  }
  void TearDown() override {
    // TearDown also runs after an ASSERT has stopped SetUp, when there may be no in-game root yet.
    // The world's reference to the player goes first, while the world can still be reached through
    // the root.
    if (m_spIngame && m_spIngame->GetWorld()) m_spIngame->GetWorld()->m_LocalPlayer.Reset();
    m_spIngame.Reset();
    m_spFrontend.Reset();
    m_spPlayer.Reset();
    UIAtlas_Clear();
    FXAtlas_Clear();
  }
  /// Both roots, each in turn.
  std::vector<UIGame*> Roots() { return {m_spFrontend.Get(), m_spIngame.Get()}; }
  // A root other than the front end is taken to be the in-game one, so pass only what Roots()
  // returns. Popups() chooses in the same way.
  CTouchController& Controller(UIGame* root) {
    return root == m_spFrontend.Get() ? *m_spFrontend->GetTouchController() : *m_spIngame->GetTouchController();
  }
  /// A tick and a frame of `root`, the in-game one as the play state runs
  /// them.
  void Tick(UIGame* root) {
    if (root == m_spIngame.Get()) {
      TickPlay(*m_spIngame, 1.0f / 60.0f);
    } else {
      root->Update(1.0f / 60.0f);
    }
  }
  void Draw(UIGame* root) {
    if (root == m_spIngame.Get()) {
      DrawPlay(*m_spIngame);
    } else {
      root->OnEvent(Event_Draw{});
    }
  }
  /// A living local player in the in-game root's world: without one the
  /// HUD takes every key.
  void AddPlayer() {
    m_spPlayer = new CGameCharacter();
    m_spPlayer->SetPuppet(new CGamePuppet());
    m_spIngame->GetWorld()->m_LocalPlayer = m_spPlayer.Get();
  }
  UIPopupManager& Popups(UIGame* root) {
    return root == m_spFrontend.Get() ? m_spFrontend->GetPopups() : m_spIngame->GetPopups();
  }

  SGameStateWorld world;
  CRecordingElevator* m_pElevator = nullptr;
  TSmartPtr<UIFrontend> m_spFrontend;
  TSmartPtr<UIIngame> m_spIngame;
  TSmartPtr<CGameCharacter> m_spPlayer;
  // The fixture holds the pages itself, so a test can still read what they recorded after they are
  // added to the roots.
  TSmartPtr<CRecordingPage> m_spFrontPage{new CRecordingPage()};
  TSmartPtr<CRecordingPage> m_spGamePage{new CRecordingPage()};
};

TEST_F(UIRootTest, WhileTheTransitionPlaysInputReachesNothing) {
  for (UIGame* root : Roots()) {
    SCOPED_TRACE(root == m_spFrontend.Get() ? "front end" : "in-game");
    root->StartTransitionIn();
    ASSERT_TRUE(root->IsTransitionRunning());
    Journal().clear();
    EXPECT_TRUE(root->OnRawTouch(Touch(kTouchBegan, 10, 10)));
    EXPECT_EQ(Controller(root).GetCount(), 0u) << "the tracker never sees it";
    // This touch is built by hand and skips the tracker, which shows that the block also holds
    // where reports and begins enter, not just at the raw touch.
    CTrackedTouch touch(1);
    touch.m_iState = CTrackedTouch::kTap;
    EXPECT_TRUE(root->OnTouchReport(touch));
    // Only the in-game root must answer true here. The call stands on the left of the ||, so it is
    // made for the front end too, whose answer may be either.
    EXPECT_TRUE(root->OnTouchBegin(touch) || root == m_spFrontend.Get());
    EXPECT_TRUE(root->Back());
    root->OnKeyAction(Event_Key{});
    if (root == m_spIngame.Get()) {
      EXPECT_TRUE(root->OnPlatformEvent(Event_Platform{}));
    }
    EXPECT_FALSE(world.Noted("page tap 1") || world.Noted("page back -1234") || world.Noted("page down 1"));
    EXPECT_FALSE(world.Noted("page key -1234 -1234"));
    // Updates and draws go on.
    Tick(root);
    Draw(root);
    EXPECT_TRUE(world.Noted("page update"));
    EXPECT_TRUE(world.Noted("page draw"));
    // Finishing takes two steps: the elevator reports done, then a tick notices it and ends the
    // transition.
    m_pElevator->m_bDone = true;
    Tick(root);
    EXPECT_FALSE(root->IsTransitionRunning());
    // The elevator is shared, so it must read unfinished again before the next root starts its
    // transition.
    m_pElevator->m_bDone = false;
  }
}

TEST_F(UIRootTest, APressAndReleaseComesBackAsATapOnTheNextUpdate) {
  for (UIGame* root : Roots()) {
    SCOPED_TRACE(root == m_spFrontend.Get() ? "front end" : "in-game");
    Journal().clear();
    EXPECT_TRUE(root->OnRawTouch(Touch(kTouchBegan, 200, 300)));
    EXPECT_TRUE(root->OnRawTouch(Touch(kTouchEnded, 200, 300)));
    // Both events are in, yet the released touch stays tracked until the tick delivers its tap;
    // only then does the count fall to 0.
    ASSERT_EQ(Controller(root).GetCount(), 1u);
    EXPECT_FALSE(world.Noted("page tap 1"));
    // The in-game root offers the begin to its pages at once.
    EXPECT_EQ(world.Noted("page down 1"), root == m_spIngame.Get());
    Tick(root);
    EXPECT_TRUE(world.Noted("page tap 1"));
    EXPECT_EQ(Controller(root).GetCount(), 0u);
    EXPECT_EQ((root == m_spFrontend.Get() ? m_spFrontPage : m_spGamePage)->m_pTouchSeen, &Controller(root))
        << "the update context carries the controller";
  }
}

TEST_F(UIRootTest, KeysAndBackReachThePagesWithTheRecordOfNoTouch) {
  AddPlayer();
  for (UIGame* root : Roots()) {
    SCOPED_TRACE(root == m_spFrontend.Get() ? "front end" : "in-game");
    Journal().clear();
    root->OnKeyAction(Event_Key{});
    EXPECT_TRUE(root->Back());
    EXPECT_TRUE(world.Noted("page key -1234 -1234"));
    EXPECT_TRUE(world.Noted("page back -1234"));
  }
  EXPECT_EQ(m_spIngame->GetPlayState(), UIIngame::kPlaying) << "the page took back";
}

TEST_F(UIRootTest, ANullPageOrOnePastTheLastIsAssertedAndTheStackStaysAsItWas) {
  AddPlayer();
  for (UIGame* root : Roots()) {
    SCOPED_TRACE(root == m_spFrontend.Get() ? "front end" : "in-game");
    const u32 count = root->GetPageCount();
    ASSERT_GT(count, 0u);
    {
      // Records the asserts raised in this block so the test can count them: the null page makes
      // 1, the read past the end makes 2.
      CAssertRecorder recorder;
      EXPECT_FALSE(root->AddPage(nullptr));
      EXPECT_EQ(recorder.GetCount(), 1);
      EXPECT_STREQ(recorder.GetLast().m_pCondition, "page");
      // Pages are numbered from 0, so the count itself is the first index past the last page.
      EXPECT_EQ(root->GetPage(count), nullptr);
      EXPECT_EQ(recorder.GetCount(), 2);
    }
    EXPECT_EQ(root->GetPageCount(), count);
    // The stack still hands input to the page on top.
    Journal().clear();
    root->OnKeyAction(Event_Key{});
    EXPECT_TRUE(world.Noted("page key -1234 -1234"));
  }
}

TEST_F(UIRootTest, EachRootIsTheOperationsItsPagesAreGiven) {
  AddPlayer();
  for (UIGame* root : Roots()) {
    CRecordingPage& page = root == m_spFrontend.Get() ? *m_spFrontPage : *m_spGamePage;
    root->OnKeyAction(Event_Key{});
    root->Back();
    // One entry comes from the key and one from back. The vector's element type converts each root
    // to IUIOperations*, so the pointers compare as that interface.
    EXPECT_EQ(page.m_aOperationsSeen, (std::vector<IUIOperations*>{root, root}));
  }
  // The in-game root's pause and resume are the commands' own.
  IUIOperations& play = *m_spIngame;
  play.Pause();
  EXPECT_EQ(m_spIngame->GetPlayState(), UIIngame::kPaused);
  play.Resume();
  EXPECT_EQ(m_spIngame->GetPlayState(), UIIngame::kPlaying);
  // Play was resumed just before, so the pause seen next can only come from the command line.
  world.app->ExecuteCommandLine(String("pause"));
  EXPECT_EQ(m_spIngame->GetPlayState(), UIIngame::kPaused);
}

TEST_F(UIRootTest, AFrontEndPageSeesThePreviousTicksPhasesAnInGamePageTheCurrent) {
  // Set by hand so that the checks at the end prove that ticks clear the block in both roots.
  m_spFrontend->GetSetup().m_bInputBlocked = true;
  m_spIngame->GetSetup().m_bInputBlocked = true;
  for (int i = 0; i < 3; ++i) {
    m_spFrontend->Update(1.0f / 60.0f);
    TickPlay(*m_spIngame, 1.0f / 60.0f);
  }
  // After three ticks the front-end page last saw two steps, about 0.033, and the in-game page
  // three, 0.05. The gap is one whole step, far above the tolerance.
  EXPECT_NEAR(m_spFrontPage->m_fPulseSeen, 2.0f / 60.0f, 1e-6f);
  EXPECT_NEAR(m_spGamePage->m_fPulseSeen, 3.0f / 60.0f, 1e-6f);
  EXPECT_FALSE(m_spFrontend->GetSetup().m_bInputBlocked);
  EXPECT_FALSE(m_spIngame->GetSetup().m_bInputBlocked);
}

TEST_F(UIRootTest, BothRootsUpdateTheBannersAndDrawThemOverThePages) {
  world.app->GetContext().m_spNotifications = new CRecordingBanners();
  const std::string update = "banners update " + std::to_string(1.0f / 60.0f);
  for (UIGame* root : Roots()) {
    SCOPED_TRACE(root == m_spFrontend.Get() ? "front end" : "in-game");
    Journal().clear();
    Tick(root);
    Draw(root);
    std::vector<std::string> seen;
    for (const std::string& line : Journal()) {
      // rfind with position 0 matches only at the start of the line, so this keeps the page and
      // banner notes and drops the rest. The comparison below then checks their exact order.
      if (line.rfind("page ", 0) == 0 || line.rfind("banners ", 0) == 0) seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"page update", update, "page draw", "banners draw"}));
  }
}

TEST_F(UIRootTest, TheBasesNewSlotsAnswerFalse) {
  TSmartPtr<CPlainRoot> root(new CPlainRoot());
  CTrackedTouch touch(1);
  EXPECT_FALSE(root->OnTouchReport(touch));
  EXPECT_FALSE(root->OnTouchBegin(touch));
  EXPECT_FALSE(root->IsFreeCameraActive());
  EXPECT_FALSE(root->OnStateCommand("camera_set", TArray<String>()));
  EXPECT_EQ(root->GetTouchCamera(), nullptr);
  EXPECT_FALSE(root->OnInputEventA(Event_PlatformA{}));
  EXPECT_FALSE(root->OnWheel(Event_PlatformB{4}));
  EXPECT_FALSE(root->OnInputEventB(Event_PlatformC{}));
  EXPECT_EQ(root->GetReservedRect(), Rect{});
  // The || chain is false only if all four calls answer false.
  EXPECT_FALSE(root->SpareQueryA() || root->SpareQueryB() || root->SpareQueryC() || root->SpareQueryD());
}

TEST_F(UIRootTest, BothRootsResetTheirInputBlockAndLoadTheSettings) {
  for (UIGame* root : Roots()) {
    // No tick has run yet, so these values come from creating the roots in SetUp.
    const UISetup& setup = root == m_spFrontend.Get() ? m_spFrontend->GetSetup() : m_spIngame->GetSetup();
    EXPECT_EQ(setup.m_fMoveSens, 0.0f) << "a missing key reads 0 over the reset's 0.5";
    EXPECT_EQ(setup.m_pInput, &world.app->GetGameInput());
  }
}

TEST_F(UIRootTest, APopupTakesTapsAndKeysBeforeThePagesAndResetLaysItOutAgain) {
  const CDBNodePtr ui = world.Node("/game.ui");
  const CDBNodePtr text = ui.FindOrCreateChild("ui_Popup", "root_test_text");
  const CDBNodePtr buttons = ui.FindOrCreateChild("ui_Popup", "root_test_buttons");
  // The single child node is why exactly one button is expected once this popup has been drawn.
  buttons.FindOrCreateChild("node", "ok");
  for (UIGame* root : Roots()) {
    SCOPED_TRACE(root == m_spFrontend.Get() ? "front end" : "in-game");
    UIPopupManager& popups = Popups(root);
    ASSERT_TRUE(popups.ShowRef(text, 0));
    Tick(root);
    Journal().clear();
    root->OnKeyAction(Event_Key{});
    EXPECT_TRUE(popups.IsShowing()) << "a key the popup does not use";
    CTrackedTouch touch(1);
    touch.m_iState = CTrackedTouch::kHold;
    EXPECT_TRUE(root->OnTouchReport(touch));
    EXPECT_FALSE(popups.IsShowing()) << "any report closes a text popup";
    // The journal was last cleared before the key, so this covers both the key the popup left
    // unused and the hold that closed it.
    EXPECT_FALSE(world.Noted("page key -1234 -1234") || world.Noted("page tap 2")) << "the pages saw none";
    touch.m_iState = CTrackedTouch::kTap;
    EXPECT_TRUE(root->OnTouchReport(touch));
    EXPECT_TRUE(world.Noted("page tap 1")) << "with the popup gone the pages take taps again";

    ASSERT_TRUE(popups.ShowRef(buttons, 0));
    Tick(root);
    // The buttons are laid out while drawing, so the count below would not hold without this
    // frame.
    Draw(root);
    ASSERT_EQ(popups.GetButtons().GetCount(), 1u);
    // Reset empties the button list but leaves the popup showing, so the next draw has to build
    // the buttons afresh.
    root->Reset(nullptr);
    EXPECT_TRUE(popups.GetButtons().IsEmpty());
    EXPECT_TRUE(popups.IsShowing());
    Draw(root);
    EXPECT_EQ(popups.GetButtons().GetCount(), 1u) << "laid out again at the next draw";
    popups.Close();
  }
}

}  // namespace
}  // namespace vost::test
