// The desktop's store: the catalogue reader's rules, the local store device
// over its updates (offers, busy count, permission cache, payment results,
// transaction states) and the game platform's choice of store and purchase
// device.

#include "app/EngineGameApp.h"
#include "platform/linux/FrameStepClock.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/StoreCatalogue.h"
#include "platform/linux/StoreDeviceLocal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../foundation/ExternalTool.h"

using namespace vost;
using vost::test::ScratchDir;

namespace {

std::string DataPath(const char* name) { return std::string(VOST_TEST_DATA_DIR) + "/store/" + name; }

// A file that does not load marks the test as failed but still hands back the catalogue as it
// stands, so a caller that indexes its products checks their number first.
CStoreCatalogue LoadCatalogue(const char* name) {
  CStoreCatalogue catalogue;
  String error;
  EXPECT_TRUE(catalogue.Load(DataPath(name).c_str(), error)) << error.GetCStr();
  return catalogue;
}

TArray<String> Ids(std::initializer_list<const char*> names) {
  TArray<String> ids;
  for (const char* name : names) ids.Append(String(name));
  return ids;
}

/// Every purchase result the device raises, with whether it was busy then.
struct SResults {
  // The listener is bound to this object's address, so the object must stay where it was made
  // while connected. The tests declare it after the store, which makes it go before the device it
  // listens to. On reads m_pDevice, which is set only after Connect: no event may arrive in
  // between.
  explicit SResults(CStoreDevice& device) {
    m_Listener.Bind(this, &SResults::On);
    device.GetPurchaseCompletedEvent().Connect(m_Listener);
    m_pDevice = &device;
  }
  // The three lists grow together, so one index describes one event. An event without an offer is
  // kept as an empty id to hold them in step, and the busy state is read here, inside the
  // callback, because it may be different once Update returns.
  void On(const Event_StorePurchaseCompleted& event, CContext*) {
    m_aResults.push_back(event.m_uiResult);
    m_aOffers.push_back(event.m_spOffer ? std::string(event.m_spOffer->GetProductId().GetCStr()) : "");
    m_aBusy.push_back(m_pDevice->IsBusy());
  }
  std::vector<u32> m_aResults;
  std::vector<std::string> m_aOffers;
  std::vector<bool> m_aBusy;
  CStoreDevice* m_pDevice = nullptr;
  TEventListener<Event_StorePurchaseCompleted> m_Listener;
};

/// A device over a catalogue file with payments as `*allowed` says.
struct SStore {
  // The device's constructor already asks for the permission, so m_bAllowed must hold its value by
  // then. Both lambdas capture this, so a store may not be copied or moved. The log is connected
  // in the body, once every member exists.
  SStore(const char* catalogue, bool allowed = true)
      : m_bAllowed(allowed),
        device(
            LoadCatalogue(catalogue), [this] { return m_bAllowed; }, &clock) {
    device.SetLog([this](const char* line) { log.push_back(line); });
  }
  // The pointer carries no reference of its own: it is good while the device keeps the offer.
  // Products arrive in Update, so a test asks for an offer only after one.
  IStoreOffer* Offer(const char* id) { return device.GetOffers().FindOffer(String(id)).Get(); }

  // Members are built in the order they are declared: the flag and the clock stand before the
  // device because it is handed a reader of the one and the address of the other, and they also
  // outlive it.
  bool m_bAllowed;
  CFrameStepClock clock{1.0 / 60.0};
  CStoreDeviceLocal device;
  std::vector<std::string> log;
};

}  // namespace

// --- The catalogue ---------------------------------------------------------------------------------

