/*
 * Exercises the in-app purchase device in its base form, which has no store behind it. Listeners
 * count or record the events it raises while the tests drive purchases, receipts and offers by
 * hand. Item ownership by number is tested apart from receipts and offers, which are keyed by
 * product identifier with letter case significant.
 */
#include "OnlineTestSupport.h"
#include "online/IAPDevice.h"

#include <gtest/gtest.h>

using namespace vost;
using namespace vost::test;

namespace {

/// Records every item event and whether the item was owned as it was raised.
struct SPurchaseWatch {
  // Only the pointer is kept, so the device must outlive the watch.
  explicit SPurchaseWatch(CIAPDevice* device) : m_pDevice(device) {}
  void On(const Event_IAP& event, CContext*) {
    m_aEvents.push_back(event);
    // Asked from inside the handler, to show whether ownership was already set when the event went
    // out. Each event overwrites it, so it has to be checked before the next one is raised.
    m_bOwnedWhenRaised = m_pDevice->IsItemOwned(event.m_uiItemId);
  }
  CIAPDevice* m_pDevice;
  std::vector<Event_IAP> m_aEvents;
  bool m_bOwnedWhenRaised = false;
};

SOfferData Offer(const char* id) {
  SOfferData offer;
  offer.m_sId = id;
  return offer;
}

}  // namespace

// Here a purchase completes inside the call: the item is marked as owned first and the event is
// raised second, so a listener can rely on IsItemOwned. The other three outcomes are then reported
// directly, and each raises its own kind of event.
TEST(IAPDevice, PurchaseGrantsTheItemAtOnce) {
  CIAPDevice device;
  SPurchaseWatch watch(&device);
  TEventListener<Event_IAP> listener;
  listener.Bind(&watch, &SPurchaseWatch::On);
  device.GetIAPEvent().Connect(listener);

  EXPECT_FALSE(device.IsItemOwned(7));
  device.Purchase(7);
  ASSERT_EQ(watch.m_aEvents.size(), 1u) << "raised before Purchase returned";
  EXPECT_EQ(watch.m_aEvents[0].m_uiItemId, 7u);
  EXPECT_EQ(watch.m_aEvents[0].m_uiKind, Event_IAP::kPurchased);
  EXPECT_TRUE(watch.m_bOwnedWhenRaised);
  EXPECT_TRUE(device.IsItemOwned(7));

  device.OnItemRestored(8);
  device.OnItemFailed(9);
  device.OnItemCancelled(10);
  ASSERT_EQ(watch.m_aEvents.size(), 4u);
  EXPECT_EQ(watch.m_aEvents[1].m_uiKind, Event_IAP::kRestored);
  EXPECT_EQ(watch.m_aEvents[2].m_uiKind, Event_IAP::kFailed);
  EXPECT_EQ(watch.m_aEvents[3].m_uiKind, Event_IAP::kCancelled);
  EXPECT_FALSE(device.IsItemOwned(8)) << "a restore does not mark the item";
}

// A refresh asks the platform about items that have a product name and takes over its answer. Item
// 1 has one and loses its ownership, while the unnamed item 2 keeps the state from its purchase.
TEST(IAPDevice, RefreshOwnershipAsksForEveryNamedItem) {
  CIAPDevice device;
  TCounter<Event_IAP> events;
  device.GetIAPEvent().Connect(events.m_Listener);
  device.Purchase(1);
  device.Purchase(2);
  device.SetProductName(1, String("credits_100"));

  device.RefreshOwnership();
  EXPECT_FALSE(device.IsItemOwned(1)) << "the base platform owns nothing";
  EXPECT_TRUE(device.IsItemOwned(2)) << "an item without a name is not asked about";
  // One event stands for the whole refresh, so it carries kAllItems in place of an item number.
  EXPECT_EQ(events.m_Last.m_uiItemId, Event_IAP::kAllItems);
  EXPECT_EQ(events.m_Last.m_uiKind, Event_IAP::kRefreshed);

  CIAPDevice empty;
  TCounter<Event_IAP> emptyEvents;
  empty.GetIAPEvent().Connect(emptyEvents.m_Listener);
  empty.RefreshOwnership();
  // The event comes even with no items to ask about, so a caller waiting for the refresh is not
  // left hanging.
  EXPECT_EQ(emptyEvents.m_iCalls, 1);
}

