/*
 * Pins down what the plain cloud storage, store device and sharing poster do when no subclass
 * overrides them: file operations and posts are turned down, no offers appear, and the connected
 * counters see no event. It also covers shared parts a subclass can build on: the busy counter,
 * the offer container with its revision number, and the link from an offer to a catalogue node.
 * Two small local classes supply a disabled storage and an offer with a fixed product ID.
 */
#include "OnlineTestSupport.h"
#include "database/MetaData.h"
#include "foundation/MemoryStream.h"
#include "online/CloudStorage.h"
#include "online/SocialSharing.h"
#include "online/StoreDevice.h"

#include <gtest/gtest.h>

using namespace vost;
using namespace vost::test;

namespace {

// Overrides nothing but IsDisabled, so a different busy answer can only come from that.
class CDisabledCloud : public CCloudStorage {
 public:
  bool IsDisabled() override { return true; }
};

// Just the product ID carries data, because that is what FindOffer compares. Offers are reference
// counted, so the tests create them with new and hold them in smart pointers.
class COffer : public IStoreOffer {
 public:
  explicit COffer(const char* id) : m_sId(id) {}
  StringW GetTitle() override { return StringW(); }
  StringW GetDescription() override { return StringW(); }
  StringW GetPrice() override { return StringW(); }
  String GetProductId() override { return m_sId; }
  bool Purchase() override { return false; }

 private:
  String m_sId;
};

}  // namespace

TEST(CloudStorage, BaseIsReadyAndAllowedButStartsNothing) {
  CCloudStorage cloud;
  TCounter<Event_CloudFileRead> read;
  TCounter<Event_CloudFileWritten> written;
  TCounter<Event_CloudFileDeleted> deleted;
  TCounter<Event_CloudFileQueried> queried;
  cloud.GetReadEvent().Connect(read.m_Listener);
  cloud.GetWriteEvent().Connect(written.m_Listener);
  cloud.GetDeleteEvent().Connect(deleted.m_Listener);
  cloud.GetQueryEvent().Connect(queried.m_Listener);

  EXPECT_TRUE(cloud.Setup());
  EXPECT_TRUE(cloud.IsReady());
  EXPECT_TRUE(cloud.IsAllowed());
  EXPECT_FALSE(cloud.NeedToAsk());
  EXPECT_FALSE(cloud.IsDisabled());
  CMemoryStream data;
  // Being ready and allowed does not mean that an operation starts. Its own return value tells the
  // caller, and after false no event follows.
  EXPECT_FALSE(cloud.Write(String("gorranc.dat"), 0, data));
  EXPECT_FALSE(cloud.Read(String("gorranc.dat"), 0));
  EXPECT_FALSE(cloud.Delete(String("gorranc.dat"), 0));
  EXPECT_FALSE(cloud.QueryFile(String("gorranc.dat"), 0, 9));
  cloud.SetSyncInfo(String("iPad3,4"), StringW(u"pad"));
  EXPECT_FALSE(cloud.IsBusy());
  EXPECT_EQ(read.m_iCalls + written.m_iCalls + deleted.m_iCalls + queried.m_iCalls, 0);
}

TEST(CloudStorage, BusyCountNeverGoesBelowZero) {
  CCloudStorage cloud;
  // A decrement at zero is dropped, not carried as a debt: the next increment brings the count to
  // 1, and the storage is busy.
  cloud.DecBusy("ReadingCloud");
  EXPECT_EQ(cloud.GetBusyCount(), 0);
  EXPECT_FALSE(cloud.IsBusy());
  cloud.IncBusy("ReadingCloud");
  EXPECT_TRUE(cloud.IsBusy());
  // The two names share one count. After ReadingCloud ends, PermissionPopup still holds it at 1,
  // so the storage stays busy until both have ended.
  cloud.IncBusy("PermissionPopup");
  cloud.DecBusy("ReadingCloud");
  EXPECT_TRUE(cloud.IsBusy());
  cloud.DecBusy("PermissionPopup");
  EXPECT_FALSE(cloud.IsBusy());
}

TEST(CloudStorage, DisabledStorageIsNeverBusy) {
  CDisabledCloud cloud;
  cloud.IncBusy("WritingCloud");
  // The count goes on as usual while the storage is disabled; only the answer of IsBusy is held at
  // false.
  EXPECT_EQ(cloud.GetBusyCount(), 1);
  EXPECT_FALSE(cloud.IsBusy());
}

