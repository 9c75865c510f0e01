#pragma once

// CStoreDeviceLocal: the store device (CStoreDevice) over a catalogue
// (CStoreCatalogue), standing for the platform's store on the desktop.
//
// A products request is answered on the device's next Update: the
// catalogue's products whose id equals one asked for, as CStoreOfferLocal
// offers appended in ascending price, each raising the container's revision;
// a second request appends its products again. A payment completes on the
// Update after it was queued, as the catalogue says it ends: purchased or
// failed raise Event_StorePurchaseCompleted and end the payment's busy count;
// states 0, 3 and 4 (purchasing, restored, deferred) end the busy count too
// and leave the payment waiting (IsPaymentWaiting) for good, as a payment
// the platform's store holds for an approval would; any other state is
// logged and ends as a failure. A failed products request ends its busy
// count.
//
// Payments are allowed when the permission source says so. The answer of
// CanMakePayments is read at construction and again every 501st call, by a
// call counter shared by every local store device. A purchase while payments
// are not allowed starts nothing, answers false, and on the next Update
// raises the result kStorePurchaseNotAllowed, so the player is told.
//
// The busy phase is the fractional part of the clock's seconds, which a
// scripted run steps, so frames repeat.
//
// Owns its catalogue copy and its offers (through the container); an offer
// outliving the device can no longer buy. Main thread only: the platform's
// frame calls Update once per fixed step, and the events are raised inside
// it.

#include "foundation/Clock.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/StoreDevice.h"
#include "platform/linux/StoreCatalogue.h"

#include <functional>
#include <vector>

namespace vost {

class CStoreDeviceLocal;

/// One catalogue product offered by the local store.
class CStoreOfferLocal : public IStoreOffer {
 public:
  CStoreOfferLocal(CStoreDeviceLocal* store, const SStoreProduct& product);

  StringW GetTitle() override;
  StringW GetDescription() override;
  StringW GetPrice() override { return m_sPrice; }
  String GetProductId() override { return m_Product.m_sId; }
  /// False when the store is gone or refuses the payment.
  bool Purchase() override;

  const SStoreProduct& GetProduct() const { return m_Product; }
  /// The store is going away.
  void Detach() { m_pStore = nullptr; }

 private:
  SStoreProduct m_Product;
  CStoreDeviceLocal* m_pStore;
  StringW m_sPrice;
};

class CStoreDeviceLocal : public CStoreDevice {
 public:
  /// The 501st call of CanMakePayments since the last read reads again.
  static constexpr u32 kPermissionCallsPerRead = 500;

  using PermissionFunction = std::function<bool()>;
  using LogFunction = std::function<void(const char* line)>;

  /// `permission` answers whether payments are allowed (null: never);
  /// `clock` (not owned, may be null) turns the busy indicator.
  CStoreDeviceLocal(const CStoreCatalogue& catalogue, PermissionFunction permission, IClock* clock);
  /// Detaches the offers.
  ~CStoreDeviceLocal() override;

  /// Nothing for an empty list; otherwise busy until the answer.
  void RequestOffers(const TArray<String>& productIds) override;
  bool CanMakePayments() override;
  bool IsBusy() override { return m_uiBusy > 0; }
  bool IsPaymentWaiting(const String& productId) override;
  float GetBusyPhase() override;

  /// Raises the purchase result 0 for the offer of `productId`.
  void PurchaseSucceeded(const String& productId);
  /// Raises errorCode + 1 for codes 0 to 5, else 1.
  void PurchaseFailed(const String& productId, u32 errorCode);

  /// An offer's payment: queued, busy until it ends, true; false (with the
  /// refusal raised on the next Update) when payments are not allowed.
  bool BeginPurchase(const SStoreProduct& product);
  /// Answers what was queued before this call, in order.
  void Update();

  /// Where the "<STORE>" lines go; null: the platform's log.
  void SetLog(LogFunction log) { m_Log = std::move(log); }
  /// The shared permission call counter.
  static u32 GetPermissionCalls();

 private:
  enum class EPending : u32 { kProducts, kPayment, kRefused };
  struct SPending {
    EPending m_eKind = EPending::kProducts;
    bool m_bFails = false;
    std::vector<String> m_aIds;
    SStoreProduct m_Product;
  };

  void AnswerProducts(const SPending& request);
  void HandleTransaction(const SStoreProduct& product);
  void EndBusy() {
    if (m_uiBusy > 0) --m_uiBusy;
  }
  void Log(const char* line) const;

  CStoreCatalogue m_Catalogue;
  u32 m_uiFailingRequests;
  PermissionFunction m_Permission;
  IClock* m_pClock;
  bool m_bCanMakePayments = false;
  u32 m_uiBusy = 0;
  std::vector<SPending> m_aQueue;
  /// The products whose payments wait.
  std::vector<String> m_aWaiting;
  LogFunction m_Log;
};

}  // namespace vost
