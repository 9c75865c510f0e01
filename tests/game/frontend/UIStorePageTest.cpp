// The store page over a test store device: building the bricks from the
// offers, the gloss wave, taps and actions counted on the real UI sound bank
// with the usage events they report, and the drawing through the real UI
// drawer into the recording device at 1024 x 768 (UI scale 0.5).

#include "../gameworld/DBPath.h"
#include "GlyphTextSupport.h"
#include "StoreTestSupport.h"
#include "UIDrawSupport.h"
#include "audio/AudioDevice.h"
#include "audio/Sample.h"
#include "database/DBManager.h"
#include "files/DBResource.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "frontend/UIStore.h"
#include "gameapp/App.h"
#include "input/GameInput.h"
#include "online/StoreDevice.h"
#include "platform/Platform.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"
#include "sound/UISoundBank.h"

#include <cmath>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// One update at 60 a second. The counts of updates in the gloss and fade tests rest on this step,
// so 20 updates make a third of a second.
constexpr float kStep = 1.0f / 60.0f;

// Key codes the test binds to the page's actions.
constexpr u16 kKeyConfirm = 201;
// Back still works while the store is busy, unlike the other three bound keys.
constexpr u16 kKeyBack = 206;
constexpr u16 kKeyLeft = 207;
constexpr u16 kKeyRight = 208;
// SetUp binds this code to no action, so it shows what the page does with a key that means nothing
// to it.
constexpr u16 kKeyOther = 299;

// A store whose state the tests set directly through its two public fields. Changing a field after
// the page is open shows that the page asks the store again at the next draw or input.
class CTestStore : public CStoreDevice {
 public:
  bool IsBusy() override { return m_bBusy; }
  // One product at a time can wait, and its id is compared exactly, case included.
  bool IsPaymentWaiting(const String& productId) override { return m_sWaiting == productId.GetCStr(); }
  // A fixed phase keeps the busy drawing the same on every run.
  float GetBusyPhase() override { return 0.25f; }
  // The offer goes into the device's list and the same pointer is handed back, so a test can
  // change its title or count its purchases later. The page notices the longer list at its next
  // draw.
  CTestOffer* Add(const char* id) {
    auto* offer = new CTestOffer(id);
    GetOffers().Append(offer);
    return offer;
  }
  bool m_bBusy = false;
  std::string m_sWaiting;
};

/// A voice that keeps its sample, so the sources tell what they play.
class CKeptVoice : public CAudioVoiceBase {
 public:
  // The sample is stored in the base's field. CStoreApp::Played compares it, as a source reports
  // it, with the samples in the database.
  explicit CKeptVoice(CSample* sample) { m_spSample = sample; }
};

// Every request gets a fresh voice, so two starts of one sound remain two sources and are counted
// twice.
class CKeptAudio : public CAudioDevice {
 public:
  CAudioVoiceBase* CreateVoice(CSample* sample) override { return new CKeptVoice(sample); }
};

/// The fixture's scratch platform (its flat plate is read through it) with
/// the test store and an audio device whose voices keep their samples.
class CStorePlatform : public CScratchPlatform {
 public:
  using CScratchPlatform::CScratchPlatform;
  CAudioDevice* GetAudioDevice() override { return &m_Audio; }
  CStoreDevice* GetStoreDevice() override { return &m_Store; }
  // Flattens an event into one comparable line: the name, then " key=value" for each parameter in
  // the order given. A purchase reads "IAP_ITEM_PRESSED item=credits_medium", while an event
  // without parameters is just its name, as "IAP_PAGE_SHOWN".
  void LogAnalyticsEvent(const String& name, const TArray<CEventParam>& params) override {
    std::string line = name.GetCStr();
    for (const CEventParam& param : params)
      line += std::string(" ") + param.m_sKey.GetCStr() + "=" + param.m_sValue.GetCStr();
    m_aEvents.push_back(line);
  }
  CKeptAudio m_Audio;
  CTestStore m_Store;
  std::vector<std::string> m_aEvents;
};

/// The application with the three menu sounds and the store's products.
class CStoreApp : public CApp {
 public:
  // Each name serves twice: as a resource node under ui_samples and as a key in the sound bank's
  // node.
  static constexpr const char* kSounds[] = {"MENU_action", "MENU_back", "MENU_navigate"};

