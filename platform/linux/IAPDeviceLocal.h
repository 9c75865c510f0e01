#pragma once

// CIAPDeviceLocal: the purchase device (CIAPDevice) over a catalogue
// (CStoreCatalogue), standing for the platform's payment queue on the
// desktop, as CStoreDeviceLocal stands for its store.
//
// Nothing is asked before the first Init, which starts the device: item mode
// then requests the consumables' products (whose answer item mode ignores),
// offers mode the products named by GetOfferProductIds. Every request, payment
// and restore is answered on the device's next Update, in the order queued;
// payments queued before the first Init wait for it. A products answer in
// offers mode adds an offer per catalogue product asked for, in the
// catalogue's order, and raises EventIAP_OffersRead {kIAPResultDone}, also
// when none matched; a failed products request (the catalogue's "request
// fail" lines, in turn) shows the unavailable-store alert in offers mode and
// is silent in item mode.
//
// A payment ends in the state the catalogue gives its product: purchased,
// failed with the product's error code, restored, or nothing for any other
// state. A product the catalogue does not sell fails with code 5 (not
// available); a payment while payments are not allowed is queued all the
// same (PurchaseProduct answers true, as the payment queue takes every
// payment) and fails with code 4 on the next Update, as the local store
// refuses it. Results are reported by the mode the device
// is in when they arrive: item mode through OnItemPurchased, OnItemRestored,
// OnItemCancelled (code 2) and OnItemFailed with the product's index in the
// consumables (kNoItem when it is not there); offers mode records a receipt
// (empty data, owned) and raises EventIAP_PurchaseCompleted for its first
// recording, or raises {kIAPResultFailed, product, empty, false}.
//
// Restore answers, on the next Update, a restored transaction for every
// product bought through the device in this run, then ends the restore;
// while one is outstanding a further Restore starts nothing (and still
// answers true). Nothing is saved and no money moves.
//
// Owns its catalogue copy. Main thread only: the platform's frame calls
// Update once per fixed step, and the events are raised inside it.

#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/IAPDevice.h"
#include "platform/linux/StoreCatalogue.h"

#include <functional>
#include <vector>

namespace vost {

class CIAPDeviceLocal : public CIAPDevice {
 public:
  /// The item id of a product that is not among the consumables.
  static constexpr u32 kNoItem = 0xFFFFFFFFu;
  /// The payment error code of a cancelled payment.
  static constexpr u32 kCodeCancelled = 2;

  using PermissionFunction = std::function<bool()>;
  using AlertFunction = std::function<void(const char* title, const char* message)>;

  /// `permission` answers whether payments are allowed (null: never).
  CIAPDeviceLocal(const CStoreCatalogue& catalogue, PermissionFunction permission);

  /// Stores the mode; starts the device the first time; requests products.
  void Init(bool offersMode) override;
  /// Pays for the consumable at `itemId`; an id beyond the consumables
  /// fails on the next Update with OnItemFailed.
  void Purchase(u32 itemId) override;
  /// The product identifiers whose indexes are the item ids.
  void SetConsumables(const TArray<String>& productIds) override;
  /// False before the first Init; otherwise true, having started a restore
  /// unless one is outstanding.
  bool Restore() override;
  /// Pays for `productId` unless it is owned already; true in both cases
  /// (a refusal comes on the next Update).
  bool PurchaseProduct(const String& productId) override;

  /// The consumable at `itemId`; null at or beyond the count.
  const String* FindProductId(u32 itemId) const;
  /// The first index of `productId` in the consumables; kNoItem when none.
  u32 FindItemId(const String& productId) const;

  bool IsStarted() const { return m_bStarted; }
  bool IsRestoring() const { return m_bRestoring; }
  /// Answers what was queued before this call, in order.
  void Update();

  /// Where the unavailable-store alert goes; null: the platform's alert.
  void SetAlert(AlertFunction alert) { m_Alert = std::move(alert); }

 private:
  enum class EPending : u32 { kProducts, kPayment, kRefused, kNoProduct, kRestore };
  struct SPending {
    EPending m_eKind = EPending::kProducts;
    bool m_bFails = false;
    std::vector<String> m_aIds;
    String m_sProductId;
    u32 m_uiItemId = kNoItem;
  };

  void RequestProducts(const std::vector<String>& ids);
  /// Queues the payment, or its refusal when payments are not allowed.
  void QueuePayment(const String& productId);
  void AnswerProducts(const SPending& request);
  void HandleTransaction(const String& productId, u32 state, u32 code);
  void AnswerRestore();
  void CompleteTransaction(const String& productId);
  void RestoreTransaction(const String& productId);
  void FailedTransaction(const String& productId, u32 code);
  void Alert(const char* title, const char* message) const;

  CStoreCatalogue m_Catalogue;
  u32 m_uiFailingRequests;
  PermissionFunction m_Permission;
  AlertFunction m_Alert;
  bool m_bStarted = false;
  bool m_bRestoring = false;
  std::vector<String> m_aConsumables;
  /// What the payment queue remembers as bought in this run, once each, for
  /// restores.
  std::vector<String> m_aBought;
  std::vector<SPending> m_aQueue;
};

}  // namespace vost
