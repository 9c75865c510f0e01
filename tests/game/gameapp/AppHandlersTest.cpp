// The application's frame and event handlers, with recording fakes: the
// tick's steps in order and the state switch it applies, the draw with and
// without a render device and the frame-rate window, the rate-prompt
// countdown, activity, the leave request, the pass-through events, the
// purchase results and the context's end.

#include "../../render/RenderTestSupport.h"
#include "AppTestSupport.h"
#include "foundation/WeakPtr.h"
#include "frontend/LocValues.h"
#include "progress/Profile.h"

#include <cmath>

namespace vost::test {
namespace {

// These tests fire the platform's events at a started application and compare the journal with the
// exact order of calls expected. The journal is one list of lines shared by the recording states,
// the noting application and the fakes, so a test clears it just before the event it studies. Some
// tests hang a callback on a state, which reads the application's values in the middle of a
// handler and so shows what has already run at that point. Most event listeners are connected by
// FinishStartup, so tests of activity, leaving, touches and keys call it first.
constexpr float kStep = 1.0f / 60.0f;

/// Notes its two hooks.
class CNotingApp : public CApp {
 public:
  using CApp::CApp;
  // Has the shape of creator that the world's Start takes, so the fixture's application is this
  // class and its hooks show up in the journal.
  static CApp* Make(CPlatform* platform) { return new CNotingApp(platform); }

 protected:
  // The hooks add a line so that the tests can see where they fall: after the state, the sound and
  // the textures in a tick, and inside the device's frame in a draw.
  void OnTickHook(const Event_Tick&, CContext*) override { Note("tick hook"); }
  void OnDrawHook(const Event_Draw&, CContext*) override { Note("draw hook"); }
};

/// The render device's frame, noted.
class CFrameDevice : public CRecordingDevice {
 public:
  void BeginFrame() override { Note("begin frame"); }
  void EndFrame() override { Note("end frame"); }
};

/// The world started with the sound manager, the texture manager and the
/// recording states, "INIT" current.
class AppHandlersTest : public ::testing::Test {
 protected:
  // The services and the state factories are set before Start because the application takes them
  // up while it is built and initialised. The clear at the end drops the lines of start-up, such
  // as INIT being entered, so each test begins with an empty journal.
  void SetUp() override {
    SAppWorld::UseServices();
    UseRecordingStates();
    m_World.Start(&CNotingApp::Make);
    Journal().clear();
  }

  void Tick() {
    Event_Tick tick;
    tick.m_fStep = kStep;
    Platform().GetTickEvent().Fire(tick, m_World.Context());
  }
  void Draw() { Platform().GetDrawEvent().Fire(Event_Draw(), m_World.Context()); }
  CAppTestPlatform& Platform() { return *m_World.platform; }
  CApp& App() { return *m_World.app; }
  CRecordingState& State(const char* name) { return *m_World.State(name); }

  SAppWorld m_World;
};

TEST_F(AppHandlersTest, TheTickRunsItsStepsInOrder) {
  // Aiming the fade at touch mode gives the tick something to advance. The callback runs inside
  // the state's own tick: a fade of 0.1 there means the input was stepped before the state, and a
  // countdown still at 30.0000 means it is lowered after the state.
  App().GetGameInput().GetFadeState().SetTarget(CGameInput::kModeTouch);
  State("INIT").m_OnTick = [this]() {
    char line[64];
    std::snprintf(line, sizeof line, "fade %.1f countdown %.4f", App().GetGameInput().GetFadeState().m_fFade,
                  App().GetContext().m_fRatePromptCountdown);
    Note(line);
  };
  Tick();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"INIT tick", "fade 0.1 countdown 30.0000", "sound update", "textures",
                                                 "tick hook"}));
  // Once the tick is over the countdown has lost one step: 30 - 1/60 = 29.9833, which four
  // decimals in the callback's line would have shown.
  EXPECT_FLOAT_EQ(App().GetContext().m_fRatePromptCountdown, 30.0f - kStep);
}