TEST(StoreCatalogue, ReadsProductsOutcomesAndFailingRequests) {
  const CStoreCatalogue outcomes = LoadCatalogue("outcomes.txt");
  ASSERT_EQ(outcomes.GetProducts().size(), 5u);
  const SStoreProduct& first = outcomes.GetProducts()[0];
  EXPECT_EQ(first.m_sId, "cancelled");
  EXPECT_EQ(first.m_sTitle, "Cancelled");
  EXPECT_EQ(first.m_sDescription, "fails with code 2");
  // The bytes are the euro sign in UTF-8. The text with its decimal comma is a field apart from
  // the number below, so neither is worked out from the other.
  EXPECT_EQ(first.m_sPriceText, "0,99 \xE2\x82\xAC");
  EXPECT_EQ(first.m_dPrice, 0.99);
  EXPECT_EQ(first.m_eOutcome, EStoreOutcome::kFail);
  EXPECT_EQ(first.m_uiCode, 2u);
  EXPECT_EQ(outcomes.GetProducts()[2].m_eOutcome, EStoreOutcome::kState);
  // The one code field serves two outcomes: for kFail it is the error code (2 above), for kState
  // the number of the transaction state (7 here).
  EXPECT_EQ(outcomes.GetProducts()[2].m_uiCode, 7u);
  EXPECT_EQ(outcomes.GetProducts()[4].m_eOutcome, EStoreOutcome::kOk);
  EXPECT_EQ(outcomes.GetFailingRequests(), 0u);
  EXPECT_EQ(LoadCatalogue("request_fails.txt").GetFailingRequests(), 1u);
}

