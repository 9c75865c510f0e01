// The application's services for moving through the game, over the
// progress tests' data: the rate prompt's moment, the purchase
// confirmation, popups on the current state and queued on the front end,
// the switch to loading, the save's start-up over a cloud folder and web
// addresses, the key-state queries and the off-screen 2D drawers.

#include "../progress/ProgressTestSupport.h"
#include "draw2d/Draw2D.h"
#include "foundation/WeakPtr.h"
#include "frontend/LocValues.h"

namespace vost::test {
namespace {

// These tests call the application's services directly and read the effect from the journal, the
// database nodes, the text values or the pending state. The fixture supplies a started application
// over the progress data, with INIT current. A service that changes state only records the
// request, so a tick must follow before the new state is current. Tests that need another
// application class, a cloud folder or an application without states build a world of their own.
constexpr float kStep = 1.0f / 60.0f;

class AppServicesTest : public ProgressTest {
 protected:
  void Tick() {
    Event_Tick tick;
    tick.m_fStep = kStep;
    m_World.platform->GetTickEvent().Fire(tick, m_World.Context());
  }
  // The plain pointer outlives the temporary it is taken from because the database tree keeps the
  // node; it is good only while the node stays attached.
  CDBNode* Pistol() { return Node("/game.weapon1h.pistol").GetNode(); }
  CDBNode* Cap() { return Node("/game.hats.cap").GetNode(); }
  CDBNode* Awaited() { return App().GetContext().m_PurchaseItem.Get(); }
};

TEST_F(AppServicesTest, TheRatePromptWaitsThirtySecondsAndFiveFloors) {
  // Five floors are in place from the start, so in the loop the countdown alone holds the prompt
  // back. After 1800 ticks rounding still leaves it slightly above zero, and the next tick takes
  // it below.
  Stats()->m_iMissionsComplete = 5;
  for (int tick = 1; tick <= 1800; ++tick) {
    Tick();
    ASSERT_FALSE(App().MaybeShowRateGame()) << tick;
  }
  Tick();
  EXPECT_TRUE(App().MaybeShowRateGame());
  Stats()->m_iMissionsComplete = 4;
  EXPECT_FALSE(App().MaybeShowRateGame());
  // The floors go back to five so that the settings flag is the one thing left that can refuse the
  // prompt.
  Stats()->m_iMissionsComplete = 5;
  App().GetSettingsNode()->SetBool("rate_game_shown", true);
  EXPECT_FALSE(App().MaybeShowRateGame());
}

TEST_F(AppServicesTest, APurchaseIsConfirmedOnlyWhenAffordable) {
  Stats()->m_iCredits = 200;
  // An item already awaited lets the test see that a refused purchase does not replace it.
  App().GetContext().m_PurchaseItem = Cap();
  // True means that a popup was shown, not that the item can be bought: 200 credits against a cost
  // of 300 bring up the refusal.
  EXPECT_TRUE(App().ConfirmPurchase(Pistol()));
  EXPECT_EQ(Journal(), std::vector<std::string>{"INIT popup cant_afford 0"});
  EXPECT_EQ(LocValues::GetNode(&App())->GetInt("cost", 0), 300);
  // The display key names the English text.
  EXPECT_EQ(LocValues::GetNode(&App())->GetStringW("item_name", StringW()), StringW(u"Pistol"));
  EXPECT_EQ(Awaited(), Cap());

  Journal().clear();
  // Credits equal to the cost are enough, so 300 against 300 asks for confirmation, and the pistol
  // becomes the awaited item.
  Stats()->m_iCredits = 300;
  EXPECT_TRUE(App().ConfirmPurchase(Pistol()));
  EXPECT_EQ(Journal(), std::vector<std::string>{"INIT popup confirm_purchase 0"});
  EXPECT_EQ(Awaited(), Pistol());

  EXPECT_FALSE(App().ConfirmPurchase(nullptr));
  // Without its popup node nothing shows; the values are set all the same.
  Node("/game.ui").DetachChild("confirm_purchase");
  // The cap costs 120 and 300 credits are at hand, so this call takes the path of the popup just
  // removed and answers false.
  EXPECT_FALSE(App().ConfirmPurchase(Cap()));
  EXPECT_EQ(LocValues::GetNode(&App())->GetInt("cost", 0), 120);
  // The default "?" does not come back, so the name was written even though this item gives no
  // text for it.
  EXPECT_EQ(LocValues::GetNode(&App())->GetStringW("item_name", StringW(u"?")), StringW());
}

TEST_F(AppServicesTest, TheAwaitedItemIsHeldWeakly) {
  Stats()->m_iCredits = 300;
  ASSERT_TRUE(App().ConfirmPurchase(Pistol()));
  CDBNodePtr pistol = Node("/game.weapon1h.pistol");
  // Once the node is out of the tree nothing owns it any more, and the awaited item reads null. A
  // strong reference would have kept the removed pistol alive.
  CDBNodePtr::RemoveFromParent(pistol);
  EXPECT_EQ(Awaited(), nullptr);
}

TEST_F(AppServicesTest, PopupsNeedANodeAndAState) {
  const CDBNodePtr popup = Node("/game.ui.complete_shaft1");
  // A null node is refused before anything reaches a state, as the empty journal shows.
  EXPECT_FALSE(App().ShowPopup(CDBNodePtr(), 0));
  EXPECT_FALSE(App().ShowMenuPopup(CDBNodePtr(), 0));
  EXPECT_EQ(Journal(), std::vector<std::string>{});
  EXPECT_TRUE(App().ShowPopup(popup, 2));
  // The front end's popup waits while another state runs.
  EXPECT_TRUE(App().ShowMenuPopup(popup, 4));
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"INIT popup complete_shaft1 2", "MENU queued popup complete_shaft1 4"}));
}