// A product's first receipt fills the output and, if asked to, raises the completed event.
TEST(IAPDevice, ReceiptsAreRecordedOncePerExactIdentifier) {
  CIAPDevice device;
  TCounter<EventIAP_PurchaseCompleted> completed;
  device.GetPurchaseCompletedEvent().Connect(completed.m_Listener);

  SReceiptData out;
  device.RecordReceipt(String("credits_100"), String("r1"), true, &out, true);
  EXPECT_EQ(out.m_sProductId, "credits_100");
  ASSERT_EQ(completed.m_iCalls, 1);
  EXPECT_EQ(completed.m_Last.m_iResult, kIAPResultDone);
  EXPECT_EQ(completed.m_Last.m_sData, "r1");
  EXPECT_TRUE(completed.m_Last.m_bOwned);

  SReceiptData untouched;
  untouched.m_sData = "keep";
  // The repeat asks for a notification but gets none, and its output stays as it was. Its
  // ownership flag is still taken over, so the product stops being owned.
  device.RecordReceipt(String("credits_100"), String("r2"), false, &untouched, true);
  EXPECT_EQ(completed.m_iCalls, 1) << "a known product raises nothing";
  EXPECT_EQ(untouched.m_sData, "keep");
  EXPECT_FALSE(device.IsProductOwned(String("credits_100")));

  // Upper case makes this a second product. The output pointer may be null, and the last argument
  // keeps the event from being raised.
  device.RecordReceipt(String("CREDITS_100"), String(), true, nullptr, false);
  EXPECT_EQ(device.GetReceipts().GetCount(), 2u);
  EXPECT_TRUE(device.IsProductOwned(String("CREDITS_100")));
  EXPECT_FALSE(device.IsProductOwned(String("credits_500")));
}

// The second argument of AddOffer decides whether the offers-read event is raised, apart from
// whether the offer was new. The duplicate therefore notifies while the count stays at 1.
TEST(IAPDevice, OffersAreHeldOncePerExactIdentifier) {
  CIAPDevice device;
  TCounter<EventIAP_OffersRead> read;
  device.GetOffersReadEvent().Connect(read.m_Listener);

  device.AddOffer(Offer("credits_100"), false);
  EXPECT_EQ(read.m_iCalls, 0);
  device.AddOffer(Offer("credits_100"), true);
  EXPECT_EQ(read.m_iCalls, 1) << "a duplicate still notifies";
  EXPECT_EQ(read.m_Last.m_iResult, kIAPResultDone);
  EXPECT_EQ(device.GetOffers().GetCount(), 1u);

  // The texts come in as UTF-8 and are stored as wide strings: the bytes E2 82 AC become the
  // single unit 20AC. A null description is stored as an empty one.
  EXPECT_TRUE(device.AddOfferText("Credits_100", "Pile \xE2\x82\xAC", nullptr, "0,99 \xE2\x82\xAC"));
  ASSERT_EQ(device.GetOffers().GetCount(), 2u) << "letter case makes another offer";
  const SOfferData& text = device.GetOffers()[1];
  EXPECT_EQ(text.m_sTitle, StringW(u"Pile \u20AC"));
  EXPECT_TRUE(text.m_sDescription.IsEmpty());
  EXPECT_EQ(text.m_sPrice, StringW(u"0,99 \u20AC"));
}

// Without a store, the ownership query, the restore and the product purchase all return false. The
// flag given to Init is what IsOffersMode reports.
TEST(IAPDevice, PlatformQueriesAnswerNothingHere) {
  CIAPDevice device;
  EXPECT_FALSE(device.QueryItemOwned(1));
  EXPECT_FALSE(device.Restore());
  EXPECT_FALSE(device.PurchaseProduct(String("credits_100")));
  device.Init(true);
  EXPECT_TRUE(device.IsOffersMode());
}