TEST(StoreCatalogue, ABadFileNamesItsLineAndChangesNothing) {
  struct Case {
    const char* file;
    u32 line;
    const char* what;
  };
  const Case cases[] = {
      {"unknown_record.txt", 2, "unknown record 'prodcut'"},
      {"missing_field.txt", 2, "'product' takes 6 or 7 fields, not 5"},
      {"empty_id.txt", 2, "a product id is empty"},
      {"long_field.txt", 2, "a field is longer than 255 bytes"},
      {"invalid_utf8.txt", 2, "not valid UTF-8"},
      {"zero_byte.txt", 2, "a zero byte"},
      {"price_nan.txt", 2, "price 'nan' is not a number from 0 to 1000000"},
      {"price_negative.txt", 2, "price '-1' is not a number"},
      {"price_too_high.txt", 2, "price '1000001' is not a number"},
      {"code_too_high.txt", 2, "error code '1001' is not a whole number from 0 to 1000"},
      {"bad_outcome.txt", 2, "the outcome is 'ok'"},
      {"bad_request.txt", 2, "'request' takes the one field 'fail'"},
      {"too_many_lines.txt", 201, "more than 200 lines"},
      {"too_big.txt", 65, "the file is longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    // Each case starts from a catalogue that already holds three products, so the count at the end
    // shows that a failed Load keeps the old ones instead of leaving it empty or half filled.
    CStoreCatalogue catalogue = LoadCatalogue("three.txt");
    const std::string path = DataPath((std::string("bad/") + c.file).c_str());
    String error;
    EXPECT_FALSE(catalogue.Load(path.c_str(), error)) << c.file;
    const std::string expected = "'" + path + "':" + std::to_string(c.line) + ": " + c.what;
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. An expected text may therefore stop early: "price '-1' is not a number" also accepts
    // a message that goes on to give the range.
    EXPECT_EQ(std::string(error.GetCStr()).rfind(expected, 0), 0u) << error.GetCStr();
    EXPECT_EQ(catalogue.GetProducts().size(), 3u) << c.file;
  }
  CStoreCatalogue catalogue;
  String error;
  // A file that cannot be opened has no line to name, so its message goes from the quoted path
  // straight to the system's own words for the error.
  EXPECT_FALSE(catalogue.Load(DataPath("missing.txt").c_str(), error));
  EXPECT_EQ(std::string(error.GetCStr()),
            "'" + DataPath("missing.txt") + "': cannot be opened: No such file or directory");
}

TEST(StoreCatalogue, AFIFOIsNotWaitedOnAndControlBytesAreQuotedEscaped) {
  ScratchDir dir;
  const std::string fifo = (dir.GetPath() / "catalogue.fifo").string();
  // Opening a FIFO to read normally blocks until somebody opens it to write, and nobody does here:
  // a reader that simply opened the path would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  CStoreCatalogue catalogue;
  String error;
  EXPECT_FALSE(catalogue.Load(fifo.c_str(), error));
  EXPECT_EQ(std::string(error.GetCStr()), "'" + fifo + "': is not a regular file");
  const std::string text = "# a terminal's clear-screen sequence in a record's name\n\x1b[2J\tpack\n";
  EXPECT_FALSE(catalogue.Read(text.data(), text.size(), "escape.txt", error));
  EXPECT_EQ(std::string(error.GetCStr()), "'escape.txt':2: unknown record '\\x1B[2J'");
  // The file's name is outside text too: a command line gives it.
  EXPECT_FALSE(catalogue.Read(text.data(), text.size(), "\x1b]0;title\x07.txt", error));
  EXPECT_EQ(std::string(error.GetCStr()), "'\\x1B]0;title\\x07.txt':2: unknown record '\\x1B[2J'");
}

TEST(StoreCatalogue, TheShippedCatalogueSellsTheThreePacks) {
  CStoreCatalogue catalogue;
  String error;
  const std::string path = std::string(VOST_SOURCE_DIR) + "/data/linux/store_catalogue.txt";
  ASSERT_TRUE(catalogue.Load(path.c_str(), error)) << error.GetCStr();
  std::vector<std::string> ids;
  std::vector<double> prices;
  for (const SStoreProduct& product : catalogue.GetProducts()) {
    ids.push_back(product.m_sId.GetCStr());
    prices.push_back(product.m_dPrice);
    EXPECT_EQ(product.m_eOutcome, EStoreOutcome::kOk);
  }
  // Both lists are in the order of the file and compared whole, so adding, moving or repricing a
  // pack in the shipped catalogue means changing them here too.
  EXPECT_EQ(ids, (std::vector<std::string>{"credits_small", "credits_medium", "credits_large"}));
  EXPECT_EQ(prices, (std::vector<double>{0.99, 1.99, 4.99}));
}

// --- The device ------------------------------------------------------------------------------------

TEST(StoreDeviceLocal, ProductsArriveOnTheNextUpdateInPriceOrder) {
  SStore store("three.txt");
  // The ids are asked for out of price order and with one the catalogue lacks, so the order
  // checked below has to come from the device, and the unknown id has to be passed over without
  // failing the rest.
  store.device.RequestOffers(Ids({"credits_large", "credits_small", "credits_medium", "not_sold"}));
  EXPECT_TRUE(store.device.IsBusy());
  EXPECT_EQ(store.device.GetOffers().GetCount(), 0u) << "nothing answers inside the request";
  store.device.Update();
  EXPECT_FALSE(store.device.IsBusy());
  // This has to be a reference: the checks after the second update read the same container again
  // and expect to see it changed.
  const COfferContainer& offers = store.device.GetOffers();
  // The revision rises by one for each product added, not for each request: three of the four ids
  // are sold, which gives 3. The later pair of requests adds one product and then none, which
  // gives 4.
  EXPECT_EQ(offers.GetRevision(), 3);
  ASSERT_EQ(offers.GetCount(), 3u);
  const char* order[] = {"credits_small", "credits_medium", "credits_large"};
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(offers.GetAt(i)->GetProductId(), order[i]);
  IStoreOffer* small = offers.GetAt(0);
  EXPECT_EQ(small->GetTitle(), StringW(u"Small pack"));
  EXPECT_EQ(small->GetDescription(), StringW(u"500 credits"));
  EXPECT_EQ(small->GetPrice(), StringW(u"0,99 \u20AC"));

  // A second request appends its products again; one asking for none of
  // the catalogue's still answers, with nothing.
  store.device.RequestOffers(Ids({"credits_small"}));
  store.device.RequestOffers(Ids({"not_sold"}));
  store.device.Update();
  EXPECT_EQ(offers.GetRevision(), 4);
  EXPECT_FALSE(store.device.IsBusy());
}

TEST(StoreDeviceLocal, AnEmptyRequestStartsNothing) {
  SStore store("three.txt");
  // An empty list is not the same as a list of unknown ids: the latter makes the device busy until
  // an update answers it, while this one never raises the busy count, so there is nothing to end.
  store.device.RequestOffers(TArray<String>());
  EXPECT_FALSE(store.device.IsBusy());
  store.device.Update();
  EXPECT_EQ(store.device.GetOffers().GetRevision(), 0);
}

TEST(StoreDeviceLocal, AFailingProductsRequestEndsItsBusyCount) {
  SStore store("request_fails.txt");
  store.device.RequestOffers(Ids({"credits_small"}));
  store.device.Update();
  EXPECT_FALSE(store.device.IsBusy());
  EXPECT_EQ(store.device.GetOffers().GetCount(), 0u);
  // The catalogue fails one request; the next answers.
  store.device.RequestOffers(Ids({"credits_small"}));
  store.device.Update();
  EXPECT_EQ(store.device.GetOffers().GetCount(), 1u);
}

TEST(StoreDeviceLocal, PaymentsEndAsTheCatalogueSays) {
  struct Case {
    const char* id;
    std::vector<u32> results;
    bool waitingAfter;
  };
  // A deferred payment waits for good, but leaves the store free for the
  // other offers: a busy store took no other purchase for the rest of the
  // run.
  const Case cases[] = {
      {"paid", {kStorePurchaseCompleted}, false},
      {"cancelled", {kStorePurchaseCancelled}, false},
      {"unknown", {kStorePurchaseUnknownError}, false},
      {"deferred", {}, true},
  };
  for (const Case& c : cases) {
    // A fresh store for each case keeps a payment left waiting, or an earlier log line, from
    // showing up in the next one.
    SStore fresh("outcomes.txt");
    SResults seen(fresh.device);
    fresh.device.RequestOffers(Ids({c.id}));
    fresh.device.Update();
    ASSERT_TRUE(fresh.Offer(c.id)->Purchase()) << c.id;
    EXPECT_TRUE(fresh.device.IsBusy()) << c.id;
    EXPECT_TRUE(seen.m_aResults.empty()) << "nothing inside Purchase: " << c.id;
    fresh.device.Update();
    EXPECT_EQ(seen.m_aResults, c.results) << c.id;
    if (!c.results.empty()) {
      EXPECT_EQ(seen.m_aOffers[0], c.id);
    }
    EXPECT_FALSE(fresh.device.IsBusy()) << c.id;
    // Only the deferred payment is still held here. It raised no result, yet it no longer counts
    // as busy, so a caller must ask IsPaymentWaiting to learn of it: IsBusy does not tell.
    EXPECT_EQ(fresh.device.IsPaymentWaiting(String(c.id)), c.waitingAfter) << c.id;
    EXPECT_TRUE(fresh.log.empty()) << c.id;
  }
}

TEST(StoreDeviceLocal, AWaitingPaymentLeavesTheOtherOffersToSell) {
  SStore store("outcomes.txt");
  SResults results(store.device);
  store.device.RequestOffers(Ids({"deferred", "paid"}));
  store.device.Update();
  ASSERT_TRUE(store.Offer("deferred")->Purchase());
  store.device.Update();
  ASSERT_TRUE(store.device.IsPaymentWaiting(String("deferred")));
  ASSERT_TRUE(store.Offer("paid")->Purchase());
  EXPECT_TRUE(store.device.IsBusy());
  store.device.Update();
  EXPECT_EQ(results.m_aResults, std::vector<u32>{kStorePurchaseCompleted});
  EXPECT_EQ(results.m_aOffers, std::vector<std::string>{"paid"});
  EXPECT_FALSE(store.device.IsPaymentWaiting(String("paid")));
  EXPECT_TRUE(store.device.IsPaymentWaiting(String("deferred")));
  EXPECT_FALSE(store.device.IsBusy());
}

TEST(StoreDeviceLocal, AnUnexpectedStateIsLoggedOnceAndEndsAsAnUnknownFailure) {
  SStore store("outcomes.txt");
  SResults results(store.device);
  store.device.RequestOffers(Ids({"strange"}));
  store.device.Update();
  ASSERT_TRUE(store.Offer("strange")->Purchase());
  store.device.Update();
  // The second update shows that the payment was dropped by the first: were it still held, the
  // line would be logged and the result raised again.
  store.device.Update();
  EXPECT_EQ(store.log, (std::vector<std::string>{"<STORE> Unexpected transaction state 7"}));
  EXPECT_EQ(results.m_aResults, std::vector<u32>{kStorePurchaseUnknownError}) << "its failure popup shows";
  EXPECT_FALSE(store.device.IsBusy()) << "the store page is free again";
}

TEST(StoreDeviceLocal, APaymentEndingFirstLeavesTheRequestBusy) {
  SStore store("three.txt");
  SResults results(store.device);
  store.device.RequestOffers(Ids({"credits_small"}));
  store.device.Update();
  ASSERT_TRUE(store.Offer("credits_small")->Purchase());
  // The request is made after the purchase and both are open when Update runs. The payment's
  // result is raised before the request has ended, so the busy state is a count of open work, not
  // a flag that the first to finish could clear.
  store.device.RequestOffers(Ids({"credits_large"}));
  store.device.Update();
  ASSERT_EQ(results.m_aResults, (std::vector<u32>{kStorePurchaseCompleted}));
  EXPECT_TRUE(results.m_aBusy[0]) << "the products request was still outstanding";
  EXPECT_FALSE(store.device.IsBusy());
}

TEST(StoreDeviceLocal, WithPaymentsOffAPurchaseIsRefusedOnTheNextUpdate) {
  SStore store("three.txt", false);
  SResults results(store.device);
  store.device.RequestOffers(Ids({"credits_small"}));
  store.device.Update();
  // The refusal comes in two parts: Purchase returns false at once, and the event follows on the
  // next update. The store is never busy in between, so a caller cannot use IsBusy to wait for
  // that event.
  EXPECT_FALSE(store.Offer("credits_small")->Purchase());
  EXPECT_FALSE(store.device.IsBusy());
  EXPECT_TRUE(results.m_aResults.empty());
  store.device.Update();
  EXPECT_EQ(results.m_aResults, (std::vector<u32>{kStorePurchaseNotAllowed}));
  EXPECT_EQ(results.m_aOffers, (std::vector<std::string>{"credits_small"}));
  EXPECT_FALSE(store.device.IsBusy());
}

TEST(StoreDeviceLocal, ErrorCodesBecomeResults) {
  SStore store("three.txt");
  SResults results(store.device);
  // PurchaseFailed raises its event inside the call, so no Update is needed before the results are
  // read.
  for (u32 code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 1000u}) store.device.PurchaseFailed(String("none"), code);
  // Codes 1 to 5 become the code plus one, so 2 gives 3. Code 0 and those from 6 up all become 1,
  // the unknown error, so a code that is not known still ends in a result.
  EXPECT_EQ(results.m_aResults, (std::vector<u32>{1, 2, 3, 4, 5, 6, 1, 1, 1}));
  EXPECT_EQ(results.m_aOffers[0], "") << "a product without an offer";
}

