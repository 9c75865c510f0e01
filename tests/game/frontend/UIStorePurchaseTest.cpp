// A whole purchase in process: the application over the local store device
// and its catalogue, the store page buying with the confirm key, and the
// application's purchase handler granting the credits, showing the result
// popup, saving and reporting.

#include "../gameapp/AppTestSupport.h"
#include "frontend/LocValues.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "frontend/UIStore.h"
#include "input/GameInput.h"
#include "platform/linux/StoreDeviceLocal.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"
#include "saves/AppSave.h"

namespace vost::test {
namespace {

constexpr const char* kCatalogue = VOST_SOURCE_DIR "/tests/game/frontend/data/store_catalogue.txt";
constexpr const char* kWaitingCatalogue = VOST_SOURCE_DIR "/tests/game/frontend/data/store_catalogue_waiting.txt";
constexpr u16 kKeyConfirm = 201;
constexpr u16 kKeyRight = 208;

CStoreCatalogue Catalogue(const char* path) {
  CStoreCatalogue catalogue;
  String error;
  EXPECT_TRUE(catalogue.Load(path, error)) << error.GetCStr();
  return catalogue;
}

/// The application tests' platform whose store is the local one.
class CLocalStorePlatform : public CAppTestPlatform {
 public:
  CLocalStorePlatform(const SLinuxSettings& settings, bool payments, const char* catalogue)
      : CAppTestPlatform(settings),
        m_bPayments(payments),
        m_Local(
            Catalogue(catalogue), [this] { return m_bPayments; }, &m_Clock) {}
  CStoreDevice* GetStoreDevice() override { return &m_Local; }
  bool m_bPayments;
  CStoreDeviceLocal m_Local;
};

class UIStorePurchaseTest : public ::testing::Test {
 protected:
  void Start(bool payments, const char* catalogue = kCatalogue) {
    SAppWorld::UseServices();
    UseRecordingStates();
    m_World.platform = std::make_unique<CLocalStorePlatform>(m_World.settings, payments, catalogue);
    m_World.Start();
    App().FinishStartup();
    App().GetSave()->Resolve();
    Store().Update();
    ASSERT_EQ(Store().GetOffers().GetCount(), 3u);
    m_Input.AddBinding(1, kKeyConfirm, EUIImage::BUTTON_BACK);
    m_Input.AddBinding(8, kKeyRight, EUIImage::BUTTON_BACK);
    m_Setup.m_pInput = &m_Input;
    m_In.m_pSetup = &m_Setup;
    m_In.m_pServices = &App();
    m_spPage = UIStore::Create(App());
    m_spPage->Show(true);
    m_spPage->BuildOfferList(Rect{0, 0, 1024, 768});
    Journal().clear();
  }
  void TearDown() override { m_spPage.Reset(); }

  CApp& App() { return *m_World.app; }
  CStoreDeviceLocal& Store() { return static_cast<CLocalStorePlatform&>(*m_World.platform).m_Local; }
  i32 Credits() { return GetProfileStatistics(GetActiveProfile().Get())->m_iCredits; }
  void Key(u16 code) { m_spPage->OnAction(Event_Key{code, Event_Key::kFlagDown, 0}, m_In); }
  /// Confirm twice on the selected brick (arm, then buy), then the store's
  /// next step.
  std::vector<std::string> Buy() {
    Key(kKeyConfirm);
    Key(kKeyConfirm);
    Journal().clear();
    Store().Update();
    return Journal();
  }

  SAppWorld m_World;
  CGameInput m_Input;
  UISetup m_Setup;
  SUIInputContext m_In;
  TSmartPtr<UIStore> m_spPage;
};

TEST_F(UIStorePurchaseTest, TheCheapestPackAddsItsCreditsShowsThePopupAndSaves) {
  Start(true);
  const i32 before = Credits();
  const u32 revision = App().GetSave()->GetRevision();
  EXPECT_EQ(Buy(),
            (std::vector<std::string>{"INIT popup purchase_complete 0", "analytics IAP_BOUGHT item=credits_small"}));
  EXPECT_EQ(Credits(), before + 500);
  EXPECT_EQ(LocValues::GetNode(&App())->GetInt("credits_iap", 0), 500);
  EXPECT_EQ(m_World.Node("/game.ui.store.popups.purchase_complete")->GetString("icon", String()), String("ICON_SMALL"));
  EXPECT_EQ(App().GetSave()->GetRevision(), revision + 1);
}

TEST_F(UIStorePurchaseTest, ACancelledPaymentShowsItsPopup) {
  Start(true);
  const i32 before = Credits();
  Key(kKeyRight);  // the second cheapest, which the catalogue cancels
  EXPECT_EQ(Buy(), (std::vector<std::string>{"INIT popup error_purchase_cancelled 3"}));
  EXPECT_EQ(Credits(), before);
}

TEST_F(UIStorePurchaseTest, WithPaymentsOffThePlayerIsToldAndNoCreditsMove) {
  Start(false);
  const i32 before = Credits();
  EXPECT_EQ(Buy(), (std::vector<std::string>{"INIT popup error_purchase_payment_no_allowed 5"}));
  EXPECT_EQ(Credits(), before);
  EXPECT_FALSE(Store().IsBusy());
}

// The store once held the page busy for as long as such a payment waited:
// for the rest of the run nothing else could be bought.
TEST_F(UIStorePurchaseTest, APaymentLeftWaitingLeavesTheOtherPacksToSell) {
  Start(true, kWaitingCatalogue);
  const i32 before = Credits();
  EXPECT_EQ(Buy(), std::vector<std::string>{}) << "the cheapest waits for an approval";
  EXPECT_FALSE(Store().IsBusy());
  EXPECT_TRUE(Store().IsPaymentWaiting(String("credits_small")));
  EXPECT_EQ(Buy(), std::vector<std::string>{}) << "and is not paid twice";
  Key(kKeyRight);
  Key(kKeyRight);
  EXPECT_EQ(Buy(),
            (std::vector<std::string>{"INIT popup purchase_complete 0", "analytics IAP_BOUGHT item=credits_large"}));
  EXPECT_EQ(Credits(), before + 1000);
}

}  // namespace
}  // namespace vost::test
