// Fuzz target: the store's catalogue file read by CStoreCatalogue, then sold
// by the local store device.
//
// Input: the file's bytes. Beyond not crashing, it checks that:
// - a refused file changes nothing of what was read before, and its error
//   names the file and a line within the limit;
// - an accepted file keeps the reader's promises: no empty product id, no
//   field longer than the limit, prices and codes within their ranges;
// - the device over an accepted file answers a request for every product in
//   ascending price, one revision per offer; every offer's payment is
//   answered by an Update (never inside the request) with a result from 0 to
//   6, the payments left in a waiting state wait and the store ends free;
// - nothing allocated is kept once the device is gone.

#include "platform/linux/StoreCatalogue.h"
#include "common/FuzzCheck.h"
#include "foundation/Memory.h"
#include "platform/linux/StoreDeviceLocal.h"

#include <cstdint>
#include <cstdio>

using namespace vost;
using vost::fuzz::Check;

namespace {

constexpr char kBefore[] = "product\tbefore\tBefore\tb\t1\t1\tok\n";

void CheckRecords(const CStoreCatalogue& catalogue) {
  for (const SStoreProduct& product : catalogue.GetProducts()) {
    Check(!product.m_sId.IsEmpty() && product.m_sId.GetLength() <= static_cast<i32>(CStoreCatalogue::kMaxFieldBytes));
    Check(product.m_dPrice >= 0.0 && product.m_dPrice <= CStoreCatalogue::kMaxPrice);
    Check(product.m_uiCode <= CStoreCatalogue::kMaxCode);
  }
}

struct SWatch {
  bool m_bInUpdate = false;
  u32 m_uiEvents = 0;
  void On(const Event_StorePurchaseCompleted& event, CContext*) {
    Check(m_bInUpdate && event.m_uiResult <= kStoreProductNotAvailable);
    ++m_uiEvents;
  }
};

/// Sells every product of `catalogue`.
void Play(const CStoreCatalogue& catalogue) {
  CStoreDeviceLocal store(
      catalogue, [] { return true; }, nullptr);
  store.SetLog([](const char*) {});
  SWatch watch;
  TEventListener<Event_StorePurchaseCompleted> listener;
  listener.Bind(&watch, &SWatch::On);
  store.GetPurchaseCompletedEvent().Connect(listener);
  const auto update = [&] {
    watch.m_bInUpdate = true;
    store.Update();
    watch.m_bInUpdate = false;
  };

  TArray<String> ids;
  for (const SStoreProduct& product : catalogue.GetProducts()) ids.Append(product.m_sId);
  // Every failing request in turn, then one that answers.
  for (u32 i = 0; i <= catalogue.GetFailingRequests() && i < 8; ++i) {
    store.RequestOffers(ids);
    Check(ids.GetCount() == 0 || store.IsBusy());
    update();
  }
  Check(!store.IsBusy());
  const COfferContainer& offers = store.GetOffers();
  Check(offers.GetRevision() == static_cast<i32>(offers.GetCount()));
  u32 waiting = 0;
  for (u32 i = 0; i < offers.GetCount(); ++i) {
    IStoreOffer* offer = offers.GetAt(i);
    Check(offer != nullptr);
    if (i > 0)
      Check(static_cast<CStoreOfferLocal*>(offers.GetAt(i - 1))->GetProduct().m_dPrice <=
            static_cast<CStoreOfferLocal*>(offer)->GetProduct().m_dPrice);
    const SStoreProduct& product = static_cast<CStoreOfferLocal*>(offer)->GetProduct();
    // Purchasing, restored and deferred payments wait; any other state ends.
    if (product.m_eOutcome == EStoreOutcome::kState &&
        (product.m_uiCode == kStoreStatePurchasing || product.m_uiCode == kStoreStateRestored ||
         product.m_uiCode == kStoreStateDeferred))
      ++waiting;
    Check(offer->Purchase());
    offer->GetTitle();
    offer->GetPrice();
  }
  Check(watch.m_uiEvents == 0);
  update();
  update();
  Check(watch.m_uiEvents + waiting == offers.GetCount());
  // A payment left waiting leaves the store free for the other offers.
  Check(!store.IsBusy());
  u32 waitingOffers = 0;
  for (u32 i = 0; i < offers.GetCount(); ++i) {
    if (store.IsPaymentWaiting(offers.GetAt(i)->GetProductId())) ++waitingOffers;
  }
  Check((waitingOffers > 0) == (waiting > 0));
}

void Run(const u8* data, size_t size) {
  CStoreCatalogue catalogue;
  String error;
  Check(catalogue.Read(kBefore, sizeof kBefore - 1, "before", error));
  if (!catalogue.Read(reinterpret_cast<const char*>(data), size, "input", error)) {
    unsigned line = 0;
    Check(std::sscanf(error.GetCStr(), "'input':%u: ", &line) == 1);
    Check(line >= 1 && line <= CStoreCatalogue::kMaxLines + 1);
    Check(catalogue.GetProducts().size() == 1 && catalogue.GetProducts()[0].m_sId == "before");
    return;
  }
  CheckRecords(catalogue);
  Play(catalogue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > CStoreCatalogue::kMaxBytes + 16) return 0;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
