// The desktop's purchase device over a store catalogue: offers, payments as
// the catalogue ends them in both modes, payments off, restores, item ids,
// failed products requests, and the game platform's choice of device.

#include "platform/linux/IAPDeviceLocal.h"
#include "platform/linux/StoreCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vost;

namespace {

// Loading is checked with EXPECT, since gtest's ASSERT macros return without a value and cannot be
// used in a function that returns one. A failed load therefore marks the test as failed with the
// catalogue's own error text, and the test runs on with whatever was loaded.
CStoreCatalogue PurchaseCatalogue(const char* name) {
  CStoreCatalogue catalogue;
  String error;
  const std::string path = std::string(VOST_TEST_DATA_DIR) + "/store/" + name;
  EXPECT_TRUE(catalogue.Load(path.c_str(), error)) << error.GetCStr();
  return catalogue;
}

// Order and duplicates are kept. Both matter when the list is used as consumables, because an item
// id is a position in it.
TArray<String> ProductList(std::initializer_list<const char*> names) {
  TArray<String> ids;
  for (const char* name : names) ids.Append(String(name));
  return ids;
}

/// Every event of a purchase device, one line each, in the order raised.
struct SIAPEvents {
  // The listeners are bound to this object's address, so a recorder must stay where it was built
  // and must not be copied or moved while connected.
  explicit SIAPEvents(CIAPDevice& device) {
    m_Item.Bind(this, &SIAPEvents::OnItem);
    m_Offers.Bind(this, &SIAPEvents::OnOffers);
    m_Purchase.Bind(this, &SIAPEvents::OnPurchase);
    device.GetIAPEvent().Connect(m_Item);
    device.GetOffersReadEvent().Connect(m_Offers);
    device.GetPurchaseCompletedEvent().Connect(m_Purchase);
  }
  void OnItem(const Event_IAP& event, CContext*) {
    // The event's kind is used directly as an index, so these five names must stay in the order of
    // the kind values 0 to 4. A new kind needs a new entry here.
    static const char* const kKinds[] = {"refreshed", "purchased", "restored", "failed", "cancelled"};
    m_aLines.push_back("item " + std::to_string(event.m_uiItemId) + " " + kKinds[event.m_uiKind]);
  }
  void OnOffers(const EventIAP_OffersRead& event, CContext*) {
    m_aLines.push_back("offers " + std::to_string(event.m_iResult));
  }
  void OnPurchase(const EventIAP_PurchaseCompleted& event, CContext*) {
    // The quotes make empty receipt data visible: a payment for gold with no data reads "purchase
    // 5 gold '' owned".
    m_aLines.push_back("purchase " + std::to_string(event.m_iResult) + " " + event.m_sProductId.GetCStr() + " '" +
                       event.m_sData.GetCStr() + "' " + (event.m_bOwned ? "owned" : "not owned"));
  }
  /// The lines since the last call.
  std::vector<std::string> Take() {
    // Swapping with an empty vector hands over the lines and clears the record in one step, so
    // each check sees only what was raised since the previous one.
    std::vector<std::string> lines;
    lines.swap(m_aLines);
    return lines;
  }

  std::vector<std::string> m_aLines;
  TEventListener<Event_IAP> m_Item;
  TEventListener<EventIAP_OffersRead> m_Offers;
  TEventListener<EventIAP_PurchaseCompleted> m_Purchase;
};

/// A device over a catalogue file with payments as `m_bAllowed` says.
struct SPurchaseDevice {
  // The payments check reads m_bAllowed through this each time it is called, so a test can change
  // the flag after construction. It also ties the device to this object's address.
  explicit SPurchaseDevice(const char* catalogue = "purchases.txt", bool allowed = true)
      : m_bAllowed(allowed), device(PurchaseCatalogue(catalogue), [this] { return m_bAllowed; }) {
    device.SetAlert(
        [this](const char* title, const char* message) { alerts.push_back(std::string(title) + ": " + message); });
  }

