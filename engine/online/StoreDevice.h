#pragma once

// CStoreDevice: the engine's store, through which the game sells its credits.
// It asks the platform's store for the offers of a list of product
// identifiers, keeps them as counted IStoreOffer objects in a COfferContainer,
// tells whether payments are possible and whether a request is outstanding,
// and announces each purchase result through Event_StorePurchaseCompleted.
//
// This base is the store of a platform that has none: it requests nothing,
// cannot take payments and is never busy; its container stays empty. A
// platform store derives from it and fills the container.
//
// Allocation: the container's array as offers are added, the sources'
// listener arrays. Main thread only; nothing locked. The container holds one
// counted reference per offer; an event payload holds its own for the
// delivery.

#include "database/MetaDataLink.h"
#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// One product the store offers. Counted; answers the root type record.
/// Its link to the product's catalogue node is weak: the game sets it and
/// reads the node's parameters through it, and it reads nothing once the
/// node is gone.
class IStoreOffer : public CRefObject {
 public:
  CMetaDataLink& GetNodeLink() { return m_NodeLink; }
  const CMetaDataLink& GetNodeLink() const { return m_NodeLink; }

  virtual StringW GetTitle() = 0;
  virtual StringW GetDescription() = 0;
  /// The formatted price, currency symbol included.
  virtual StringW GetPrice() = 0;
  virtual String GetProductId() = 0;
  /// Starts the payment; true when it could be handed to the platform. The
  /// result arrives as Event_StorePurchaseCompleted.
  virtual bool Purchase() = 0;

 private:
  CMetaDataLink m_NodeLink;
};

/// The offers in the order added, and a revision that screens compare to
/// notice new ones.
class COfferContainer {
 public:
  i32 GetRevision() const { return m_iRevision; }
  void BumpRevision() { ++m_iRevision; }

  /// Appends a counted reference and adds one to the revision. False, with
  /// the revision as it was, when the array cannot grow.
  bool Append(IStoreOffer* offer) {
    if (!m_aOffers.Append(TSmartPtr<IStoreOffer>(offer))) return false;
    BumpRevision();
    return true;
  }
  u32 GetCount() const { return m_aOffers.GetCount(); }
  IStoreOffer* GetAt(u32 index) const { return index < m_aOffers.GetCount() ? m_aOffers[index].Get() : nullptr; }

  /// The first offer whose product identifier equals `productId` exactly
  /// (letter case counts); null when none does.
  TSmartPtr<IStoreOffer> FindOffer(const String& productId) const;

 private:
  i32 m_iRevision = 0;
  TArray<TSmartPtr<IStoreOffer>> m_aOffers;
};

/// Purchase results: 0 success, else the platform's payment error code + 1.
enum EStorePurchaseResult : u32 {
  kStorePurchaseCompleted = 0,
  kStorePurchaseUnknownError = 1,
  kStorePurchaseClientInvalid = 2,
  kStorePurchaseCancelled = 3,
  kStorePurchaseInvalid = 4,
  kStorePurchaseNotAllowed = 5,
  kStoreProductNotAvailable = 6,
};

/// Nothing raises it: screens watch the container's revision instead.
struct Event_StoreOffersRead {};

struct Event_StorePurchaseCompleted {
  u32 m_uiResult = kStorePurchaseCompleted;
  u32 m_uiFiller = 0;
  /// The paid offer; null when the product has none.
  TSmartPtr<IStoreOffer> m_spOffer;
};

/// Nothing raises it: purchases are not restored.
struct Event_StorePurchasesRestored {};

class CStoreDevice {
 public:
  CStoreDevice() = default;
  CStoreDevice(const CStoreDevice&) = delete;
  CStoreDevice& operator=(const CStoreDevice&) = delete;
  /// Releases the offers, then the sources unlink their listeners.
  virtual ~CStoreDevice() = default;

  /// Asks the platform's store for the offers of these identifiers; they are
  /// added to the container as they arrive.
  virtual void RequestOffers(const TArray<String>& productIds);
  /// Whether the user may pay.
  virtual bool CanMakePayments() { return false; }
  /// Whether a request or payment is outstanding. A payment the platform's
  /// store holds waiting (below) no longer counts.
  virtual bool IsBusy() { return false; }
  /// Whether a payment for the product waits on something outside the game
  /// (the platform store's own screens, an approval it asked for): its
  /// result comes some later time, and the other offers may be bought
  /// meanwhile.
  virtual bool IsPaymentWaiting(const String& productId) {
    (void)productId;
    return false;
  }
  /// The busy indicator's phase, in [0, 1).
  virtual float GetBusyPhase() { return 0.0f; }

  COfferContainer& GetOffers() { return m_Offers; }
  const COfferContainer& GetOffers() const { return m_Offers; }

  TEventHandler<Event_StoreOffersRead>& GetOffersReadEvent() { return m_OffersReadEvent; }
  TEventHandler<Event_StorePurchaseCompleted>& GetPurchaseCompletedEvent() { return m_PurchaseCompletedEvent; }
  TEventHandler<Event_StorePurchasesRestored>& GetPurchasesRestoredEvent() { return m_PurchasesRestoredEvent; }

 private:
  TEventHandler<Event_StoreOffersRead> m_OffersReadEvent;
  TEventHandler<Event_StorePurchaseCompleted> m_PurchaseCompletedEvent;
  TEventHandler<Event_StorePurchasesRestored> m_PurchasesRestoredEvent;
  COfferContainer m_Offers;
};

}  // namespace vost