  // Fills the database before the sound bank is made from it. The bank's strings are paths to the
  // samples: the key MENU_back holds "/ui_samples.MENU_back".
  explicit CStoreApp(CPlatform* platform) : CApp(platform) {
    const CDBNodePtr bank = Path("game.ui.sounds");
    for (const char* name : kSounds) {
      const CDBNodePtr node = Path("ui_samples").FindOrCreateChild("sample", name);
      // The cast is unchecked, so it relies on the "sample" type creating a CDBResource node. Each
      // name gets a CSample of its own, which lets Played tell the sounds apart by pointer.
      static_cast<CDBResource*>(node.GetNode())->SetObject(new CSample());
      bank->SetString(name, (std::string("/ui_samples.") + name).c_str());
    }
    // credits_small is the one product in the database. Offers with other ids therefore have no
    // node to link to, and the tests use both cases.
    const CDBNodePtr small = Path("game.store.credits_small");
    small->SetString("icon", "ICON_PACK_SMALL");
    small->SetUI32("credits", 500);
    GetContext().m_spUISounds = new CUISoundBank("/game.ui.sounds");
    SetSoundManager(&m_Sounds);
  }
  // m_Sounds is destroyed before the CApp base, so the manager is unhooked here while it still
  // exists. Otherwise the base's destructor would run with a pointer to a dead object.
  ~CStoreApp() override { SetSoundManager(nullptr); }

  CDBNodePtr Path(const char* path) { return FindOrMakePath(GetDBManager()->GetRoot(), path); }
  /// The menu sounds started since the last call, in order.
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    // Walks the sources still in the active list and names each by the identity of its sample. A
    // source playing something else adds no name.
    for (CSoundSource* source = m_Sounds.GetActiveList().GetFirst(); source; source = source->GetNext()) {
      for (const char* name : kSounds) {
        if (Path("ui_samples").ResolveChild(name).GetResource() == source->GetSample()) names.push_back(name);
      }
    }
    // Emptying the manager makes the next call report just what starts from now on. Reading the
    // sounds is therefore also a reset, and a test that calls this twice in a row gets an empty
    // list the second time.
    m_Sounds.Clear();
    return names;
  }

  CSoundManager m_Sounds;
};

using Sounds = std::vector<std::string>;