TEST_F(AppHandlersTest, ASwitchAskedForInATickIsAppliedAtTheStartOfTheNext) {
  // SwitchState answers true for a request it has accepted, not for a switch already made: INIT is
  // still current when this tick ends.
  State("INIT").m_OnTick = [this]() { EXPECT_TRUE(State("INIT").SwitchState("MENU", m_World.Context(), false)); };
  Tick();
  EXPECT_EQ(NameOf(App().GetCurrentState()), "INIT");
  Journal().clear();
  Tick();
  // Leave, enter and the new state's first tick all fall in one tick, so no tick passes without a
  // state. INIT's callback does not run again, as MENU is the one ticked.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"INIT leave MENU", "MENU enter INIT", "MENU tick", "sound update",
                                                 "textures", "tick hook"}));
}

TEST_F(AppHandlersTest, AForcedSwitchToTheCurrentStateIsDropped) {
  bool answer = false;
  State("INIT").m_OnTick = [&]() {
    answer = State("INIT").SwitchState("INIT", m_World.Context(), true);
    State("INIT").m_OnTick = nullptr;
  };
  Tick();
  EXPECT_TRUE(answer);
  // The request is accepted and INIT waits as the pending state although it is current. The next
  // tick clears it without a leave or an enter line.
  EXPECT_EQ(App().GetStates().GetPending(), &State("INIT"));
  Journal().clear();
  Tick();
  EXPECT_EQ(App().GetStates().GetPending(), nullptr);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"INIT tick", "sound update", "textures", "tick hook"}));
}

TEST_F(AppHandlersTest, TheCountdownRunsOutAfterThirtySeconds) {
  // On paper 1800 steps of 1/60 make exactly 30 seconds, but the rounding of the float
  // subtractions leaves about 0.00029, still above zero.
  for (int i = 0; i < 1800; ++i) Tick();
  const float left = App().GetContext().m_fRatePromptCountdown;
  EXPECT_GT(left, 0.0f);
  EXPECT_NEAR(left, 0.00029f, 0.00001f);
  Tick();
  // Step 1801 takes the rest below zero: 0.00029 - 0.01667 = -0.0164. The further tick leaves the
  // same value, so a countdown that has run out is no longer lowered.
  EXPECT_NEAR(App().GetContext().m_fRatePromptCountdown, -0.0164f, 0.0001f);
  Tick();
  EXPECT_NEAR(App().GetContext().m_fRatePromptCountdown, -0.0164f, 0.0001f);
}

TEST_F(AppHandlersTest, TheDrawFramesTheStateWhenThereIsADevice) {
  // Without a device the state and the hook are still called; only the begin and end of the frame
  // are missing.
  Draw();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"INIT draw", "draw hook"}));
  auto device = std::make_unique<CFrameDevice>();
  CRenderDevice::Set(device.get());
  Journal().clear();
  Draw();
  // The device belongs to this test, so it is taken out of the global slot before its owner goes
  // out of scope.
  CRenderDevice::Set(nullptr);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"begin frame", "INIT draw", "draw hook", "end frame"}));
}

TEST_F(AppHandlersTest, TheFrameRateIsMeasuredOverThirtyDraws) {
  // A reference to the test clock, which the test moves by hand between draws, so the measured
  // rate is exact.
  u32& now = Platform().m_Clock.m_uiMs;
  for (int i = 0; i < 30; ++i) {
    Draw();
    EXPECT_EQ(App().GetFramesPerSecond(), 0.0f) << i;
    now += 16;
  }
  // The 31st draw closes the first window: 30 draws of 16 ms are 480 ms, and 30 * 1000 / 480 =
  // 62.5. Until then the rate reads 0.
  Draw();
  EXPECT_FLOAT_EQ(App().GetFramesPerSecond(), 62.5f);
  // The next window: 30 draws in 15 ms.
  for (int i = 0; i < 29; ++i) Draw();
  EXPECT_FLOAT_EQ(App().GetFramesPerSecond(), 62.5f);
  now += 15;
  // The draw that closed the first window also opened this one. After 29 draws the old rate still
  // stands; the 30th finds 15 ms gone, and 30 * 1000 / 15 = 2000.
  Draw();
  EXPECT_FLOAT_EQ(App().GetFramesPerSecond(), 2000.0f);
}