TEST(AppServicesWithoutStatesTest, APopupNeedsACurrentState) {
  SAppWorld world("x86_64", kProgressTestData);
  // Make only constructs the application. Loading the database by hand gives it the popup nodes
  // without the initialisation that would register and enter states.
  CApp& app = world.Make();
  app.LoadDatabase(nullptr);
  const CDBNodePtr popup = world.Node("/game.ui.cant_afford");
  // Makes sure that the refusals below come from the absent state and not from an absent popup.
  ASSERT_TRUE(popup.IsValid());
  EXPECT_FALSE(app.ShowPopup(popup, 0));
  EXPECT_FALSE(app.ShowMenuPopup(popup, 0));
}

TEST_F(AppServicesTest, TheLoadingStateFollowsTheRunResetAndTheScreensPick) {
  // A value other than 0 shows that SwitchToLoad resets the run and does not merely find it reset.
  Node("/game.current")->SetI32("difficulty", 3);
  App().SwitchToLoad(SFloorRequest{});
  EXPECT_EQ(Node("/game.current")->GetInt("difficulty", -1), 0);
  EXPECT_EQ(Node("/game.current")->GetString("load_screen", String()), String("/game.loading.screen_a"));
  // The reset and the chosen screen are already in the database while LOAD is only pending, so
  // LOAD finds both when it is entered.
  EXPECT_EQ(NameOf(App().GetStates().GetPending()), "LOAD");
  Tick();
  EXPECT_EQ(NameOf(App().GetCurrentState()), "LOAD");
  App().ReturnToMenu();
  Tick();
  EXPECT_EQ(NameOf(App().GetCurrentState()), "MENU");
  // The current state's name changes nothing.
  App().SwitchToMenu();
  // Unlike a forced switch to the current state, this one does not even leave a pending state
  // behind.
  EXPECT_EQ(App().GetStates().GetPending(), nullptr);
}

TEST_F(AppServicesTest, SavingAnswersFalse) {
  // The answer is false in both calls, so callers cannot learn from it whether a save was made.
  // The revision tells: it stays at 0 before the save is resolved and goes to 1 after.
  EXPECT_FALSE(App().SaveGame());
  EXPECT_EQ(App().GetSave()->GetRevision(), 0u);
  App().ResolveSave();
  EXPECT_FALSE(App().SaveGame());
  EXPECT_EQ(App().GetSave()->GetRevision(), 1u);
}