// Drives a real page through its public calls and reads the result from bricks, sounds, events and
// recorded quads. The page builds its bricks in Draw, not in Show or Update, so a test must draw
// once before it looks at a brick or aims a tap at one.
class UIStorePageTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    // The sizes are in UI units and come out halved at the scale of 0.5: the bar's 600 becomes 300
    // pixels high and a brick's 400 x 500 becomes 200 x 250. The rectangles expected in the layout
    // tests follow from these numbers.
    AddImages({{"STORE_BAR", 64, 600},
               {"BRICK_STORE", 400, 500},
               {"ICON_CURRENCY", 40, 40},
               {"ADDITIVE_SPARKLE", 64, 64},
               {"STORE_BRICKGLOSS", 120, 500},
               {"BIOHAZARD_SPINNER", 128, 128},
               {"ICON_PACK_SMALL", 160, 160}},
              0.6f);
    // The glyphs become tiles of the same registry, so m_Text can later turn recorded quads back
    // into strings with their places.
    m_Text.Install(m_spTiles.Get(), Draw2D(),
                   [&](const char* name, const Rect& uv, u16 w, u16 h) { return AddTile(name, uv, w, h); });
    // The first argument is the action and the second the key that triggers it. The page receives
    // bare key codes and finds their actions through m_Setup.m_pInput, so both must be set before
    // a key is sent.
    m_Input.AddBinding(1, kKeyConfirm, EUIImage::BUTTON_BACK);
    m_Input.AddBinding(6, kKeyBack, EUIImage::BUTTON_BACK);
    m_Input.AddBinding(7, kKeyLeft, EUIImage::BUTTON_BACK);
    m_Input.AddBinding(8, kKeyRight, EUIImage::BUTTON_BACK);
    m_Setup.m_pInput = &m_Input;
    m_Draw.m_pDraw = &Draw2D();
    m_Draw.m_pSetup = &m_Setup;
    m_Tick.m_fDt = kStep;
    m_Tick.m_pSetup = &m_Setup;
    m_In.m_pSetup = &m_Setup;
    m_In.m_pSounds = m_App.GetUISoundEvents();
    m_spPage = UIStore::Create(m_App);
  }
  void TearDown() override {
    // The page goes first, while the application and the plates it was made with are still there.
    m_spPage.Reset();
    UIDrawFixture::TearDown();
  }

  CTestStore& Store() { return m_StorePlatform.m_Store; }
  UIStore& Page() { return *m_spPage; }
  /// Three offers, the page open and drawn once.
  void OpenWithThree() {
    for (const char* id : {"credits_small", "credits_medium", "credits_large"}) m_aOffers.push_back(Store().Add(id));
    Open();
  }
  // Shows, updates and draws, in that order. The bricks appear in the draw, so the update before
  // it has not yet run any brick's gloss countdown. The sounds and events of opening, such as
  // IAP_PAGE_SHOWN, are dropped at the end so that each test counts only what it causes itself.
  void Open() {
    Page().Show(true);
    Page().Update(m_Tick);
    DrawPage();
    m_App.Played();
    m_StorePlatform.m_aEvents.clear();
  }
  // More than a look at the page: drawing also rebuilds the bricks when the offers have changed
  // and uses up a pending centre request.
  std::vector<Quad> DrawPage() {
    return Quads([&] { Page().Draw(m_Draw); });
  }
  /// A completed tap at `p` (`from` where it started).
  bool Tap(const Vec2& p, const Vec2* from = nullptr, i32 state = CTrackedTouch::kTap) {
    // The touch is already released when the page sees it. What separates a tap from a drag is the
    // state, and the start point may differ from the end when `from` is given.
    CTrackedTouch touch(1);
    touch.m_iState = state;
    touch.m_bDown = false;
    touch.m_Start.m_vScreen = from ? *from : p;
    touch.m_Current.m_vScreen = p;
    m_In.m_pTouch = &touch;
    const bool handled = Page().OnTap(m_In);
    // The touch is a local object, so the context must not keep its address after this call.
    m_In.m_pTouch = nullptr;
    return handled;
  }
  // Uses the rectangle from the page's last layout, so the index must name a brick that has been
  // built. With three bricks at scale 0.5, brick 1 covers x 300 to 500 and y 274 to 524, which
  // gives (400, 399).
  Vec2 BrickCentre(u32 index) {
    const Rect& r = Page().GetBricks()[index].m_Button.m_Rect;
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // Sends a key press with no release after it. The result tells whether the page took the key,
  // not whether the key changed anything.
  bool Key(u16 code) { return Page().OnAction(Event_Key{code, Event_Key::kFlagDown, 0}, m_In); }
  std::vector<bool> Armed() {
    std::vector<bool> out;
    for (const UIStoreBrick& brick : Page().GetBricks()) out.push_back(brick.m_bArmed);
    return out;
  }
  CPlateTile* Named(const char* name) { return m_spTiles->FindTile(name); }

  // Declared before m_App, which takes its address when it is built. Members are destroyed in
  // reverse order, so the platform also outlives the application.
  CStorePlatform m_StorePlatform{m_Dir.GetPath().string()};
  CStoreApp m_App{&m_StorePlatform};
  CGameInput m_Input;
  UISetup m_Setup;
  SUIDrawContext m_Draw;
  SUIUpdateContext m_Tick;
  SUIInputContext m_In;
  TSmartPtr<UIStore> m_spPage;
  // Borrowed pointers, valid while the store's list holds the offers. The index matches the
  // brick's index as long as a test pushes every offer it adds, in order.
  std::vector<CTestOffer*> m_aOffers;
  CGlyphText m_Text;
};

// --- The bricks ----------------------------------------------------------------------------------

TEST_F(UIStorePageTest, TheFirstDrawBuildsABrickPerOfferLinkedToItsProduct) {
  OpenWithThree();
  ASSERT_EQ(Page().GetBricks().GetCount(), 3u);
  // The first brick is selected but not armed, so the first confirm arms it and does not buy.
  EXPECT_EQ(Page().GetSelected(), 0);
  EXPECT_EQ(Armed(), (std::vector<bool>{false, false, false}));
  const CMetaDataLink& link = m_aOffers[0]->GetNodeLink();
  EXPECT_EQ(link.GetUI32("credits", 0), 500u);
  EXPECT_EQ(link.GetString("icon", String()), "ICON_PACK_SMALL");
  EXPECT_EQ(m_aOffers[1]->GetNodeLink().GetTarget(), nullptr) << "no product node of that name";
}

TEST_F(UIStorePageTest, ProductIdsIgnoreCaseButNeverStepUp) {
  CTestOffer* upper = Store().Add("CREDITS_SMALL");
  // In a database path ".." would mean the parent. As a product id it must stay a plain name that
  // matches nothing, or the offer would link to a node outside the store's products.
  CTestOffer* parent = Store().Add("..");
  Open();
  EXPECT_EQ(upper->GetNodeLink().GetUI32("credits", 0), 500u);
  EXPECT_EQ(upper->GetNodeLink().GetString("icon", String()), "ICON_PACK_SMALL");
  EXPECT_EQ(parent->GetNodeLink().GetTarget(), nullptr);
  EXPECT_EQ(parent->GetNodeLink().GetUI32("credits", 0), 0u);
}