TEST_F(AppHandlersTest, LosingActivitySavesAndPausesBeforeTheFramesStop) {
  App().FinishStartup();
  // Saving raises the revision only once the save is resolved, so without this call the test could
  // not tell whether a save took place.
  App().GetSave()->Resolve();
  CSoundManager& sound = *App().GetSoundManager();
  TSmartPtr<CSoundSource> source = sound.CreateSource(CDBNodePtr());
  sound.Activate(source.Get());
  // Adds the save's revision and the source's paused flag to the state's line at the moment the
  // state is called, which places the save and the pause between two calls of the handler.
  const auto observe = [&]() {
    return std::string(" saved ") + std::to_string(App().GetSave()->GetRevision()) + " paused " +
           std::to_string(source->IsPaused());
  };
  State("INIT").m_OnActive = observe;
  Journal().clear();

  Event_Active active;
  active.m_uiInactive = 1;
  Platform().GetActiveEvent().Fire(active, m_World.Context());
  // The state hears of the loss while nothing is saved or paused yet, so what it changes then can
  // still go into the save. By the suspend call both are done, and the platform is told to stop
  // its frames last.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"audio suspend", "INIT active 1 saved 0 paused 0",
                                                 "INIT suspend 1 saved 1 paused 1", "StopAfter 0.050000"}));
  Journal().clear();
  active.m_uiInactive = 0;
  Platform().GetActiveEvent().Fire(active, m_World.Context());
  // On the way back the state is called while the source is still paused; it plays again by the
  // end of the handler. No suspend line appears, and the revision stays at 1, so returning does
  // not save.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"audio resume", "INIT active 0 saved 1 paused 1", "Resume"}));
  EXPECT_FALSE(source->IsPaused());
  EXPECT_EQ(App().GetSave()->GetRevision(), 1u);
}

TEST_F(AppHandlersTest, ALeaveRequestTheStateDoesNotTakeEndsTheApplication) {
  App().FinishStartup();
  Event_Platform leave;
  leave.m_uiKind = Event_Platform::kKindLeave;
  leave.m_uiFlag = 1;
  Journal().clear();
  Platform().GetPlatformEvent().Fire(leave, m_World.Context());
  // The state is offered the request as a back press first. It takes it here, so no exit is asked
  // for, yet the platform event itself is still passed on.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"INIT back", "INIT platform event 8"}));

  State("INIT").m_bTakesBack = false;
  Journal().clear();
  Platform().GetPlatformEvent().Fire(leave, m_World.Context());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"INIT back", "RequestExit 0", "INIT platform event 8"}));

  // Without the flag it is no request.
  leave.m_uiFlag = 0;
  Journal().clear();
  Platform().GetPlatformEvent().Fire(leave, m_World.Context());
  EXPECT_EQ(Journal(), std::vector<std::string>{"INIT platform event 8"});
}

TEST_F(AppHandlersTest, ThePassThroughEventsReachTheState) {
  // D is connected by the initialisation and comes without a context.
  Platform().GetPlatformEventD().Fire(Event_PlatformD(), m_World.Context());
  Platform().GetPlatformEventB().Fire(Event_PlatformB(), m_World.Context());
  App().FinishStartup();
  Journal().clear();
  Platform().GetPlatformEventB().Fire(Event_PlatformB(), m_World.Context());
  Platform().GetPlatformEventC().Fire(Event_PlatformC(), m_World.Context());
  Platform().GetPlatformEventD().Fire(Event_PlatformD(), m_World.Context());
  // All three were fired with a context. B and C hand it on to the state, while D arrives there
  // without one.
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"INIT B with context", "INIT C with context", "INIT D without context"}));
}

TEST_F(AppHandlersTest, KeysAndTouchesSetTheInputMode) {
  App().FinishStartup();
  const FadeState& fade = App().GetGameInput().GetFadeState();
  Platform().GetTouchEvent().Fire(STouchEvent(), m_World.Context());
  EXPECT_EQ(fade.m_uiMode, CGameInput::kModeTouch);
  // The desktop keyboard's keys keep touch play and show the selection
  // they move, until the next touch.
  CGameInput& input = App().GetGameInput();
  // With the fade full, a selection fade of 0 can come only from touch mode and not from a fade
  // still under way.
  input.GetFadeState().m_fFade = 1.0f;
  EXPECT_EQ(input.GetSelectionFade(), 0.0f);
  Platform().GetKeyEvent().Fire(Event_Key{8, Event_Key::kFlagDown, CGameInput::kModeTouch}, nullptr);
  EXPECT_EQ(fade.m_uiMode, CGameInput::kModeTouch);
  EXPECT_EQ(input.GetSelectionFade(), 1.0f);
  Platform().GetTouchEvent().Fire(STouchEvent(), m_World.Context());
  EXPECT_EQ(input.GetSelectionFade(), 0.0f);
  Platform().GetKeyEvent().Fire(Event_Key{16, Event_Key::kFlagDown, 3}, nullptr);
  // A key from this source asks for gamepad mode through the fade's target. No tick runs here to
  // carry the fade forward, so the target is read and not the mode.
  EXPECT_EQ(fade.m_uiTarget, CGameInput::kModeGamepad);
}