TEST(StoreDeviceLocal, ThePermissionIsReadAgainEvery501stCallAcrossDevices) {
  bool allowed = true;
  u32 reads = 0;
  const auto permission = [&] {
    ++reads;
    return allowed;
  };
  CStoreDeviceLocal first(CStoreCatalogue(), permission, nullptr);
  CStoreDeviceLocal second(CStoreCatalogue(), permission, nullptr);
  // Each constructor reads the permission once, so both devices start out holding true.
  ASSERT_EQ(reads, 2u);
  allowed = false;
  // Run the shared counter to its read, whatever earlier tests left in it.
  u32 calls = 0;
  // A read comes after at most 501 calls, so the limit of 600 is reached only if the counter is
  // broken, and then the test fails instead of looping for ever. All the calls go to the first
  // device, so it alone learns that payments are now off.
  while (reads == 2u && calls < 600) {
    first.CanMakePayments();
    ++calls;
  }
  ASSERT_EQ(reads, 3u);
  EXPECT_EQ(CStoreDeviceLocal::GetPermissionCalls(), 0u);
  // Each device answers its own last reading; the count is shared: calls
  // 1 to 500 after a read answer without reading.
  allowed = true;
  for (u32 i = 1; i <= 500; ++i) {
    CStoreDeviceLocal& device = i % 2 ? second : first;
    // Odd calls go to the second device, which still holds true from its constructor; even ones go
    // to the first, which has just read false. The expected answer is thus whether the device is
    // the second, although the permission itself is true again by now.
    EXPECT_EQ(device.CanMakePayments(), &device == &second) << i;
  }
  EXPECT_EQ(reads, 3u);
  EXPECT_TRUE(first.CanMakePayments()) << "the 501st call reads again";
  EXPECT_EQ(reads, 4u);
}