TEST(StoreDevice, PlainDeviceOffersNothing) {
  CStoreDevice store;
  store.RequestOffers(TArray<String>{});
  EXPECT_FALSE(store.CanMakePayments());
  EXPECT_FALSE(store.IsBusy());
  EXPECT_EQ(store.GetBusyPhase(), 0.0f);
  EXPECT_EQ(store.GetOffers().GetCount(), 0u);
  EXPECT_EQ(store.GetOffers().GetRevision(), 0);
  EXPECT_FALSE(store.GetOffers().FindOffer(String("credits_100")));
}

TEST(StoreDevice, FindOfferTakesTheFirstExactMatch) {
  CStoreDevice store;
  COfferContainer& offers = store.GetOffers();
  TSmartPtr<IStoreOffer> first = new COffer("credits_100");
  TSmartPtr<IStoreOffer> second = new COffer("credits_500");
  TSmartPtr<IStoreOffer> again = new COffer("credits_100");
  i32 revision = 0;
  // The third offer repeats the ID of the first and is accepted all the same, so product IDs need
  // not be unique in the container.
  for (IStoreOffer* offer : {first.Get(), second.Get(), again.Get()}) {
    ASSERT_TRUE(offers.Append(offer));
    EXPECT_EQ(offers.GetRevision(), ++revision) << "one more for every offer added";
  }
  EXPECT_EQ(offers.GetRevision(), 3);
  // The revision can also rise without a new offer, so it is not a count of offers.
  offers.BumpRevision();
  EXPECT_EQ(offers.GetRevision(), 4);
  EXPECT_EQ(offers.GetAt(1), second.Get());
  // Three offers fill the indices 0 to 2; an index past the end gives null.
  EXPECT_EQ(offers.GetAt(3), nullptr);
  EXPECT_EQ(offers.FindOffer(String("credits_100")), first);
  EXPECT_EQ(offers.FindOffer(String("credits_500")), second);
  EXPECT_FALSE(offers.FindOffer(String("CREDITS_100")));
  // "credits_100" is a prefix of this ID, so a comparison that stopped early would wrongly find an
  // offer.
  EXPECT_FALSE(offers.FindOffer(String("credits_1000")));
  // One reference belongs to the local pointer and one to the container; the lookups above must
  // not leave any behind.
  EXPECT_EQ(first->m_uiRefCnt, 2u) << "the container holds one reference";
}

TEST(StoreDevice, AnOfferReadsItsCatalogueNodeWhileTheNodeLives) {
  TSmartPtr<IStoreOffer> offer = new COffer("credits_100");
  EXPECT_EQ(offer->GetNodeLink().GetTarget(), nullptr);
  EXPECT_EQ(offer->GetRTTI(), &IObject::ms_RTTI);
  {
    // This pointer holds the node's only reference, so the node is destroyed at the end of the
    // inner scope.
    TSmartPtr<CMetaData> node(new CMetaData());
    node->SetUI32("credits", 100);
    offer->GetNodeLink().SetTarget(node.Get());
    EXPECT_EQ(offer->GetNodeLink().GetUI32("credits", 0), 100u);
    EXPECT_EQ(node->m_uiRefCnt, 1u) << "the link does not keep the node";
  }
  // With the node gone, the link falls back to the default passed in, here 0, instead of the 100
  // read before.
  EXPECT_EQ(offer->GetNodeLink().GetUI32("credits", 0), 0u);
}

TEST(SocialSharing, TheBasePosterOffersNothing) {
  CSocialSharing poster;
  TCounter<Event_SharingResult> results;
  poster.GetResultEvent().Connect(results.m_Listener);
  EXPECT_FALSE(poster.CanPost());
  EXPECT_FALSE(poster.IsTooLong(StringW(std::u16string(500, u'x').c_str())));
  // The refusal comes back as the return value alone; no result event follows it.
  EXPECT_EQ(poster.Post(StringW(u"Floor 3 cleared")), kSharingPostNotOffered);
  EXPECT_EQ(results.m_iCalls, 0);
  EXPECT_FALSE(CSocialSharing::OnOpenURL(String("vost://open")));
}