/// An offer of the store, its product named by the test.
class CTestOffer : public IStoreOffer {
 public:
  explicit CTestOffer(const char* product) : m_sProduct(product) {}
  // The texts stay empty and Purchase refuses because the test fires the finished purchase itself.
  // The offer serves to carry a product id and a link to the product's node.
  StringW GetTitle() override { return StringW(); }
  StringW GetDescription() override { return StringW(); }
  StringW GetPrice() override { return StringW(); }
  String GetProductId() override { return m_sProduct; }
  bool Purchase() override { return false; }

  String m_sProduct;
};

TEST_F(AppHandlersTest, PurchaseResults) {
  CStoreDevice& store = Platform().m_Store;
  // Fires one purchase result and returns a copy of the journal it caused. A null product leaves
  // the event without an offer, as a result may come with none.
  const auto complete = [&](u32 result, const char* product) {
    Event_StorePurchaseCompleted event;
    event.m_uiResult = result;
    if (product) {
      event.m_spOffer = new CTestOffer(product);
      // The store page links each offer to its product's node.
      const CDBNodePtr node = m_World.Node("/game.store").ResolveChild(product);
      event.m_spOffer->GetNodeLink().SetTarget(node.GetNode());
    }
    Journal().clear();
    store.GetPurchaseCompletedEvent().Fire(event, nullptr);
    return Journal();
  };
  EXPECT_EQ(complete(kStorePurchaseNotAllowed, "credits_small"),
            std::vector<std::string>{"INIT popup error_purchase_payment_no_allowed 5"});
  EXPECT_EQ(complete(kStorePurchaseCancelled, nullptr),
            std::vector<std::string>{"INIT popup error_purchase_cancelled 3"});
  EXPECT_EQ(complete(kStorePurchaseClientInvalid, nullptr),
            std::vector<std::string>{"INIT popup error_purchase_fail 2"});
  // Even a completed purchase does nothing when no offer tells what was bought: no popup and no
  // analytics line.
  EXPECT_EQ(complete(kStorePurchaseCompleted, nullptr), std::vector<std::string>{});
  EXPECT_EQ(complete(kStorePurchaseCompleted, "credits_mid"),
            std::vector<std::string>{"analytics IAP_BOUGHT item=credits_mid"});

  // The credits go to the active profile's statistics, so the save is resolved first to have that
  // profile in place.
  App().GetSave()->Resolve();
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  stats->m_iCredits = 20;
  EXPECT_EQ(complete(kStorePurchaseCompleted, "credits_small"),
            (std::vector<std::string>{"INIT popup purchase_complete 0", "analytics IAP_BOUGHT item=credits_small"}));
  // The 500 credits of the product are added to the 20 already there. The same 500 is written to
  // the text values for the popup, whose icon is set from the product, and the purchase is saved
  // once.
  EXPECT_EQ(stats->m_iCredits, 520);
  EXPECT_EQ(CDBNodePtr(stats).GetParent(), m_World.Node("/savegame.current_profile"));
  EXPECT_EQ(LocValues::GetNode(&App())->GetInt("credits_iap", 0), 500);
  EXPECT_EQ(m_World.Node("/game.ui.store.popups.purchase_complete")->GetString("icon", String()), String("ICON_SMALL"));
  EXPECT_EQ(App().GetSave()->GetRevision(), 1u);
}

TEST(AppContextTest, TheCurrentStateLeavesOnceBeforeAnyStateIsDeleted) {
  Journal().clear();
  TSmartPtr<CAppContext> context(new CAppContext());
  for (const char* name : {"INIT", "MENU"}) context->m_States.Register(new CRecordingState(name, nullptr));
  context->m_States.Switch("MENU", nullptr, false);
  Journal().clear();
  // Drops the last reference, so the context is destroyed here. MENU, the current state, is left
  // with neither a next state nor a context, and then the states are deleted in the order they
  // were registered.
  context.Reset();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"MENU leave null without context", "INIT deleted", "MENU deleted"}));
}

}  // namespace
}  // namespace vost::test