TEST_F(AppServicesTest, KeyStateQueriesAnswerNothingOnThisPlatform) {
  for (u32 code : {1u, 4u, 20u, 21u, 75u}) {
    EXPECT_EQ(App().ReadAxis(code), 0.0f) << code;
    EXPECT_FALSE(App().ReadButton(code)) << code;
  }
}

TEST_F(AppServicesTest, AnOffScreenDrawerTakesTheCanvasAndTheGamesShaderParameters) {
  TSmartPtr<CDraw2D> draw = App().CreateDraw2D(Rect{5, 7, 256, 128}, true, 1024);
  ASSERT_TRUE(draw);
  // The canvas's origin of 5, 7 is dropped: an off-screen drawer starts at 0, 0 and keeps the 256
  // by 128.
  EXPECT_EQ(draw->m_rcScreen, (SDrawIntRect{0, 0, 256, 128}));
  EXPECT_EQ(draw->m_vPixelScale, (Vec2{1, 1}));
  EXPECT_EQ(draw->m_uQuadCapacity, 1024u);
  EXPECT_TRUE(draw->m_bYDown);
  const CDBNodePtr params = Node("/game.draw2d_shaderparam");
  ASSERT_TRUE(params.IsValid());
  // The drawer refers to the game's own parameter node and not to a copy, so a change to that node
  // is seen by the drawer too.
  EXPECT_EQ(draw->m_ShaderParam.GetNode(), params.GetNode());
  EXPECT_FALSE(App().CreateDraw2D(Rect{0, 0, 64, 64}, false, 16)->m_bYDown);
}

/// An application that opens no web address.
class CClosedApp : public CApp {
 public:
  using CApp::CApp;
  static CApp* Make(CPlatform* platform) { return new CClosedApp(platform); }
  bool CanOpenURL() override { return false; }
};

TEST(AppServicesUrlTest, TheAddressGoesToThePlatformWhenAllowed) {
  for (bool open : {true, false}) {
    // The class is fixed when the application is made, so each pass needs a new world. OpenURL
    // asks the virtual CanOpenURL first and drops the address silently on false.
    SAppWorld world;
    world.Make(open ? &CApp::Create : &CClosedApp::Make);
    Journal().clear();
    world.app->OpenURL(String("https://example.org/rate"));
    EXPECT_EQ(Journal(),
              open ? std::vector<std::string>{"OpenURL https://example.org/rate"} : std::vector<std::string>{});
  }
}

TEST(AppServicesSaveTest, TheStartUpLoadResolvesAndLoadsTheSettings) {
  SAppWorld world("x86_64", kProgressTestData);
  world.UseCloudFolder();
  SAppWorld::UseServices();
  UseRecordingStates();
  CApp& app = world.Start();
  // The permission is answered before the load begins, so the load does not wait on it.
  world.platform->GetLinuxCloudStorage()->AnswerPermission(true);
  EXPECT_TRUE(app.StartSaveLoad());
  EXPECT_TRUE(app.IsCloudBusy());
  // The cloud's work moves forward only as the platform's services are updated. The limit of 100
  // rounds turns a load that never ends into a failed check instead of a hang.
  for (int frame = 0; frame < 100 && app.IsCloudBusy(); ++frame) world.platform->UpdateServices();
  EXPECT_FALSE(app.IsCloudBusy());
  // The end of the cloud's work does not resolve the save by itself. ResolveSave does, and with it
  // come the profile and the language held in the settings.
  EXPECT_EQ(app.GetContext().m_uiSaveResolved, 0);
  app.ResolveSave();
  EXPECT_EQ(app.GetContext().m_uiSaveResolved, 1);
  EXPECT_TRUE(world.Node("/savegame.current_profile").IsValid());
  EXPECT_EQ(app.GetContext().m_Locale.GetCurrentLanguageName(), String("fr"));
}

}  // namespace
}  // namespace vost::test