TEST(StoreDeviceLocal, TheBusyPhaseIsTheClocksFraction) {
  SStore store("three.txt");
  // Starting below any valid phase keeps the first reading from being taken for a wrap.
  float last = -1.0f;
  bool wrapped = false;
  // 130 frames of 1/60 s are about 2.2 s, long enough for a fraction that starts again each second
  // to fall back at least once.
  for (u32 i = 0; i < 130; ++i) {
    const float phase = store.device.GetBusyPhase();
    EXPECT_GE(phase, 0.0f);
    EXPECT_LT(phase, 1.0f);
    if (phase < last) wrapped = true;
    last = phase;
    store.clock.NextFrame();
  }
  EXPECT_TRUE(wrapped);
}

TEST(StoreDeviceLocal, AnOfferOutlivingItsDeviceBuysNothing) {
  TSmartPtr<IStoreOffer> kept;
  {
    SStore store("three.txt");
    store.device.RequestOffers(Ids({"credits_small"}));
    store.device.Update();
    // The smart pointer takes its reference while the store still lives, so the offer survives the
    // block and the device does not. Purchase must then notice that its device is gone.
    kept = store.Offer("credits_small");
  }
  EXPECT_FALSE(kept->Purchase());
}

// --- The game platform -----------------------------------------------------------------------------