// The wave starts at the last brick and moves left. Starts are seen at updates 1, 18 and 36, and
// 18 updates are 0.3 s, so each brick follows its right neighbour by about that much.
TEST_F(UIStorePageTest, TheGlossWaveRunsRightToLeft) {
  OpenWithThree();  // the bricks come with the draw, after the update
  std::vector<u32> starts(3, 0);
  std::vector<u32> ends(3, 0);
  for (u32 update = 1; update <= 60; ++update) {
    std::vector<float> before;
    // The values are copied first because Update overwrites them, and a start or an end shows only
    // as a change between two updates.
    for (const UIStoreBrick& brick : Page().GetBricks()) before.push_back(brick.m_fGloss);
    Page().Update(m_Tick);
    for (u32 i = 0; i < 3; ++i) {
      const UIStoreBrick& brick = Page().GetBricks()[i];
      // A sweep starts at exactly 1 after a rest at exactly 0, then falls to 0.
      if (brick.m_fGloss == 1.0f && before[i] == 0.0f && !starts[i]) {
        starts[i] = update;
        EXPECT_EQ(brick.m_fGlossCountdown, 5.0f) << "the next sweep in 5 s";
      }
      if (brick.m_fGloss == 0.0f && before[i] > 0.0f && !ends[i]) ends[i] = update;
    }
  }
  EXPECT_EQ(starts, (std::vector<u32>{36, 18, 1}));
  // A sweep lasts 20 updates, a third of a second. The last one ends at update 56, inside the
  // loop's 60, and the next round is 5 s away, so no brick sweeps twice here.
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(ends[i] - starts[i], 20u) << i;
}

TEST_F(UIStorePageTest, ANewOfferRebuildsEveryBrickAtTheNextDraw) {
  OpenWithThree();
  // Arms the second brick, so that the rebuild has a selection and an armed state to lose.
  EXPECT_TRUE(Key(kKeyRight));
  EXPECT_EQ(Page().GetSelected(), 1);
  Store().Add("credits_extra");
  DrawPage();
  EXPECT_EQ(Page().GetBricks().GetCount(), 4u);
  // Nothing carries over to the new bricks: the selection returns to the first and none is armed.
  // References to the old bricks must not be used after such a draw.
  EXPECT_EQ(Page().GetSelected(), 0);
  EXPECT_EQ(Armed(), (std::vector<bool>{false, false, false, false}));
}

// --- Taps ----------------------------------------------------------------------------------------