  // Members are built in the order declared: the flag before the device whose callback reads it,
  // and the device before the recorder that connects to its events.
  bool m_bAllowed;
  CIAPDeviceLocal device;
  SIAPEvents events{device};
  std::vector<std::string> alerts;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(IAPDeviceLocal, OffersModeReadsOffersAndPaysWithAReceipt) {
  SPurchaseDevice iap;
  // The names are written through the returned reference before Init. They are deliberately not in
  // catalogue order, so the checks below can tell the two orders apart.
  iap.device.GetOfferProductIds() = ProductList({"silver", "not_sold", "gold"});
  iap.device.Init(true);
  EXPECT_TRUE(iap.device.GetOffers().IsEmpty()) << "nothing answers inside Init";
  iap.device.Update();
  EXPECT_EQ(iap.events.Take(), Lines{"offers 5"});
  const TArray<SOfferData>& offers = iap.device.GetOffers();
  // ASSERT stops the test here on a wrong count, because the lines below index the first two
  // offers.
  ASSERT_EQ(offers.GetCount(), 2u) << "an identifier the catalogue does not sell gives no offer";
  EXPECT_EQ(offers[0].m_sId, "gold") << "in the catalogue's order";
  EXPECT_EQ(offers[0].m_sTitle, StringW(u"Gold"));
  EXPECT_EQ(offers[0].m_sDescription, StringW(u"100 gold"));
  EXPECT_EQ(offers[0].m_sPrice, StringW(u"1,99 \u20AC"));
  EXPECT_EQ(offers[1].m_sId, "silver");

  EXPECT_TRUE(iap.device.PurchaseProduct(String("gold")));
  EXPECT_TRUE(iap.events.Take().empty()) << "nothing inside PurchaseProduct";
  iap.device.Update();
  EXPECT_EQ(iap.events.Take(), Lines{"purchase 5 gold '' owned"});
  EXPECT_TRUE(iap.device.IsProductOwned(String("gold")));
  ASSERT_EQ(iap.device.GetReceipts().GetCount(), 1u);
  EXPECT_TRUE(iap.device.GetReceipts()[0].m_sData.IsEmpty()) << "the stand-in has no receipt data to keep";

  // An owned product is not paid for again.
  EXPECT_TRUE(iap.device.PurchaseProduct(String("gold")));
  iap.device.Update();
  // The repeated call still answers true, but the update raises no second purchase event for a
  // product already owned.
  EXPECT_TRUE(iap.events.Take().empty());
}

TEST(IAPDeviceLocal, PaymentsEndAsTheCatalogueSaysInBothModes) {
  // One row per mode and product. An empty list of lines means that a single update raises no
  // event at all, as for a deferred payment.
  struct Case {
    bool offersMode;
    const char* product;
    Lines lines;
  };
  // Consumables: item 0 is "silver", the product asked for is item 1.
  const Case cases[] = {
      {true, "declined", {"purchase 3 declined '' not owned"}},
      {true, "cancelled", {"purchase 3 cancelled '' not owned"}},
      {true, "returned", {"purchase 5 returned '' owned"}},
      {true, "deferred", {}},
      {false, "gold", {"item 1 purchased"}},
      {false, "declined", {"item 1 failed"}},
      {false, "cancelled", {"item 1 cancelled"}},
      {false, "returned", {"item 1 restored"}},
      {false, "deferred", {}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh device, so a product owned or left pending in one row cannot affect
    // the next.
    SPurchaseDevice iap;
    iap.device.SetConsumables(ProductList({"silver", c.product}));
    iap.device.Init(c.offersMode);
    if (c.offersMode) {
      iap.device.PurchaseProduct(String(c.product));
    } else {
      iap.device.Purchase(1);
    }
    iap.device.Update();
    EXPECT_EQ(iap.events.Take(), c.lines) << c.product << (c.offersMode ? " (offers)" : " (items)");
    EXPECT_TRUE(iap.alerts.empty());
  }
}

TEST(IAPDeviceLocal, WithPaymentsOffNothingIsPaidAndTheRefusalComesNextUpdate) {
  SPurchaseDevice offers("purchases.txt", false);
  offers.device.Init(true);
  EXPECT_TRUE(offers.device.PurchaseProduct(String("gold"))) << "the queue takes it; the refusal comes later";
  EXPECT_TRUE(offers.events.Take().empty());
  offers.device.Update();
  EXPECT_EQ(offers.events.Take(), Lines{"purchase 3 gold '' not owned"});
  EXPECT_FALSE(offers.device.IsProductOwned(String("gold")));

  SPurchaseDevice items("purchases.txt", false);
  items.device.SetConsumables(ProductList({"gold"}));
  items.device.Init(false);
  items.device.Purchase(0);
  items.device.Update();
  EXPECT_EQ(items.events.Take(), Lines{"item 0 failed"});
  EXPECT_FALSE(items.device.IsItemOwned(0));

  // Payments allowed again: the same purchase goes through.
  items.m_bAllowed = true;
  // No new device and no second Init are needed: the changed flag reaches the device through its
  // callback.
  items.device.Purchase(0);
  items.device.Update();
  EXPECT_EQ(items.events.Take(), Lines{"item 0 purchased"});
}

TEST(IAPDeviceLocal, ARestoreRunsOnceUntilDone) {
  SPurchaseDevice iap;
  EXPECT_FALSE(iap.device.Restore()) << "nothing to restore through before Init";
  iap.device.SetConsumables(ProductList({"silver", "gold"}));
  iap.device.Init(false);

  // Nothing bought yet: the restore finds nothing and still ends.
  EXPECT_TRUE(iap.device.Restore());
  EXPECT_TRUE(iap.device.IsRestoring());
  iap.device.Update();
  // With nothing to restore no event is raised, so IsRestoring turning false is the only sign here
  // that the restore has ended.
  EXPECT_FALSE(iap.device.IsRestoring());
  EXPECT_TRUE(iap.events.Take().empty());

  iap.device.Purchase(1);
  iap.device.Update();
  EXPECT_EQ(iap.events.Take(), Lines{"item 1 purchased"});
  EXPECT_TRUE(iap.device.Restore());
  EXPECT_TRUE(iap.device.Restore()) << "a second call answers true and starts nothing";
  iap.device.Update();
  // Two accepted calls before one update give a single restored line, which shows that the second
  // call did not queue another restore.
  EXPECT_EQ(iap.events.Take(), Lines{"item 1 restored"});
  EXPECT_TRUE(iap.device.Restore());
  iap.device.Update();
  EXPECT_EQ(iap.events.Take(), Lines{"item 1 restored"}) << "a finished restore can run again";

  // In offers mode a restored product only updates the receipt it has.
  SPurchaseDevice offers;
  offers.device.Init(true);
  offers.device.PurchaseProduct(String("silver"));
  offers.device.Update();
  EXPECT_EQ(offers.events.Take(), Lines{"purchase 5 silver '' owned"});
  offers.device.Restore();
  offers.device.Update();
  EXPECT_TRUE(offers.events.Take().empty());
  EXPECT_EQ(offers.device.GetReceipts().GetCount(), 1u);
}

TEST(IAPDeviceLocal, ItemIdsArePositionsInTheConsumables) {
  SPurchaseDevice iap;
  // With gold at positions 0 and 2 the two lookups are not inverse: id 2 gives gold, but gold
  // gives id 0.
  iap.device.SetConsumables(ProductList({"gold", "silver", "gold"}));
  ASSERT_NE(iap.device.FindProductId(2), nullptr);
  EXPECT_EQ(*iap.device.FindProductId(2), "gold");
  EXPECT_EQ(iap.device.FindProductId(3), nullptr);
  EXPECT_EQ(iap.device.FindProductId(CIAPDeviceLocal::kNoItem), nullptr);
  EXPECT_EQ(iap.device.FindItemId(String("gold")), 0u) << "the first position";
  EXPECT_EQ(iap.device.FindItemId(String("silver")), 1u);
  EXPECT_EQ(iap.device.FindItemId(String("Silver")), CIAPDeviceLocal::kNoItem) << "letter case counts";
  EXPECT_EQ(iap.device.FindItemId(String()), CIAPDeviceLocal::kNoItem);

  iap.device.Init(false);
  // Id 3 is one past the last position. All three requests wait for the same update and are
  // answered in the order made, the bad ids failing under the id that was asked for without
  // holding up the valid one.
  iap.device.Purchase(3);
  iap.device.Purchase(CIAPDeviceLocal::kNoItem);
  iap.device.Purchase(1);
  iap.device.Update();
  // The extra parentheses are needed because the macro would otherwise split its arguments at the
  // commas inside the braces. kNoItem prints as 4294967295, the largest 32-bit unsigned value.
  EXPECT_EQ(iap.events.Take(), (Lines{"item 3 failed", "item 4294967295 failed", "item 1 purchased"}));
  EXPECT_FALSE(iap.device.IsItemOwned(3));
  EXPECT_TRUE(iap.device.IsItemOwned(1));

  // A product bought by identifier that is no consumable has no item id.
  iap.device.SetConsumables(TArray<String>());
  EXPECT_EQ(iap.device.FindProductId(0), nullptr);
  // Silver was already bought above as item 1, yet item mode raises a purchased event again,
  // unlike offers mode, where an owned product raises nothing.
  iap.device.PurchaseProduct(String("silver"));
  iap.device.Update();
  EXPECT_EQ(iap.events.Take(), Lines{"item 4294967295 purchased"});
}

TEST(IAPDeviceLocal, AProductTheCatalogueDoesNotSellIsNotAvailable) {
  SPurchaseDevice offers;
  offers.device.Init(true);
  EXPECT_TRUE(offers.device.PurchaseProduct(String("not_sold")));
  // This differs from the sold "gold" only in its capital letter, so it shows that products are
  // matched by exact case.
  EXPECT_TRUE(offers.device.PurchaseProduct(String("Gold")));
  offers.device.Update();
  EXPECT_EQ(offers.events.Take(), (Lines{"purchase 3 not_sold '' not owned", "purchase 3 Gold '' not owned"}));
  EXPECT_TRUE(offers.device.GetReceipts().IsEmpty());

  SPurchaseDevice items;
  items.device.SetConsumables(ProductList({"not_sold"}));
  items.device.Init(false);
  items.device.Purchase(0);
  items.device.Update();
  EXPECT_EQ(items.events.Take(), Lines{"item 0 failed"});
}

TEST(IAPDeviceLocal, NothingIsAnsweredBeforeInitAndAFailedRequestAlertsOffersModeOnly) {
  SPurchaseDevice items("request_fails.txt");
  items.device.SetConsumables(ProductList({"credits_small"}));
  items.device.Purchase(0);
  items.device.Update();
  EXPECT_TRUE(items.events.Take().empty()) << "the payment waits for Init";
  items.device.Init(false);
  items.device.Update();
  // The payment succeeds although the products request failed, so in item mode paying does not
  // depend on that request.
  EXPECT_EQ(items.events.Take(), Lines{"item 0 purchased"});
  EXPECT_TRUE(items.alerts.empty()) << "item mode's failed request is silent";

  SPurchaseDevice offers("request_fails.txt");
  // No product names are set yet, so this Init must not use up the catalogue's one failure. If it
  // did, the second Init would succeed and the alert expected below would never come.
  offers.device.Init(true);
  offers.device.Update();
  EXPECT_TRUE(offers.alerts.empty()) << "no names, no request";
  offers.device.GetOfferProductIds() = ProductList({"credits_small"});
  // Calling Init again is how the test issues a new products request, now with a name to ask for.
  offers.device.Init(true);
  offers.device.Update();
  EXPECT_EQ(offers.alerts,
            Lines{"In-App Store unavailable: The In-App Store is currently unavailable, please try again later."});
  // A failed request is reported through the alert alone: no offers event is raised and the offer
  // list stays empty.
  EXPECT_TRUE(offers.events.Take().empty());
  EXPECT_TRUE(offers.device.GetOffers().IsEmpty());
  // The catalogue fails one request; the next answers.
  offers.device.Init(true);
  offers.device.Update();
  EXPECT_EQ(offers.events.Take(), Lines{"offers 5"});
  EXPECT_EQ(offers.device.GetOffers().GetCount(), 1u);
}