namespace {

class CStoreApp : public CEngineGameApp {
 public:
  using CEngineGameApp::CEngineGameApp;
  CProjectInfo GetStartupConfig(u32, u32, SDeviceInfo*) override {
    CProjectInfo config;
    // The tick rate matches the 1/60 s step of the clock in SGamePlatform, so one frame makes one
    // fixed step. With other numbers Frames(1) might not update the store at all.
    config.m_uiTickRate = 60;
    config.m_uiGraphicsType = kGraphicsGLES2;
    config.m_iScreenWidth = config.m_iRenderWidth = 640;
    config.m_iScreenHeight = config.m_iRenderHeight = 480;
    return config;
  }
  // The request is made during Init, so a local store is already busy when Init returns. It is
  // made without a null check: the platform has to have a store device even when no catalogue was
  // read.
  void InitGame(CEngineContext*) override { GetPlatform()->GetStoreDevice()->RequestOffers(Ids({"credits_small"})); }
};

struct SGamePlatform {
  SGamePlatform(const std::string& catalogue, bool payments) {
    // The null driver lets OpenAL Soft start on a machine without sound. The last argument, 0,
    // keeps a driver already chosen in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    SLinuxSettings settings = SLinuxSettings::FromEnvironment();
    // The settings start from the environment, so the folders are replaced before the platform is
    // built: the test then writes to its scratch folder and not to the user's own data.
    settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
    settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
    settings.m_sDeviceModel = "x86_64";
    settings.m_sStoreCatalogue = catalogue.c_str();
    settings.m_bStorePayments = payments;
    platform = new CGamePlatform(
        settings, [](CPlatform* p) { return new CStoreApp(p); }, &clock);
  }
  // The platform is deleted here, before the members go, because it uses the clock and the folders
  // inside the scratch directory.
  ~SGamePlatform() { delete platform; }
  void Frames(u32 count) {
    for (u32 i = 0; i < count; ++i) {
      // The clock moves first, so that Frame finds a step's worth of time gone by and runs its
      // fixed step.
      clock.NextFrame();
      platform->Frame();
    }
  }