TEST_F(UIStorePageTest, AFirstTapArmsASecondBuys) {
  OpenWithThree();
  EXPECT_TRUE(Tap(BrickCentre(1)));
  EXPECT_EQ(Page().GetSelected(), 1);
  EXPECT_EQ(Armed(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(m_App.Played(), (Sounds{"MENU_action"}));
  EXPECT_EQ(m_aOffers[1]->m_uiPurchases, 0u);

  EXPECT_TRUE(Tap(BrickCentre(1)));
  // The buying tap starts two sounds where the arming tap started one.
  EXPECT_EQ(m_App.Played(), (Sounds{"MENU_action", "MENU_action"}));
  EXPECT_EQ(m_aOffers[1]->m_uiPurchases, 1u);
  // The event belongs to the purchase; the tap that armed the brick reported nothing.
  EXPECT_EQ(m_StorePlatform.m_aEvents, (std::vector<std::string>{"IAP_ITEM_PRESSED item=credits_medium"}));
  EXPECT_EQ(Armed(), (std::vector<bool>{false, true, false})) << "the brick stays armed";
  EXPECT_EQ(Page().GetSelected(), 1);
  EXPECT_TRUE(Tap(BrickCentre(1)));
  EXPECT_EQ(m_aOffers[1]->m_uiPurchases, 2u) << "one more tap buys the pack again";
  EXPECT_EQ(Armed(), (std::vector<bool>{false, true, false}));

  EXPECT_TRUE(Tap(BrickCentre(2)));
  EXPECT_EQ(Armed(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(m_aOffers[2]->m_uiPurchases, 0u);
}

// A payment the store holds (for an approval, say) never ends inside the
// game: its pack says so and is not bought again, and the others sell.
TEST_F(UIStorePageTest, APackWhosePaymentWaitsSaysSoAndTheOthersSell) {
  OpenWithThree();
  // Set after the bricks were built, so the page must ask the store while drawing and tapping
  // rather than remember an answer from the build.
  Store().m_sWaiting = "credits_small";
  const std::vector<SDrawnText> texts = m_Text.Texts(DrawPage());
  const Rect first = Page().GetBricks()[0].m_Button.m_Rect;
  u32 said = 0;
  for (const SDrawnText& text : texts) {
    // The expected text is the string's key itself, since this fixture loads no translations.
    if (text.m_sText != u"ui_store_payment_waiting") continue;
    ++said;
    EXPECT_TRUE(text.m_First.x >= first.x && text.Right() <= first.x + first.width) << "on its own brick";
  }
  EXPECT_EQ(said, 1u);

  EXPECT_TRUE(Tap(BrickCentre(0)));
  // The first tap may still arm the brick. This second one is the tap that would buy if no payment
  // were waiting.
  EXPECT_TRUE(Tap(BrickCentre(0)));
  EXPECT_EQ(m_aOffers[0]->m_uiPurchases, 0u) << "no second payment";
  EXPECT_TRUE(m_StorePlatform.m_aEvents.empty());
  EXPECT_TRUE(Tap(BrickCentre(2)));
  EXPECT_TRUE(Tap(BrickCentre(2)));
  EXPECT_EQ(m_aOffers[2]->m_uiPurchases, 1u);
  EXPECT_EQ(m_StorePlatform.m_aEvents, (std::vector<std::string>{"IAP_ITEM_PRESSED item=credits_large"}));
}

TEST_F(UIStorePageTest, ABusyStoreSwallowsEveryInputButBack) {
  OpenWithThree();
  Store().m_bBusy = true;
  EXPECT_TRUE(Tap(BrickCentre(0)));
  // This point lies below the bar, where a tap closes the page when the store is idle.
  EXPECT_TRUE(Tap(Vec2{500, 700}));
  for (u16 key : {kKeyLeft, kKeyRight, kKeyConfirm, kKeyOther}) EXPECT_TRUE(Key(key)) << key;
  EXPECT_EQ(Armed(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(Page().GetSelected(), 0);
  EXPECT_TRUE(Page().IsShown());
  EXPECT_TRUE(m_App.Played().empty());
  // A payment that never ends must not hold the player on the page.
  EXPECT_TRUE(Key(kKeyBack));
  EXPECT_FALSE(Page().IsShown());
  // The store is still busy, so this opening checks the back button's tap as the lines above
  // checked the back key.
  Open();
  const Rect back = Page().GetBackButton().m_Rect;
  EXPECT_TRUE(Tap(Vec2{back.x + back.width / 2, back.y + back.height / 2}));
  EXPECT_FALSE(Page().IsShown());
}

TEST_F(UIStorePageTest, ATapBelowTheBarClosesButADragEndingThereDoesNot) {
  OpenWithThree();
  const Vec2 below{500, 700};
  const Vec2 bar = BrickCentre(0);
  // The drag starts on a brick and ends in the lower outside area, so the end point alone must not
  // close the page.
  EXPECT_TRUE(Tap(below, &bar, CTrackedTouch::kDrag));
  EXPECT_TRUE(Page().IsShown());
  // Start and end are the same point here, so the touch's state is the one thing that keeps the
  // page open.
  EXPECT_TRUE(Tap(below, &below, CTrackedTouch::kDrag));
  EXPECT_TRUE(Page().IsShown()) << "a drag within the area";
  EXPECT_TRUE(Tap(below));
  EXPECT_FALSE(Page().IsShown());
  EXPECT_EQ(m_App.Played(), (Sounds{"MENU_back"}));
  EXPECT_TRUE(m_StorePlatform.m_aEvents.empty()) << "closing reports nothing";
  EXPECT_FALSE(Tap(below)) << "a closed page takes no taps";
}

TEST_F(UIStorePageTest, ABrickWithoutItsOfferArmsAndBuysNothing) {
  m_aOffers.push_back(Store().Add("credits_small"));
  // A null entry in the list still gets a brick, which keeps brick and offer indices in step.
  Store().GetOffers().Append(nullptr);
  Open();
  ASSERT_EQ(Page().GetBricks().GetCount(), 2u);
  Tap(BrickCentre(1));
  Tap(BrickCentre(1));
  EXPECT_EQ(Armed(), (std::vector<bool>{false, true}));
  // One sound for two taps: the first arms the brick, and the second finds no offer and stays
  // silent.
  EXPECT_EQ(m_App.Played(), (Sounds{"MENU_action"}));
  EXPECT_TRUE(m_StorePlatform.m_aEvents.empty());
}

// --- Actions -------------------------------------------------------------------------------------

TEST_F(UIStorePageTest, LeftAndRightWrapAndArm) {
  OpenWithThree();
  // The first brick is selected from the start, so left wraps from 0 to 2. Right then wraps from 2
  // back to 0.
  EXPECT_TRUE(Key(kKeyLeft));
  EXPECT_EQ(Page().GetSelected(), 2);
  EXPECT_EQ(Armed(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(m_App.Played(), (Sounds{"MENU_navigate"}));
  EXPECT_TRUE(Key(kKeyRight));
  EXPECT_EQ(Page().GetSelected(), 0);
  EXPECT_EQ(m_App.Played(), (Sounds{"MENU_navigate"}));

  // No selection (a tap that hit nothing): left arms the last, right the
  // first.
  Tap(Vec2{500, 240});
  // The point is inside the bar, which starts at y 234, but above the bricks, whose top is 274.
  // Such a tap clears the selection without closing the page.
  EXPECT_EQ(Page().GetSelected(), -1);
  EXPECT_TRUE(Key(kKeyLeft));
  EXPECT_EQ(Page().GetSelected(), 2);
  Tap(Vec2{500, 240});
  EXPECT_TRUE(Key(kKeyRight));
  EXPECT_EQ(Page().GetSelected(), 0);
}

TEST_F(UIStorePageTest, OneBrickIgnoresLeftAndRight) {
  m_aOffers.push_back(Store().Add("credits_small"));
  Open();
  EXPECT_TRUE(Key(kKeyLeft));
  EXPECT_TRUE(Key(kKeyRight));
  EXPECT_EQ(Armed(), (std::vector<bool>{false}));
  EXPECT_TRUE(m_App.Played().empty());
  // With nowhere to move to, the keys are taken but arm nothing, play nothing and ask for no
  // scrolling.
  EXPECT_EQ(Page().GetCentreRequest(), -1);
}

TEST_F(UIStorePageTest, ConfirmArmsThenBuysAndNeedsASelection) {
  OpenWithThree();
  EXPECT_TRUE(Key(kKeyConfirm));
  EXPECT_EQ(Armed(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(Key(kKeyConfirm));
  EXPECT_EQ(m_aOffers[0]->m_uiPurchases, 1u);
  // One sound from arming and two from buying, the same as with taps.
  EXPECT_EQ(m_App.Played(), (Sounds{"MENU_action", "MENU_action", "MENU_action"}));
  EXPECT_EQ(Armed(), (std::vector<bool>{true, false, false}));

  // A reset leaves no selection at all (-1), unlike a rebuild of the bricks, which selects the
  // first.
  Page().Reset(nullptr);
  EXPECT_EQ(Page().GetSelected(), -1);
  EXPECT_TRUE(Key(kKeyConfirm));
  EXPECT_TRUE(m_App.Played().empty()) << "nothing is selected after a reset";
}

TEST_F(UIStorePageTest, BackClosesAndEveryKeyIsTakenWhileOpen) {
  OpenWithThree();
  EXPECT_TRUE(Key(kKeyOther));
  EXPECT_TRUE(Page().IsShown());
  EXPECT_TRUE(Key(kKeyBack));
  EXPECT_FALSE(Page().IsShown());
  EXPECT_EQ(m_App.Played(), (Sounds{"MENU_back"}));
  // Once closed, the page lets keys pass, so whatever lies behind it can have them.
  EXPECT_FALSE(Key(kKeyOther));
  EXPECT_FALSE(Page().OnBack(m_In));

  Page().Show(true);
  Page().Show(true);
  // Each Show(true) reports, even when the page is already open.
  EXPECT_EQ(m_StorePlatform.m_aEvents, (std::vector<std::string>{"IAP_PAGE_SHOWN", "IAP_PAGE_SHOWN"}));
  EXPECT_TRUE(Page().OnBack(m_In));
  EXPECT_FALSE(Page().IsShown());
}

// --- Drawing -------------------------------------------------------------------------------------

TEST_F(UIStorePageTest, TheBarTheAreasAndTheBricksAreLaidOutAroundTheMiddle) {
  OpenWithThree();
  const auto quads = DrawPage();
  const auto bar = Of(quads, Named("STORE_BAR"));
  ASSERT_EQ(bar.size(), 1u);
  // The bar is 300 high and centred: (768 - 300) / 2 = 234, so it ends at 534. The two outside
  // areas keep 20 pixels away from it, ending at 214 and starting at 554.
  EXPECT_EQ(Bounds(bar[0]), (Rect{0, 234, 1024, 300}));
  const TArray<Rect>& areas = Page().GetOutsideAreas();
  ASSERT_EQ(areas.GetCount(), 2u);
  EXPECT_EQ(areas[0], (Rect{0, 0, 1024, 214}));
  EXPECT_EQ(areas[1], (Rect{0, 554, 1024, 234}));
  EXPECT_EQ(Page().GetScrollArea().m_View, (Rect{50, 234, 924, 300}));
  // The bricks' middle lies at 0.55 of the bar's height: 234 + 165 = 399, less half a brick's 250,
  // gives a top of 274. Across, they start at the view's left edge of 50 and repeat every 250: 200
  // of brick and 50 of gap.
  const float y = 234 + 0.55f * 300 - 125;
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(Page().GetBricks()[i].m_Button.m_Rect, (Rect{50.0f + 250.0f * i, y, 200, 250})) << i;
  }
  const auto bricks = Of(quads, Named("BRICK_STORE"));
  ASSERT_EQ(bricks.size(), 3u);
  EXPECT_EQ(Bounds(bricks[1]), (Rect{300, y, 200, 250}));
  EXPECT_EQ(Of(quads, Named("ICON_PACK_SMALL")).size(), 1u) << "only the linked product has an icon";
}

TEST_F(UIStorePageTest, AnArmedBrickGrowsAndWearsTheCursorFrame) {
  OpenWithThree();
  Tap(BrickCentre(1));
  const float y = 234 + 0.55f * 300 - 125;
  auto quads = DrawPage();
  // An armed brick grows by 5 pixels on every side, so 200 x 250 becomes 210 x 260 around the same
  // middle.
  EXPECT_EQ(Bounds(Of(quads, Named("BRICK_STORE"))[1]), (Rect{295, y - 5, 210, 260}));
  EXPECT_EQ(Of(quads, Tile(EUIImage::FRAME_CURSOR_SLANT)).size(), 2u);

  // In gamepad mode the selection animation decides, not the arming.
  m_Input.GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  // No update has run since the tap, so the selection animation has not moved and the brick is
  // back at its plain size although it is still armed.
  m_Input.GetFadeState().m_fFade = 1.0f;
  quads = DrawPage();
  EXPECT_EQ(Bounds(Of(quads, Named("BRICK_STORE"))[1]), (Rect{300, y, 200, 250}));
}

TEST_F(UIStorePageTest, TheTextsKeepToTheirPlacesOnTheGamesBrick) {
  // The brick's picture has a title band along its top and the pack's well
  // on its left (to 0.4 of its width). The title is fitted to the brick's
  // width from 18 units in; every brick shows the prompt, beside the well
  // and short of the brick's right edge.
  UseGameArtSize("BRICK_STORE");
  OpenWithThree();
  // Changed after the bricks were built: the page reads the title from the offer when it draws.
  for (CTestOffer* offer : m_aOffers) offer->m_sTitle = u"A VERY LARGE HANDFUL OF CREDITS";
  Tap(BrickCentre(1));
  const std::vector<Quad> quads = DrawPage();
  const std::vector<SDrawnText> texts = m_Text.Texts(quads);
  // The UI scale, which turns the layout's units into pixels: 18 units are 9 pixels.
  const float s = 0.5f;
  u32 prompts = 0;
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "brick " << i);
    // Taken from the drawn quad rather than from the button, so the armed second brick is measured
    // at its grown size.
    const Rect r = Bounds(Of(quads, Named("BRICK_STORE"))[i]);
    const float right = r.x + r.width;
    const auto inside = [&](const SDrawnText& text, float left, float end, float top, float bottom) {
      return text.m_First.x >= left && text.Right() <= end && text.m_First.y >= top &&
             text.m_First.y + text.m_First.height <= bottom;
    };
    u32 titles = 0;
    for (const SDrawnText& text : texts) {
      // A text belongs to the brick over which its first glyph starts.
      if (text.m_First.x < r.x || text.m_First.x > right) continue;
      if (text.m_sText == u"A VERY LARGE HANDFUL OF CREDITS") {
        ++titles;
        // A pixel either way for the glyphs' bearings.
        EXPECT_TRUE(inside(text, r.x + 18 * s - 1, right + 18 * s + 1, r.y, r.y + 38 * s)) << "the title in its band";
        // The title starts 9 pixels in but is fitted to the brick's full width, so it ends up to 9
        // pixels past the right edge. Ending short of that edge would mean it was fitted to a
        // narrower width.
        EXPECT_GT(text.Right(), right) << "fitted to the brick's width from 18 units in";
      } else if (text.m_sText == u"ui_tap_to_purchase") {
        ++prompts;
        EXPECT_TRUE(inside(text, r.x + 0.4f * r.width, right - 6 * s, r.y, r.y + r.height))
            << "the prompt beside the well";
      }
    }
    EXPECT_EQ(titles, 1u);
  }
  EXPECT_EQ(prompts, 3u);
}

TEST_F(UIStorePageTest, TheTitleStandsBelowTheBarsGoldRim) {
  // The game's bar has a dark top edge holding a gold rim, 3/40 of its
  // height deep: the title written over it would be struck through.
  UseGameArtSize("STORE_BAR");
  UseGameArtSize("BRICK_STORE");
  OpenWithThree();
  const std::vector<Quad> quads = DrawPage();
  const std::vector<Quad> bar = Of(quads, Named("STORE_BAR"));
  ASSERT_EQ(bar.size(), 1u);
  const Rect h = Bounds(bar[0]);
  const std::vector<SDrawnText> texts = m_Text.Texts(quads);
  const SDrawnText* title = CGlyphText::FindText(texts, u"ui_store");
  ASSERT_NE(title, nullptr);
  // On a bar 300 pixels high the rim would take 22.5 pixels.
  EXPECT_GE(title->m_First.y, h.y + 3.0f / 40.0f * h.height);
  EXPECT_LE(title->m_First.y + title->m_First.height, Page().GetBricks()[0].m_Button.m_Rect.y) << "above the bricks";
}

TEST_F(UIStorePageTest, TheGlossRunsFromTheRightEdgeToHalfABrickLeft) {
  OpenWithThree();
  // The gloss is set by hand and no update follows, so each draw shows exactly the chosen moment.
  // The reference stays good because the offers do not change between the draws.
  UIStoreBrick& brick = const_cast<UIStoreBrick&>(Page().GetBricks()[0]);
  const Rect r = brick.m_Button.m_Rect;
  brick.m_fGloss = 1.0f;
  auto gloss = Of(DrawPage(), Named("STORE_BRICKGLOSS"));
  ASSERT_FALSE(gloss.empty());
  EXPECT_FLOAT_EQ(Bounds(gloss[0]).x, r.x + r.width);
  // The two points checked fit a straight run from the right edge at 1 to half a brick left of the
  // brick at 0. With the brick at x 50 and 200 wide, the gloss is at 250 for 1, at 50 for 1/3 and
  // would be at -50 for 0.
  brick.m_fGloss = 1.0f / 3.0f;
  gloss = Of(DrawPage(), Named("STORE_BRICKGLOSS"));
  ASSERT_FALSE(gloss.empty());
  EXPECT_NEAR(Bounds(gloss[0]).x, r.x, 1e-3f);
}

TEST_F(UIStorePageTest, AClosedPageDrawsNothingAndKeepsItsAreas) {
  OpenWithThree();
  Page().Show(false);
  // 20 updates are a third of a second, enough for the fade to reach exactly 0.
  for (u32 i = 0; i < 20; ++i) Page().Update(m_Tick);
  EXPECT_EQ(Page().GetFade(), 0.0f);
  EXPECT_TRUE(DrawPage().empty());
  EXPECT_EQ(Page().GetOutsideAreas()[1], (Rect{0, 554, 1024, 234}));
}

TEST_F(UIStorePageTest, ABusyStoreEndsTheFrameWithTheVeilAndTheSpinner) {
  OpenWithThree();
  Store().m_bBusy = true;
  const auto quads = DrawPage();
  ASSERT_GE(quads.size(), 2u);
  // The order matters: the veil comes last but one so that it covers the whole page, and the
  // spinner is drawn over it.
  const Quad& veil = quads[quads.size() - 2];
  const Rect covered = Bounds(veil);
  EXPECT_TRUE(covered.x <= 0 && covered.y <= 0 && covered.x + covered.width >= 1024 &&
              covered.y + covered.height >= 768)
      << "the whole screen";
  // The top byte of the colour is its alpha: 0x7F is 127 of 255, about half.
  EXPECT_EQ(veil[0].color >> 24, 0x7Fu);
  EXPECT_EQ(veil[0].color & 0xFFFFFFu, 0u) << "black";
  const auto spinner = Of({quads.back()}, Named("BIOHAZARD_SPINNER"));
  ASSERT_EQ(spinner.size(), 1u);
  const Rect b = Bounds(spinner[0]);
  EXPECT_NEAR(b.x + b.width / 2, 512.0f, 1e-3f);
  EXPECT_NEAR(b.y + b.height / 2, 384.0f, 1e-3f);
  EXPECT_EQ(spinner[0][0].color >> 24, 0x7Fu) << "alpha 1, halved by the spinner";
  Store().m_bBusy = false;
  EXPECT_TRUE(Of(DrawPage(), Named("BIOHAZARD_SPINNER")).empty());
}

TEST_F(UIStorePageTest, MovingCentresTheArmedBrickOnce) {
  OpenWithThree();
  EXPECT_TRUE(Key(kKeyLeft));
  EXPECT_EQ(Page().GetCentreRequest(), 2);
  DrawPage();
  // The draw carries out the request and clears it, so later draws leave the row where the player
  // scrolls it.
  EXPECT_EQ(Page().GetCentreRequest(), -1);
  // The third brick's unscrolled edge is 500: the row glides to 384 - 500.
  EXPECT_EQ(Page().GetScrollArea().m_Slider.GetTarget(), 384.0f - 500.0f);
}

}  // namespace
}  // namespace vost::test