  ScratchDir dir;
  CFrameStepClock clock{1.0 / 60.0};
  CGamePlatform* platform = nullptr;
};

}  // namespace

TEST(GamePlatformStore, OnlyACatalogueThatReadsMakesTheLocalStoreAndPurchaseDevice) {
  {
    SGamePlatform game(DataPath("three.txt"), true);
    ASSERT_TRUE(game.platform->Init());
    CStoreDevice* store = game.platform->GetStoreDevice();
    ASSERT_EQ(store, game.platform->GetContext().m_pLocalStore);
    EXPECT_TRUE(store->IsBusy());
    game.Frames(1);
    EXPECT_FALSE(store->IsBusy()) << "the frame's fixed step updates the store";
    EXPECT_EQ(store->GetOffers().GetCount(), 1u);
    EXPECT_TRUE(store->CanMakePayments());

    // The purchase device stands over the same catalogue and is updated
    // by the same step.
    CIAPDevice* iap = game.platform->GetIAPDevice();
    ASSERT_EQ(iap, game.platform->GetContext().m_pLocalIAP);
    iap->Init(true);
    EXPECT_TRUE(iap->PurchaseProduct(String("credits_large")));
    game.Frames(1);
    // PurchaseProduct returning true means only that the purchase was taken; the product is owned
    // once the step has updated the device.
    EXPECT_TRUE(iap->IsProductOwned(String("credits_large")));
  }
  {
    SGamePlatform game(DataPath("three.txt"), false);
    ASSERT_TRUE(game.platform->Init());
    EXPECT_FALSE(game.platform->GetStoreDevice()->CanMakePayments());
    CIAPDevice* iap = game.platform->GetIAPDevice();
    iap->Init(true);
    // Unlike an offer's Purchase, which returns false when payments are off, the purchase device
    // takes the order and refuses it later, so only the ownership after the step tells the two
    // cases apart.
    EXPECT_TRUE(iap->PurchaseProduct(String("credits_large"))) << "taken, and refused on the next step";
    game.Frames(1);
    EXPECT_FALSE(iap->IsProductOwned(String("credits_large")));
  }
  for (const std::string& path : {std::string(), DataPath("bad/price_nan.txt")}) {
    SGamePlatform game(path, true);
    // A catalogue that is refused, such as the one whose price is "nan", does not stop the game:
    // Init still succeeds and the platform falls back to its other devices.
    ASSERT_TRUE(game.platform->Init());
    EXPECT_EQ(game.platform->GetContext().m_pLocalStore, nullptr) << path;
    EXPECT_EQ(game.platform->GetIAPDevice(), &game.platform->GetContext().m_IAPDevice) << path;
    CStoreDevice* store = game.platform->GetStoreDevice();
    ASSERT_NE(store, nullptr);
    // InitGame has already asked this store for an offer, so being idle here, with no frame run,
    // shows that the fallback store does not leave a request open.
    EXPECT_FALSE(store->IsBusy());
    EXPECT_FALSE(store->CanMakePayments());
  }
}
